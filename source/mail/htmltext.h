// An HTML mail part as the text a reader sees, through libxml2's HTML parser: a line for each
// block and line break, the cells of a table row apart by a letter's column gap, "> " before the
// lines of a quoted block, entities as their characters, scripts, styles and the head left out.
// Outside <pre>, runs of white space are one blank, as a browser shows them.
#pragma once

#include <QByteArray>
#include <QString>

namespace HtmlText {

// html: the part's bytes after its transfer encoding is undone; encoding: its charset ("UTF-8",
// "windows-1252"), or empty to let the parser take it from a <meta> element.
QString ToText(const QByteArray &html, const QByteArray &encoding);

} // namespace HtmlText
