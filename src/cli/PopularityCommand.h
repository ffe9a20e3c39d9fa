#pragma once

namespace tarvelo {

// `tarvelo-cli popularity RESULTS [options]`: argv[0] is "popularity". Returns the exit status.
int RunPopularityCommand(int argc, char** argv);

} // namespace tarvelo
