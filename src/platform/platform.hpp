// The operating-system layer: one header, one backend per OS (posix/, win32/).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"

namespace morvane {

namespace platform {

using Path = std::filesystem::path;

// ---- messages ----
// Every text the platform layer shows is worded in one place (messages.cpp); the backends
// give the system's code and the file.
// What a Japanese Windows says for a system error code ("アクセスが拒否されました。");
// empty for a code the program has no text for.
std::string systemReason(long code);
// The same, or the system's own words for a code the program has no text for.
std::string systemMessage(long code);
// 'ファイル "<full path>" を開けません。' (を読み込めません。, を調べられません。) and the reason.
enum class FileStep { Open, Read, Inspect };
std::string fileMessage(FileStep step, const Path& file, std::string_view reason);
// Why an input that is no regular file is refused ("名前付きパイプは調べられません。").
enum class NotAFile { Folder, Pipe, Socket, Device, SystemFile };
std::string notAFileReason(NotAFile what);
// The text-file layer's words for a system code: mrv.ini and the export.
std::string textFileMessage(long code, const Path& path);
std::string deviceNotReadable();
std::string internalError();  // the program's own fault, never the file's  // a text file that is a
                              // device; the caller names it
std::string unsupportedCodePage(int number);
std::string unusableCodePageSetting(std::string_view setting, int used);
std::string executablePathUnknown(long code);
std::string sendToFolderTypeWrong();
std::string comFailure(long code, std::string_view classId);
// 'フォルダー "<full path>" を読み込めません。' and the reason.
std::string folderMessage(const Path& folder, std::string_view reason);
// 'フォルダー "<full path>" が見つかりません。'
std::string folderMissing(const Path& folder);
namespace detail {
// The backend's words for a code without a text of ours.
std::string unlistedSystemMessage(long code);
// A path's full form as messages show it: on Windows without the "\\?\" the program may
// have added or the user typed; the path as given when it has no full form.
std::u16string plainFullPath(const Path& p);
}  // namespace detail

// ---- code pages ----
// The ANSI code page: GetACP() on Windows; elsewhere MORVANE_CODEPAGE, then the
// locale's language mapped as Windows would, then 1252.
int ansiCodePage();
// The warning to show once at start when MORVANE_CODEPAGE names no supported code page
// (the locale's page is used instead); empty when there is nothing to say.
std::string codePageSettingWarning();
// Loads a code page's tables once; throws Error for a code page it does not support.
std::shared_ptr<const CodePageTable> codePage(int number);
std::vector<int> supportedCodePages();

// ---- paths ----
// The text of a path as the program shows it (UTF-16; on POSIX the bytes as UTF-8).
std::u16string pathText(const Path& p);
// The same of a name in the system's own form, as a folder's listing gives it.
std::u16string nameText(const Path::string_type& name);
Path pathFromText(std::u16string_view text);
// A file as messages name it: its full path (as given when that cannot be had), UTF-8.
std::string shownPath(const Path& p);
// The file name the views show: after the last '/' on POSIX, after the last '\', '/' or ':'
// on Windows.
std::u16string fileNameOf(std::u16string_view path);
Path executablePath();
Path executableDir();

// ---- inspected files ----
// A file opened for reading only, read in pieces: the inspection streams it, which is
// as fast as the system can copy it and needs no memory of the file's size.
// Open and read errors are Error naming the full path and the system's reason. Only
// regular files open: a folder, pipe or device is refused at once, without waiting.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& o) noexcept;
    InputFile& operator=(InputFile&& o) noexcept;
    ~InputFile();

