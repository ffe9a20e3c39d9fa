#pragma once

namespace tarvelo {

// `tarvelo-cli import SOURCE DRAWS_FILE [options]`: argv[0] is "import". Returns the exit status.
int RunImportCommand(int argc, char** argv);

} // namespace tarvelo
