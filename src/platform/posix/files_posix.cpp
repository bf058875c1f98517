// POSIX files: inspected files read in pieces, the text-file layer, the atomic writer and paths.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#if __has_include(<sys/vfs.h>)
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/errors_posix.hpp"
#include "platform/posix/posix.hpp"

namespace morvane::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void openError(const Path& p, const std::string& reason) {
    throw Error(fileMessage(FileStep::Open, p, reason));
}

[[noreturn]] void openError(const Path& p, int err) {
    openError(p, err == EISDIR ? notAFileReason(NotAFile::Folder) : detail::errnoReason(err, p));
}

[[noreturn]] void readError(const Path& p, int err) {
    throw Error(fileMessage(FileStep::Read, p, detail::errnoReason(err, p)));
}

// Only regular files are inspected: a device or pipe would be read for ever or wait for ever.
void refuseUnlessRegular(const Path& p, mode_t mode) {
    if (S_ISREG(mode)) return;
    if (S_ISDIR(mode)) openError(p, EISDIR);
    if (S_ISFIFO(mode)) openError(p, notAFileReason(NotAFile::Pipe));
    if (S_ISSOCK(mode)) openError(p, notAFileReason(NotAFile::Socket));
    openError(p, notAFileReason(NotAFile::Device));
}

// The kernel's own files (/proc, /sys) look regular but are views of the system:
// /proc/kcore alone would be read for days.
void refuseSystemFiles(const Path& p, int fd) {
#if __has_include(<sys/vfs.h>)
    constexpr long kProc = 0x9fa0, kSysfs = 0x62656572;
    struct statfs info {};
    if (::fstatfs(fd, &info) == 0 && (info.f_type == kProc || info.f_type == kSysfs))
        openError(p, notAFileReason(NotAFile::SystemFile));
#else
    (void)p;
    (void)fd;
#endif
}

[[noreturn]] void textError(int err, const Path& p) {
    throw Error(textFileMessage(detail::windowsCode(err, p), p));
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The path made absolute; as given when it cannot be.
Path absoluteOrGiven(const Path& p) {
    std::error_code ec;
    Path full = fs::absolute(p, ec);
    return ec ? p : full;
}

}  // namespace

