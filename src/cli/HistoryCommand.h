#pragma once

namespace tarvelo {

// `tarvelo-cli export HISTORY OUT [--game GAME] [--last N]`: argv[0] is "export". Returns the exit
// status.
int RunExportCommand(int argc, char** argv);

// `tarvelo-cli history-tickets HISTORY --game PROFILE --tickets FILE [...]`: argv[0] is
// "history-tickets". Returns the exit status.
int RunHistoryTicketsCommand(int argc, char** argv);

// `tarvelo-cli history-info HISTORY`: what the history holds. Returns the exit status.
int RunHistoryInfoCommand(int argc, char** argv);

} // namespace tarvelo
