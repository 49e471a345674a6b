#include "mail/htmltext.h"

#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace HtmlText {

namespace {

// The blanks between a letter's two code columns, so a table row of the letter reads as its row.
const QString CellGap = QStringLiteral("       ");

bool isOneOf(const char *name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

bool isBlock(const char *name)
{
    return isOneOf(name,
        {"address", "article", "aside", "blockquote", "body", "center", "dd", "div", "dl", "dt", "fieldset",
            "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main",
            "nav", "ol", "p", "pre", "section", "table", "tbody", "thead", "tfoot", "tr", "ul"});
}

bool isWhiteSpace(QChar c)
{
    // HTML's white space; a no-break space is a character of the text.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

class Walker
{
public:
    QString text() const { return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

    void walk(xmlNode *node)
    {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                addText(QString::fromUtf8(reinterpret_cast<const char *>(node->content)));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const char *name = reinterpret_cast<const char *>(node->name);
            if (isOneOf(name, {"head", "script", "style", "template", "title", "noscript"}))
                continue;
            if (std::strcmp(name, "br") == 0) {
                endLine(true);
                continue;
            }
            const bool block = isBlock(name);
            const bool cell = isOneOf(name, {"td", "th"});
            const bool pre = std::strcmp(name, "pre") == 0;
            const bool quote = std::strcmp(name, "blockquote") == 0;
            if (block)
                endLine(false);
            if (cell && m_cellsInRow++ > 0)
                m_line += CellGap;
            if (std::strcmp(name, "tr") == 0)
                m_cellsInRow = 0;
            m_pre += pre;
            m_depth += quote;
            walk(node->children);
            if (block)
                endLine(false);
            m_pre -= pre;
            m_depth -= quote;
        }
    }

private:
    void addText(const QString &text)
    {
        for (const QChar c : text) {
            if (m_pre > 0) {
                if (c == QLatin1Char('\n'))
                    endLine(true);
                else if (c != QLatin1Char('\r'))
                    m_line += c;
                continue;
            }
            if (isWhiteSpace(c)) {
                m_pendingBlank = !m_line.isEmpty();
                continue;
            }
            if (m_pendingBlank)
                m_line += QLatin1Char(' ');
            m_pendingBlank = false;
            m_line += c;
        }
    }

    // always: a line break ends even an empty line; a block's edge ends only a line with text.
    void endLine(bool always)
    {
        if (!always && m_line.isEmpty())
            return;
        const QString markers = QStringLiteral("> ").repeated(m_depth);
        m_lines << markers + m_line;
        m_line.clear();
        m_pendingBlank = false;
    }

    QStringList m_lines;
    QString m_line;
    bool m_pendingBlank = false;
    int m_pre = 0;
    int m_depth = 0;
    int m_cellsInRow = 0;

public:
    void finish() { endLine(false); }
};

} // namespace

QString ToText(const QByteArray &html, const QByteArray &encoding)
{
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    htmlDocPtr document = htmlReadMemory(
        html.constData(), html.size(), nullptr, encoding.isEmpty() ? nullptr : encoding.constData(), options);
    if (!document)
        return QString();
    Walker walker;
    walker.walk(xmlDocGetRootElement(document));
    walker.finish();
    xmlFreeDoc(document);
    return walker.text();
}

} // namespace HtmlText
