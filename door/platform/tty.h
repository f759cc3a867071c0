// The pieces of the real Linux platform behind real.h: saved descriptor
// modes, the wake-up pipe of the signal handlers, the sysop's terminal with its key decoder and
// screen painter, and the system clock. The descriptors are parameters so that tests can run each
// backend over pipes and pseudo-terminals of their own.
#pragma once
#include <poll.h>
#include <termios.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "door/codec/cp437.h"
#include "door/codec/keydecoder.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"

// The modes of one descriptor as they were before the door changed them.
struct SavedMode {
  int fd = -1;
  bool haveTermios = false;
  termios tio{};
  int flags = -1;

  // Remember the file status flags of fd, and its terminal mode when it has one.
  void Save(int descriptor);
  // Put back what Save remembered, once (async-signal-safe).
  void Restore();
  // Put back what Save remembered and keep it for later (async-signal-safe).
  void Put() const;
  // The door's mode again after Put: raw (for a terminal, when raw) and
  // non-blocking (when nonBlocking). A terminal that belongs to another
  // job of its session is left alone (async-signal-safe).
  void Reapply(bool raw, bool nonBlocking) const;
};

// Raw mode: no echo, no line editing, no signal keys, no CR or NL translation,
// no output processing, 8 bits, reads of at least one byte.
void MakeRawMode(termios& tio);
// Put a terminal into raw mode; false when it is not a terminal.
bool SetRawMode(int fd);
// Whether fd is the controlling terminal of this process's session.
bool IsControllingTerminal(int fd);

// The wake-up pipe: the signal handlers write it, the waits poll it.
void OpenWakePipe();
// The end the waits poll (-1 before OpenWakePipe).
int WakeFd();
// Wake a wait that is blocking or about to block (async-signal-safe).
void WakeFromSignal();
// Empty the pipe after a wait.
void DrainWake();
// How often DrainWake found the pipe written: a wait whose count moved while
// it painted the screen ends at once.
unsigned WakeCount();

// Milliseconds of the monotonic clock.
int64_t MonotonicMs();

// The sysop's terminal, shared by the local keyboard and the screen painter.
struct SysopTerminal {
  int fd = -1;
  bool alive = false;
  // Another job of the session holds the terminal (the door was stopped and
  // continued in the background): it is neither painted nor read, since a
  // read from the background would stop the door again (set by signal handlers).
  volatile std::sig_atomic_t background = 0;
  SavedMode mode;

  // Take the terminal fd as the sysop's, in raw mode and non-blocking, its
  // old mode saved.
  void Adopt(int descriptor);
  // Offer bytes without waiting: how many the terminal took (0 when it is
  // full), -1 when it is gone.
  long Offer(std::string_view bytes);
  // The terminal's columns and rows; false when it does not tell.
  bool Size(int& cols, int& rows) const;
  // The terminal went away: stop using it.
  void Gone();
};
// The controlling terminal opened to be watched for its hang-up (never read),
// -1 when there is none.
int OpenControllingTerminal();
// The controlling terminal opened for the sysop, or -1 when there is none, it
// is not ours to use (a background job), or it carries the caller's line.
int OpenSysopTerminal(bool callerOnStdio);

// Where the local screen goes, as the environment variable LOCALTTY says.
enum class LocalScreenKind { kNone, kTerminal, kRecording };
struct LocalScreenChoice {
  LocalScreenKind kind = LocalScreenKind::kNone;
  int fd = -1;
  std::string error;  // why a named terminal or file cannot be used
};
// Open the local screen LOCALTTY (null when unset) names: unset, the
// controlling terminal when it is the sysop's; "none", none; a terminal
// device, that terminal (never the caller's own); a regular file or a path
// that does not exist yet, a recording appended to it.
LocalScreenChoice OpenLocalScreen(const char* localtty, bool callerOnStdio);

// The local keyboard on the sysop's terminal.
class TtyKeyboard : public Keyboard {
 public:
  // localOnly answers whether no caller's line is in use (the sysop is the
  // caller); nowMs is the steady clock that times split sequences.
  TtyKeyboard(SysopTerminal& term, bool (*localOnly)(), int64_t (*nowMs)() = MonotonicMs)
      : term_(term), localOnly_(localOnly), nowMs_(nowMs) {}
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  // A decoded key is waiting.
  bool Buffered() const { return !decoder_.keys.empty(); }
  // The descriptor to wait on, -1 when the terminal is gone or not this job's now.
  int Fd() const { return term_.alive && !term_.background ? term_.fd : -1; }
  // Milliseconds until a begun sequence is overdue (a wait ends then), -1 when none is.
  int MsToDeadline() const;

 private:
  void ReadAvailable();
  SysopTerminal& term_;
  bool (*localOnly_)();
  int64_t (*nowMs_)();
  KeyDecoder decoder_;
};

// The keyboard when there is no terminal: never a key.
class NoKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 0; }
};

