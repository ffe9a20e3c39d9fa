#pragma once

#include <stdexcept>
#include <string>

namespace tarvelo {

// An error that ends a command: a file that cannot be opened, read or written, or a text that is
// not a number. The front end's general handler shows what() (UTF-8) in an error box.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvelo
