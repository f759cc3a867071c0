// Files the DOS way: names looked up without regard to letter case, DOS error
// numbers for failures, and text files read line by line as a
// Pascal runtime does (the line and number rules of the game's files).
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "door/codec/doortypes.h"
#include "door/codec/textreader.h"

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

// Whether the name is a symbolic link, which the door does not follow for a
// file of the game folder or a log: one is named in ErrorDetail as refused.
bool RefusedLink(const std::string& path);

// Open a file of the game folder or a log, never through a symbolic link:
// the descriptor (closed on exec), or -1 with errno set. A name that is a
// symbolic link is refused as access denied (refused, when given, says so),
// and ErrorDetail names it.
int OpenNoLink(const std::string& path, int flags, unsigned mode = 0666, bool* refused = nullptr);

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
  // that does not exist is a missing path, a directory is access denied, and
  // so is a symbolic link (Refused).
  uint16_t Open(const std::string& path);
  // The name was a symbolic link, which is not followed.
  bool Refused() const { return refused_; }
  // Nothing left to read: the physical end or a Ctrl-Z.
  bool Eof();
  // The next line, its first max characters kept; the rest of the line and
  // its line end are skipped. The text stays valid until the next call.
  std::string_view ReadLine(std::size_t max);
  // A read failed.
  bool Failed() const { return failed_; }

  // The file is read in runs of this many bytes.
  static constexpr std::size_t kRun = 65536;

 private:
  int Peek();
  std::FILE* f_ = nullptr;
  std::unique_ptr<unsigned char[]> buf_;
  std::string line_;  // a line that did not lie whole in one run
  std::size_t pos_ = 0, len_ = 0;
  bool atEnd_ = false, failed_ = false, refused_ = false;
};

// Whether the path names a directory (a link to one counts).
bool IsDirectory(const std::string& path);

// Read a whole text file into reader, the name found in any letter case;
// ctrlZEnds: a Ctrl-Z ends the text. The DOS error number: 0 when it was
// read, kIoReadError when a read failed (reader then holds what was read).
// A name that is a symbolic link is refused (access denied).
uint16_t ReadTextFile(const std::string& path, TextReader& reader, bool ctrlZEnds = true);
// The same through a symbolic link at the name too: the drop file, which is
// the BBS's and not the game folder's.
uint16_t ReadTextFileThroughLink(const std::string& path, TextReader& reader,
                                 bool ctrlZEnds = true);
