#pragma once

namespace tarvelo {

struct AppState;
class Window;

// «Комбинация»
void Button13Click(AppState& state, Window& window);

} // namespace tarvelo
