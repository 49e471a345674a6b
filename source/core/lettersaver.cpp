#include "lettersaver.h"

#include "platform/platform.h"

#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QScopedPointer>
#include <QTextCodec>
#include <QTextEncoder>

QString LetterSaver::TargetPath(const QString &chosenPath)
{
    if (chosenPath.contains(QLatin1Char('.')))
        return chosenPath;
    return chosenPath + QLatin1String(".txt");
}

QByteArray LetterSaver::Encode(const QString &text, QTextCodec *codec)
{
    // The CR LF pairs are put in here rather than by a text-mode device, so no platform doubles them.
    QString content = text + QLatin1Char('\n');
    content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QScopedPointer<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(content);
}

int LetterSaver::UnencodableCount(const QString &text, QTextCodec *codec)
{
    const auto roundTrip = [codec](const QChar *characters, int length) {
        QTextCodec::ConverterState encoding(QTextCodec::IgnoreHeader);
        const QByteArray bytes = codec->fromUnicode(characters, length, &encoding);
        QTextCodec::ConverterState decoding(QTextCodec::IgnoreHeader);
        return codec->toUnicode(bytes.constData(), bytes.size(), &decoding);
    };
    if (roundTrip(text.constData(), text.size()) == text)
        return 0;
    // One character at a time, each code point judged once.
    QHash<uint, bool> lost;
    int count = 0;
    for (int i = 0; i < text.size();) {
        const int length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const uint code
            = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        auto known = lost.constFind(code);
        if (known == lost.constEnd())
            known = lost.insert(code, roundTrip(text.constData() + i, length) != text.mid(i, length));
        count += known.value() ? 1 : 0;
        i += length;
    }
    return count;
}

bool LetterSaver::Write(QIODevice &device, const QByteArray &bytes, QString &errorText)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            errorText = device.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

bool LetterSaver::Save(QSaveFile &file, const QString &text, QTextCodec *codec, QString &errorText)
{
    // A folder that refuses new files leaves no room for the temporary file; a writable file of this
    // name is then written in place, the only way such a folder can be saved to.
    file.setDirectWriteFallback(true);
    // Unbuffered: buffered bytes would reach the disk only inside commit(), which ignores a failure
    // there and puts a short file in place of the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        errorText = file.errorString();
        return false;
    }
    if (!Write(file, Encode(text, codec), errorText)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        errorText = file.errorString();
        return false;
    }
    return true;
}

bool LetterSaver::Save(const QString &path, const QString &text, QString &errorText)
{
    QSaveFile file(path);
    return Save(file, text, QTextCodec::codecForLocale(), errorText);
}

QString LetterSaver::ReplacedCharactersText(const QString &path, int replaced)
{
    const QString where = QDir::toNativeSeparators(path);
    const QString codePage = QString::fromStdString(platform::LocaleCodePage());
    return replaced == 1
        ? QStringLiteral("The letter was saved to %1.\n1 character could not be written in the "
                         "code page %2 and was replaced.")
              .arg(where, codePage)
        : QStringLiteral("The letter was saved to %1.\n%2 characters could not be written in "
                         "the code page %3 and were replaced.")
              .arg(where, QString::number(replaced), codePage);
}
