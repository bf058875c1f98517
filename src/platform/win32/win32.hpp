// Helpers shared by the Windows backend's files.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane::platform::win32 {

inline std::wstring wide(std::u16string_view s) { return {s.begin(), s.end()}; }
inline std::u16string u16(std::wstring_view s) { return {s.begin(), s.end()}; }
inline std::string utf8(std::wstring_view s) { return toUtf8(u16(s)); }

// The absolute form of a path, as GetFullPathNameW gives it; the path itself if that fails.
std::wstring fullPath(const Path& path);
// A full path in the "\\?\" form, which passes the 260-character limit: for a drive or
// server path of `from` characters or more; any other path (a device, a path already in
// that form) as it is.
std::wstring longForm(const std::wstring& full, std::size_t from = 0);
// Folders may take 248 characters before the limit bites (a name of 12 must still fit).
constexpr std::size_t kLongFrom = MAX_PATH - 12;
// The path as the backend opens it: its full form, long where it must be. Short paths keep
// the system's own reading (device names), which the long form would not.
std::wstring openable(const Path& path);

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

}  // namespace morvane::platform::win32
