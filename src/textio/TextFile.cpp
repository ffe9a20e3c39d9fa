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
    return "\"" + EscapeForMessage(text) + "\"";
}

std::string EscapeForMessage(std::string_view text, size_t maxCharacters) {
    std::string quoted;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsUtf8Continuation(static_cast<unsigned char>(text[i])) && shown++ == maxCharacters)
            return quoted + "…";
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
    return quoted;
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
    // Read in place at the size the file has now, so that a large file is never copied to grow
    // the string; one that grows meanwhile is read on to its end all the same.
    std::string bytes(static_cast<size_t>(file.Status().st_size), '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            char probe[ReadChunk];
            const size_t got = file.Read(probe, sizeof probe);
            if (got == 0)
                break;
            if (bytes.size() + got > maxBytes)
                throw CommandError(FileTooLargeMessage(path, maxBytes));
            bytes.append(probe, got);
            filled = bytes.size();
            continue;
        }
        const size_t got = file.Read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0) {
            bytes.resize(filled); // the file was cut meanwhile
            break;
        }
        filled += got;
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

namespace {

// A name that opens a folder rather than a file in it.
bool NamesAFolder(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

} // namespace

FileReplacement::FileReplacement(const std::string& path, std::string shownName)
    : shownName_(shownName.empty() ? path : std::move(shownName)) {
    const std::filesystem::path given(path);
    name_ = given.filename().string();
    const std::string folder = given.has_parent_path() ? given.parent_path().string() : ".";
    dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    folderError_ = dirFd_ < 0 ? errno : 0;
}

FileReplacement::~FileReplacement() {
    Discard();
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

void FileReplacement::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty())
        ::unlinkat(dirFd_, tempName_.c_str(), 0);
    tempName_.clear();
}

void FileReplacement::Fail(int error) {
    Discard();
    ThrowFileError(WriteVerb, shownName_, error);
}

void FileReplacement::Refuse(const char* reason) {
    throw CommandError(FileErrorMessage(WriteVerb, shownName_, reason));
}

bool FileReplacement::CheckTarget(struct stat& old) const {
    if (folderError_ != 0)
        ThrowFileError(WriteVerb, shownName_, folderError_);
    if (NamesAFolder(name_))
        ThrowFileError(WriteVerb, shownName_, EISDIR);
    if (::fstatat(dirFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowFileError(WriteVerb, shownName_, errno);
    }
    if (S_ISDIR(old.st_mode))
        ThrowFileError(WriteVerb, shownName_, EISDIR);
    if (S_ISLNK(old.st_mode))
        throw CommandError(FileErrorMessage(WriteVerb, shownName_, SymlinkReason));
    if (!S_ISREG(old.st_mode))
        throw CommandError(FileErrorMessage(WriteVerb, shownName_, NotRegularFileReason));
    const bool writable = ::faccessat(dirFd_, name_.c_str(), W_OK, 0) == 0;
    // A read-only mount is the system's refusal, not the file's.
    if (!writable && errno == EROFS)
        ThrowFileError(WriteVerb, shownName_, EROFS);
    // The owner's intent holds even for a user the system would let through.
    if (!writable || (old.st_mode & 0222) == 0)
        throw CommandError(FileErrorMessage(WriteVerb, shownName_, WriteProtectedReason));
    return true;
}

void FileReplacement::Check() const {
    struct stat old {};
    CheckTarget(old);
}

bool FileReplacement::Status(struct stat& status) const {
    return folderError_ == 0 && !NamesAFolder(name_) &&
           ::fstatat(dirFd_, name_.c_str(), &status, 0) == 0;
}

void FileReplacement::Stage(std::string_view bytes) {
    Discard();
    replacing_ = CheckTarget(old_);

    // Unnamed until Commit: nothing can be left behind while the bytes go out. Naming it takes
    // /proc, or the privilege to link a descriptor.
    // The privilege is asked first: a path in /proc is slow to look up.
    static const bool canName = ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0;
    if (canName)
        fd_ = ::openat(dirFd_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // A file system without unnamed files stages under a hidden name; where even that fails,
        // its failure is the one a user can read (a folder deleted meanwhile, no room, no right).
        // The name is unique to this process and moment; O_EXCL makes creating it fail rather
        // than follow anything already there.
        static std::atomic<unsigned> counter{0};
        const auto stamp = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            tempName_ = "." + name_ + "." + std::to_string(::getpid()) + "-" +
                        std::to_string(counter++) + "-" + std::to_string(stamp % 1000000007ULL) +
                        ".tmp";
            fd_ = ::openat(dirFd_, tempName_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                const int openError = errno;
                tempName_.clear();
                if (openError != EEXIST)
                    Fail(openError);
            }
        }
        if (fd_ < 0)
            Fail(EEXIST);
    }

    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            Fail(wrote < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    if (replacing_) {
        // The new file is the old one's successor: its permissions, and its owner where the
        // system allows (root replacing a user's report).
        ::fchmod(fd_, old_.st_mode & 0777);
        if ((old_.st_uid != ::geteuid() || old_.st_gid != ::getegid()) &&
            ::fchown(fd_, old_.st_uid, old_.st_gid) != 0) {
            // Another user's file becomes this user's: the system decides, as for any new file.
        }
    }
    if (!tempName_.empty()) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            Fail(errno);
    }
}