// How a terminal shows characters: UTF-8, the PC's own code page 437 bytes
// (its control codes as plain stand-ins), or plain ASCII stand-ins.
enum class LocalCharset : uint8_t { kUtf8, kCp437, kPlain };
// The character set of a locale as the environment names it: the first set
// of LC_ALL, LC_CTYPE and LANG (null or empty: not set); its codeset UTF-8
// gives UTF-8, CP437 or IBM437 the PC's bytes, any other (C, POSIX, none)
// plain stand-ins.
LocalCharset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The select-graphic-rendition sequence of a PC text attribute.
std::string AttributeSgr(uint8_t attr);
std::string_view AttributeSgrOf(uint8_t attr);

// Paints the local screen on a terminal through a sink: all of it the first
// time, afterwards only the cells that changed. The 80 x 25 picture fits the
// terminal's size: 25 rows or more show all of it; fewer show the two status
// rows at the bottom and as many rows above as fit, those nearest the cursor;
// fewer than 80 columns show a one-line notice instead. The sink never
// waits: bytes the terminal does not take are kept and offered again, and
// while they wait no new redraw is made; once the terminal has taken them
// the whole picture is painted again.
class TtyPresenter : public ScreenPresenter {
 public:
  // The sink offers bytes: how many the terminal took (0 when it is full),
  // -1 when it is gone.
  using Sink = std::function<long(std::string_view)>;
  // The terminal's columns and rows now; false when it cannot tell.
  using SizeQuery = std::function<bool(int& cols, int& rows)>;
  static constexpr std::string_view kNarrowNotice = "local screen needs 80 columns";

  explicit TtyPresenter(Sink sink, SizeQuery size = nullptr)
      : sink_(std::move(sink)), size_(std::move(size)) {}
  void Present(const TextScreen& screen) override;
  // Show the characters in this character set from now on (UTF-8 until then).
  void SetCharset(LocalCharset charset) { charset_ = charset; }
  // The bytes that bring the terminal from what it shows to screen.
  std::string Render(const TextScreen& screen);
  // Offer the bytes still waiting; true when none are left.
  bool Flush();
  // Bytes wait for the terminal to take them.
  bool Stalled() const { return !pending_.empty(); }
  // Queue the bytes that leave the terminal tidy: default colours, the
  // cursor shown on the row below the picture's last used row, nothing
  // scrolled (a picture down to the terminal's last row gives up that row).
  void Finish();
  // The same bytes for a signal handler (async-signal-safe), "" before a paint.
  std::string_view FarewellNow() const { return {farewell_, farewellLen_}; }
  bool Painted() const { return painted_; }
  bool Gone() const { return dead_; }
  // The terminal no longer shows what was painted: paint all of it next time
  // (async-signal-safe).
  void Invalidate() { stale_ = 1; }

 private:
  static constexpr int kMaxRows = TextScreen::kRows;
  void Resize(int cols, int rows);
  int PictureRow(int termRow) const;
  int TerminalRow(int pictureRow) const;
  void PlaceWindow(int cursorRow);
  void MoveTo(std::string& out, int c, int r);
  std::string FarewellBytes() const;
  std::string_view Glyph(uint8_t ch) const;
  Sink sink_;
  LocalCharset charset_ = LocalCharset::kUtf8;
  SizeQuery size_;
  std::string pending_;
  bool painted_ = false, dead_ = false, whole_ = false;
  volatile sig_atomic_t stale_ = 0;
  int cols_ = TextScreen::kCols, rows_ = TextScreen::kRows;
  int top_ = 1;  // the picture row on the terminal's first row when fewer rows fit
  Cell shown_[kMaxRows][TextScreen::kCols];  // what the terminal's rows show
  int shownAttr_ = -1;
  int termCol_ = 0, termRow_ = 0;  // where the terminal's cursor is; 0 = unknown
  int cursorCol_ = 0, cursorRow_ = 0;
  unsigned bells_ = 0;
  char farewell_[64] = {};
  volatile size_t farewellLen_ = 0;
};

// What the clock's waits watch besides the caller's line (which says itself
// what to watch): the sysop's keyboard.
struct WaitSources {
  TtyKeyboard* keyboard = nullptr;
  // The descriptor of a local screen whose bytes wait for room, -1 when none.
  int (*stalledScreen)() = nullptr;
};

// The system clock; its waits block in one poll each.
class RealClock : public Clock {
 public:
  explicit RealClock(const WaitSources& sources) : sources_(sources) {}
  DateTime Now() override;
  void Pause(uint32_t ms) override;
  void Wait(uint32_t ms, bool wantWrite) override;

 private:
  TtyKeyboard* KeyboardInUse() const;
  bool Paint(bool forRoom, uint32_t& ms);
  const WaitSources& sources_;
  int64_t lastPaintMs_ = INT64_MIN / 2;  // when the local screen was last painted
};
