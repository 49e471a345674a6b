#include "core/lettersaver.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QScopedPointer>
#include <QTextCodec>
#include <QTextEncoder>

QString LetterSaver::TargetPath(const QString &chosenPath)
{
    // A dot anywhere in the path counts, so "letter.doc" stays as it is and "letter" becomes
    // "letter.txt".
    if (chosenPath.contains(QLatin1Char('.')))
        return chosenPath;
    return chosenPath + QLatin1String(".txt");
}

// Expects bare LF line ends and adds a last one: "a\nb" is encoded from "a\r\nb\r\n".
QByteArray LetterSaver::Encode(const QString &text, QTextCodec *codec)
{
    // The CR LF pairs are put in here rather than by a text-mode device, so no platform doubles them.
    QString content = text + QLatin1Char('\n');
    content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // IgnoreHeader keeps a Unicode codec from writing a byte-order mark; makeEncoder leaves
    // ownership to the caller, hence the scoped pointer.
    const QScopedPointer<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(content);
}

// Counts occurrences, not distinct characters: with windows-1252, "ŁaŁ" gives 2, though Ł is tried
// only once.
int LetterSaver::UnencodableCount(const QString &text, QTextCodec *codec)
{
    const auto roundTrip = [codec](const QChar *characters, int length) {
        QTextCodec::ConverterState encoding(QTextCodec::IgnoreHeader);
        const QByteArray bytes = codec->fromUnicode(characters, length, &encoding);
        QTextCodec::ConverterState decoding(QTextCodec::IgnoreHeader);
        return codec->toUnicode(bytes.constData(), bytes.size(), &decoding);
    };
    // The usual letter survives whole, which spares the character-by-character pass.
    if (roundTrip(text.constData(), text.size()) == text)
        return 0;
    // One character at a time, each code point judged once.
    QHash<uint, bool> lost;
    int count = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is tested and counted as one character; a lone surrogate is taken by
        // itself.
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

namespace {

// In the user's language in the dialog, whose warning shows it; the companion installs no translator.
QString refusalText(platform::SaveStatus status)
{
    switch (status) {
    case platform::SaveStatus::Socket:
        return QCoreApplication::translate("KYRTessraBase", "It is a socket, which cannot hold a file.");
    case platform::SaveStatus::BlockDevice:
        return QCoreApplication::translate(
            "KYRTessraBase", "It is a disk or another block device, which is not written over.");
    case platform::SaveStatus::NoReader:
        return QCoreApplication::translate("KYRTessraBase", "It is a FIFO that no program is reading.");
    case platform::SaveStatus::PlantedLink:
        return QCoreApplication::translate("KYRTessraBase",
            "It is reached through a symbolic link that another user owns in a shared folder; such a "
            "link is not followed.");
    case platform::SaveStatus::Saved:
    case platform::SaveStatus::SystemError:
        break;
    }
    return QString();
}

} // namespace

bool LetterSaver::Save(const QString &path, const QString &text, QTextCodec *codec, QString &errorText)
{
    const QByteArray bytes = Encode(text, codec);
    const platform::SaveResult result
        = platform::SaveFile(path.toStdU16String(), std::string(bytes.constData(), size_t(bytes.size())));
    if (result.status == platform::SaveStatus::Saved)
        return true;
    // Set only on failure; after a successful save errorText keeps what the caller had in it.
    errorText = result.status == platform::SaveStatus::SystemError
        ? QString::fromStdU16String(result.errorText)
        : refusalText(result.status);
    return false;
}

bool LetterSaver::Save(const QString &path, const QString &text, QString &errorText)
{
    return Save(path, text, QTextCodec::codecForLocale(), errorText);
}

// As refusalText: translated in the dialog only.
QString LetterSaver::ReplacedCharactersText(const QString &path, int replaced)
{
    const QString where = QDir::toNativeSeparators(path);
    const QString codePage = QString::fromStdString(platform::LocaleCodePage());
    return replaced == 1
        ? QCoreApplication::translate("KYRTessraBase",
            "The letter was saved to %1.\n1 character could not be written in the code page %2 and "
            "was replaced.")
              .arg(where, codePage)
        : QCoreApplication::translate("KYRTessraBase",
            "The letter was saved to %1.\n%2 characters could not be written in the code page %3 "
            "and were replaced.")
              .arg(where, QString::number(replaced), codePage);
}
