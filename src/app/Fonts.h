#pragma once

#include <QFont>

namespace tarvelo {

// Arial is the program's face; where it is missing, the metric-compatible Liberation Sans.
QFont ArialFont(int pixelSize);
// The older dialogs' face (MS Sans Serif), with the same fallback.
QFont SansSerifFont(int pixelSize, bool bold = false);

} // namespace tarvelo
