// Mail files through GMime: the MIME structure, transfer encodings, encoded words and mbox framing
// are GMime's; charsets are the toolkit's, format=flowed is FlowedText's, HTML is HtmlText's.
#include "mail/mailfile_gmime.h"
#include "mail/flowedtext.h"
#include "mail/htmltext.h"

#include <QTextCodec>

#include <gmime/gmime.h>

namespace MailFile {

namespace {

void initialise()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(done);
}

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// g_free'd text.
QString ownedText(char *utf8)
{
    const QString result = text(utf8);
    g_free(utf8);
    return result;
}

QByteArray parameter(GMimeObject *object, const char *name)
{
    const char *value = g_mime_object_get_content_type_parameter(object, name);
    return value ? QByteArray(value).trimmed() : QByteArray();
}

bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The part's content with its transfer encoding undone.
QByteArray content(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return QByteArray();
    GMimeStream *stream = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(wrapper, stream);
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    const QByteArray bytes(reinterpret_cast<const char *>(array->data), int(array->len));
    g_object_unref(stream);
    return bytes;
}

// The text of bytes in charset, or no codec when the part names none or one the toolkit lacks.
QTextCodec *codecFor(const QByteArray &charset, const QByteArray &bytes)
{
    if (charset.isEmpty() || startsWithByteOrderMark(bytes))
        return nullptr;
    return QTextCodec::codecForName(charset);
}

class Walker
{
public:
    explicit Walker(Message &message)
        : m_message(message)
    { }

    void walk(GMimeObject *object, const QString &prefix, int alternative)
    {
        if (!object)
            return;
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (!inner)
                return;
            const QString subject = text(g_mime_message_get_subject(inner));
            walk(g_mime_message_get_mime_part(inner),
                prefix + QStringLiteral("the attached message \"%1\": ").arg(subject), alternative);
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeContentType *type = g_mime_object_get_content_type(object);
            const bool starts
                = alternative == 0 && g_mime_content_type_is_type(type, "multipart", "alternative");
            if (starts)
                alternative = ++m_alternatives;
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            const int first = m_message.parts.size();
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                walk(g_mime_multipart_get_part(multipart, i), prefix, alternative);
            // In an alternative the plain text is tried first, however the sender ordered them.
            if (starts)
                plainFirst(first);
            return;
        }
        if (GMIME_IS_PART(object))
            leaf(GMIME_PART(object), prefix, alternative);
    }

private:
    void plainFirst(int first)
    {
        QVector<Part> plain;
        QVector<Part> html;
        for (int i = first; i < m_message.parts.size(); ++i)
            (m_html[i] ? html : plain) << m_message.parts[i];
        m_message.parts.resize(first);
        m_html.resize(first);
        m_message.parts << plain << html;
        m_html << QVector<bool>(plain.size(), false) << QVector<bool>(html.size(), true);
    }

    void leaf(GMimePart *part, const QString &prefix, int alternative)
    {
        GMimeObject *object = GMIME_OBJECT(part);
        GMimeContentType *type = g_mime_object_get_content_type(object);
        const QString fileName = text(g_mime_part_get_filename(part));
        const bool attached = g_mime_part_is_attachment(part) || !fileName.isEmpty();
        const bool html = g_mime_content_type_is_type(type, "text", "html");
        const bool plain = g_mime_content_type_is_type(type, "text", "*") && !html;
        const bool file = attached
            && (plain || g_mime_content_type_is_type(type, "application", "octet-stream")
                || fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive));
        if (!html && !plain && !file)
            return; // pictures, documents, signatures: no letter is read from them

        const QByteArray raw = content(part);
        const QByteArray charset = parameter(object, "charset");
        QTextCodec *codec = codecFor(charset, raw);
        Part found;
        found.alternative = alternative;
        if (html) {
            // A charset the toolkit knows is undone here, so the parser gets UTF-8; else it finds one.
            found.bytes = (codec ? HtmlText::ToText(codec->toUnicode(raw).toUtf8(), "UTF-8")
                                 : HtmlText::ToText(raw, QByteArray()))
                              .toUtf8();
            found.description = attached ? QStringLiteral("the attached file \"%1\" as text").arg(fileName)
                                         : QStringLiteral("its HTML part as text");
        } else {
            const bool flowed = parameter(object, "format").compare("flowed", Qt::CaseInsensitive) == 0;
            if (flowed || codec) {
                const QString decoded
                    = codec ? codec->toUnicode(raw) : QString::fromUtf8(raw); // flowed: US-ASCII or UTF-8
                const bool delSp = parameter(object, "delsp").compare("yes", Qt::CaseInsensitive) == 0;
                found.bytes = (flowed ? FlowedText::Unflow(decoded, delSp) : decoded).toUtf8();
            } else {
                found.bytes = raw;
            }
            found.description = attached ? QStringLiteral("the attached file \"%1\"").arg(fileName)
                                         : QStringLiteral("the message's text");
        }
        found.description.prepend(prefix);
        m_message.parts << found;
        m_html << html;
    }

    Message &m_message;
    QVector<bool> m_html; // beside m_message.parts: the part was HTML
    int m_alternatives = 0;
};

Message messageOf(GMimeMessage *mime, int number)
{
    Message message;
    message.number = number;
    message.messageId = text(g_mime_message_get_message_id(mime));
    message.subject = text(g_mime_message_get_subject(mime));
    InternetAddressList *from = g_mime_message_get_from(mime);
    if (from && internet_address_list_length(from) > 0)
        message.from = ownedText(internet_address_list_to_string(from, nullptr, FALSE));
    if (GDateTime *date = g_mime_message_get_date(mime))
        message.date = ownedText(g_date_time_format(date, "%Y-%m-%dT%H:%M:%S%:z"));
    else
        message.date = text(g_mime_object_get_header(GMIME_OBJECT(mime), "Date")).trimmed();
    Walker(message).walk(g_mime_message_get_mime_part(mime), QString(), 0);
    return message;
}

} // namespace

bool ReadWithGMime(const QByteArray &bytes, Kind kind, QVector<Message> &messages, QString &problem)
{
    messages.clear();
    if (kind == Kind::NotMail) {
        problem = QStringLiteral("not a mail file");
        return false;
    }
    initialise();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), std::size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, kind == Kind::Mbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    while (!g_mime_parser_eos(parser)) {
        GMimeMessage *mime = g_mime_parser_construct_message(parser, nullptr);
        if (!mime)
            break;
        messages << messageOf(mime, messages.size() + 1);
        g_object_unref(mime);
        if (kind == Kind::Message)
            break;
    }
    g_object_unref(parser);
    g_object_unref(stream);
    if (messages.isEmpty()) {
        problem = QStringLiteral("no message could be read from it");
        return false;
    }
    return true;
}

} // namespace MailFile
