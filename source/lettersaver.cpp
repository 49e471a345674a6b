#include "lettersaver.h"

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
