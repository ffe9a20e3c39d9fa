#include "textio/TextFile.h"

#include "textio/Messages.h"
#include "textio/TextCodec.h"
#include "window/CommandError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace tarvelo {

namespace {

std::string Reason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : "";
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CommandError(FileErrorMessage(OpenVerb, path, Reason(errno)));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw CommandError(FileErrorMessage(ReadVerb, path, ""));
    return bytes;
}

std::vector<std::string> SplitMemoLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> LoadMemoLines(const std::string& name) {
    return SplitMemoLines(Cp1251ToUtf8(ReadFileBytes(name)));
}

TextFileWriter::TextFileWriter(std::string name) : name_(std::move(name)) {
    // A fresh file rather than a truncated one: on ext4, truncating a file that still has
    // unwritten data makes its close wait for the disk, and a combination rewrites six reports.
    ::unlink(name_.c_str());
    errno = 0;
    file_ = std::fopen(name_.c_str(), "wb");
    if (file_ == nullptr)
        Fail(CreateVerb);
}

TextFileWriter::~TextFileWriter() {
    if (file_ != nullptr)
        std::fclose(file_);
}

void TextFileWriter::Write(std::string_view utf8) {
    const std::string bytes = Utf8ToCp1251(utf8);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        Fail(WriteVerb);
}

void TextFileWriter::Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0)
        Fail(WriteVerb);
}

void TextFileWriter::Fail(const char* verb) {
    throw CommandError(FileErrorMessage(verb, name_, Reason(errno)));
}

} // namespace tarvelo
