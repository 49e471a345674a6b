// The program's window on the operating system: everything that differs between Windows and the
// other systems sits behind these calls. Standard C++ types only, so the layer builds and is tested
// without Qt; one implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windowsrelease.h"

namespace platform {

// --- Resources -------------------------------------------------------------------------------------

// Loads string resource id of the running executable into text, cut to 159 UTF-16 units as a
// 160-unit buffer holds it; an empty string gives an empty text. Returns false when the resource
// does not exist (text is then untouched). On Windows an id of the same block of sixteen as an
// existing string reads as empty, since the resource format cannot tell it from an empty string.
bool LoadResourceString(unsigned id, std::u16string &text);

// Full, long-name path of the running executable; empty when it cannot be obtained. On POSIX
// systems its bytes through posix::PathFromBytes, so a folder whose name is not UTF-8 is kept.
std::u16string ExecutablePath();

// Product version of the running executable, four 16-bit parts. False when it has none.
bool ApplicationVersion(uint16_t version[4]);

// --- Files ---------------------------------------------------------------------------------------

// The largest file ReadRegularFile takes: far above any settings, products or os-release file, and
// small enough that an endless or runaway file cannot exhaust memory.
constexpr std::size_t MaxReadFileBytes = 16u * 1024u * 1024u;

// Reads the whole file at path into content, following symbolic links. Anything but a regular file
// is refused before it is opened, since opening a FIFO waits for a writer and opening some devices
// acts (a watchdog arms itself); the open handle is checked once more, and a file larger than
// MaxReadFileBytes, or one that grows past it while being read, is refused too. False on every
// refusal or failure, content then empty. On POSIX systems path is taken as posix::PathFromBytes made it.
bool ReadRegularFile(const std::u16string &path, std::string &content);

// How SaveFile ended.
enum class SaveStatus
{
    Saved,
    SystemError, // the system refused or failed; errorText holds its reason
    Socket, // the path names a socket, which takes no file
    BlockDevice, // the path names a disk or another block device, never written over
    NoReader, // the path names a FIFO that no program reads
    PlantedLink // a symbolic link on the way is one the system refuses to follow for this user
};

struct SaveResult
{
    SaveStatus status = SaveStatus::Saved;
    std::u16string errorText; // the system's reason, for SystemError
};

// Writes bytes to the file at path. A regular file, or a new one, is written to a temporary file
// beside it that then replaces it, keeping the earlier file's permission bits and, where the system
// allows, its owner and group; a failure anywhere leaves the earlier file as it was. A folder that
// refuses new files but holds a writable file of that name gets the file written in place. Symbolic
// links are followed to the file they name, except one that another user planted in a shared,
// sticky folder. An existing FIFO or character device is written in place, never replaced, and a
// path that names one of the program's own descriptors (/dev/stdout, /dev/fd/N) is written through
// that descriptor as it stands (appending where it appends); one that OpenClosedStandardDescriptors
// found closed fails, as writing to it would. On POSIX systems path is taken as
// posix::PathFromBytes made it, so file names that are not UTF-8 keep their bytes.
SaveResult SaveFile(const std::u16string &path, const std::string &bytes);

// --- Standard streams and the command line ---------------------------------------------------------

// Puts the null device on each of the standard descriptors 0 to 2 that is closed, so that no file the
// program opens later takes its number. Returns a bit per descriptor that was closed (1 for 0, 2 for
// 1, 4 for 2).
unsigned OpenClosedStandardDescriptors();

// Writes all of size bytes to descriptor (1 standard output, 2 standard error) directly, with no
// buffer between. False, with the system's reason in errorText, when any byte is not written.
bool WriteDescriptor(int descriptor, const char *data, std::size_t size, std::u16string &errorText);

// Reads up to size bytes from descriptor (0, standard input) as they come, with no line-end
// translation. The number of bytes read, 0 at the end of the input, or -1 with the system's reason
// in errorText.
long long ReadDescriptor(int descriptor, char *data, std::size_t size, std::u16string &errorText);

// Whether descriptor (1 standard output, 2 standard error) is a console window, whose own code page
// is not the locale's: text goes to it as UTF-16 through WriteConsoleText. Never on POSIX systems,
// where a terminal takes the locale's bytes.
bool IsConsole(int descriptor);

// Writes text as it is to the console window on descriptor. False, with the system's reason in
// errorText, when any of it is not written or the descriptor is no console.
bool WriteConsoleText(int descriptor, const std::u16string &text, std::u16string &errorText);

// The Windows code page that the reader of descriptor's pipe expects, where it is not the locale's:
// a pipe of a program that has a console gets that console's output code page (GetConsoleOutputCP),
// which the programs reading it there take their input in ("more", "findstr", PowerShell through
// [Console]::OutputEncoding). 0 for anything else: a file (which takes what --output writes), a
// console window (WriteConsoleText), a pipe of a program without a console, and on POSIX systems.
unsigned PipeCodePage(int descriptor);

// text in the Windows code page codePage, a character it lacks as the system replaces it (a
// look-alike or its default character). Empty on POSIX systems, which have no such pages.
std::string TextInCodePage(unsigned codePage, const std::u16string &text);

// The program's arguments, its name first. On POSIX systems each is argv's bytes through
// posix::PathFromBytes, so a file name that is not UTF-8 reaches SaveFile unchanged; on Windows the
// command line's own UTF-16 text.
std::vector<std::u16string> CommandLineArguments(int argc, char **argv);

// --- Network ---------------------------------------------------------------------------------------

enum class AddressFamily
{
    Other,
    IPv4,
    IPv6
};

// One entry of the host name lookup, in the lookup's order. text is empty when the address could not
// be formatted.
struct HostAddress
{
    AddressFamily family = AddressFamily::Other;
    std::string text;
};

enum class LookupStatus
{
    Ok, // entries hold the lookup's list
    NotStarted, // the network layer could not be started or the host name is unavailable
    LookupFailed // the host name did not resolve
};

// Resolves the local host name (stream sockets, TCP, any family) into its address list.
LookupStatus LookupLocalAddresses(std::vector<HostAddress> &entries);

// Where the letter's addresses come from. Windows answers the local host name from its own
// adapters; elsewhere the host name often maps to 127.0.1.1 or waits on a name server, so the
// interfaces are asked directly.
enum class AddressSource
{
    HostNameLookup, // LookupLocalAddresses
    Interfaces // ListInterfaceAddresses
};
AddressSource LocalAddressSource();

// One address of one of the machine's network interfaces, in the system's order.
struct InterfaceAddress
{
    std::string interfaceName;
    bool up = false; // the interface is switched on
    // The interface's current link-layer address and the hardware's own one where the driver tells
    // it, as upper-case hex digits without separators; empty when there is none or it is unknown.
    std::string linkAddress;
    std::string permanentAddress;
    AddressFamily family = AddressFamily::Other;
    std::string text; // empty when the address could not be formatted
};

// The IPv4 and IPv6 addresses of the machine's own interfaces, and one entry of family Other per
// interface for its link-layer addresses; no name service is asked. False when the system cannot
// list them (always on Windows, which takes its addresses from the host name).
bool ListInterfaceAddresses(std::vector<InterfaceAddress> &entries);

// --- System ----------------------------------------------------------------------------------------

// Native processor architecture as Windows numbers it: 9 AMD64, 6 IA64, 0 x86, anything else other.
enum : unsigned
{
    ArchitectureIntel = 0,
    ArchitectureIa64 = 6,
    ArchitectureAmd64 = 9,
    ArchitectureUnknown = 0xFFFF
};
unsigned NativeProcessorArchitecture();

enum class RegistryRoot
{
    LocalMachine,
    CurrentUser
};

// One REG_SZ or REG_EXPAND_SZ value (taken as stored), read through a 1024-byte buffer. False, and
// valueText untouched, when the key or value is missing, too long or not a string. Always false
// where there is no registry.
bool ReadRegistryString(RegistryRoot root, const std::u16string &subKey, const std::u16string &valueName,
    std::u16string &valueText);

// One REG_DWORD value. False, and value untouched, when the key or value is missing or of another
// type (REG_QWORD, REG_DWORD_BIG_ENDIAN, a text of digits). Always false where there is no registry.
bool ReadRegistryDword(
    RegistryRoot root, const std::u16string &subKey, const std::u16string &valueName, uint32_t &value);

// Operating system name and version text; each false (output untouched) when unknown.
bool OperatingSystemName(std::u16string &name);
bool OperatingSystemVersion(std::u16string &version);

// Whether the last ListInterfaceAddresses, OperatingSystemName or OperatingSystemVersion on this
// thread failed for want of descriptors or memory: it could not look, which is not "unknown".
// Always false on Windows.
bool ProbeCouldNotLook();
// The release values beside them (Windows); all empty where the system has none.
WindowsReleaseValues OperatingSystemRelease();
// Service pack major number 0 to 19, or -1 when none matches or the system has none.
int ServicePackMajor();

// Name of the code page that the user's locale writes 8-bit text in: the C library's codeset name
// (nl_langinfo(CODESET), "ISO-8859-1" for example) on POSIX systems, the ANSI code page's number
// (GetACP, "1252" for example) on Windows.
std::string LocaleCodePage();

// Takes the user's locale from the environment and names its code page when 8-bit text must follow
// it: on POSIX systems setlocale(LC_ALL, "") and the codeset, empty for UTF-8 and for the C and
// POSIX locales (ASCII), which keep UTF-8. Always empty on Windows, where the toolkit's local codec
// is the ANSI code page already.
std::string AdoptUserLocale();

// With inLocale, file names become the system's bytes, and the bytes names, in the locale's code
// page rather than in UTF-8 (posix::PathFromBytes, PathToBytes), as the toolkit's QFile::encodeName
// makes them. Nothing on Windows, where names are UTF-16.
void NameFilesInLocaleCodePage(bool inLocale);

// Full path of the vendor's shared products file ("Varnel Shared/VarnelProducts.xml" under the
// common program files folder, the 32-bit one on a 64-bit system).
std::u16string ProductsFilePath(bool is64Bit);

// --- User interface and mail (Windows only) --------------------------------------------------------

// A system modal error box with one OK button, no owner window.
void ShowErrorMessageBox(const std::u16string &caption, const std::u16string &text);

// The face GDI draws for a font family at the normal weight: the family itself, what the system's
// font substitutes make of an alias ("MS Shell Dlg 2"), or GDI's own fallback where neither exists.
// Empty when GDI names none.
std::u16string DrawnFontFace(const std::u16string &family);

// One message for the mail program, texts in UTF-16.
struct MailMessage
{
    std::u16string recipient;
    std::u16string subject;
    std::u16string noteText;
    bool hasAttachment = false;
    std::u16string attachmentPath;
};

// How a hand-off to the mail program ended: the mail program reported success, the user cancelled
// in it, or the message did not get there (no Simple MAPI library in the system folder, or any other
// status).
enum class MailOutcome
{
    Sent,
    Cancelled,
    Failed
};

// Hands the message to the Simple MAPI mail program's compose window, through MAPI32.DLL from the
// system folder only: its wide entry point where the library has one, else the ANSI one with the
// texts in the system's ANSI code page. The recipient goes as its name and, typed, as its address
// ("SMTP:" and the recipient; none when the recipient is empty). Each line of the note text goes
// without its trailing blanks and tabs (MailBodyText).
MailOutcome SendMapiMail(const MailMessage &message);

// Hands url to the program the shell has registered for its scheme (ShellExecuteW, "open"), which
// runs on without being waited for: any default mail program, of either word size, takes a mailto:
// URL. False when the shell started nothing.
bool OpenWithShell(const std::u16string &url);

} // namespace platform
