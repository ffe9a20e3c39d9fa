#include "window/Command.h"

#include "window/Messages.h"

#include <exception>
#include <new>

namespace tarvelo {

bool RunCommand(Command command, AppState& state, Window& window,
                const std::function<void(const std::string&)>& showError) {
    try {
        command(state, window);
        return true;
    } catch (const std::bad_alloc&) {
        showError(OutOfMemoryMessage);
    } catch (const std::exception& error) {
        showError(error.what());
    }
    return false;
}

} // namespace tarvelo
