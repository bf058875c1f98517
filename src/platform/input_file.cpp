// What the inspected file's handle does the same on every system.
#include <utility>

#include "platform/platform.hpp"

namespace morvane::platform {

InputFile::InputFile(InputFile&& o) noexcept
    : handle_(std::exchange(o.handle_, -1)), size_(o.size_), path_(std::move(o.path_)) {}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
    if (this != &o) {
        close();
        handle_ = std::exchange(o.handle_, -1);
        size_ = o.size_;
        path_ = std::move(o.path_);
    }
    return *this;
}

InputFile::~InputFile() { close(); }

}  // namespace morvane::platform
