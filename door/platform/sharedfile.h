// Files that several nodes share: a file replaced at once, a line appended in
// one write, and the exclusive lock of a table that is replaced by renaming.
// Each returns a DOS error number, 0 when it succeeded.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Replace a file with content at once: a temporary file in the same folder
// (".<name>.tmp<pid>") is written, flushed to the disk and renamed over the
// old one, so the file always holds either its old or its new content. The
// temporary files of the same file that killed programs left are removed.
uint16_t ReplaceFile(const std::string& name, std::string_view content);

// Add text and CR LF to an existing file in one appending write, under the
// file's lock. A file left with a Ctrl-Z end mark (which ends it for a
// reader) or without the line end of its last line is mended first, so that
// the text stands on a line of its own where a reader finds it.
uint16_t AppendLine(const std::string& name, std::string_view text);

// Append text to a log that several nodes share, in one appending write, so
// that no report is lost or torn. A missing log is created with header in
// front of the text, in one step that only one of the programs finding it
// missing wins; the others append after it.
uint16_t AppendLog(const std::string& name, std::string_view header, std::string_view text);

// Take the exclusive lock on an existing file; blocks until it is held. The
// lock counts only once the locked file is still the one the name stands
// for (a replacement renamed over it is opened and locked in its place).
// lock is the open file that holds the lock.
uint16_t LockFile(const std::string& name, int& lock);
// Release a lock LockFile took; lock becomes -1.
void UnlockFile(int& lock);

// Hold a key (a player's name, letter case ignored) as in use, for as long as
// lock stays open: an exclusive lock on the byte of the lock file that stands
// for the key. The kernel drops it with the process, so a node that dies
// leaves nothing behind; the lock file (created when missing) is never
// replaced or removed, so every node locks the same file. held is false (and
// lock -1) when another open lock holds the key already.
uint16_t LockKey(const std::string& lockFile, std::string_view key, int& lock, bool& held);
// Release a key LockKey held; lock becomes -1.
void UnlockKey(int& lock);
// Whether any key of the lock file is held now by a lock other than this
// call's own (a missing lock file holds none).
uint16_t AnyKeyLocked(const std::string& lockFile, bool& any);

// Test hooks: called with the temporary file's path after it is written and
// flushed, right before it replaces the old file; and with the file to lock
// open, right before its lock is taken (at each try).
extern void (*BeforeReplaceHook)(const std::string& tempPath);
extern void (*BeforeLockHook)();
