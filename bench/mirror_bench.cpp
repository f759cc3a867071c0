// The local mirror: SendString into the interpreter and the local screen's
// cells, for plain text and for colour-dense ANSI art.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/art.h"
#include "door/console/console.h"
#include "door/console/output.h"
#include "tests/fakes/fake.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/session/startup.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"

namespace {

// A door in local mode, mirroring to the local screen, on the fake clock.
struct MirrorDoor {
  FakeWorld world;
  MirrorDoor() {
    world.Install();
    LoadDoorState();
    Door.LocalMode = true;
    Console.Snoop = true;
    Sysop.StatusLineOn = false;
  }
};

// Screen lines of 78 characters and a line end, in chunks of 255 bytes.
std::vector<std::string> PlainChunks() {
  std::string stream;
  const std::string words =
      "The quick brown fox jumps over the lazy dog; Gravlok awaits its rulers. ";
  for (int i = 0; i < 400; ++i) {
    std::string line;
    while (line.size() < 78) line += words;
    line.resize(78);
    stream += line + "\r\n";
  }
  std::vector<std::string> chunks;
  for (std::size_t p = 0; p < stream.size(); p += 255) chunks.push_back(stream.substr(p, 255));
  return chunks;
}

// Lines of ANSI art as a drawing program saves them.
std::vector<std::string> AnsiArtLines() { return ColourDenseLines(400); }

// Every chunk through SendString, again and again.
void RunChunks(benchmark::State& state, const std::vector<std::string>& chunks) {
  MirrorDoor door;
  std::size_t bytes = 0;
  for (const auto& c : chunks) bytes += c.size();
  for (auto _ : state) {
    for (const auto& c : chunks) SendString(c);
    benchmark::DoNotOptimize(LocalScreen.cells[0][0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_MirrorPlainText(benchmark::State& state) { RunChunks(state, PlainChunks()); }
BENCHMARK(BM_MirrorPlainText);

void BM_MirrorAnsiArt(benchmark::State& state) { RunChunks(state, AnsiArtLines()); }
BENCHMARK(BM_MirrorAnsiArt);

// Plain text to a caller on the fake line as well: the block writes and the
// clock tick of every SendString.
void BM_SendPlainTextToLine(benchmark::State& state) {
  MirrorDoor door;
  Door.LocalMode = false;
  const std::vector<std::string> chunks = PlainChunks();
  std::size_t bytes = 0;
  for (const auto& c : chunks) bytes += c.size();
  for (auto _ : state) {
    for (const auto& c : chunks) SendString(c);
    door.world.sent.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SendPlainTextToLine);

// WriteText in local mode: the colour, the text and the clock ticks of a write.
void BM_WriteTextLocal(benchmark::State& state) {
  MirrorDoor door;
  const std::string text(60, 't');
  for (auto _ : state) WriteText(0, 7, 0, text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 60);
}
BENCHMARK(BM_WriteTextLocal);

}  // namespace
