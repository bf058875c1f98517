// Paths, inspected files, folders, the text-file layer and the atomic writer on Win32.
#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <optional>

#include "platform/win32/win32.hpp"

namespace morvane::platform {

namespace win32 {

std::wstring fullPath(const Path& path) {
    const std::wstring& p = path.native();
    const DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    if (n == 0) return p;
    std::wstring out(n, L'\0');
    const DWORD m = GetFullPathNameW(p.c_str(), n, out.data(), nullptr);
    if (m == 0 || m >= n) return p;
    out.resize(m);
    return out;
}

std::wstring longForm(const std::wstring& full, std::size_t from) {
    if (full.size() < from || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
}

std::wstring openable(const Path& path) { return longForm(fullPath(path), kLongFrom); }

}  // namespace win32

std::u16string detail::plainFullPath(const Path& p) {
    std::wstring full = win32::fullPath(p);
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        full = L"\\\\" + full.substr(8);
    } else if (full.rfind(L"\\\\?\\", 0) == 0 && full.size() >= 7 && full[5] == L':') {
        full = full.substr(4);
    }
    return win32::u16(full);
}

std::string detail::unlistedSystemMessage(long code) {
    // The program speaks Japanese whatever the system's language.
    std::wstring s;
    for (const DWORD language : {DWORD(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)), 0ul}) {
        wchar_t* text = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, static_cast<DWORD>(code), language,
                                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (n && text) s.assign(text, n);
        if (text) LocalFree(text);
        if (!s.empty()) break;
    }
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n' || s.back() == L' ')) s.pop_back();
    if (s.empty()) {  // the system knows no text for it: give the code
        wchar_t buf[32];
        std::swprintf(buf, 32, L"0x%08lX", static_cast<unsigned long>(code));
        s = buf;
    }
    return win32::utf8(s);
}

using win32::Handle;

// ---- paths ----

std::u16string pathText(const Path& p) { return nameText(p.native()); }

std::u16string nameText(const Path::string_type& name) { return win32::u16(name); }

Path pathFromText(std::u16string_view text) { return Path(win32::wide(text)); }

