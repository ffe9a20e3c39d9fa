#include "textio/SettingsFile.h"

#include "base/CommandError.h"
#include "textio/Messages.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace tarvelo {

namespace {

// A folder path is far shorter; the cap keeps a stray large file from being read whole.
constexpr size_t MaxSettingsLineBytes = 64 * 1024;

} // namespace

std::string ReadSettingsFolder() {
    // lstat, so that a link to nothing counts as a damaged op.set, not as none.
    struct stat status {};
    if (::lstat(SettingsFileName, &status) != 0 && errno == ENOENT)
        return {};
    LineReader reader(InputFile(SettingsFileName), LineRule::Text, MaxSettingsLineBytes);
    std::string line;
    reader.Next(line);
    return Cp1251ToUtf8(line);
}

void WriteSettingsFolder(const std::string& folder) {
    if (folder.find_first_of("\r\n") != std::string::npos)
        throw CommandError(SettingsLineBreakMessage);
    TextFileWriter out(SettingsFileName);
    out.WriteLine(folder);
    out.Close();
}

} // namespace tarvelo
