// The fake platform: scripted input, captured output, time that moves only
// when the door pauses or waits.
#include "tests/fakes/fake.h"

#include <algorithm>
#include <chrono>

#include "door/platform/screen.h"

namespace {

FakeWorld* installed = nullptr;

// The environment of the installed fake world.
std::optional<std::string> FakeGetEnvVar(const std::string& name) {
  if (installed == nullptr) return std::nullopt;
  auto it = installed->env.find(name);
  if (it == installed->env.end()) return std::nullopt;
  return it->second;
}

// The random source of the installed fake world.
uint32_t FakeSystemRandom() { return installed == nullptr ? 0 : installed->randomNumber; }

// The line a drop file hands over: the fake line, its text kept.
void FakeUseLine(std::string_view fossil) {
  if (installed == nullptr) return;
  installed->usedLine = std::string(fossil);
  gLine = &installed->line;
}

}  // namespace

// Note the services installed now.
ServicesGuard::ServicesGuard()
    : clock_(gClock),
      line_(gLine),
      keyboard_(gKeyboard),
      presenter_(gPresenter),
      getEnvVar_(GetEnvVar),
      systemRandom_(SystemRandom),
      useLine_(UseLine),
      world_(installed) {}

// Put the noted services back.
ServicesGuard::~ServicesGuard() {
  gClock = clock_;
  gLine = line_;
  gKeyboard = keyboard_;
  gPresenter = presenter_;
  GetEnvVar = getEnvVar_;
  SystemRandom = systemRandom_;
  UseLine = useLine_;
  installed = world_;
}

FakeWorld::FakeWorld() = default;

// The platform's pointers at this world's parts cleared, and the world uninstalled.
FakeWorld::~FakeWorld() {
  if (gClock == &clock) gClock = nullptr;
  if (gLine == &line) gLine = nullptr;
  if (gKeyboard == &keyboard) gKeyboard = nullptr;
  if (installed == this) installed = nullptr;
}

// The clock reading at a fake time.
DateTime FakeWorld::At(int64_t ms) const {
  using namespace std::chrono;
  sys_days day = year{start.year} / month{start.month} / std::chrono::day{start.day};
  int64_t total = ms + ((start.hour * 60 + start.minute) * 60 + start.second) * 1000LL +
                  start.hundredths * 10LL;
  int64_t days = total / 86400000LL;
  int64_t rest = total % 86400000LL;
  if (rest < 0) {
    rest += 86400000LL;
    --days;
  }
  year_month_day ymd{day + std::chrono::days{days}};
  DateTime t;
  t.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
  t.month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<uint8_t>(rest / 3600000);
  t.minute = static_cast<uint8_t>(rest / 60000 % 60);
  t.second = static_cast<uint8_t>(rest / 1000 % 60);
  t.hundredths = static_cast<uint8_t>(rest / 10 % 100);
  return t;
}

// Earliest fake time at which scripted input is still to come.
std::optional<int64_t> FakeWorld::NextInputTime() const {
  std::optional<int64_t> next;
  if (!callerInput.empty()) next = callerInput.front().at_ms;
  if (!localKeys.empty() && (!next || localKeys.front().at_ms < *next))
    next = localKeys.front().at_ms;
  return next;
}

// Whether the caller's carrier is there now.
bool FakeWorld::CarrierUp() const {
  if (!carrier) return false;
  if (carrierDropAt && now_ms >= *carrierDropAt) return false;
  if (carrierDropAfterBytes && sent.size() >= *carrierDropAfterBytes) return false;
  return true;
}

// The caller types bytes after ms more of fake time.
void FakeWorld::Caller(const std::string& bytes, int64_t after_ms) {
  lastCaller_ = std::max(lastCaller_, now_ms) + after_ms;
  for (char c : bytes) callerInput.push_back({lastCaller_, static_cast<uint8_t>(c)});
}

// The sysop types bytes after ms more of fake time.
void FakeWorld::Sysop(const std::string& bytes, int64_t after_ms) {
  lastSysop_ = std::max(lastSysop_, now_ms) + after_ms;
  for (char c : bytes) localKeys.push_back({lastSysop_, static_cast<uint8_t>(c)});
}

// The sysop presses an extended key after ms more of fake time.
void FakeWorld::SysopExtended(uint8_t code, int64_t after_ms) {
  Sysop(std::string(1, '\0') + static_cast<char>(code), after_ms);
}

