#include "report/descriptordevice.h"

#include "platform/platform.h"

#include <QTextCodec>

DescriptorDevice::DescriptorDevice(int descriptor, bool closed, QIODevice::OpenMode mode)
    : m_descriptor(descriptor)
    , m_closed(closed)
    , m_console(!closed && platform::IsConsole(descriptor))
    , m_pipeCodePage(closed ? 0 : platform::PipeCodePage(descriptor))
{
    open(mode | QIODevice::Unbuffered);
}

bool DescriptorDevice::isConsole() const
{
    return m_console;
}

bool DescriptorDevice::writeText(const QString &text)
{
    std::u16string reason;
    if (!platform::WriteConsoleText(m_descriptor, text.toStdU16String(), reason)) {
        setErrorString(QString::fromStdU16String(reason));
        return false;
    }
    return true;
}

QByteArray DescriptorDevice::encode(const QString &text) const
{
    if (m_pipeCodePage == 0)
        return QTextCodec::codecForLocale()->fromUnicode(text);
    const std::string bytes = platform::TextInCodePage(m_pipeCodePage, text.toStdU16String());
    return QByteArray(bytes.data(), int(bytes.size()));
}

qint64 DescriptorDevice::readData(char *data, qint64 maxSize)
{
    std::u16string reason;
    const long long got = platform::ReadDescriptor(m_descriptor, data, std::size_t(maxSize), reason);
    if (got < 0)
        setErrorString(QString::fromStdU16String(reason));
    return got;
}

qint64 DescriptorDevice::writeData(const char *data, qint64 size)
{
    if (m_closed) {
        setErrorString(QStringLiteral("the descriptor was closed when the program started"));
        return -1;
    }
    std::u16string reason;
    // All or nothing: a failure reports -1, not the part already written.
    if (!platform::WriteDescriptor(m_descriptor, data, std::size_t(size), reason)) {
        setErrorString(QString::fromStdU16String(reason));
        return -1;
    }
    return size;
}