// Qt hands over paths from drops and the file dialog with '/', which Windows takes too.
// Windows opens "a.ai." and "a.ai " as a.ai, so that is the name shown; a "\\?\" path is
// taken as it is spelt.
std::u16string fileNameOf(std::u16string_view path) {
    const auto cut = path.find_last_of(u"\\/:");
    std::u16string name(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
    if (path.starts_with(u"\\\\?\\")) return name;
    const auto kept = name.find_last_not_of(u". ");
    if (kept != std::u16string::npos) name.erase(kept + 1);
    return name;
}

Path executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) throw Error(executablePathUnknown(static_cast<long>(GetLastError())));
        if (n < buf.size()) {
            buf.resize(n);
            return Path(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

Path executableDir() { return executablePath().parent_path(); }

namespace {

std::string fileError(FileStep step, const Path& path, DWORD code) {
    return fileMessage(step, path, systemMessage(static_cast<long>(code)));
}

// Reads the rest of an open file; false with the error code in `code` on failure.
bool readAll(HANDLE h, char* out, std::uint64_t size, DWORD& code) {
    std::uint64_t done = 0;
    while (done < size) {
        const std::uint64_t left = size - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(h, out + done, chunk, &got, nullptr)) {
            code = GetLastError();
            return false;
        }
        if (got == 0) {  // the file shrank under us
            code = ERROR_HANDLE_EOF;
            return false;
        }
        done += got;
    }
    return true;
}

// What a path in the device namespace ("\\\\.\\COM1", "\\\\.\\pipe\\x", "CON" made full) is;
// nothing for any other path.
std::optional<NotAFile> deviceKind(const std::wstring& full) {
    if (full.rfind(L"\\\\.\\", 0) != 0 && full.rfind(L"\\\\?\\", 0) != 0) return std::nullopt;
    std::wstring rest = full.substr(4);
    for (wchar_t& c : rest) c = static_cast<wchar_t>(towlower(c));
    if (rest.rfind(L"pipe\\", 0) == 0) return NotAFile::Pipe;
    // "\\?\C:\..." and "\\?\UNC\..." are files; a volume is no file either.
    if (rest.size() >= 2 && rest[1] == L':' && rest.size() > 3) return std::nullopt;
    if (rest.rfind(L"unc\\", 0) == 0) return std::nullopt;
    return NotAFile::Device;
}

// What an open handle is when it is no file on a disk; nothing for a file.
std::optional<NotAFile> kindOf(HANDLE h) {
    switch (GetFileType(h)) {
        case FILE_TYPE_DISK:
            return std::nullopt;
        case FILE_TYPE_PIPE:
            return NotAFile::Pipe;
        default:
            return NotAFile::Device;
    }
}

[[noreturn]] void refuse(const Path& path, NotAFile what) {
    throw Error(fileMessage(FileStep::Open, path, notAFileReason(what)));
}

Handle openForReading(const std::wstring& name, DWORD& code) {
    Handle h(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    code = h.valid() ? ERROR_SUCCESS : GetLastError();
    return h;
}

}  // namespace

// ---- inspected files, read in pieces ----

void InputFile::close() noexcept {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

InputFile InputFile::open(const Path& path) {
    InputFile f;
    f.path_ = path;
    // Devices and pipes are refused before they are opened: opening one can wait or act.
    const std::wstring full = win32::fullPath(path);
    if (const auto what = deviceKind(full)) refuse(path, *what);
    DWORD code = 0;
    // A folder fails here too: access denied.
    Handle h = openForReading(win32::longForm(full, win32::kLongFrom), code);
    if (!h.valid()) throw Error(fileError(FileStep::Open, path, code));
    if (const auto what = kindOf(h.get())) refuse(path, *what);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size))
        throw Error(fileError(FileStep::Open, path, GetLastError()));
    f.size_ = static_cast<std::uint64_t>(size.QuadPart);
    f.handle_ = reinterpret_cast<std::intptr_t>(h.get());
    h.release();
    return f;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t len) {
    std::size_t got = 0;
    while (got < len) {
        const std::size_t left = len - got;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        OVERLAPPED at{};
        const std::uint64_t pos = offset + got;
        at.Offset = static_cast<DWORD>(pos);
        at.OffsetHigh = static_cast<DWORD>(pos >> 32);
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + got, chunk, &n, &at)) {
            const DWORD code = GetLastError();
            if (code == ERROR_HANDLE_EOF) break;
            throw Error(fileError(FileStep::Read, path_, code));
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

// ---- the same file ----

namespace {

// What a handle tells of the file behind it. Some handles (Wine's for a file a shell
// opened) give no file index: their file id, or else their final path, is compared instead.
struct Identity {
    bool disk = false;  // a file on a disk: nothing else can be an input
    bool folder = false;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> index;  // volume, file index
    // The file id, and its volume where known (Wine leaves it 0 on such handles).
    std::optional<std::array<std::uint64_t, 3>> fileId;
    std::wstring finalPath;
};

std::wstring finalPathOf(HANDLE h) {
    std::wstring out(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n + 1);
    }
    return {};
}

Identity identify(HANDLE h) {
    Identity id;
    if (!h || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return id;
    id.disk = true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info)) {
        id.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        id.index = {info.dwVolumeSerialNumber,
                    (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    return id;
}

// The slower ways, for when one side has no index.
void identifyFurther(HANDLE h, Identity& id) {
    FILE_ID_INFO info{};
    if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
        std::array<std::uint64_t, 3> v{info.VolumeSerialNumber, 0, 0};
        static_assert(sizeof info.FileId.Identifier == 2 * sizeof(std::uint64_t));
        std::memcpy(&v[1], info.FileId.Identifier, sizeof info.FileId.Identifier);
        id.fileId = v;
    }
    id.finalPath = finalPathOf(h);
}

}  // namespace

Same sameFile(const Path& a, const Path& b) {
    struct Side {
        Handle owned;
        HANDLE h = nullptr;
        Identity id;
    };
    auto side = [](const Path& p) {
        Side s;
        if (p.empty()) {
            s.h = GetStdHandle(STD_OUTPUT_HANDLE);
        } else {
            // No access asked: only the file's identity is read.
            s.owned =
                Handle(CreateFileW(win32::openable(p).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            s.h = s.owned.get();
        }
        s.id = identify(s.h);
        return s;
    };
    Side sa = side(a), sb = side(b);
    if (!sa.id.disk || !sb.id.disk || sa.id.folder || sb.id.folder) return Same::No;
    if (sa.id.index && sb.id.index) return sa.id.index == sb.id.index ? Same::Yes : Same::No;
    identifyFurther(sa.h, sa.id);
    identifyFurther(sb.h, sb.id);
    if (sa.id.fileId && sb.id.fileId) {
        const auto& x = *sa.id.fileId;
        const auto& y = *sb.id.fileId;
        // A volume not known matches any: at worst a stranger is refused, never overwritten.
        const bool volume = x[0] == 0 || y[0] == 0 || x[0] == y[0];
        return volume && x[1] == y[1] && x[2] == y[2] ? Same::Yes : Same::No;
    }
    if (sa.id.finalPath.empty() || sb.id.finalPath.empty()) return Same::Unknown;
    return CompareStringOrdinal(sa.id.finalPath.c_str(), -1, sb.id.finalPath.c_str(), -1, TRUE) ==
                   CSTR_EQUAL
               ? Same::Yes
               : Same::No;
}

// ---- folders ----

bool isFolder(const Path& path) {
    const DWORD a = GetFileAttributesW(win32::openable(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// A junction, a symbolic link, a mount point: a reparse point that names something else.
// Others (cloud placeholders, deduplicated files) are the files and folders they seem.
bool isLink(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag);
}

}  // namespace

FolderListing listFolder(const Path& folder, bool followLink) {
    auto fail = [&](DWORD code) {
        throw Error(folderMessage(folder, systemMessage(static_cast<long>(code))));
    };
    const std::wstring name = win32::longForm(win32::fullPath(folder));
    Handle h(CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
    if (!h.valid()) fail(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) fail(GetLastError());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) fail(ERROR_DIRECTORY);
    if (!followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
            isLink(tag.FileAttributes, tag.ReparseTag))
            fail(ERROR_CANT_RESOLVE_FILENAME);  // it became a link after it was listed
    }
    FolderListing out;
    // ReFS ids take 128 bits, of which the older call gives only a part.
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(h.get(), FileIdInfo, &id, sizeof id) &&
        id.VolumeSerialNumber) {
        out.device = id.VolumeSerialNumber;
        std::memcpy(&out.index, id.FileId.Identifier, sizeof out.index);
        std::memcpy(&out.indexHigh, id.FileId.Identifier + sizeof out.index, sizeof out.indexHigh);
    } else {
        out.device = info.dwVolumeSerialNumber;
        out.index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }

    const std::wstring pattern = name + (name.ends_with(L'\\') ? L"*" : L"\\*");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return out;  // an empty drive
        fail(code);
    }
    using Kind = FolderEntry::Kind;
    DWORD code = ERROR_NO_MORE_FILES;
    do {
        const std::wstring_view n = found.cFileName;
        if (n == L"." || n == L"..") continue;
        const DWORD a = found.dwFileAttributes;
        Kind kind = Kind::File;
        if (isLink(a, found.dwReserved0)) {
            kind = Kind::Link;
        } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
            kind = Kind::Folder;
        } else if (a & FILE_ATTRIBUTE_DEVICE) {
            kind = Kind::Other;
        }
        out.entries.push_back({std::wstring(n), kind});
    } while (FindNextFileW(search, &found) || (code = GetLastError()) != ERROR_NO_MORE_FILES);
    FindClose(search);
    if (code != ERROR_NO_MORE_FILES) fail(code);
    return out;
}

// ---- text files ----

namespace {

[[noreturn]] void textFileError(DWORD code, const Path& path) {
    throw Error(textFileMessage(static_cast<long>(code), path));
}

// A name of more than 255 characters, which no Windows file system takes: said alike
// whatever the system would make of it.
void refuseLongNames(const std::wstring& full, const Path& path) {
    for (std::size_t at = 0; at < full.size();) {
        const std::size_t end = std::min(full.find(L'\\', at), full.size());
        if (end - at > 255) textFileError(ERROR_FILENAME_EXCED_RANGE, path);
        at = end + 1;
    }
}

}  // namespace

bool regularFileExists(const Path& path) {
    const DWORD a = GetFileAttributesW(win32::openable(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isNullDevice(const Path& path) {
    // Windows makes "NUL" in any folder the device's own name.
    return _wcsicmp(win32::fullPath(path).c_str(), L"\\\\.\\NUL") == 0;
}

std::string readTextFileBytes(const Path& path) {
    const std::wstring full = win32::fullPath(path);
    DWORD code = 0;
    if (deviceKind(full)) throw Error(deviceNotReadable());
    refuseLongNames(full, path);
    Handle h = openForReading(win32::longForm(full, win32::kLongFrom), code);
    if (!h.valid()) textFileError(code, path);
    if (kindOf(h.get())) throw Error(deviceNotReadable());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) textFileError(GetLastError(), path);
    std::string out(static_cast<std::size_t>(size.QuadPart), '\0');
    if (!readAll(h.get(), out.data(), out.size(), code)) textFileError(code, path);
    return out;
}

void checkOutputPath(const Path& path) {
    const std::wstring full = win32::fullPath(path);
    if (deviceKind(full)) return;  // written to, as a shell writes "> NUL"
    const auto slash = full.find_last_of(L'\\');
    const std::wstring name = full.substr(slash + 1);
    const Path folder(full.substr(0, slash == 2 ? 3 : slash));  // "C:\" keeps its backslash
    const DWORD a = GetFileAttributesW(win32::longForm(full, win32::kLongFrom).c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_DIRECTORY) throw Error(notAFileReason(NotAFile::Folder));
        return;
    }
    if (!isFolder(folder)) throw Error(folderMissing(folder));
    // What no file name on Windows may hold; ':' would name a stream of another file.
    if (name.empty() || name.find_first_of(L"<>:\"/\\|?*") != std::wstring::npos ||
        std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 32; }))
        throw Error(systemReason(ERROR_INVALID_NAME));
    if (name.size() > 255) throw Error(systemReason(ERROR_FILENAME_EXCED_RANGE));
}

