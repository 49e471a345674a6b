// A format=flowed text part (RFC 3676) as its writer typed it: the lines a mail program broke at a
// space ("soft" breaks) joined again, space-stuffing taken off, and the quoting kept on every line.
#pragma once

#include <QString>

namespace FlowedText {

// text: the part's lines after its transfer encoding and charset are undone. delSp: the part's
// "DelSp=yes", where the space before a soft break was added by the writer and goes.
//
// A line is flowed when it ends in a blank, and joins the next one of the same quote depth; the
// signature separator "-- " never flows. A line that ends in as many blanks as the letter's code
// column gap (seven) or more is taken as fixed, its blanks kept: a letter's row with an empty code
// column ends in them, and a program that flows such a row without trimming it first would
// otherwise join it with the next row. A quoted line comes
// out as its depth of '>' markers, one blank, and its text.
QString Unflow(const QString &text, bool delSp);

} // namespace FlowedText
