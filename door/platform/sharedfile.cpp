// Files that several nodes share: replaced at once, appended in one write,
// locked against a replacement.
#include "door/platform/sharedfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"

void (*BeforeReplaceHook)(const std::string& tempPath) = nullptr;
void (*BeforeLockHook)() = nullptr;

namespace {

// The end-of-file mark of DOS text files.
constexpr char kCtrlZ = 26;

// Closes a descriptor (and removes a file) when the scope ends.
struct FdGuard {
  int fd = -1;
  std::string unlinkPath;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
    if (!unlinkPath.empty()) ::unlink(unlinkPath.c_str());
  }
};

// Write all of data to fd; false with errno set on a failure.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The DOS code of the last failed call (a write error when errno says nothing).
uint16_t LastError() {
  uint16_t code = DosErrorFromErrno(errno);
  return code == kDosOk ? static_cast<uint16_t>(kIoWriteError) : code;
}

// Take the exclusive lock on fd, through interruptions; false on a failure.
bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A new temporary file of this program for a file of the folder, created
// exclusively (never through a link): "." + the file's name + kind + the
// process number + "." + a random part nobody can guess. The descriptor, or
// -1 with errno set; path is its name.
int CreateTemp(const std::string& folder, const std::string& base, const char* kind,
               std::string& path) {
  for (int tries = 0;; ++tries) {
    char random[20];
    std::snprintf(random, sizeof random, ".%08x%08x", RealSystemRandom(), RealSystemRandom());
    path = folder + "." + base + kind + std::to_string(::getpid()) + random;
    const int fd = OpenNoLink(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0 || errno != EEXIST || tries == 99) return fd;
  }
}

// Remove the temporary files that killed programs left for a file of the
// folder: those of the kind whose process is gone (a live one's is its own).
// The process number may be followed by a dot and a random part.
void RemoveStaleTemps(const std::string& folder, const std::string& base, const char* kind) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return;
  const std::string prefix = "." + base + kind;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const std::string digits = rest.substr(0, rest.find('.'));
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
      ::unlink((folder + name).c_str());
  }
  ::closedir(d);
}

// The byte of a lock file that stands for a key: a 64-bit FNV-1a hash of
// the key in upper case, cut to 62 bits so that the byte and its end are
// valid offsets. Byte-range locks need no data there.
off_t KeyByte(std::string_view key) {
  uint64_t hash = 14695981039346656037ull;
  for (char ch : key) {
    const unsigned char c = static_cast<unsigned char>(ch);
    hash ^= c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    hash *= 1099511628211ull;
  }
  return static_cast<off_t>(hash >> 2);
}

// A byte-range lock of the whole file (len 0) or of one byte.
struct flock ByteLock(short type, off_t start, off_t len) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = len;
  return l;
}

}  // namespace

// Hold a key as in use: an open file description's lock on its byte, which
// no other open of the file (in this process or another) can take meanwhile.
uint16_t LockKey(const std::string& lockFile, std::string_view key, int& lock, bool& held) {
  held = false;
  lock = -1;
  FdGuard f;
  f.fd = OpenNoLink(ResolveName(lockFile), O_RDWR | O_CREAT);
  if (f.fd < 0) return LastError();
  struct flock l = ByteLock(F_WRLCK, KeyByte(key), 1);
  if (::fcntl(f.fd, F_OFD_SETLK, &l) != 0) {
    if (errno == EAGAIN || errno == EACCES) return kDosOk;
    return LastError();
  }
  held = true;
  lock = f.fd;
  f.fd = -1;
  return kDosOk;
}

// Release a key and close its lock file.
void UnlockKey(int& lock) {
  if (lock < 0) return;
  ::close(lock);
  lock = -1;
}

// Whether another open lock holds any key of the lock file.
uint16_t AnyKeyLocked(const std::string& lockFile, bool& any) {
  any = false;
  FdGuard f;
  f.fd = OpenNoLink(ResolveName(lockFile), O_RDONLY);
  if (f.fd < 0) return errno == ENOENT ? static_cast<uint16_t>(kDosOk) : LastError();
  struct flock l = ByteLock(F_WRLCK, 0, 0);
  if (::fcntl(f.fd, F_OFD_GETLK, &l) != 0) return LastError();
  any = l.l_type != F_UNLCK;
  return kDosOk;
}

