#include "backtest/GlobalCommands.h"

#include "window/CommandError.h"

namespace tarvelo {

void Button6Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button10Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button11Click(AppState&, Window&) { throw CommandError("Not built yet."); }

} // namespace tarvelo
