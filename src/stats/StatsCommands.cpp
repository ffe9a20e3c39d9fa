#include "stats/StatsCommands.h"

#include "window/CommandError.h"

namespace tarvelo {

void Button2Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button7Click(AppState&, Window&) { throw CommandError("Not built yet."); }
void Button3Click(AppState&, Window&) { throw CommandError("Not built yet."); }

} // namespace tarvelo
