#include "platform/posix/errors_posix.hpp"

#include <cerrno>

namespace morvane::platform::detail {

namespace fs = std::filesystem;

long windowsCode(int err, const Path& path) {
    switch (err) {
        case ENOENT: {
            std::error_code ec;
            const Path parent = fs::absolute(path, ec).parent_path();
            return fs::is_directory(parent, ec) ? 2 : 3;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case EXDEV:
            return 17;
        case EROFS:
            return 19;
        case ENXIO:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
            return 21;
        case ETXTBSY:
            return 32;
        case EDEADLK:
        case ENOLCK:
            return 33;
        case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
        case EOPNOTSUPP:
#endif
            return 50;
        case ENODEV:
            return 55;
        case ESTALE:
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ECONNRESET:
        case ECONNABORTED:
            return 59;
        case ENOTCONN:
            return 64;
        case EEXIST:
            return 80;
        case EINVAL:
        case EFAULT:
        case ERANGE:
            return 87;
        case EPIPE:
            return 109;
        case ENOSPC:
        case EDQUOT:
            return 112;
        case ESPIPE:
            return 132;
        case ENOTEMPTY:
            return 145;
        case EBUSY:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return 170;
        case EFBIG:
        case EOVERFLOW:
            return 223;
        case EINTR:
            return 995;
        case EMLINK:
            return 1142;
        case ECANCELED:
            return 1223;
#ifdef EUCLEAN
        case EUCLEAN:
#endif
        case EBADMSG:
            return 1392;
        case ENOSYS:
        case ENOTTY:
            return 1;
        case ENOBUFS:
            return 1450;
        case ETIMEDOUT:
            return 1460;
        case ELOOP:
            return 1921;
        default:  // EIO and whatever a device driver makes up
            return 1117;
    }
}

std::string errnoReason(int err, const Path& path) { return systemReason(windowsCode(err, path)); }

}  // namespace morvane::platform::detail
