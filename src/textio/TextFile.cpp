#include "textio/TextFile.h"

#include "base/CommandError.h"
#include "base/Utf8.h"
#include "textio/Messages.h"
#include "textio/TextCodec.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace tarvelo {

namespace {

constexpr size_t ReadChunk = 64 * 1024;

[[noreturn]] void ThrowFileError(const char* verb, const std::string& name, int error) {
    throw CommandError(FileErrorMessage(verb, name, SystemReason(error)));
}

} // namespace

std::string QuoteForMessage(std::string_view text) {
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C0 controls, DEL, and the C1 controls U+0080..U+009F.
        const Utf8Char c = byte >= 0x80 ? DecodeUtf8(text, i) : Utf8Char{byte, 1};
        const bool c1 = c.Length == 2 && c.CodePoint <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            const unsigned value = c1 ? static_cast<unsigned>(c.CodePoint) : byte;
            i += c1 ? 1 : 0;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, c1 ? "\\u%04x" : "\\x%02x", value);
            quoted += escaped;
        } else {
            quoted += text[i];
        }
    }
    return quoted + "\"";
}

// ---- reading

InputFile::InputFile(const std::string& path, std::string shownName)
    : shownName_(shownName.empty() ? path : std::move(shownName)) {
    // Non-blocking, so that a FIFO without a writer does not stop the program here.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A socket cannot be opened at all.
    if (fd_ < 0 && errno == ENXIO)
        throw CommandError(FileErrorMessage(OpenVerb, shownName_, NotRegularFileReason));
    if (fd_ < 0)
        ThrowFileError(OpenVerb, shownName_, errno);
    if (::fstat(fd_, &status_) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ThrowFileError(OpenVerb, shownName_, error);
    }
    if (!S_ISREG(status_.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw CommandError(
            FileErrorMessage(OpenVerb, shownName_,
                             S_ISDIR(status_.st_mode) ? IsAFolderReason : NotRegularFileReason));
    }
    // A regular file never blocks; blocking reads keep the read loop simple.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::InputFile(InputFile&& other) noexcept
    : shownName_(std::move(other.shownName_)), fd_(other.fd_), status_(other.status_) {
    other.fd_ = -1;
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

size_t InputFile::Read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            ThrowFileError(ReadVerb, shownName_, errno);
    }
}

LineReader::LineReader(InputFile file, LineRule rule, size_t maxLineBytes, size_t maxFileBytes)
    : file_(std::move(file)), rule_(rule), maxLineBytes_(maxLineBytes), maxFileBytes_(maxFileBytes),
      buffer_(new char[ReadChunk]) {}

bool LineReader::Fill() {
    if (atEnd_)
        return false;
    pos_ = 0;
    end_ = file_.Read(buffer_.get(), ReadChunk);
    total_ += end_;
    if (maxFileBytes_ != 0 && total_ > maxFileBytes_)
        throw CommandError(FileTooLargeMessage(file_.ShownName(), maxFileBytes_));
    if (end_ == 0)
        atEnd_ = true;
    return end_ > 0;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    bool any = false; // a line has begun: a character or its end was read
    // One more than the limit may be a CR that belongs to the line's end.
    const size_t limit = maxLineBytes_ + (rule_ == LineRule::Text ? 1 : 0);
    // Besides LF, the one character that ends a line (Memo) or the file (Text).
    const char other = rule_ == LineRule::Text ? '\x1A' : '\r';
    for (;;) {
        if (pos_ == end_ && !Fill())
            break;
        if (skipLf_) {
            skipLf_ = false;
            if (buffer_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        // The characters up to the next end, taken whole: a file is read for every load.
        const char* const from = buffer_.get() + pos_;
        const size_t left = end_ - pos_;
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', left));
        const size_t run = lf ? static_cast<size_t>(lf - from) : left;
        const auto* stop = static_cast<const char*>(std::memchr(from, other, run));
        const size_t taken = stop ? static_cast<size_t>(stop - from) : run;
        if (taken > 0) {
            any = true;
            line.append(from, taken);
            pos_ += taken;
            if (line.size() > limit || (line.size() > maxLineBytes_ && line.back() != '\r'))
                throw CommandError(
                    LineTooLongMessage(file_.ShownName(), lineNo_ + 1, maxLineBytes_));
        }
        if (pos_ == end_)
            continue;
        const char c = buffer_[pos_];
        if (c == '\x1A') { // only ever stops the run under the Text rule
            atEnd_ = true;
            pos_ = end_;
            break;
        }
        ++pos_;
        skipLf_ = c == '\r';
        if (rule_ == LineRule::Text && !line.empty() && line.back() == '\r')
            line.pop_back();
        ++lineNo_;
        return true;
    }
    if (!any)
        return false;
    ++lineNo_;
    return true;
}

std::string ReadFileBytes(const std::string& path, size_t maxBytes) {
    InputFile file(path);
    if (static_cast<unsigned long long>(file.Status().st_size) > maxBytes)
        throw CommandError(FileTooLargeMessage(path, maxBytes));
    std::string bytes;
    char buffer[ReadChunk];
    while (const size_t got = file.Read(buffer, sizeof buffer)) {
        if (bytes.size() + got > maxBytes)
            throw CommandError(FileTooLargeMessage(path, maxBytes));
        bytes.append(buffer, got);
    }
    return bytes;
}

std::vector<std::string> SplitLines(std::string_view text, LineRule rule) {
    std::vector<std::string> lines;
    if (rule == LineRule::Text)
        text = text.substr(0, text.find('\x1A'));
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && (rule == LineRule::Text || text[i] != '\r'))
            continue;
        size_t end = i;
        if (rule == LineRule::Text && end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text.substr(start, end - start));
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

// ---- writing

FileReplacement::FileReplacement(std::string name, int dirFd, std::string shownName)
    : name_(std::move(name)), shownName_(shownName.empty() ? name_ : std::move(shownName)),
      dirFd_(dirFd) {}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (!tempName_.empty())
        ::unlinkat(dirFd_, tempName_.c_str(), 0);
    tempName_.clear();
}

void FileReplacement::Fail(const char* verb, int error) {
    Discard();
    ThrowFileError(verb, shownName_, error);
}

void FileReplacement::Stage(std::string_view bytes) {
    Discard();
    struct stat old {};
    if (::fstatat(dirFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode))
            Fail(WriteVerb, EISDIR);
        // The owner's intent holds even for a user the system would let through.
        if (S_ISREG(old.st_mode) &&
            ((old.st_mode & 0222) == 0 || ::faccessat(dirFd_, name_.c_str(), W_OK, 0) != 0))
            throw CommandError(FileErrorMessage(WriteVerb, shownName_, WriteProtectedReason));
    }

    // The temporary name is hidden and unique to this process and moment; O_EXCL makes creating
    // it fail rather than follow anything already there.
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName_ = "." + name_ + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++) + "-" + std::to_string(stamp % 1000000007ULL) +
                    ".tmp";
        fd = ::openat(dirFd_, tempName_.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            tempName_.clear();
            if (error != EEXIST)
                Fail(WriteVerb, error);
        }
    }
    if (fd < 0)
        Fail(WriteVerb, EEXIST);

    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            ::close(fd);
            Fail(WriteVerb, error);
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    if (::close(fd) != 0)
        Fail(WriteVerb, errno);
}

