// POSIX files: whole-file reading for the inspection, the text-file layer and paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/posix.hpp"

namespace morvane::platform {

namespace fs = std::filesystem;

namespace {

// The system's reason in the program's language, as a Japanese Windows would word it.
std::string reason(int err) {
    switch (err) {
        case ENOENT:
            return "指定されたファイルが見つかりません。";
        case ENOTDIR:
            return "指定されたパスが見つかりません。";
        case EACCES:
        case EPERM:
            return "アクセスが拒否されました。";
        case EISDIR:
            return "指定されたパスはフォルダーです。";
        case ENOMEM:
            return "メモリが不足しています。";
        case ENAMETOOLONG:
            return "ファイル名が長すぎます。";
        case EIO:
            return "I/O デバイス エラーが発生しました。";
        case EMFILE:
        case ENFILE:
            return "開かれたファイルが多すぎます。";
        default:
            return std::strerror(err);
    }
}

std::string fullPath(const Path& p) {
    std::error_code ec;
    Path a = fs::absolute(p, ec);
    return (ec ? p : a).string();
}

[[noreturn]] void openError(const Path& p, int err) {
    throw Error("ファイル \"" + fullPath(p) + "\" を開けません。" + reason(err));
}

[[noreturn]] void readError(const Path& p, int err) {
    throw Error("ファイル \"" + fullPath(p) + "\" を読み込めません。" + reason(err));
}

// Windows' codes for the host's errors, so the text-file messages read the same everywhere.
long windowsCode(int err, const Path& p) {
    switch (err) {
        case ENOENT: {
            std::error_code ec;
            const Path parent = fs::absolute(p, ec).parent_path();
            return fs::is_directory(parent, ec) ? 2 : 3;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;
        case EBUSY:
        case ETXTBSY:
            return 32;
        case ENOSPC:
        case EDQUOT:
            return 112;
        case EFBIG:
            return 223;
        case EIO:
            return 1117;
        default:
            return err;
    }
}

[[noreturn]] void textError(int err, const Path& p) {
    throw Error(textFileMessage(windowsCode(err, p), p));
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

InputFile::InputFile(InputFile&& o) noexcept
    : handle_(o.handle_), size_(o.size_), path_(std::move(o.path_)) {
    o.handle_ = -1;
}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
    if (this != &o) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        handle_ = o.handle_;
        size_ = o.size_;
        path_ = std::move(o.path_);
        o.handle_ = -1;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

InputFile InputFile::open(const Path& path) {
    InputFile f;
    f.path_ = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) openError(path, errno);
    f.handle_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) openError(path, errno);
    if (S_ISDIR(st.st_mode)) openError(path, EISDIR);
    f.size_ = static_cast<std::uint64_t>(st.st_size);
    // Reading further ahead only helps a file that takes many reads.
    if (st.st_size > (1 << 20)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return f;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t len) {
    std::size_t got = 0;
    while (got < len) {
        const ssize_t r = ::pread(static_cast<int>(handle_), buffer + got, len - got,
                                  static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            readError(path_, errno);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::u16string pathText(const Path& p) { return fromUtf8(p.native()); }

Path pathFromText(std::u16string_view text) { return Path(toUtf8(text)); }

std::u16string fileNameOf(std::u16string_view path) {
    const auto slash = path.find_last_of(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

Path executablePath() {
    std::error_code ec;
    Path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? Path() : p;
}

Path executableDir() { return executablePath().parent_path(); }

bool regularFileExists(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string textFileMessage(long code, const Path& path) {
    switch (code) {
        case 2:
            return "指定されたファイルが見つかりません";
        case 3:
            return "不正なファイル名 - " + fullPath(path);
        case 4:
            return "開かれたファイルが多すぎます。";
        case 5:
            return "ファイルへのアクセスが拒否されました";
        default:
            return "I/O エラー " + std::to_string(code);
    }
}

std::string readTextFileBytes(const Path& path) {
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) textError(errno, path);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) textError(errno, path);
    if (S_ISDIR(st.st_mode)) textError(EISDIR, path);
    std::string b;
    char chunk[65536];
    for (;;) {
        const ssize_t r = ::read(f.fd, chunk, sizeof chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            textError(errno, path);
        }
        if (r == 0) break;
        b.append(chunk, static_cast<std::size_t>(r));
    }
    return b;
}

void writeFileAtomic(const Path& path, std::string_view bytes) {
    std::error_code ec;
    Path target = fs::absolute(path, ec);
    if (ec) target = path;
    // Write beside the real file, so a link to it stays a link.
    if (fs::is_symlink(target, ec)) {
        const Path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) textError(EISDIR, target);
        if (::access(target.c_str(), W_OK) != 0) textError(errno, target);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        textError(errno, target);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // A folder that is missing on the way is a path not found.
    if (const int err = posix::replaceFile(target, bytes, mode); err != 0)
        textError(err == ENOENT ? ENOTDIR : err, target);
}

namespace posix {

int replaceFile(const Path& target, std::string_view bytes, mode_t mode) {
    std::string tmp =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd f;
    f.fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (f.fd < 0) return errno;
    auto fail = [&](int err) {
        ::unlink(tmp.c_str());
        return err;
    };
    if (::fchmod(f.fd, mode) != 0) return fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(f.fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(w);
    }
    if (::fsync(f.fd) != 0) return fail(errno);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) return fail(errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
    return 0;
}

}  // namespace posix

}  // namespace morvane::platform
