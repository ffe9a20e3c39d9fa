#pragma once

namespace tarvelo {

struct AppState;
class Window;

// "Показать тиражи": shows tyraji.txt in Memo1.
void Button1Click(AppState& state, Window& window);
// "Диапазон": shows fl_tyr.txt in Memo1, or says that not every number came out.
void Button5Click(AppState& state, Window& window);

} // namespace tarvelo
