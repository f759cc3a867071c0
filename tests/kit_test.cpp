// The sysop's kit in kit/: the checked-in files are the generator's output,
// every screen fits a 24-row caller's screen and the local ANSI interpreter,
// and the starter data is a fresh game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/screens.h"

namespace {

const std::filesystem::path kKitDir = GRAVLOK_KIT_DIR;

// clang-format off
const char* const kScreens[] = {"welcome.ans", "base1.ans", "base2.ans", "base3.ans",
                                "map1.ans",    "map2.ans",  "map3.ans",  "map4.ans",
                                "map5.ans",    "store.ans", "war.ans",   "win.ans",
                                "loose.ans",   "noarm.ans"};
// clang-format on

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text whose every line ends with CR LF; false when a CR or
// an LF stands alone or the last line has no line end.
bool SplitCrLf(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return false;
    if (text[i] != '\r') continue;
    if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
    lines.push_back(text.substr(start, i - start));
    start = i + 2;
    ++i;
  }
  return start == text.size();
}

// A little-endian number of n bytes at a position.
uint32_t LittleEndian(const std::string& bytes, size_t pos, int n) {
  uint32_t value = 0;
  for (int i = n - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[pos + static_cast<size_t>(i)]);
  }
  return value;
}

// What one screen line shows: its visible columns, and the faults found in
// its escape sequences and control bytes.
struct LineScan {
  int columns = 0;
  std::vector<std::string> faults;
};

// Scans a line the way the local interpreter reads it: ESC [ parameters and
// a final letter; every other byte takes a column.
LineScan ScanLine(const std::string& line) {
  LineScan scan;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b != 0x1B) {
      if (b < 0x20) scan.faults.push_back("control byte " + std::to_string(b));
      ++scan.columns;
      continue;
    }
    if (i + 1 >= line.size() || line[i + 1] != '[') {
      scan.faults.push_back("ESC without [");
      continue;
    }
    size_t j = i + 2;
    std::string params;
    while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == ';')) {
      params += line[j++];
    }
    if (j >= line.size()) {
      scan.faults.push_back("unfinished sequence");
      break;
    }
    const char final = line[j];
    if (std::string("ABCDfHKmus").find(final) == std::string::npos) {
      scan.faults.push_back(std::string("sequence ending in '") + final + "'");
    }
    size_t digits = 0;
    for (char c : params + ";") {
      if (c == ';') {
        if (digits > 2) scan.faults.push_back("parameter of more than 2 digits in " + params);
        digits = 0;
      } else {
        ++digits;
      }
    }
    i = j;
  }
  return scan;
}

// What a screen shows, without its escape sequences, one text per line.
std::string VisibleText(const std::string& screen) {
  const std::string text = screen.substr(0, screen.find('\x1A'));
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1B') {
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace

TEST(KitFiles, CheckedInKitIsTheGeneratorsOutput) {
  for (const auto& [name, bytes] : KitFiles()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(kKitDir / name))
        << "missing from kit/; run build/gravlok_mkscreens kit";
    EXPECT_TRUE(ReadFile(kKitDir / name) == bytes)
        << "kit/" << name << " is not what the generator writes; run build/gravlok_mkscreens kit";
  }
}

TEST(KitFiles, KitHoldsEveryFileTheGameOpensAndNoStaleOnes) {
  const auto files = KitFiles();
  std::set<std::string> expected(std::begin(kScreens), std::end(kScreens));
  expected.insert({"lands.dat", "list.dat", "newday.dat"});
  std::set<std::string> generated;
  for (const auto& entry : files) generated.insert(entry.first);
  EXPECT_EQ(generated, expected);
  for (const auto& entry : std::filesystem::directory_iterator(kKitDir)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".ans" || ext == ".dat") {
      EXPECT_EQ(expected.count(name), 1u) << name << " is stale";
    }
  }
}

TEST(KitScreens, EveryScreenFitsTheCallersScreenAndTheLocalInterpreter) {
  for (const char* name : kScreens) {
    SCOPED_TRACE(name);
    const std::string data = ReadFile(kKitDir / name);
    const size_t eof = data.find('\x1A');
    ASSERT_NE(eof, std::string::npos) << "no Ctrl-Z";
    const std::string text = data.substr(0, eof);

    std::vector<std::string> lines;
    ASSERT_TRUE(SplitCrLf(text, lines)) << "a line end other than CR LF";
    EXPECT_LE(lines.size(), 22u);
    EXPECT_GE(lines.size(), 10u);
    EXPECT_TRUE(text.size() >= 6 && text.compare(text.size() - 6, 6, "\x1B[0m\r\n") == 0)
        << "colours not reset at the end";
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      EXPECT_LE(lines[i].size(), 255u) << "the display cuts lines at 255 characters";
      const LineScan scan = ScanLine(lines[i]);
      EXPECT_LE(scan.columns, 79);
      for (const std::string& fault : scan.faults) ADD_FAILURE() << fault;
    }

    // The SAUCE record after the Ctrl-Z.
    const std::string sauce = data.substr(eof + 1);
    ASSERT_EQ(sauce.size(), 128u);
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(7, 7), "Gravlok") << "title";
    EXPECT_EQ(sauce.substr(42, 20), "Gravlok             ") << "author";
    EXPECT_EQ(sauce.substr(62, 20), "Gravlok             ") << "group";
    for (int i = 82; i < 90; ++i)
      EXPECT_TRUE(sauce[static_cast<size_t>(i)] >= '0' && sauce[static_cast<size_t>(i)] <= '9')
          << "date";
    EXPECT_EQ(LittleEndian(sauce, 90, 4), eof) << "file size";
    EXPECT_EQ(sauce[94], 1) << "data type: character";
    EXPECT_EQ(sauce[95], 1) << "file type: ANSi";
    EXPECT_EQ(LittleEndian(sauce, 98, 2), lines.size()) << "number of lines";
    EXPECT_EQ(sauce[104], 0) << "no comment block";
  }
}

