#pragma once

namespace tarvelo {

// `tarvelo-cli export HISTORY OUT [--game GAME] [--last N]`: argv[0] is "export". Returns the exit
// status.
int RunExportCommand(int argc, char** argv);

} // namespace tarvelo