void FileReplacement::Commit() {
    // Exchanging the two names, then removing the old file under the temporary name, is as atomic
    // as renaming over it, but a rename over an existing file makes ext4 start writing the new
    // data out at once, and replacing that file again soon after (result.txt, three times in a
    // combination) waits for the disk.
    if (::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlinkat(dirFd_, tempName_.c_str(), 0);
        tempName_.clear();
        return;
    }
    // No old file to exchange with, or a file system that cannot exchange.
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0)
        Fail(WriteVerb, errno);
    tempName_.clear();
}

void ReplaceFileWhole(const std::string& name, std::string_view bytes, int dirFd,
                      const std::string& shownName) {
    FileReplacement file(name, dirFd, shownName);
    file.Stage(bytes);
    file.Commit();
}

void ReplaceFileAtPath(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path();
    int dirFd = AT_FDCWD;
    if (!folder.empty()) {
        dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            throw CommandError(NoFolderMessage(folder.string()));
    }
    try {
        ReplaceFileWhole(target.filename().string(), bytes, dirFd, path);
    } catch (...) {
        if (dirFd != AT_FDCWD)
            ::close(dirFd);
        throw;
    }
    if (dirFd != AT_FDCWD)
        ::close(dirFd);
}

void TextFileWriter::Write(std::string_view utf8) {
    bytes_ += Utf8ToCp1251(utf8);
}

} // namespace tarvelo
