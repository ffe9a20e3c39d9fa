#pragma once

namespace tarvelo {

struct AppState;
class Window;

// «Минимум»
void Button2Click(AppState& state, Window& window);
// «Максимум»
void Button7Click(AppState& state, Window& window);
// «Давность »
void Button3Click(AppState& state, Window& window);

} // namespace tarvelo
