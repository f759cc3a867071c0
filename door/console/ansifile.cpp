// Display of ANSI screen files: each line of the file to the caller and
// through the local mirror, with a line end after it.
#include "door/console/ansifile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "door/console/output.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/runtime/text.h"

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kCtrlZ = 26;

// Closes the screen file on every way out, a termination among them.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A screen file read through a 4096-byte buffer. Lines end with CR, which an
// LF may follow; an LF alone is part of the line; a Ctrl-Z ends the file.
class ScreenFileReader {
 public:
  explicit ScreenFileReader(std::FILE* f) : f_(f) {}

  // Nothing left to read: the physical end or a Ctrl-Z.
  bool Eof() {
    int c = Peek();
    return c < 0 || c == kCtrlZ;
  }

  // The next line, its first max characters kept; the rest of the line and
  // its line end are skipped.
  std::string ReadLine(std::size_t max) {
    std::string line;
    for (;;) {
      int c = Peek();
      if (c < 0 || c == kCtrlZ) return line;
      ++pos_;
      if (c == kCr) break;
      if (line.size() < max) line.push_back(static_cast<char>(c));
    }
    if (Peek() == kLf) ++pos_;
    return line;
  }

 private:
  // The next byte without taking it; -1 at the physical end. A read error
  // ends the program with run-time error 100.
  int Peek() {
    if (pos_ == len_) {
      if (atEnd_) return -1;
      len_ = std::fread(buf_, 1, sizeof buf_, f_);
      pos_ = 0;
      if (len_ == 0) {
        if (std::ferror(f_)) RunError(kIoReadError);
        atEnd_ = true;
        return -1;
      }
    }
    return buf_[pos_];
  }

  std::FILE* f_;
  unsigned char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  bool atEnd_ = false;
};

// Open a file for reading; the DOS error number of the open (0: opened).
// A name in a folder that does not exist is a missing path, as on DOS.
uint16_t OpenScreenFile(const std::string& path, FilePtr& file) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    std::string::size_type slash = path.rfind('/');
    struct stat dir;
    if (err == ENOENT && slash != std::string::npos &&
        ::stat(path.substr(0, slash + 1).c_str(), &dir) != 0)
      return kDosPathNotFound;
    return DosErrorFromErrno(err);
  }
  file.reset(f);
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    file.reset();
    return kDosAccessDenied;
  }
  return kDosOk;
}

}  // namespace

// Show a screen file to the caller and on the local screen. DOS marks the
// file read-only while it is shown and archive-only afterwards; Linux files
// keep their permissions, so both steps are left out.
void ShowAnsiFile(const std::string& name) {
  std::string path = ResolveName(Cut(name, kMaxText));
  FilePtr file;
  uint16_t code = OpenScreenFile(path, file);
  if (code != kDosOk) {
    WriteLine(0, 14, 0, "Error :" + WordToText(code) + " File Not Found...");
    return;
  }
  ClearScreen();
  ScreenFileReader reader(file.get());
  while (!reader.Eof()) {
    SendString(reader.ReadLine(kMaxText));
    NewLine();
  }
}
