#pragma once

namespace tarvelo {

// `tarvelo-cli wheel --pool POOL --numbers K --guarantee T --if M [options] TICKETS_FILE`: argv[0]
// is "wheel". Returns the exit status.
int RunWheelCommand(int argc, char** argv);

} // namespace tarvelo
