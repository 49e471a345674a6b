// Test seam of the Win32 side of the platform layer: the path its file calls are given.
#pragma once

#include <string>

namespace platform {

// The path that the Win32 layer hands to the system's file calls for path. One whose full path is
// MAX_PATH - 12 (248) UTF-16 units or longer, the limit the system's folder calls keep, is made full
// and normalised (GetFullPathNameW: relative parts resolved, "/" made "\", "." and ".." taken out)
// and gets the extended-length prefix, "\\?\C:\..." or "\\?\UNC\server\share\...", with which
// Windows takes paths up to 32,767 units; a shorter one is returned as given, so device names
// ("NUL", "CON") keep their meaning. A path that already has the prefix or names the device
// namespace ("\\.\") is kept as it is.
std::u16string FileApiPath(const std::u16string &path);

} // namespace platform
