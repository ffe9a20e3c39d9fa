#pragma once

namespace tarvelo {

struct AppState;
class Window;

// «Анализ по мин.»
void Button6Click(AppState& state, Window& window);
// «Анализ по макс.»
void Button10Click(AppState& state, Window& window);
// «Анализ по давности» (group Глобальный анализ)
void Button11Click(AppState& state, Window& window);

} // namespace tarvelo
