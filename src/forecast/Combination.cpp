#include "forecast/Combination.h"

#include "window/CommandError.h"

namespace tarvelo {

void Button13Click(AppState&, Window&) { throw CommandError("Not built yet."); }

} // namespace tarvelo
