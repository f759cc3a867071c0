// The score bulletin: the five lands, their rulers, base levels and army
// strength, as ANSI and as plain text.
#include "game/bulletin.h"

#include <string>
#include <vector>

#include "door/door.h"
#include "game/battle.h"
#include "game/gravlok.h"

namespace {

constexpr const char* kAnsiFile = "scores.ans";
constexpr const char* kTextFile = "scores.txt";
constexpr const char* kTitle = "The Realms of Gravlok";
constexpr const char* kNoRuler = "(no ruler)";

// One row of the table: the land's number and name, its ruler, base level
// and army strength ("-" for a land without a ruler's file).
struct ScoreRow {
  std::string land, ruler, base, army;
};

// The table's rows, land 1 first.
std::vector<ScoreRow> Rows(const LandTable& table, const std::vector<PlayerFileEntry>& files) {
  std::vector<ScoreRow> rows;
  for (int land = 0; land < 5; ++land) {
    ScoreRow row{NumberText(land + 1) + " " + table.LandName[land], table.LandRuler[land], "-",
                 "-"};
    if (row.ruler.empty()) row.ruler = kNoRuler;
    if (const PlayerFileEntry* ruler = RulerOf(files, table, land)) {
      row.base = NumberText(ruler->Record.BaseLevel);
      row.army = NumberText(ArmyPoints(ruler->Record));
    }
    rows.push_back(row);
  }
  return rows;
}

// The colour sequences in front of a row's land, ruler and numbers (all
// empty for plain text).
struct RowColors {
  std::string land, ruler, numbers;
};

// A row, 73 columns: land and ruler left, the numbers right-aligned under
// their titles.
std::string RowText(const ScoreRow& row, const RowColors& c) {
  return c.land + "  " + PadRight(row.land, 22) + "  " + c.ruler + PadRight(row.ruler, 20) + "  " +
         c.numbers + PadLeft(row.base, 10) + "  " + PadLeft(row.army, 13);
}
const ScoreRow kHeader = {"Land", "Ruler", "Base Level", "Army Strength"};
const ScoreRow kRule = {std::string(22, '-'), std::string(20, '-'), std::string(10, '-'),
                        std::string(13, '-')};

// The bulletin, in the game's colours when ansi: the title in yellow, the
// header in light cyan, the lands in light green, the rulers in white and
// the numbers in yellow. Each line ends with CR LF.
std::string Bulletin(const LandTable& table, const std::vector<PlayerFileEntry>& files, bool ansi) {
  const auto color = [ansi](uint8_t fore) {
    return ansi ? ColorSequence(0, fore, 0) : std::string();
  };
  const auto one = [&color](uint8_t fore) { return RowColors{color(fore), "", ""}; };
  std::string out = ansi ? color(7) + "\x1b[2J\x1b[H" : std::string();
  const auto add = [&out](const std::string& text) { out += text + "\r\n"; };
  add("");
  add(color(14) + "  " + kTitle);
  add("");
  add(RowText(kHeader, one(11)));
  add(RowText(kRule, one(9)));
  for (const ScoreRow& row : Rows(table, files))
    add(RowText(row, {color(10), color(15), color(14)}));
  if (ansi) add(color(7));
  return out;
}

}  // namespace

// The bulletin in ANSI.
std::string ScoresAnsi(const LandTable& table, const std::vector<PlayerFileEntry>& files) {
  return Bulletin(table, files, /*ansi=*/true);
}

// The bulletin in plain text.
std::string ScoresText(const LandTable& table, const std::vector<PlayerFileEntry>& files) {
  return Bulletin(table, files, /*ansi=*/false);
}

// Write both bulletin files from the game's files.
uint16_t WriteScoreBulletin() {
  LandTable table;
  if (!EntryExists(kLandFile)) return kDosFileNotFound;
  if (!ReadLandFile(table)) return kIoBadNumber;
  const std::vector<PlayerFileEntry> files = ReadPlayerFiles();
  const uint16_t code = ReplaceFile(kAnsiFile, ScoresAnsi(table, files));
  return code != kDosOk ? code : ReplaceFile(kTextFile, ScoresText(table, files));
}
