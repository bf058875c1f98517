#include "platform/posix/errors_posix.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace morvane::platform::detail {

namespace fs = std::filesystem;

namespace {

// errno to the code Windows gives for the same failure. ENOENT is decided by the path.
constexpr std::pair<int, long> kCodes[] = {
    {ENOTDIR, 3},     {ENAMETOOLONG, 3},  {EMFILE, 4},    {ENFILE, 4},       {EACCES, 5},
    {EPERM, 5},       {EISDIR, 5},        {EBADF, 6},     {ENOMEM, 8},       {EXDEV, 17},
    {EROFS, 19},      {ENXIO, 21},
#ifdef ENOMEDIUM
    {ENOMEDIUM, 21},
#endif
    {ETXTBSY, 32},    {EDEADLK, 33},      {ENOLCK, 33},   {ENOTSUP, 50},     {EOPNOTSUPP, 50},
    {ENODEV, 55},     {ESTALE, 59},       {ENETDOWN, 59}, {ENETUNREACH, 59}, {EHOSTUNREACH, 59},
    {ECONNRESET, 59}, {ECONNABORTED, 59}, {ENOTCONN, 64}, {EEXIST, 80},      {EINVAL, 87},
    {EFAULT, 87},     {ERANGE, 87},       {EPIPE, 109},   {ENOSPC, 112},     {EDQUOT, 112},
    {ESPIPE, 132},    {ENOTEMPTY, 145},   {EBUSY, 170},   {EAGAIN, 170},     {EWOULDBLOCK, 170},
    {EFBIG, 223},     {EOVERFLOW, 223},   {EINTR, 995},   {EMLINK, 1142},    {ECANCELED, 1223},
#ifdef EUCLEAN
    {EUCLEAN, 1392},
#endif
    {EBADMSG, 1392},  {ENOSYS, 1},        {ENOTTY, 1},    {ENOBUFS, 1450},   {ETIMEDOUT, 1460},
    {ELOOP, 1921},
};

}  // namespace

long windowsCode(int err, const Path& path) {
    if (err == ENOENT) {
        std::error_code ec;
        const Path parent = fs::absolute(path, ec).parent_path();
        return fs::is_directory(parent, ec) ? 2 : 3;
    }
    const auto* it = std::find_if(std::begin(kCodes), std::end(kCodes),
                                  [err](const auto& c) { return c.first == err; });
    // EIO and whatever a device driver makes up.
    return it != std::end(kCodes) ? it->second : 1117;
}

std::string errnoReason(int err, const Path& path) { return systemReason(windowsCode(err, path)); }

std::string unlistedSystemMessage(long code) { return "I/O エラー " + std::to_string(code); }

}  // namespace morvane::platform::detail