    static InputFile open(const Path& path);
    // Reads up to len bytes at offset; fewer only at the end of the file, 0 past it.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t len);
    // The size the system gave when the file was opened.
    std::uint64_t size() const { return size_; }

private:
    void close() noexcept;       // by the backend
    std::intptr_t handle_ = -1;  // POSIX descriptor or Windows HANDLE
    std::uint64_t size_ = 0;
    Path path_;
};

// Whether two paths name the same existing regular file (the same device and inode, or
// volume and file index), however they are spelt; an empty path stands for the standard
// output. Unknown when one is a file on a disk whose identity the system will not give
// (Windows, for some handles a shell made): such a file must not be written.
enum class Same { No, Yes, Unknown };
Same sameFile(const Path& a, const Path& b);

// ---- folders ----
// One entry of a folder. A link is never followed: a symbolic link, and on Windows a
// junction or any other reparse point that stands for another name.
struct FolderEntry {
    enum class Kind { File, Folder, Link, Other };
    // In the system's own form: a folder of many files is listed without making a path of
    // each name.
    Path::string_type name;
    Kind kind = Kind::Other;
};
struct FolderListing {
    // The folder's own identity (device and inode, or volume and file id): a walk that
    // meets a folder twice has met a loop. An index of 0 is not known (some network
    // shares give none) and matches nothing.
    std::uint64_t device = 0, index = 0, indexHigh = 0;
    std::vector<FolderEntry> entries;  // in the system's order, without "." and ".."
};
// Whether the path names a folder; a link to one counts (the user named it).
bool isFolder(const Path& path);
// Reads one folder: a folder the user named (followLink) or one met on a walk, which is
// refused when it has become a link. Throws Error naming the folder (folderMessage).
FolderListing listFolder(const Path& folder, bool followLink);

// ---- text files (mrv.ini, the export) ----
// Errors carry the program's messages for system codes 2, 3, 4, 5 and others.
bool regularFileExists(const Path& path);
// Whether the path names the system's empty device (/dev/null; NUL on Windows, in any
// folder and letter case), which scripts name for "no file".
bool isNullDevice(const Path& path);
// All bytes of an existing file.
std::string readTextFileBytes(const Path& path);
// Writes the whole content atomically: a temporary file in the same folder, renamed
// over the target, then the folder synced. A failure leaves the old file whole, and a
// save killed half-way leaves no temporary file for good (the next save removes it).
// A target that exists and is no regular file (a device, a pipe) is written directly,
// never replaced; so is a writable file in a folder where no temporary file can go.
void writeFileAtomic(const Path& path, std::string_view bytes);
// What writeFileAtomic would refuse of the path itself, said before anything else is done:
// a folder that is not there, a name the system cannot take, a folder in the name's place.
// Throws Error with the reason; a device or pipe passes.
void checkOutputPath(const Path& path);

namespace detail {
// The temporary files of the atomic writer: "~mrv" + 8 hexadecimal digits of the process
// id + "-" + 8 more + ".tmp", the same on every system. A later save removes only names of
// exactly that form, of a process that is gone, and only plain files.
std::string temporaryName(std::uint32_t pid, std::uint32_t n);
// The process id in a name of exactly that form; nothing for any other name.
std::optional<std::uint32_t> temporaryNameOwner(std::u16string_view name);
}  // namespace detail

// ---- the command line and the console ----
// The desktop program's arguments after its name, once Qt has taken its own options out of
// argv. POSIX: argv's bytes exactly. Windows: argv is in the ANSI code page, so utf16,
// the same arguments as Qt read them from the wide command line, is used.
std::vector<Path> programArguments(int argc, char** argv, const std::vector<std::u16string>& utf16);
// morvane-cli's own entry, defined by it; the platform's main calls it with the
// arguments after the program's name exactly as the system gave them.
int consoleMain(const std::vector<Path>& arguments);
// An argument's text as UTF-8 (on POSIX its bytes unchanged).
std::string argumentUtf8(const Path& argument);
// One line on standard error. Windows: a console gets it as UTF-16 (shown in the console's
// own characters); a file or pipe in the ANSI code page, as Windows programs write it.
// POSIX: UTF-8 bytes.
void writeErrorLine(const std::string& utf8);
// Text for a person on standard output (the help, the version), written as the error
// lines are: a Windows console gets it as UTF-16, a file or pipe the ANSI code page.
void writeOutput(const std::string& utf8);
// Standard output writes bytes as they are (no CR added before LF on Windows).
void setBinaryStdout();

// ---- Send To registration ----
namespace sendto {
// Where the registration lives (Windows: the Send To folder; Linux: the data home).
std::u16string folder();
bool exists();
void write();   // (re)writes the registration for the running executable
void remove();  // removes it; a missing registration is not an error
}  // namespace sendto

// ---- shell ----
void openUrl(std::u16string_view url);  // mailto: or http(s):, by the desktop's handler
// Where the program's settings are kept, as QSettings' native format names it: on
// Windows the registry key HKEY_CURRENT_USER\Software\Morvane; elsewhere the file
// Morvane/Morvane.conf in the user's configuration folder ($XDG_CONFIG_HOME, ~/.config).
std::u16string settingsLocation();
// Removes the key HKEY_CURRENT_USER\<key> and its subkeys where they hold no value at any
// depth (Windows); elsewhere settings are files, and nothing is done.
void removeEmptyUserKey(std::u16string_view key);
// The system's file manager on the file's folder, with the file selected where it can.
// Failure is not reported: the user sees no window.
void showInFolder(const Path& file);
// The program's file version ("2.0.1.147"); nothing when the executable has no version
// record; empty when the record has no translation or no FileVersion for the first one.
std::optional<std::u16string> versionString();
// That version as the about box and `morvane-cli --version` show it: "Version 2.0.1.147",
// "Version nothing" without a record, "Version:0.0.0" (the form's text) for an empty one.
std::u16string versionLabel(const std::optional<std::u16string>& version);

}  // namespace platform
}  // namespace morvane
