// Standard input, output or error as a device that reads or writes the descriptor directly: no buffer sits
// between, so every write's failure (a full disk, a closed pipe, a descriptor that was closed when
// the program started) is seen where it happens and reported by write() and errorString(). A
// console window on Windows takes text as it is (writeText) rather than bytes in a code page.
#pragma once

#include <QIODevice>

class DescriptorDevice : public QIODevice
{
    Q_OBJECT

public:
    // closed: the descriptor was closed when the program started (the null device stands in for
    // it), so nothing written to it reaches anyone and every write fails. mode: WriteOnly for
    // standard output and error, ReadOnly for standard input (read as its bytes).
    DescriptorDevice(int descriptor, bool closed, QIODevice::OpenMode mode = QIODevice::WriteOnly);

    // Whether the descriptor is a console window; a terminal, file or pipe is not.
    virtual bool isConsole() const;
    // Writes text to the console window as UTF-16, so every character shows whatever the console's
    // code page; false, with errorString(), when not all of it was written.
    virtual bool writeText(const QString &text);
    // text as the descriptor's reader takes it: in the console's output code page for a pipe of a
    // program that has a console (platform::PipeCodePage), else in the locale's code page, as
    // --output writes it.
    QByteArray encode(const QString &text) const;

    // A stream: what was read is gone, and its size is unknown.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_descriptor;
    bool m_closed;
    bool m_console;
    unsigned m_pipeCodePage;
};
