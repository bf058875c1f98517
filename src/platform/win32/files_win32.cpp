// Paths, whole-file reading and the text-file layer on Win32.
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

}  // namespace win32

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

std::u16string pathText(const Path& p) { return win32::u16(p.native()); }

Path pathFromText(std::u16string_view text) { return Path(win32::wide(text)); }

// Qt hands over paths from drops and the file dialog with '/', which Windows takes too.
std::u16string fileNameOf(std::u16string_view path) {
    const auto cut = path.find_last_of(u"\\/:");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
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

// Text files: the name may hold at most 259 characters.
constexpr std::size_t kMaxName = 259;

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

Handle openForReading(const Path& path, DWORD& code) {
    Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
    if (const auto what = deviceKind(win32::fullPath(path))) refuse(path, *what);
    DWORD code = 0;
    Handle h = openForReading(path, code);  // a folder fails here too: access denied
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

// ---- text files ----

namespace {

[[noreturn]] void textFileError(DWORD code, const Path& path) {
    throw Error(textFileMessage(static_cast<long>(code), path));
}

std::wstring checkedName(const Path& path) {
    std::wstring full = win32::fullPath(path);
    if (full.size() > kMaxName) textFileError(ERROR_PATH_NOT_FOUND, path);
    return full;
}

}  // namespace

bool sameFile(const Path& a, const Path& b) {
    auto identify = [](const Path& p, BY_HANDLE_FILE_INFORMATION& info) {
        if (p.empty()) {
            HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
            return out && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_DISK &&
                   GetFileInformationByHandle(out, &info);
        }
        // No access asked: only the file's identity is read.
        Handle h(CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return h.valid() && GetFileType(h.get()) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(h.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return identify(a, ia) && identify(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool regularFileExists(const Path& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isNullDevice(const Path& path) {
    // Windows makes "NUL" in any folder the device's own name.
    return _wcsicmp(win32::fullPath(path).c_str(), L"\\\\.\\NUL") == 0;
}

std::string readTextFileBytes(const Path& path) {
    const std::wstring name = checkedName(path);
    DWORD code = 0;
    if (deviceKind(name)) throw Error(deviceNotReadable());
    Handle h = openForReading(Path(name), code);
    if (!h.valid()) textFileError(code, path);
    if (kindOf(h.get())) throw Error(deviceNotReadable());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) textFileError(GetLastError(), path);
    std::string out(static_cast<std::size_t>(size.QuadPart), '\0');
    if (!readAll(h.get(), out.data(), out.size(), code)) textFileError(code, path);
    return out;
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

// Temporary files are "~mrv<pid>-<n>.tmp": a later save removes those whose process is gone.
void removeLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"~mrv*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        const auto dash = name.find(L'-');
        if (dash == std::wstring::npos || dash <= 4) continue;
        const DWORD pid =
            static_cast<DWORD>(std::wcstoul(name.substr(4, dash - 4).c_str(), nullptr, 16));
        if (pid == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (process) {
            CloseHandle(process);
            continue;
        }
        if (GetLastError() != ERROR_INVALID_PARAMETER) continue;  // there, but not ours to see
        DeleteFileW((folder + name).c_str());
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
    const std::wstring name = checkedName(path);
    // The temporary name may pass 259 characters where the target does not: use the long form.
    const std::wstring longName = name.rfind(L"\\\\", 0) == 0 ? name : L"\\\\?\\" + name;
    const auto slash = longName.find_last_of(L'\\');
    const std::wstring folder = longName.substr(0, slash + 1);

    // A device or pipe that exists ("NUL", "\\.\pipe\x") is written, never replaced.
    Handle existing(CreateFileW(longName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK) {
        writeInPlace(existing.get(), bytes, path);
        return;
    }

    removeLeftovers(folder);
    std::wstring tmp;
    Handle h;
    for (unsigned i = 0; !h.valid(); ++i) {
        wchar_t suffix[40];
        std::swprintf(suffix, 40, L"~mrv%lx-%x.tmp", GetCurrentProcessId(), GetTickCount() + i);
        tmp = folder + suffix;
        h = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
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
    h.reset();
    if (!MoveFileExW(tmp.c_str(), longName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = GetLastError();
        DeleteFileW(tmp.c_str());
        textFileError(code, path);
    }
}

}  // namespace morvane::platform