namespace {

DWORD writeAll(HANDLE h, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &put, nullptr)) return GetLastError();
        done += put;
    }
    return ERROR_SUCCESS;
}

// Writes into an open file or device itself; a file is cut to the new length.
void writeInPlace(HANDLE h, std::string_view bytes, const Path& path) {
    DWORD code = writeAll(h, bytes);
    if (code == ERROR_SUCCESS && GetFileType(h) == FILE_TYPE_DISK) {
        if (!SetEndOfFile(h) || !FlushFileBuffers(h)) code = GetLastError();
    }
    if (code != ERROR_SUCCESS) textFileError(code, path);
}

// Removes what a killed save left: only names of the writer's one form, of a process that
// is gone, plain files that nobody holds open (a save on another computer sharing the
// folder holds its file until it is renamed).
void removeLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"~mrv*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    do {
        const std::wstring name = found.cFileName;
        const auto owner = detail::temporaryNameOwner(win32::u16(name));
        if (!owner || *owner == 0 || *owner == GetCurrentProcessId() ||
            (found.dwFileAttributes & kNotPlain))
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *owner);
        if (process) {
            CloseHandle(process);
            continue;
        }
        if (GetLastError() != ERROR_INVALID_PARAMETER) continue;  // there, but not ours to see
        Handle h(CreateFileW((folder + name).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h.valid() || !GetFileInformationByHandle(h.get(), &info) ||
            (info.dwFileAttributes & kNotPlain))
            continue;
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        SetFileInformationByHandle(h.get(), FileDispositionInfo, &dispose, sizeof dispose);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void markForDeletion(HANDLE h, bool deleteIt) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = deleteIt ? TRUE : FALSE;
    SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info);
}

}  // namespace