// Replace a file with content at once, through a flushed temporary file.
uint16_t ReplaceFile(const std::string& name, std::string_view content) {
  const std::string target = ResolveName(name);
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (RefusedLink(target)) return kDosAccessDenied;
  RemoveStaleTemps(folder, base, ".tmp");

  FdGuard out;
  std::string temp;
  out.fd = CreateTemp(folder, base, ".tmp", temp);
  if (out.fd < 0) return LastError();
  out.unlinkPath = temp;
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(out.fd, old.st_mode & 07777);
  if (!WriteAll(out.fd, content)) return LastError();
  if (::fsync(out.fd) != 0) return LastError();
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) return LastError();
  if (BeforeReplaceHook != nullptr) BeforeReplaceHook(temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) return LastError();
  out.unlinkPath.clear();
  // The new name reaches the disk with the folder.
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return kDosOk;
}

// Append text and CR LF in one write, the file's end mended first.
uint16_t AppendLine(const std::string& name, std::string_view text) {
  const std::string path = ResolveName(name);
  FdGuard f;
  f.fd = OpenNoLink(path, O_RDWR | O_APPEND);
  if (f.fd < 0) return LastError();
  if (!LockExclusive(f.fd)) return LastError();
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  std::string line;
  off_t size = st.st_size;
  char last = '\n';
  while (size > 0) {
    if (::pread(f.fd, &last, 1, size - 1) != 1) return LastError();
    if (last != kCtrlZ) break;
    --size;
  }
  if (size < st.st_size && ::ftruncate(f.fd, size) != 0) return LastError();
  if (size > 0 && last != '\n' && last != '\r') line = "\r\n";
  line.append(text);
  line += "\r\n";
  if (!WriteAll(f.fd, line)) return LastError();
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) return LastError();
  return kDosOk;
}

// Append to a shared log; a missing one is created whole (header and text)
// as a temporary file that is linked into place, which fails for all but
// one creator. A folder whose file system cannot link creates the log
// exclusively and writes header and text in one write instead.
uint16_t AppendLog(const std::string& name, std::string_view header, std::string_view text) {
  for (;;) {
    const std::string path = ResolveName(name);
    FdGuard f;
    f.fd = OpenNoLink(path, O_WRONLY | O_APPEND);
    if (f.fd >= 0) {
      if (!WriteAll(f.fd, text)) return LastError();
      const int fd = f.fd;
      f.fd = -1;
      return ::close(fd) == 0 ? static_cast<uint16_t>(kDosOk) : LastError();
    }
    if (errno != ENOENT) return LastError();
    const std::string whole = std::string(header) + std::string(text);
    if (header.empty()) {
      f.fd = OpenNoLink(path, O_WRONLY | O_APPEND | O_CREAT);
    } else {
      const std::string::size_type slash = path.rfind('/');
      const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
      const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
      RemoveStaleTemps(folder, base, ".new");
      FdGuard temp;
      std::string tempPath;
      temp.fd = CreateTemp(folder, base, ".new", tempPath);
      if (temp.fd < 0) return LastError();
      temp.unlinkPath = tempPath;
      if (!WriteAll(temp.fd, whole)) return LastError();
      const int fd = temp.fd;
      temp.fd = -1;
      if (::close(fd) != 0) return LastError();
      if (::link(temp.unlinkPath.c_str(), path.c_str()) == 0) return kDosOk;
      if (errno == EEXIST) continue;  // another node created it: append
      if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return LastError();
      f.fd = OpenNoLink(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
      if (f.fd < 0 && errno == EEXIST) continue;
    }
    if (f.fd < 0) return LastError();
    if (!WriteAll(f.fd, whole)) return LastError();
    const int fd = f.fd;
    f.fd = -1;
    return ::close(fd) == 0 ? static_cast<uint16_t>(kDosOk) : LastError();
  }
}

// Lock a file that is replaced by renaming: locked and checked again until
// the locked file is the one the name stands for.
uint16_t LockFile(const std::string& name, int& lock) {
  for (;;) {
    const std::string path = ResolveName(name);
    FdGuard f;
    f.fd = OpenNoLink(path, O_RDONLY);
    if (f.fd < 0) return LastError();
    if (BeforeLockHook != nullptr) BeforeLockHook();
    if (!LockExclusive(f.fd)) return LastError();
    struct stat locked, named;
    if (::fstat(f.fd, &locked) != 0) return LastError();
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      lock = f.fd;
      f.fd = -1;
      return kDosOk;
    }
  }
}

// Release a lock and close its file.
void UnlockFile(int& lock) {
  if (lock < 0) return;
  ::flock(lock, LOCK_UN);
  ::close(lock);
  lock = -1;
}
