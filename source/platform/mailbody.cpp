#include "platform/mailbody.h"

namespace platform {

std::u16string MailBodyText(const std::u16string &text)
{
    std::u16string body;
    body.reserve(text.size());
    // A run of blanks and tabs is copied only once the line goes on after it.
    size_t runStart = 0;
    size_t runLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t') {
            if (runLength++ == 0)
                runStart = i;
            continue;
        }
        if (runLength > 0 && c != u'\n' && c != u'\r')
            body.append(text, runStart, runLength);
        runLength = 0;
        body += c;
    }
    return body;
}

} // namespace platform
