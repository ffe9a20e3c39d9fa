#include "stats/Report.h"

#include "base/Integer.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "window/Window.h"

namespace tarvelo {

std::string NumberToken(std::int32_t number) {
    return TwoDigit(number) + " ";
}

std::string NumberList(std::span<const std::int32_t> numbers) {
    std::string text;
    int written = 0;
    for (const std::int32_t number : numbers) {
        text += NumberToken(number);
        if (++written % 10 == 0)
            text += "\r\n";
    }
    return text;
}

void BlankMemo(Window& window) {
    for (int line = 0; line <= 200; ++line)
        window.MemoBlankLine(line);
}

void WriteReport(Window& window, std::string_view name, const std::string& utf8Text) {
    TextFileWriter out{std::string(name)};
    out.Write(utf8Text);
    out.Close();
    // What this run wrote, not what the file holds by now: another run in the same folder may
    // have replaced it since, and a report of any size is shown whole.
    window.MemoSetLines(SplitMemoLines(Cp1251ToUtf8(out.Bytes())));
}

} // namespace tarvelo
