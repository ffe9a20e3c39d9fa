#pragma once

#include <cstddef>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tarvelo {

// A regular file opened for reading. Opening never blocks (a FIFO without a writer, a device)
// and anything that is not a regular file is refused. Every failure throws CommandError naming
// the file as `shownName` (the path when empty).
class InputFile {
  public:
    explicit InputFile(const std::string& path, std::string shownName = {});
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    // Up to `size` bytes; 0 at the end of the file.
    size_t Read(char* buffer, size_t size);
    const struct stat& Status() const { return status_; }
    const std::string& ShownName() const { return shownName_; }

  private:
    std::string shownName_;
    int fd_ = -1;
    struct stat status_ {};
};

// How lines end in a file being read.
enum class LineRule {
    // What the memo shows: CR, LF or CR LF end a line.
    Memo,
    // The program's data files: LF or CR LF end a line, a lone CR is a character and
    // character 26 ends the file.
    Text,
};

// Whether two stat results name one file (two paths, a link, a hard link): the one test of
// sameness wherever one file must not be taken for, or written over, another.
inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reads a file line by line, holding at most one line and one buffer in memory, so that the
// reader can stop as soon as it has what it needs whatever the file's size. A last line without
// an end is a line too.
class LineReader {
  public:
    // `maxLineBytes`: a longer line is refused with its number. `maxFileBytes`: a file that goes
    // on past this is refused (0: no limit beyond the line's).
    LineReader(InputFile file, LineRule rule, size_t maxLineBytes, size_t maxFileBytes = 0);

    // The next line without its end; false at the end of the file.
    bool Next(std::string& line);
    // The number (from 1) of the line Next returned last.
    int LineNo() const { return lineNo_; }
    const InputFile& File() const { return file_; }

  private:
    bool Fill();

    InputFile file_;
    LineRule rule_;
    size_t maxLineBytes_;
    size_t maxFileBytes_;
    std::unique_ptr<char[]> buffer_; // ReadChunk bytes, left uninitialised: a small file touches
                                     // only the pages it fills
    size_t pos_ = 0;
    size_t end_ = 0;
    size_t total_ = 0;
    bool atEnd_ = false;
    bool skipLf_ = false; // a CR ended the last line; an LF right after it belongs to that end
    int lineNo_ = 0;
};

// Memo files (the reports, Help.txt) are small by nature; a larger one is refused.
inline constexpr size_t MaxMemoFileBytes = size_t{1} << 20;

// The raw bytes of a regular file of at most `maxBytes`; throws CommandError otherwise.
std::string ReadFileBytes(const std::string& path, size_t maxBytes = MaxMemoFileBytes);

// Splits text into lines by `rule`.
std::vector<std::string> SplitLines(std::string_view text, LineRule rule);
inline std::vector<std::string> SplitMemoLines(std::string_view text) {
    return SplitLines(text, LineRule::Memo);
}

// What Memo1 `Lines` `LoadFromFile` shows: the named Windows-1251 file decoded to UTF-8 lines.
std::vector<std::string> LoadMemoLines(const std::string& name);

// The one way every command writes a file: replaced whole or not at all. The file is named by
// any path (a bare name, a path through folders, an absolute path); its folder is opened at once
// and held, so that a later change of the current directory does not move the target. The bytes
// are staged in an unnamed file in that folder (a hidden named one where the file system cannot
// make unnamed files), so that a run killed while staging leaves nothing behind, then put in
// place by a rename. On any failure the old file stays exactly as it was.
//
// Only a regular file is ever replaced: a target that is a folder, a symbolic link, a FIFO, a
// device or a socket is refused by name (even a FIFO the user named: the rename would put a file
// in its place, and writing into it instead would wait for a reader and could not be undone). A
// file whose permissions forbid writing is refused, as a plain open for writing would refuse it,
// and a replaced file keeps its permissions and, where the system allows, its owner.
class FileReplacement {
  public:
    // Messages name the file as `shownName` (`path` when empty).
    explicit FileReplacement(const std::string& path, std::string shownName = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Throws the refusal Stage would meet at the target as it is now (no folder, not a regular
    // file, protected), so that a run can refuse before it writes anything.
    void Check() const;
    // Writes the whole new content to the staged file.
    void Stage(std::string_view bytes);
    // Puts the staged file in place of the old one.
    void Commit();

    // The identity of what the path names now, following links as a reader would; false when
    // nothing is there (or its folder is missing).
    bool Status(struct stat& status) const;
    const std::string& ShownName() const { return shownName_; }

  private:
    [[noreturn]] void Fail(int error);
    [[noreturn]] void Refuse(const char* reason);
    // What stands at the target: false when nothing; refuses anything but a writable regular
    // file.
    bool CheckTarget(struct stat& old) const;
    void Discard();
    bool LinkStaged();

    std::string name_;
    std::string shownName_;
    int dirFd_ = -1;
    int folderError_ = 0;
    int fd_ = -1;          // the staged file, until it has a name
    std::string tempName_; // the staged file's hidden name, once it has one
    bool replacing_ = false;
    struct stat old_ {};
};

// Replaces the file at `path` with `bytes` through a FileReplacement: whole or not at all.
void ReplaceFileAtPath(const std::string& path, std::string_view bytes,
                       const std::string& shownName = {});

// One file a command reads, named in messages by what it is ("файл билетов").
struct NamedInput {
    std::string Path;
    std::string Role;
};

// Refuses (CommandError) an output that is the same file as one of the inputs, by identity: any
// spelling of its path, a hard link or a symbolic link to it. Inputs with an empty path, and
// those that do not exist, are passed over.
void RefuseOutputOverInputs(const FileReplacement& output, const std::vector<NamedInput>& inputs);
void RefuseOutputOverInputs(const std::string& output, const std::vector<NamedInput>& inputs);

// Writes one of the program's own text files: UTF-8 text encoded to Windows-1251, CR LF line
// ends, the file replaced whole on Close (see FileReplacement). Nothing touches the file before
// then, and a writer dropped without Close leaves it as it was. Every failure throws
// CommandError naming the file.
class TextFileWriter {
  public:
    explicit TextFileWriter(const std::string& path) : file_(path) {}

    void Write(std::string_view utf8);
    void WriteLine(std::string_view utf8) {
        Write(utf8);
        NewLine();
    }
    void NewLine() { Write("\r\n"); }
    // Writes the temporary file; with Commit, lets two files be written before either replaces
    // its old one.
    void Stage() { file_.Stage(bytes_); }
    // What was written so far, in Windows-1251.
    const std::string& Bytes() const { return bytes_; }
    FileReplacement& File() { return file_; }
    void Commit() { file_.Commit(); }
    void Close() {
        Stage();
        Commit();
    }

  private:
    FileReplacement file_;
    std::string bytes_;
};

} // namespace tarvelo
