#pragma once

#include <string>

namespace tarvelo {

// op.set, the settings file in the current directory: its first line is the folder in which the
// open dialog starts; anything after it is not read.
inline constexpr const char* SettingsFileName = "op.set";

// The folder of op.set as UTF-8 (empty: no folder). No op.set at all, as on the first start in a
// folder, is no folder; an op.set that is there but cannot be read throws CommandError.
std::string ReadSettingsFolder();

// Replaces op.set by `folder` and a line end. A folder with a line break, or with a character
// that Windows-1251 cannot store, is refused with CommandError before op.set is touched: the
// file holds one line, so the rest would be lost at the next start.
void WriteSettingsFolder(const std::string& folder);

} // namespace tarvelo
