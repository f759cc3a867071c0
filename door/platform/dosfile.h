// Files the DOS way: names looked up without regard to letter case, DOS error
// numbers for failures, and text files read line by line as a
// Pascal runtime does (the line and number rules of the game's files).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// DOS error numbers used by the door.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kIoReadError = 100,
  kIoWriteError = 101,
  kIoBadNumber = 106,
};

// DOS error number for a C errno value.
uint16_t DosErrorFromErrno(int err);

// Whether two file names name one file the DOS way: letter case ignored.
bool SameFileName(std::string_view a, std::string_view b);

// The path to open for a name: the name itself when a file of exactly that
// name exists, else a file in the same folder whose name differs only in
// letter case, else the name unchanged.
std::string ResolveName(const std::string& path);

// Whether a directory entry of that name (any kind, letter case ignored) exists.
bool EntryExists(const std::string& path);

// The program's own file, as the system names it ("" when it cannot tell).
std::string ExecutablePath();
// The current directory ("" when it cannot be read).
std::string CurrentDirectory();
// Whether path names a directory that can be entered.
bool EnterableDirectory(const std::string& path);

// A screen file read through a 4096-byte buffer. Lines end with CR, which an
// LF may follow; an LF alone is part of the line; a Ctrl-Z ends the file. A
// read error ends the file too and is kept in Failed.
class ScreenFile {
 public:
  ScreenFile() = default;
  ~ScreenFile();
  ScreenFile(const ScreenFile&) = delete;
  ScreenFile& operator=(const ScreenFile&) = delete;

  // Open for reading; the DOS error number (0: opened). A name in a folder
  // that does not exist is a missing path, a directory is access denied.
  uint16_t Open(const std::string& path);
  // Nothing left to read: the physical end or a Ctrl-Z.
  bool Eof();
  // The next line, its first max characters kept; the rest of the line and
  // its line end are skipped.
  std::string ReadLine(std::size_t max);
  // A read failed.
  bool Failed() const { return failed_; }

 private:
  int Peek();
  std::FILE* f_ = nullptr;
  unsigned char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  bool atEnd_ = false, failed_ = false;
};

// Whether the path names a directory (a link to one counts).
bool IsDirectory(const std::string& path);

// A text file read line by line: lines end with CR LF, LF or CR; a Ctrl-Z
// ends the file unless it is opened to take it as an ordinary character.
class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Each returns a DOS error number, 0 when the file is open.
  uint16_t OpenRead(const std::string& path, bool ctrlZEnds = true);

  bool IsOpen() const { return f_ != nullptr; }
  // End of file: nothing left to read (a Ctrl-Z that ends the file counts).
  bool Eof();
  // The rest of the current line, its first max characters kept, and the
  // line end skipped. Empty at the end of the file.
  std::string ReadLine(size_t max = 255);
  // A signed 16-bit number: blanks, tabs and line ends before it are skipped,
  // the number runs to the next blank or line end, the rest of its line is
  // skipped. ok is false when the text is no valid number (at the end of the
  // file the number is 0 and ok stays true).
  int16_t ReadNumberLine(bool& ok);
  // Close; false on an error.
  bool Close();

 private:
  int Peek();
  int Get();
  std::FILE* f_ = nullptr;
  bool eof_ = false;
  bool ctrlZEnds_ = true;
};
