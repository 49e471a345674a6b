/*
 * Turns the raw release values into a version text and a corrected product name. Both functions
 * work on their arguments alone, without touching the registry. The version joins the build text
 * unchecked, while the product name depends on that same text parsing as a number.
 */
#include "platform/windowsrelease.h"

namespace platform {

namespace {

std::u16string decimal(uint32_t number)
{
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// The build as a number; empty for anything but plain decimal digits.
std::optional<uint64_t> buildNumber(const std::optional<std::u16string> &build)
{
    // Nine digits at most, so the sum below cannot overflow; a longer text counts as no number and
    // leaves the product name unchanged.
    if (!build || build->empty() || build->size() > 9)
        return std::nullopt;
    uint64_t number = 0;
    for (const char16_t unit : *build) {
        if (!isDigit(unit))
            return std::nullopt;
        number = number * 10 + uint64_t(unit - u'0');
    }
    return number;
}

} // namespace

std::u16string WindowsRealVersion(const WindowsReleaseValues &values)
{
    if (!values.majorVersion || *values.majorVersion < 10 || !values.minorVersion || !values.build
        || values.build->empty())
        return {};
    std::u16string text
        = decimal(*values.majorVersion) + u'.' + decimal(*values.minorVersion) + u'.' + *values.build;
    if (values.updateRevision)
        text += u'.' + decimal(*values.updateRevision);
    return text;
}

std::u16string WindowsProductName(const std::u16string &productName, const WindowsReleaseValues &values)
{
    const std::optional<uint64_t> build = buildNumber(values.build);
    if (!build || *build < FirstWindows11Build)
        return productName;
    const std::u16string windows10 = u"Windows 10";
    for (std::size_t at = productName.find(windows10); at != std::u16string::npos;
         at = productName.find(windows10, at + 1)) {
        const std::size_t end = at + windows10.size();
        // "Windows 100" is passed over, and the search goes on behind it.
        if (end < productName.size() && isDigit(productName[end]))
            continue;
        std::u16string name = productName;
        // Only the last digit changes: the "0" of "10" becomes "1", so everything around it stays.
        name[end - 1] = u'1';
        return name;
    }
    return productName;
}

} // namespace platform
