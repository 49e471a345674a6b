// The rules behind the POSIX side of the platform layer that need no live system: reading
// os-release, naming the processor architecture and finding the vendor's products file. Kept apart
// from the system calls so tests can feed them fixture files, fixed texts and temporary trees.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace posix {

// Decodes UTF-8 as the system hands out names and texts; each malformed byte becomes U+FFFD.
std::u16string FromUtf8(const std::string &bytes);

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::u16string &text);

// A file name's bytes as text the program can carry: UTF-8 decoded (or the locale's code page, see
// SetNamesInLocaleCodePage), each byte that does not decode kept as the lone surrogate U+DC80 to
// U+DCFF, which no valid name decodes to; and back. The round trip keeps every name, so names that
// are not in the code page pass through QString unchanged. A character the locale's code page lacks
// becomes '?' on the way back, as QFile::encodeName writes it.
std::u16string PathFromBytes(const std::string &bytes);
std::string PathToBytes(const std::u16string &path);

// Whether PathFromBytes and PathToBytes use the C library's locale (LC_CTYPE) instead of UTF-8: so
// a name typed in a dialog and the same name typed on the command line in that locale get the same
// bytes. Set once at start (platform::NameFilesInLocaleCodePage).
void SetNamesInLocaleCodePage(bool inLocale);

// ReadRegularFile for a path as the system names it.
bool ReadRegularFile(const std::string &path, std::string &content);

// SaveFile for a path as the system names it. The path is followed one name at a time from an open
// folder, each name opened without following it: a link is judged, with the facts of the link and
// of the folder that holds it as they were opened, and its text is followed from there; a folder is
// entered through its descriptor, and ".." is the parent of the folder really entered, as the kernel
// resolves it. The file is created, written and renamed in the last folder's descriptor, so a name
// swapped on the way after it was walked changes nothing.
SaveResult SaveFile(const std::string &path, const std::string &bytes);

// Called by SaveFile after each name of the path has been opened and judged, with that name; tests
// swap folders and links here. An empty function removes it.
using SaveStepFunction = std::function<void(const std::string &name)>;
void SetSaveStepForTesting(const SaveStepFunction &step);

// The write(2) that SaveFile and WriteDescriptor use; tests put in one that fails or acts midway.
// An empty function restores the system's.
using WriteFunction = std::function<long(int descriptor, const void *data, std::size_t size)>;
void SetWriteForTesting(const WriteFunction &write);

// The fsync(2) that SaveFile uses, for the file before it is renamed into place and for the folder
// after; tests see each descriptor synced, or make a sync fail. It returns 0, or -1 with errno set.
// An empty function restores the system's.
using SyncFunction = std::function<int(int descriptor)>;
void SetSyncForTesting(const SyncFunction &sync);

// Called by SaveFile right after it has created the temporary file, before a byte is written, with
// its descriptor; tests look at the mode it was created with. An empty function removes it.
using TemporaryCreatedFunction = std::function<void(int descriptor)>;
void SetTemporaryCreatedForTesting(const TemporaryCreatedFunction &created);

// A string resource's text as the loader hands it out: decoded and cut to 159 UTF-16 units, the
// most a 160-unit buffer holds beside its terminating null.
std::u16string StringResourceText(const char *text);

// Variables of an os-release file, values unquoted and unescaped as the shell would read them.
using OsRelease = std::map<std::string, std::string>;

// Parses os-release text: KEY=value lines, '#' comment lines and blank lines ignored, values in
// single or double quotes or bare with backslash escapes; a line that is not an assignment or whose
// quote is not closed is skipped. The last assignment of a key wins.
OsRelease ParseOsRelease(const std::string &text);

// Reads the first of files that ReadRegularFile accepts into fields. False when it accepts none.
// Reads the first of files that can be read; false when none. One that could not be opened for want
// of descriptors or memory makes ProbeCouldNotLook true.
bool ReadOsRelease(const std::vector<std::string> &files, OsRelease &fields);

// The operating system's name: PRETTY_NAME, else NAME. False when neither holds a text.
bool OsReleaseName(const OsRelease &fields, std::string &name);
// The operating system's version: VERSION_ID. False when it holds no text.
bool OsReleaseVersion(const OsRelease &fields, std::string &version);

// os-release files in the order the system looks for them.
std::vector<std::string> OsReleaseFiles();
// Makes OsReleaseFiles, and so the operating system probes, use files instead; empty restores the
// system's. For tests.
void SetOsReleaseFilesForTesting(const std::vector<std::string> &files);

// The machine name uname reports, as a processor architecture number of platform.h.
unsigned ArchitectureFromMachine(const std::string &machine);

// The vendor's products file under the system data folders. dataDirs is the value of
// XDG_DATA_DIRS (null when unset); empty and relative entries are passed over, and when no usable
// entry remains the default "/usr/local/share:/usr/share" applies. The first folder that holds a
// file ReadRegularFile would read wins (a FIFO, a device, a folder or a file it cannot open or would
// refuse as too large is passed over); when none does, the path under the first folder is given.
// root is put in front of every folder ("" on a live system; a temporary tree in tests).
std::string ProductsFileUnder(const char *dataDirs, const std::string &root = std::string());

} // namespace posix
} // namespace platform