TEST(KitScreens, ScreensCarryWhatTheGameDoesNotWrite) {
  const std::string lands = ReadFile(kKitDir / "lands.dat");
  std::vector<std::string> landLines;
  ASSERT_TRUE(SplitCrLf(lands, landLines));
  ASSERT_EQ(landLines.size(), 11u);
  struct Case {
    std::string file;
    std::vector<std::string> texts;
  };
  std::vector<Case> cases = {
      {"welcome.ans", {"V1.0"}},
      {"store.ans",
       {"Tx2d Robots", "S.C.A.R Tanks", "3b7 Fighter Jets", "Tss Missle Launchers",
        "M16 Machine Guns", "Trs8-1 Robots", "Gas Grenade Launchers", "$10,000", "$5,000", "$2,000",
        "$500", "$1,000", "$20,000", "$300", "5 robots per purchase", "Leave"}},
  };
  for (int level = 1; level <= 3; ++level) {
    cases.push_back({"base" + std::to_string(level) + ".ans",
                     {"Base Level " + std::to_string(level), "Maps", "Status", "Upgrade", "Store",
                      "Attack", "Save and quit"}});
  }
  for (int land = 1; land <= 5; ++land) {
    cases.push_back(
        {"map" + std::to_string(land) + ".ans",
         {"Land Group " + std::to_string(land), landLines[static_cast<size_t>(2 * land - 1)]}});
  }
  for (const Case& c : cases) {
    const std::string shown = VisibleText(ReadFile(kKitDir / c.file));
    for (const std::string& t : c.texts) {
      EXPECT_NE(shown.find(t), std::string::npos) << c.file << " lacks \"" << t << "\"";
    }
  }
  // The keys the menus name are the ones the game compares: lower case.
  std::vector<std::string> storeLines;
  ASSERT_TRUE(SplitCrLf(VisibleText(ReadFile(kKitDir / "store.ans")), storeLines));
  const std::pair<const char*, const char*> kItems[] = {
      {"[1]", "Tx2d Robots"},           {"[2]", "S.C.A.R Tanks"},    {"[3]", "3b7 Fighter Jets"},
      {"[4]", "Tss Missle Launchers"},  {"[5]", "M16 Machine Guns"}, {"[6]", "Trs8-1 Robots"},
      {"[7]", "Gas Grenade Launchers"}, {"[q]", "Leave the store"}};
  for (const auto& [key, name] : kItems) {
    bool found = false;
    for (const std::string& line : storeLines) {
      found =
          found || (line.find(key) != std::string::npos && line.find(name) != std::string::npos);
    }
    EXPECT_TRUE(found) << key << " " << name << " not on one line";
  }
  for (int level = 1; level <= 3; ++level) {
    const std::string base =
        VisibleText(ReadFile(kKitDir / ("base" + std::to_string(level) + ".ans")));
    for (const char* key : {"[m] Maps", "[s] Status", "[u] Upgrade", "[b] Store", "[a] Attack",
                            "[g] Save and quit"}) {
      EXPECT_NE(base.find(key), std::string::npos) << "base" << level << ": " << key;
    }
  }
}

TEST(KitData, StarterDataIsAFreshGame) {
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitCrLf(ReadFile(kKitDir / "lands.dat"), lines));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "0") << "no player enrolled yet";
  std::set<std::string> names;
  for (size_t land = 0; land < 5; ++land) {
    const std::string& name = lines[1 + 2 * land];
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 20u) << name;
    EXPECT_EQ(name, KitLandNames()[land]);
    names.insert(name);
    EXPECT_EQ(lines[2 + 2 * land], "") << "land " << land + 1 << " has a ruler";
  }
  EXPECT_EQ(names.size(), 5u) << "land names repeat";

  EXPECT_TRUE(std::filesystem::exists(kKitDir / "list.dat"));
  EXPECT_EQ(std::filesystem::file_size(kKitDir / "list.dat"), 0u);

  ASSERT_TRUE(SplitCrLf(ReadFile(kKitDir / "newday.dat"), lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].empty());
  EXPECT_LE(lines[0].size(), 255u);
}