// Install the fake world as the platform.
void FakeWorld::Install(bool withLine) {
  if (!previous_) previous_.emplace();
  installed = this;
  gClock = &clock;
  gLine = withLine ? static_cast<Line*>(&line) : nullptr;
  gKeyboard = &keyboard;
  gPresenter = nullptr;
  GetEnvVar = FakeGetEnvVar;
  SystemRandom = FakeSystemRandom;
  UseLine = FakeUseLine;
}

DateTime FakeClock::Now() { return w_.At(w_.now_ms); }

void FakeClock::Pause(uint32_t ms) { w_.now_ms += ms; }

// Jump to the end of the wait or to the next scripted input, whichever is
// first. As the real wait does, a wait for output watches only the output,
// and the line is watched only while it is in use (its port open, its caller
// there).
void FakeClock::Wait(uint32_t ms, bool wantWrite) {
  ++w_.waits;
  bool ours = gLine == &w_.line;
  int64_t target = w_.now_ms + ms;
  if (wantWrite) {
    if (ours && !w_.refuseTransmit && w_.blockLimit > 0) return;
  } else {
    if (gLine != nullptr && gLine->Holding()) return;
    if (ours && w_.line.InUse() && !w_.callerInput.empty())
      target = std::min(target, w_.callerInput.front().at_ms);
    if (!w_.localKeys.empty()) target = std::min(target, w_.localKeys.front().at_ms);
  }
  if (gLine == &w_.line && w_.carrierDropAt && *w_.carrierDropAt > w_.now_ms)
    target = std::min(target, *w_.carrierDropAt);
  w_.now_ms = std::max(target, w_.now_ms);
}

// The initialise functions: the signature when the driver answers.
uint16_t FakeLine::Initialise(uint8_t function, uint16_t dx) {
  ++w_.initialiseCalls;
  bool answers = function == 0x1C ? w_.answers1C : function == 0x04 ? w_.answers04 : false;
  if (dx != 0x00FF) {
    answers = answers && w_.acceptsPort;
    w_.portOpen = w_.portOpen || answers;
  }
  return answers ? kFossilSignature : 0;
}

// The line status bits.
uint16_t FakeLine::Status() {
  ++w_.statusLooks;
  uint16_t s = 0;
  if (!w_.callerInput.empty() && w_.callerInput.front().at_ms <= w_.now_ms) s |= kStatusReceived;
  if (w_.txEmpty) s |= kStatusTxEmpty;
  if (w_.CarrierUp()) s |= kStatusCarrier;
  return s;
}

// The next byte the caller typed.
uint8_t FakeLine::Receive() {
  if (w_.callerInput.empty() || w_.callerInput.front().at_ms > w_.now_ms) return 0;
  uint8_t c = w_.callerInput.front().ch;
  w_.callerInput.pop_front();
  return c;
}

// One byte to the caller, unless the driver refuses it.
bool FakeLine::Transmit(uint8_t ch) {
  if (w_.refuseTransmit) return false;
  w_.sent.push_back(static_cast<char>(ch));
  if (w_.onSent) w_.onSent(ch);
  return true;
}

// A block to the caller, at most blockLimit bytes of it.
uint16_t FakeLine::WriteBlock(const uint8_t* data, uint16_t count) {
  uint16_t n = std::min(count, w_.blockLimit);
  w_.sent.append(reinterpret_cast<const char*>(data), n);
  if (w_.onSent)
    for (uint16_t i = 0; i < n; ++i) w_.onSent(data[i]);
  return n;
}

// The port is open and the caller there.
bool FakeLine::InUse() const { return w_.portOpen && w_.CarrierUp(); }

// A byte the caller typed is there to be read, and the line is in use.
bool FakeLine::Holding() const {
  return InUse() && !w_.callerInput.empty() && w_.callerInput.front().at_ms <= w_.now_ms;
}

// The caller's carrier is gone, or a hang-up signal came.
bool FakeLine::Gone() const { return !w_.CarrierUp() || HangupPending(); }

// The door gives the caller up: the carrier is gone.
void FakeLine::Drop() { w_.carrier = false; }

void FakeLine::FlowControl(uint8_t mask) {
  w_.flowControlMask = mask;
  ++w_.flowControlCalls;
}

bool FakeKeyboard::KeyWaiting() {
  return !w_.localKeys.empty() && w_.localKeys.front().at_ms <= w_.now_ms;
}

uint8_t FakeKeyboard::ReadKey() {
  if (!KeyWaiting()) return 0;
  uint8_t c = w_.localKeys.front().ch;
  w_.localKeys.pop_front();
  return c;
}
