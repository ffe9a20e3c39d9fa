#include "backtest/BacktestCommands.h"

#include "window/CommandError.h"

namespace tarvelo {

void Button4Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button8Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button9Click(AppState&, Window&) { throw CommandError("Not built yet."); }

} // namespace tarvelo
