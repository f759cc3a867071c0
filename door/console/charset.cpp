// The caller's character set, found by asking the caller's terminal.
#include "door/console/charset.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/console/fossil.h"
#include "door/platform/platform.h"

namespace {

// The column the cursor is in after the question on a UTF-8 terminal.
constexpr int kUtf8Column = 2;
// The longest answer kept while waiting for its end.
constexpr std::size_t kMaxAnswer = 32;

// Milliseconds of the door's clock since the start of its day.
int64_t MsNow() {
  DateTime t = gClock->Now();
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.hundredths * 10LL;
}

// Milliseconds between two readings, across midnight too.
int64_t Elapsed(int64_t from, int64_t to) { return (to - from + 86400000LL) % 86400000LL; }

// Hand the line all of the bytes, within the time left; false when it did not take them.
bool SendRaw(std::string_view bytes, int64_t start) {
  while (!bytes.empty()) {
    bytes.remove_prefix(FossilWriteBlock(bytes));
    if (bytes.empty()) break;
    if (gLine->Gone() || Elapsed(start, MsNow()) >= kCharsetAnswerMs) return false;
    WaitForEvent(WaitFor::kRoom);
  }
  return true;
}

// The answer to the question, read within the time left: its column, 0 for none.
int ReadAnswer(int64_t start) {
  std::string got;
  for (;;) {
    while (gLine->Status() & kStatusReceived) {
      got.push_back(static_cast<char>(gLine->Receive()));
      if (int column = ReportedColumn(got); column != 0) return column;
      if (got.size() > kMaxAnswer) got.erase(0, got.size() - kMaxAnswer);
    }
    int64_t spent = Elapsed(start, MsNow());
    if (gLine->Gone() || spent >= kCharsetAnswerMs) return 0;
    WaitForEvent(WaitFor::kInput, static_cast<uint32_t>(kCharsetAnswerMs - spent));
  }
}

}  // namespace

// The column of the cursor position report that ends the bytes.
int ReportedColumn(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != 'R') return 0;
  std::size_t csi = bytes.rfind("\x1b[");
  if (csi == std::string_view::npos) return 0;
  std::string_view params = bytes.substr(csi + 2, bytes.size() - csi - 3);
  std::size_t semi = params.find(';');
  if (semi == std::string_view::npos || semi == 0 || semi + 1 == params.size()) return 0;
  int column = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    char c = params[i];
    if (c == ';' && i == semi) continue;
    if (c < '0' || c > '9') return 0;
    if (i > semi && column < 10000) column = column * 10 + (c - '0');
  }
  return column;
}

// Ask the terminal, then wipe the question off its screen.
void DetectCallerCharset() {
  Door.Utf8Caller = false;
  if (Door.LocalMode || gLine == nullptr) return;
  const int64_t start = MsNow();
  int column = SendRaw(kCharsetProbe, start) ? ReadAnswer(start) : 0;
  SendRaw(kCharsetWipe, MsNow());
  Door.Utf8Caller = column == kUtf8Column;
  DebugLog(std::string("DetectCallerCharset : ") + (column == 0       ? "no answer, code page 437"
                                                    : Door.Utf8Caller ? "UTF-8"
                                                                      : "code page 437"));
}
