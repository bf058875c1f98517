// Paths, whole-file reading and the text-file layer on Win32.
#include <cwchar>
#include <memory>
#include <new>

#include "platform/win32/win32.hpp"

namespace morvane::platform {

namespace win32 {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring s = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n' || s.back() == L' ')) s.pop_back();
    if (s.empty()) {  // the system knows no text for it: give the code
        wchar_t buf[32];
        std::swprintf(buf, 32, L"0x%08lX", static_cast<unsigned long>(code));
        s = buf;
    }
    return utf8(s);
}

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
        if (n == 0)
            throw Error("実行ファイルのパスを取得できません。" +
                        win32::systemMessage(GetLastError()));
        if (n < buf.size()) {
            buf.resize(n);
            return Path(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

Path executableDir() { return executablePath().parent_path(); }

namespace {

std::string fileError(const char* what, const Path& path, DWORD code) {
    return std::string("ファイル \"") + win32::utf8(win32::fullPath(path)) + "\" を" + what + "。" +
           win32::systemMessage(code);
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

Handle openForReading(const Path& path, DWORD& code) {
    Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    code = h.valid() ? ERROR_SUCCESS : GetLastError();
    return h;
}

}  // namespace

// ---- inspected files, read in pieces ----

InputFile::InputFile(InputFile&& o) noexcept
    : handle_(o.handle_), size_(o.size_), path_(std::move(o.path_)) {
    o.handle_ = -1;
}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
    if (this != &o) {
        if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = o.handle_;
        size_ = o.size_;
        path_ = std::move(o.path_);
        o.handle_ = -1;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

InputFile InputFile::open(const Path& path) {
    InputFile f;
    f.path_ = path;
    DWORD code = 0;
    Handle h = openForReading(path, code);  // a folder fails here too: access denied
    if (!h.valid()) throw Error(fileError("開けません", path, code));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) throw Error(fileError("開けません", path, GetLastError()));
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
            throw Error(fileError("読み込めません", path_, code));
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

// ---- text files ----

std::string textFileMessage(long code, const Path& path) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return "指定されたファイルが見つかりません";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILENAME_EXCED_RANGE:
            return "不正なファイル名 - " + win32::utf8(win32::fullPath(path));
        case ERROR_TOO_MANY_OPEN_FILES:
            return "開かれたファイルが多すぎます。";
        case ERROR_ACCESS_DENIED:
            return "ファイルへのアクセスが拒否されました";
        default:
            return "I/O エラー " + std::to_string(code);
    }
}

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

bool regularFileExists(const Path& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string readTextFileBytes(const Path& path) {
    const std::wstring name = checkedName(path);
    DWORD code = 0;
    Handle h = openForReading(Path(name), code);
    if (!h.valid()) textFileError(code, path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) textFileError(GetLastError(), path);
    std::string out(static_cast<std::size_t>(size.QuadPart), '\0');
    if (!readAll(h.get(), out.data(), out.size(), code)) textFileError(code, path);
    return out;
}

void writeFileAtomic(const Path& path, std::string_view bytes) {
    const std::wstring name = checkedName(path);
    // The temporary name may pass 259 characters where the target does not: use the long form.
    const std::wstring longName = name.rfind(L"\\\\", 0) == 0 ? name : L"\\\\?\\" + name;
    const auto slash = longName.find_last_of(L'\\');
    const std::wstring folder = longName.substr(0, slash + 1);

    std::wstring tmp;
    Handle h;
    for (unsigned i = 0; !h.valid(); ++i) {
        wchar_t suffix[40];
        std::swprintf(suffix, 40, L"~mrv%lx-%x.tmp", GetCurrentProcessId(), GetTickCount() + i);
        tmp = folder + suffix;
        h = Handle(CreateFileW(tmp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid() && (GetLastError() != ERROR_FILE_EXISTS || i > 100))
            textFileError(GetLastError(), path);
    }
    DWORD code = ERROR_SUCCESS;
    for (std::size_t done = 0; done < bytes.size() && code == ERROR_SUCCESS;) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!WriteFile(h.get(), bytes.data() + done, chunk, &put, nullptr)) code = GetLastError();
        done += put;
    }
    if (code == ERROR_SUCCESS && !FlushFileBuffers(h.get())) code = GetLastError();
    h.reset();
    if (code == ERROR_SUCCESS && !MoveFileExW(tmp.c_str(), longName.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        code = GetLastError();
    if (code != ERROR_SUCCESS) {
        DeleteFileW(tmp.c_str());
        textFileError(code, path);
    }
}

}  // namespace morvane::platform
