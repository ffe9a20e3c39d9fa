#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// The raw bytes of a file; throws CommandError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Splits text into memo lines: CR, LF or CR LF end a line, and a last line without an end is a
// line too.
std::vector<std::string> SplitMemoLines(std::string_view text);

// What Memo1 `Lines` `LoadFromFile` shows: the named Windows-1251 file decoded to UTF-8 lines.
std::vector<std::string> LoadMemoLines(const std::string& name);

// Writes one of the program's own text files: created or emptied on open, UTF-8 text encoded to
// Windows-1251, CR LF line ends. Every failure throws CommandError naming the file.
class TextFileWriter {
  public:
    explicit TextFileWriter(std::string name);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void Write(std::string_view utf8);
    void WriteLine(std::string_view utf8) {
        Write(utf8);
        NewLine();
    }
    void NewLine() { Write("\r\n"); }
    void Close();

  private:
    [[noreturn]] void Fail(const char* verb);

    std::string name_;
    std::FILE* file_;
};

} // namespace tarvelo
