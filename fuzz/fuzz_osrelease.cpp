// The os-release reader behind the operating system probe: any text gives variables with
// well-formed names and one-line values, and the name and version picked from them are texts the
// letter can show.
#include "platform/posixsystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const std::string &value)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, value.c_str());
    std::abort();
}

bool keyChar(char c, bool first)
{
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const platform::posix::OsRelease fields = platform::posix::ParseOsRelease(text);
    for (const auto &field : fields) {
        if (field.first.empty())
            fail("empty variable name", field.first);
        for (size_t i = 0; i < field.first.size(); ++i) {
            if (!keyChar(field.first[i], i == 0))
                fail("bad variable name", field.first);
        }
        if (field.second.find('\n') != std::string::npos)
            fail("value spans lines", field.second);
        // The probe decodes what it shows.
        platform::posix::FromUtf8(field.second);
    }
    std::string name;
    if (platform::posix::OsReleaseName(fields, name) && name.empty())
        fail("empty name reported as found", name);
    std::string version;
    if (platform::posix::OsReleaseVersion(fields, version) && version.empty())
        fail("empty version reported as found", version);
    return 0;
}