bool FileReplacement::LinkStaged() {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName_ = "." + name_ + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++) + ".tmp";
        // Without the privilege to link a descriptor, through its name in /proc.
        if (::linkat(fd_, "", dirFd_, tempName_.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        int error = errno;
        if (error == ENOENT || error == EPERM) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, proc.c_str(), dirFd_, tempName_.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            error = errno;
        }
        tempName_.clear();
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

void FileReplacement::Commit() {
    if (fd_ >= 0) {
        if (!LinkStaged())
            Fail(errno);
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            Fail(errno);
    }
    // Exchanging the two names, then removing the old file under the temporary name, is as atomic
    // as renaming over it, but a rename over an existing file makes ext4 start writing the new
    // data out at once, and replacing that file again soon after (result.txt, three times in a
    // combination) waits for the disk. The exchange also shows what stood at the target at that
    // moment: anything but the regular file checked before is put back and refused.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE) == 0) {
            struct stat was {};
            if (::fstatat(dirFd_, tempName_.c_str(), &was, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISREG(was.st_mode)) {
                ::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE);
                Discard();
                Refuse(S_ISDIR(was.st_mode)   ? IsAFolderReason
                       : S_ISLNK(was.st_mode) ? SymlinkReason
                                              : NotRegularFileReason);
            }
            ::unlinkat(dirFd_, tempName_.c_str(), 0);
            tempName_.clear();
            return;
        }
        if (errno == ENOENT) {
            // Nothing to exchange with: put the file in place, unless something has appeared.
            if (::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_NOREPLACE) ==
                0) {
                tempName_.clear();
                return;
            }
            if (errno == EEXIST)
                continue;
        }
        if (errno != EINVAL && errno != ENOSYS)
            Fail(errno);
        break;
    }
    // A file system that can neither exchange nor refuse to replace: check again, then rename.
    struct stat now {};
    if (::fstatat(dirFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
        Discard();
        Refuse(S_ISDIR(now.st_mode)   ? IsAFolderReason
               : S_ISLNK(now.st_mode) ? SymlinkReason
                                      : NotRegularFileReason);
    }
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0)
        Fail(errno);
    tempName_.clear();
}

void ReplaceFileAtPath(const std::string& path, std::string_view bytes,
                       const std::string& shownName) {
    FileReplacement file(path, shownName);
    file.Stage(bytes);
    file.Commit();
}

void RefuseOutputOverInputs(const FileReplacement& output, const std::vector<NamedInput>& inputs) {
    struct stat target {};
    if (!output.Status(target))
        return;
    for (const NamedInput& input : inputs) {
        struct stat read {};
        if (!input.Path.empty() && ::stat(input.Path.c_str(), &read) == 0 && SameFile(target, read))
            throw CommandError(OutputIsInputMessage(output.ShownName(), input.Role, input.Path));
    }
}

void RefuseOutputOverInputs(const std::string& output, const std::vector<NamedInput>& inputs) {
    RefuseOutputOverInputs(FileReplacement(output), inputs);
}

void TextFileWriter::Write(std::string_view utf8) {
    bytes_ += Utf8ToCp1251(utf8);
}

} // namespace tarvelo