void InputFile::close() noexcept {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

InputFile InputFile::open(const Path& path) {
    InputFile f;
    f.path_ = path;
    // Checked before opening too: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) refuseUnlessRegular(path, st.st_mode);
    // Without blocking, so a pipe with no writer cannot hang the batch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) openError(path, errno);
    f.handle_ = fd;
    if (::fstat(fd, &st) != 0) openError(path, errno);
    refuseUnlessRegular(path, st.st_mode);
    refuseSystemFiles(path, fd);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

std::u16string pathText(const Path& p) { return nameText(p.native()); }

std::u16string nameText(const Path::string_type& name) { return fromUtf8(name); }

std::u16string detail::plainFullPath(const Path& p) { return pathText(absoluteOrGiven(p)); }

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

Same sameFile(const Path& a, const Path& b) {
    struct stat sa {};
    struct stat sb {};
    auto identify = [](const Path& p, struct stat& st) {
        return (p.empty() ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(p.c_str(), &st) == 0) &&
               S_ISREG(st.st_mode);
    };
    return identify(a, sa) && identify(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino
               ? Same::Yes
               : Same::No;
}

bool isFolder(const Path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderListing listFolder(const Path& folder, bool followLink) {
    auto fail = [&](int err) {
        throw Error(folderMessage(folder, detail::errnoReason(err, folder)));
    };
    Fd d;
    d.fd = ::open(folder.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (d.fd < 0) fail(errno);
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) fail(errno);
    FolderListing out;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
    DIR* dir = ::fdopendir(d.fd);
    if (!dir) fail(errno);
    d.fd = -1;  // the stream owns it now
    using Kind = FolderEntry::Kind;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            const int err = errno;
            ::closedir(dir);
            if (err != 0) fail(err);
            break;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        Kind kind = Kind::Other;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {  // some file systems leave it to a stat
            struct stat est {};
            if (::fstatat(::dirfd(dir), e->d_name, &est, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISREG(est.st_mode)   ? DT_REG
                   : S_ISDIR(est.st_mode) ? DT_DIR
                   : S_ISLNK(est.st_mode) ? DT_LNK
                                          : DT_UNKNOWN;
        }
        if (type == DT_REG) kind = Kind::File;
        if (type == DT_DIR) kind = Kind::Folder;
        if (type == DT_LNK) kind = Kind::Link;
        out.entries.push_back({std::string(name), kind});
    }
    return out;
}

void checkOutputPath(const Path& path) {
    const Path target = absoluteOrGiven(path);
    const Path folder = target.parent_path();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw Error(notAFileReason(NotAFile::Folder));
        return;  // a file, device or pipe that is there
    }
    const int err = errno;
    if (err == ENAMETOOLONG) throw Error(systemReason(206));
    if (err == ENOTDIR || (err == ENOENT && !isFolder(folder))) throw Error(folderMissing(folder));
    if (err != ENOENT) throw Error(detail::errnoReason(err, target));
}

bool regularFileExists(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isNullDevice(const Path& path) {
    struct stat st {};
    struct stat null {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           ::stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev;
}

std::string readTextFileBytes(const Path& path) {
    struct stat st {};
    // A device would be read for ever; a pipe is read to its end, as a shell's "<(...)" is.
    auto refuseDevice = [&] {
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
            throw Error(deviceNotReadable());
    };
    if (::stat(path.c_str(), &st) == 0) refuseDevice();
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0) textError(errno, path);
    if (::fstat(f.fd, &st) != 0) textError(errno, path);
    if (S_ISDIR(st.st_mode)) textError(EISDIR, path);
    refuseDevice();
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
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

namespace {

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(w);
    }
    return 0;
}

int closeFd(Fd& f) {
    const int fd = f.fd;
    f.fd = -1;
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// Whether the path names one of the process's own streams (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1): whatever it leads to, it is written in place, at its end.
bool isProcessStream(Path p) {
    std::error_code ec;
    for (int links = 0; links < 40; ++links) {
        const Path folder = fs::canonical(p.parent_path(), ec);
        if (ec) return false;
        p = folder / p.filename();
        if (p.native().rfind("/proc/", 0) == 0) return true;
        if (!fs::is_symlink(p, ec)) return false;
        const Path next = fs::read_symlink(p, ec);
        if (ec) return false;
        p = next.is_absolute() ? next : folder / next;
    }
    return false;
}

// Writes into an existing file, device or pipe itself: nothing is renamed over it.
void writeInPlace(const Path& target, std::string_view bytes, bool append) {
    Fd f;
    // Without blocking at the open: a pipe nobody reads fails at once.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0);
    f.fd = ::open(target.c_str(), flags);
    if (f.fd < 0) textError(errno, target);
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) textError(errno, target);
    if (const int err = writeAll(f.fd, bytes)) textError(err, target);
    if (S_ISREG(st.st_mode)) {
        if (!append && ::ftruncate(f.fd, static_cast<off_t>(bytes.size())) != 0)
            textError(errno, target);
        if (::fsync(f.fd) != 0) textError(errno, target);
    }
    if (const int err = closeFd(f)) textError(err, target);
}

// Removes what a killed save left behind: temporary files of a process that is gone, by
// the one form of their names, and only plain files (never a link, whatever it is named).
void removeLeftovers(const Path& folder) {
    Fd d;
    d.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd < 0) return;
    DIR* dir = ::fdopendir(d.fd);
    if (!dir) return;
    d.fd = -1;  // the stream owns it now
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const auto owner = detail::temporaryNameOwner(fromUtf8(e->d_name));
        if (!owner || *owner == 0 || *owner > 0x7fffffffu) continue;
        const auto pid = static_cast<pid_t>(*owner);
        if (pid == self || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// A temporary name not yet used in the folder, for this process.
std::string temporaryPath(const Path& folder) {
    static std::atomic<std::uint32_t> next{static_cast<std::uint32_t>(::random())};
    return (folder / detail::temporaryName(static_cast<std::uint32_t>(::getpid()), next++))
        .string();
}

void syncFolder(const Path& folder) {
    Fd d;
    d.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) ::fsync(d.fd);  // some file systems cannot: the rename stands anyway
}

// Fills a new file: owner kept where the system lets us, mode, content, on disk.
int fill(int fd, std::string_view bytes, mode_t mode, const struct stat* old) {
    if (old) (void)!::fchown(fd, old->st_uid, old->st_gid);  // only root may; fine if not
    if (::fchmod(fd, mode) != 0) return errno;
    if (const int err = writeAll(fd, bytes)) return err;
    return ::fsync(fd) != 0 ? errno : 0;
}

// The content as a complete file under a temporary name beside the target. 0, or the
// errno of the step that failed; `created` tells whether a file could be made at all.
int writeTemporary(const Path& target, std::string_view bytes, mode_t mode, const struct stat* old,
                   std::string& tmp, bool& created) {
    const Path folder = target.parent_path();
    created = false;
#ifdef O_TMPFILE
    {
        // Unnamed until complete: a save killed while writing leaves nothing behind.
        Fd f;
        f.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (f.fd >= 0) {
            created = true;
            if (const int err = fill(f.fd, bytes, mode, old)) return err;
            const std::string self = "/proc/self/fd/" + std::to_string(f.fd);
            for (int attempt = 0; attempt < 100; ++attempt) {
                tmp = temporaryPath(folder);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    const int err = closeFd(f);
                    if (err) ::unlink(tmp.c_str());
                    return err;
                }
                if (errno != EEXIST) break;  // no /proc: named from the start below
            }
        }
    }
#endif
    // Named from the start: removed on failure here, by a later save if this one is killed.
    Fd f;
    for (int attempt = 0; f.fd < 0; ++attempt) {
        tmp = temporaryPath(folder);
        f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f.fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
    }
    created = true;
    int err = fill(f.fd, bytes, mode, old);
    if (const int closed = closeFd(f); !err) err = closed;
    if (err) ::unlink(tmp.c_str());
    return err;
}

// Replaces target whole, as the header says; `created` as for writeTemporary.
int replace(const Path& target, std::string_view bytes, mode_t mode, bool& created) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    removeLeftovers(target.parent_path());
    std::string tmp;
    if (const int err = writeTemporary(target, bytes, mode, exists ? &st : nullptr, tmp, created))
        return err;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    syncFolder(target.parent_path());
    return 0;
}

}  // namespace

void writeFileAtomic(const Path& path, std::string_view bytes) {
    Path target = absoluteOrGiven(path);
    if (isProcessStream(target)) {
        writeInPlace(target, bytes, true);
        return;
    }
    // Write beside the real file, so a link to it stays a link.
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const Path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    mode_t mode = 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) textError(EISDIR, target);
        // A device or pipe is what the user writes to; replacing it would destroy it.
        if (!S_ISREG(st.st_mode)) {
            writeInPlace(target, bytes, false);
            return;
        }
        if (::access(target.c_str(), W_OK) != 0) textError(errno, target);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        textError(errno, target);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    bool created = false;
    if (const int err = replace(target, bytes, mode, created); err != 0) {
        // A writable file in a folder that takes no new file: written where it is.
        if (!created && exists && (err == EACCES || err == EPERM)) {
            writeInPlace(target, bytes, false);
            return;
        }
        // A folder that is missing on the way is a path not found.
        textError(err == ENOENT ? ENOTDIR : err, target);
    }
}

namespace posix {

int replaceFile(const Path& target, std::string_view bytes, mode_t mode) {
    bool created = false;
    return replace(target, bytes, mode, created);
}

}  // namespace posix

}  // namespace morvane::platform
