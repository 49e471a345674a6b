#include "platform/mailbody.h"

namespace platform {

namespace {

constexpr char16_t NoBreakSpace = u'\u00a0';

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::u16string MailBodyText(const std::u16string &text)
{
    std::u16string body;
    body.reserve(text.size());
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = lineStart;
        while (lineEnd < text.size() && !isLineBreak(text[lineEnd]))
            ++lineEnd;
        size_t contentEnd = lineEnd;
        while (contentEnd > lineStart && (text[contentEnd - 1] == u' ' || text[contentEnd - 1] == u'\t'))
            --contentEnd;

        for (size_t i = lineStart; i < contentEnd;) {
            if (text[i] != u' ') {
                body += text[i++];
                continue;
            }
            size_t runEnd = i;
            while (runEnd < contentEnd && text[runEnd] == u' ')
                ++runEnd;
            const bool folded = runEnd - i > 1 || i == lineStart;
            body.append(runEnd - i, folded ? NoBreakSpace : u' ');
            i = runEnd;
        }

        if (lineEnd == text.size())
            break;
        body += text[lineEnd];
        lineStart = lineEnd + 1;
    }
    return body;
}

} // namespace platform
