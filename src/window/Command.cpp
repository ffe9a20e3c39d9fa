#include "window/Command.h"

#include "window/Messages.h"

#include <exception>
#include <new>

namespace tarvelo {

bool RunCommand(const std::function<void()>& action,
                const std::function<void(const std::string&)>& showError) {
    try {
        action();
        return true;
    } catch (const std::bad_alloc&) {
        showError(OutOfMemoryMessage);
    } catch (const std::exception& error) {
        showError(error.what());
    }
    return false;
}

bool RunCommand(Command command, AppState& state, Window& window,
                const std::function<void(const std::string&)>& showError) {
    return RunCommand([&] { command(state, window); }, showError);
}

} // namespace tarvelo
