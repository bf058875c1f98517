// The one kind of failure the user sees.
#pragma once

#include <stdexcept>

namespace morvane {

// The message is UTF-8 and already in the program's words.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace morvane