void writeFileAtomic(const Path& path, std::string_view bytes) {
    // The temporary name may pass the limit where the target does not: always the long form.
    const std::wstring full = win32::fullPath(path);
    refuseLongNames(full, path);
    const std::wstring longName = win32::longForm(full);
    const auto slash = longName.find_last_of(L'\\');
    const std::wstring folder = longName.substr(0, slash + 1);

    // A device or pipe that exists ("NUL", "\\.\pipe\x") is written, never replaced.
    Handle existing(CreateFileW(longName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Another program holds the file: the rename below will say access denied, which it is not.
    const bool inUse = !existing.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
    if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK) {
        writeInPlace(existing.get(), bytes, path);
        return;
    }

    removeLeftovers(folder);
    std::wstring tmp;
    Handle h;
    const auto pid = static_cast<std::uint32_t>(GetCurrentProcessId());
    for (unsigned i = 0; !h.valid(); ++i) {
        const std::string name = detail::temporaryName(pid, GetTickCount() + i);  // ASCII
        tmp = folder + std::wstring(name.begin(), name.end());
        // Held open until it is renamed, so no other save's clean-up can take it; the rename
        // itself needs the sharing of deletion.
        h = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h.valid()) break;
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS && i < 100) continue;
        // A writable file in a folder that takes no new file: written where it is.
        if (code == ERROR_ACCESS_DENIED && existing.valid()) {
            writeInPlace(existing.get(), bytes, path);
            return;
        }
        textFileError(code, path);
    }
    existing.reset();
    // Deleted by the system if the program dies before the file is complete.
    markForDeletion(h.get(), true);
    DWORD code = writeAll(h.get(), bytes);
    if (code == ERROR_SUCCESS && !FlushFileBuffers(h.get())) code = GetLastError();
    if (code != ERROR_SUCCESS) {
        h.reset();  // deletes it
        DeleteFileW(tmp.c_str());
        textFileError(code, path);
    }
    markForDeletion(h.get(), false);
    if (!MoveFileExW(tmp.c_str(), longName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = GetLastError();
        markForDeletion(h.get(), true);
        h.reset();
        DeleteFileW(tmp.c_str());
        textFileError(inUse && code == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : code, path);
    }
}

}  // namespace morvane::platform
