#include "desk/letterfinder.h"

#include "mail/mailfile.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QString shownName(const QString &path)
{
    return LetterSource::Cleaned(QDir::toNativeSeparators(path));
}

// The file's bytes, or false with why not, as --compare says it.
bool readFile(const QString &path, QByteArray &bytes, QString &problem)
{
    std::string content;
    if (platform::ReadRegularFile(path.toStdU16String(), content)) {
        bytes = QByteArray::fromStdString(content);
        return true;
    }
    const QFileInfo info(path);
    problem = !info.exists() && !info.isSymLink()
        ? QStringLiteral("there is no such file")
        : QStringLiteral("it is not a regular file, it is larger than %1 bytes, or it cannot be opened")
              .arg(platform::MaxReadFileBytes);
    return false;
}

bool isMaildir(const QString &path)
{
    const QDir dir(path);
    return QFileInfo(dir.filePath(QStringLiteral("cur"))).isDir()
        && QFileInfo(dir.filePath(QStringLiteral("new"))).isDir();
}

} // namespace

LetterFinder::LetterFinder(LetterSink letters, SkipSink skipped)
    : m_letterSink(std::move(letters))
    , m_skipSink(std::move(skipped))
{ }

bool LetterFinder::found(const Found &letter)
{
    ++m_letters;
    m_stopped = m_stopped || !m_letterSink(letter);
    return !m_stopped;
}

bool LetterFinder::skipped(const LetterSource &source, const QString &reason)
{
    m_stopped = m_stopped || !m_skipSink({source, reason});
    return !m_stopped;
}

bool LetterFinder::readPath(const QString &path, QString &problem)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const int letters = isMaildir(path) ? readMaildir(path) : readFolder(path, problem);
        if (letters == 0 && problem.isEmpty() && !m_stopped)
            problem = QStringLiteral("no letter in any of its files");
        return letters > 0 && !m_stopped;
    }
    QByteArray bytes;
    if (!readFile(path, bytes, problem))
        return false;
    return readBytes(QDir::toNativeSeparators(path), bytes, problem);
}

bool LetterFinder::readBytes(const QString &name, const QByteArray &bytes, QString &problem)
{
    LetterSource source;
    source.file = LetterSource::Cleaned(name);
    return readContent(source, bytes, true, problem) > 0 && !m_stopped;
}

int LetterFinder::readContent(
    const LetterSource &source, const QByteArray &bytes, bool named, QString &problem)
{
    const MailFile::Kind kind = MailFile::Sniff(bytes);
    if (kind != MailFile::Kind::NotMail)
        return readMail(source, bytes, int(kind), named, problem);
    Found letter;
    letter.source = source;
    QString reason;
    if (LetterReader::Read(bytes, letter.letter, reason))
        return found(letter) ? 1 : 0;
    reason = QStringLiteral("not a KYR Tessra letter: %1").arg(reason);
    if (named)
        problem = reason;
    else
        skipped(source, reason);
    return 0;
}

int LetterFinder::readMail(
    const LetterSource &file, const QByteArray &bytes, int kindNumber, bool named, QString &problem)
{
    const auto kind = MailFile::Kind(kindNumber);
    QVector<MailFile::Message> messages;
    QString reason;
    if (!MailFile::Read(bytes, kind, messages, reason)) {
        if (named)
            problem = reason;
        else
            skipped(file, reason);
        return 0;
    }
    int letters = 0;
    for (const MailFile::Message &message : messages) {
        LetterSource source = file;
        // A Maildir numbers its messages itself.
        source.message = file.message > 0 ? file.message : message.number;
        source.messageId = LetterSource::Cleaned(message.messageId);
        source.from = LetterSource::Cleaned(message.from);
        source.date = LetterSource::Cleaned(message.date);
        source.subject = LetterSource::Cleaned(message.subject);
        int inMessage = 0;
        QString firstProblem;
        QSet<int> alternativesRead;
        for (const MailFile::Part &part : message.parts) {
            if (part.alternative > 0 && alternativesRead.contains(part.alternative))
                continue;
            Found letter;
            letter.source = source;
            letter.source.part = LetterSource::Cleaned(part.description);
            QString partProblem;
            if (!LetterReader::Read(part.bytes, letter.letter, partProblem)) {
                if (firstProblem.isEmpty())
                    firstProblem = QStringLiteral("%1: %2").arg(letter.source.part, partProblem);
                continue;
            }
            if (part.alternative > 0)
                alternativesRead.insert(part.alternative);
            ++inMessage;
            if (!found(letter))
                return letters + inMessage;
        }
        letters += inMessage;
        if (inMessage > 0)
            continue;
        const QString why = firstProblem.isEmpty()
            ? QStringLiteral("no letter in this mail: it has no text")
            : QStringLiteral("no letter in this mail; %1").arg(firstProblem);
        // A file of one message that was named itself says so as its problem; the messages of an
        // mbox or a folder are listed.
        if (named && kind == MailFile::Kind::Message)
            problem = why;
        else if (!skipped(source, why))
            return letters;
    }
    if (named && letters == 0 && kind == MailFile::Kind::Mbox)
        problem = QStringLiteral("no letter in any of its %1 messages").arg(messages.size());
    return letters;
}

int LetterFinder::readFolder(const QString &path, QString &problem)
{
    const QDir dir(path);
    if (!dir.isReadable()) {
        problem = QStringLiteral("the folder cannot be listed");
        return 0;
    }
    int letters = 0;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (m_stopped)
            break;
        const QString entryPath = entry.filePath();
        LetterSource source;
        source.file = shownName(entryPath);
        if (entry.isDir()) {
            // A link to a folder could lead back up: folders are walked as they lie.
            if (entry.isSymLink()) {
                skipped(source, QStringLiteral("a link to a folder, which is not followed"));
                continue;
            }
            QString ignored;
            letters += isMaildir(entryPath) ? readMaildir(entryPath) : readFolder(entryPath, ignored);
            continue;
        }
        QByteArray bytes;
        QString reason;
        if (!readFile(entryPath, bytes, reason)) {
            skipped(source, QStringLiteral("cannot be read: %1").arg(reason));
            continue;
        }
        QString ignored;
        letters += readContent(source, bytes, false, ignored);
    }
    return letters;
}

int LetterFinder::readMaildir(const QString &path)
{
    // New mail before the mail already seen, each by its name, which begins with its delivery time.
    int letters = 0;
    int number = 0;
    for (const char *sub : {"new", "cur"}) {
        const QDir dir(QDir(path).filePath(QLatin1String(sub)));
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            if (m_stopped)
                return letters;
            LetterSource source;
            source.file = shownName(entry.filePath());
            source.message = ++number;
            QByteArray bytes;
            QString reason;
            if (!readFile(entry.filePath(), bytes, reason)) {
                skipped(source, QStringLiteral("cannot be read: %1").arg(reason));
                continue;
            }
            QString ignored;
            letters += readMail(source, bytes, int(MailFile::Kind::Message), false, ignored);
        }
    }
    return letters;
}
