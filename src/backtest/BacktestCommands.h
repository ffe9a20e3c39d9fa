#pragma once

namespace tarvelo {

struct AppState;
class Window;

// «Анализ по минимуму»
void Button4Click(AppState& state, Window& window);
// «Анализ по максимуму»
void Button8Click(AppState& state, Window& window);
// «Анализ по давности» (group Анализ)
void Button9Click(AppState& state, Window& window);

} // namespace tarvelo
