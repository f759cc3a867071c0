// Files the DOS way on Linux.
#include "door/platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "door/platform/exitchain.h"

namespace {
// The end-of-file mark of DOS text files.
constexpr int kCtrlZ = 26;
}  // namespace

// DOS error number for a C errno value.
uint16_t DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EBADF: return 6;
    // A full disk, a full quota and the file-size limit fail a write.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kIoWriteError;
    default: return kDosAccessDenied;
  }
}

// Whether two file names are one, letter case ignored.
bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The path to open for a name, letter case ignored when there is no exact match.
std::string ResolveName(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return path;
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? "" : dir;
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (SameFileName(e->d_name, base)) {
      found = prefix + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found.empty() ? path : found;
}

// Whether a directory entry of that name exists.
bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(ResolveName(path).c_str(), &st) == 0;
}

// Whether the path names a directory (a link to one counts).
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the name is a symbolic link, named in ErrorDetail as refused.
bool RefusedLink(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  ErrorDetail = "Refused: " + path + " is a symbolic link";
  return true;
}

// Open without following a symbolic link at the name; a link is refused.
int OpenNoLink(const std::string& path, int flags, unsigned mode, bool* refused) {
  if (refused != nullptr) *refused = false;
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd >= 0 || errno != ELOOP) return fd;
  if (RefusedLink(path)) {
    if (refused != nullptr) *refused = true;
    errno = EACCES;
  } else {
    errno = ELOOP;
  }
  return -1;
}

namespace {

// Open a file for reading, through a link at its name only when told
// (refused says that a link was refused); a directory is refused as DOS
// refuses it.
uint16_t OpenWith(std::FILE*& f, const std::string& path, bool followLink,
                  bool* refused = nullptr) {
  errno = 0;
  const int fd = followLink ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                            : OpenNoLink(path, O_RDONLY, 0, refused);
  f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (f == nullptr) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    return DosErrorFromErrno(err);
  }
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    f = nullptr;
    return kDosAccessDenied;
  }
  return kDosOk;
}

}  // namespace

namespace {

// Read a whole text file, through a link at its name only when told.
uint16_t ReadWhole(const std::string& path, TextReader& reader, bool ctrlZEnds, bool followLink) {
  std::FILE* f = nullptr;
  const uint16_t code = OpenWith(f, ResolveName(path), followLink);
  if (code != kDosOk) return code;
  std::string content;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  reader.Reset(std::move(content), ctrlZEnds);
  return failed ? static_cast<uint16_t>(kIoReadError) : static_cast<uint16_t>(kDosOk);
}

}  // namespace

// Read a whole text file; a link at its name is refused.
uint16_t ReadTextFile(const std::string& path, TextReader& reader, bool ctrlZEnds) {
  return ReadWhole(path, reader, ctrlZEnds, /*followLink=*/false);
}

// Read a whole text file, also through a link at its name.
uint16_t ReadTextFileThroughLink(const std::string& path, TextReader& reader, bool ctrlZEnds) {
  return ReadWhole(path, reader, ctrlZEnds, /*followLink=*/true);
}

// The program's own file, from /proc/self/exe.
std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The current directory.
std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// Whether path is a directory that this process may enter.
bool EnterableDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

ScreenFile::~ScreenFile() {
  if (f_ != nullptr) std::fclose(f_);
}

// Open a screen file, with the DOS error numbers of a failed open; a
// symbolic link is not followed.
uint16_t ScreenFile::Open(const std::string& path) {
  std::FILE* f = nullptr;
  const uint16_t code = OpenWith(f, path, /*followLink=*/false, &refused_);
  if (code != kDosOk) {
    std::string::size_type slash = path.rfind('/');
    struct stat dir;
    if (code == kDosFileNotFound && slash != std::string::npos &&
        ::stat(path.substr(0, slash + 1).c_str(), &dir) != 0)
      return kDosPathNotFound;
    return code;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // the runs are read straight into the buffer
  f_ = f;
  return kDosOk;
}

// Nothing left to read: the physical end or a Ctrl-Z.
bool ScreenFile::Eof() {
  int c = Peek();
  return c < 0 || c == kCtrlZ;
}

// The next line up to its CR (and an LF after it), its first max characters
// kept: each run of the line is found with memchr and copied at once.
std::string_view ScreenFile::ReadLine(std::size_t max) {
  line_.clear();
  while (Peek() >= 0) {
    const char* from = reinterpret_cast<const char*>(buf_.get() + pos_);
    const std::size_t avail = len_ - pos_;
    // The line's text in this run ends at its CR or at a Ctrl-Z, whichever is first.
    const void* cr = std::memchr(from, '\r', avail);
    std::size_t end =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : avail;
    const void* eof = std::memchr(from, kCtrlZ, end);
    if (eof != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(eof) - from);
    if (line_.size() < max) line_.append(from, std::min(end, max - line_.size()));
    pos_ += end;
    if (eof != nullptr) break;
    if (cr != nullptr) {
      ++pos_;
      if (Peek() == '\n') ++pos_;
      break;
    }
  }
  return line_;
}

// The next byte without taking it; -1 at the physical end or after a read error.
int ScreenFile::Peek() {
  if (pos_ == len_) {
    if (atEnd_ || f_ == nullptr) return -1;
    if (!buf_) buf_ = std::make_unique<unsigned char[]>(kRun);
    len_ = std::fread(buf_.get(), 1, kRun, f_);
    pos_ = 0;
    if (len_ == 0) {
      failed_ = std::ferror(f_) != 0;
      atEnd_ = true;
      return -1;
    }
  }
  return buf_[pos_];
}
