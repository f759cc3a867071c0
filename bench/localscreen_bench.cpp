// The local screen on a terminal: a full changed screen rendered, and the
// bytes a status-line redraw sends to the terminal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tests/fakes/fake.h"
#include "door/platform/screen.h"
#include "door/platform/tty.h"
#include "door/base/doorvars.h"
#include "door/session/startup.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"

namespace {

// A screen of colour-dense art: every cell differs from the same cell of the other phase.
TextScreen Art(int phase) {
  TextScreen s;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kCols; ++c)
      s.At(c, r) =
          Cell{static_cast<uint8_t>(0xB0 + (c + r + phase) % 4),
               static_cast<uint8_t>(((c / 8 + r + phase) % 7 + 1) << 4 | ((c + phase) % 15 + 1))};
  return s;
}

// Render a whole screen that changed in every cell.
void BM_FullChangedScreen(benchmark::State& state) {
  TextScreen a = Art(0), b = Art(1);
  size_t bytes = 0;
  TtyPresenter p([&](std::string_view s) -> long {
    bytes += s.size();
    return static_cast<long>(s.size());
  });
  p.Present(a);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    p.Present(flip ? b : a);
  }
  state.counters["bytes_per_screen"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullChangedScreen);

// The bytes a status-line redraw sends: a new minute, and a new page.
void BM_StatusLineRedrawBytes(benchmark::State& state) {
  FakeWorld world;
  world.Install();
  LoadDoorState();
  Door.UserName = "DAVE";
  Door.UserLocation = "SPRINGFIELD";
  Door.BaudText = "2400 BAUD,N,8,1";
  Door.ProgramName = "Gravlok V1.0";
  Door.TimeLeft = 60;
  BuildStatusPages();
  Sysop.StatusLineOn = true;
  std::string sent;
  TtyPresenter p([&](std::string_view s) -> long {
    sent.append(s);
    return static_cast<long>(s.size());
  });
  DrawStatusLine();
  p.Present(LocalScreen);
  size_t minute = 0, page = 0;
  for (auto _ : state) {
    // A new minute on page 1, then page 2 chosen; back to page 1 unmeasured.
    sent.clear();
    Door.TimeLeft = static_cast<int16_t>(Door.TimeLeft == 2 ? 60 : Door.TimeLeft - 1);
    DrawStatusLine();
    p.Present(LocalScreen);
    minute = std::max(minute, sent.size());
    sent.clear();
    SelectStatusPage(2);
    p.Present(LocalScreen);
    page = std::max(page, sent.size());
    SelectStatusPage(1);
    p.Present(LocalScreen);
  }
  state.counters["most_minute_bytes"] = static_cast<double>(minute);
  state.counters["most_page_bytes"] = static_cast<double>(page);
}
BENCHMARK(BM_StatusLineRedrawBytes);

}  // namespace
