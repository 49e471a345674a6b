// Standard output or standard error as a device that writes the descriptor directly: no buffer sits
// between, so every write's failure (a full disk, a closed pipe, a descriptor that was closed when
// the program started) is seen where it happens and reported by write() and errorString().
#pragma once

#include <QIODevice>

class DescriptorDevice : public QIODevice
{
public:
    // closed: the descriptor was closed when the program started (the null device stands in for
    // it), so nothing written to it reaches anyone and every write fails.
    DescriptorDevice(int descriptor, bool closed);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_descriptor;
    bool m_closed;
};
