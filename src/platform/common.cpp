// Backend-independent pieces of the platform layer.
#include "platform/platform.hpp"

#include <filesystem>

namespace morvane {

std::string platform::shownPath(const Path& p) {
    std::error_code ec;
    const Path full = std::filesystem::absolute(p, ec);
    return toUtf8(pathText(ec ? p : full));
}

}  // namespace morvane
