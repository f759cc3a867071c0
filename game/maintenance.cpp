// The sysop's commands: --help and --version, and the maintenance of the
// game folder: the players, removing one, finding and mending damage, a new
// game, the score bulletin. Each takes the locks an enrolment takes, writes
// every file whole and never starts the door.
#include "game/maintenance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/battle.h"
#include "game/bulletin.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"

namespace {

// The kit's starter data, which a new game copies.
constexpr const char* kStarterFiles[] = {kLandFile, kListFile, kNewDayFile};

// A switch of the sysop's commands and its line of the usage text.
struct Switch {
  const char* name;
  const char* help;
  const char* shown = nullptr;  // as the usage shows it, when not the name alone
};
const Switch kSwitches[] = {
    {"--players", "every player: alias, BBS name, land, base level, money, army strength"},
    {"--remove", "remove a player (NAME: his BBS name or his alias)", "--remove NAME"},
    {"--check", "find what a crash or a hand edit left; exit 1 when it finds something"},
    {"--repair", "with --check: mend all of it and say what changed"},
    {"--new-game", "a new game from the kit's starter data, keeping the screens; asks first"},
    {"--yes", "with --new-game: do not ask"},
    {"--bulletin", "write the score bulletin scores.ans and scores.txt"},
    {"--help", "this text (also -h and /?)"},
    {"--version", "the program's name and version"},
};
// The door's own switches and environment variables, for the usage text.
const Switch kDoorSwitches[] = {
    {"/N<node>", "the node number: /N3 names the logs ERROR003.* until the drop file is read"},
    {"/P<path>", "the drop file, or the folder that holds it"},
    {"/DEBUG", "the debug log on, until the environment is read"},
    {"/UTF8", "the caller's terminal takes UTF-8"},
};
const Switch kEnvironment[] = {
    {"FOSSIL", "the caller's line: stdio, fd:N, socket:N, tcp:H:P, listen:P, serial, a device"},
    {"LOCALTTY", "the sysop's local screen: a terminal device, a file to record into, or none"},
    {"KV_DEBUG", "ON: the debug log DEBUG<node>.KVD in the program's folder"},
    {"OUTBUFF", "ON: no flow control, no wait for an empty transmit buffer"},
    {"RASEM", "a semaphore folder; the door ends with code 6 when it names none"},
};

// The arguments of one sysop's command.
struct Command {
  std::string word;  // --players, --remove, --check, --new-game, --bulletin
  std::string name;  // --remove's NAME
  bool repair = false;
  bool yes = false;
};

// The command that RunProgram runs, and its exit code.
Command current;
int result = kCommandDone;
// What the command was doing, for the message of a file operation that failed.
std::string step;

// Standard output and standard error, one line each.
void Out(const std::string& text) { ShellPrint(text + "\n"); }
void Err(const std::string& text) { ShellPrintError("gravlok: " + text + "\n"); }

// Whether an argument is one of the sysop's words rather than a door switch.
bool IsSysopWord(const std::string& arg) {
  return arg == "-h" || arg == "/?" || arg.rfind("--", 0) == 0;
}

// Whether a switch is one of the sysop's commands.
bool Known(const std::string& arg) {
  for (const Switch& s : kSwitches)
    if (arg == s.name) return true;
  return false;
}

// A usage problem: its message, then the pointer to --help.
int UsageError(const std::string& text) {
  Err(text + " (gravlok --help lists the switches)");
  return kCommandUsage;
}

// The arguments read into a command; a usage problem is said and gives false.
bool ParseCommand(int argc, char** argv, Command& cmd, int& code) {
  for (int i = 1; i < argc; ++i) {
    if (IsSysopWord(argv[i]) && !Known(argv[i])) {
      code = UsageError("unknown switch " + std::string(argv[i]));
      return false;
    }
  }
  bool repair = false, yes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!IsSysopWord(arg)) {
      code = UsageError("unexpected argument " + arg);
      return false;
    }
    if (arg == "--repair" || arg == "--yes") {
      (arg == "--repair" ? repair : yes) = true;
      continue;
    }
    if (!cmd.word.empty()) {
      code = UsageError(cmd.word + " and " + arg + " are two commands; give one");
      return false;
    }
    cmd.word = arg;
    if (arg == "--remove") {
      if (i + 1 >= argc || IsSysopWord(argv[i + 1]) || std::string(argv[i + 1]).empty()) {
        code = UsageError("--remove needs a NAME");
        return false;
      }
      cmd.name = argv[++i];
    }
  }
  if (cmd.word.empty()) {
    code = UsageError(repair ? "--repair goes with --check" : "--yes goes with --new-game");
    return false;
  }
  if ((repair && cmd.word != "--check") || (yes && cmd.word != "--new-game")) {
    code = UsageError(repair ? "--repair goes with --check" : "--yes goes with --new-game");
    return false;
  }
  cmd.repair = repair;
  cmd.yes = yes;
  return true;
}

// A player marked as in play by this command for a scope, as a node marks its caller.
struct PlayerHold {
  bool held;
  explicit PlayerHold(const std::string& name) : held(TakePlayer(name)) {}
  ~PlayerHold() { ReleasePlayer(); }
  PlayerHold(const PlayerHold&) = delete;
  PlayerHold& operator=(const PlayerHold&) = delete;
};

// A failed command: its message on standard error.
void Fail(const std::string& text) {
  Err(text);
  result = kCommandFailed;
}

// Whether the current directory is a game folder; says so when not.
bool InGameFolder() {
  for (const char* file : {kLandFile, kListFile}) {
    if (!EntryExists(file)) {
      Fail(std::string(file) + " is not here: run this in the game folder (" + CurrentDirectory() +
           " is not one)");
      return false;
    }
  }
  return true;
}

// The land table, read without ending the program; says so when it cannot be.
bool ReadLands(LandTable& table) {
  if (ReadLandFile(table)) return true;
  Fail(
      "lands.dat cannot be read (its first line is no number): mend it by hand or start a new "
      "game");
  return false;
}

// A land's number and name, "1 Avalon"; "no land" for any other key.
std::string LandText(const LandTable& table, const std::string& key) {
  const int land = LandOfKey(key);
  return land < 0 ? "no land" : NumberText(land + 1) + " " + table.LandName[land];
}

// A count of player files: "1 player file", "2 player files".
std::string PlayerFiles(std::size_t n) {
  return NumberText(static_cast<int32_t>(n)) + (n == 1 ? " player file" : " player files");
}

// Write the bulletin again after a change; a failure is said, not fatal.
void RefreshBulletin() {
  step = "writing the score bulletin";
  if (WriteScoreBulletin() != kDosOk) Err("the score bulletin could not be written");
}

// --players: every player as a table.
void ListPlayers() {
  if (!InGameFolder()) return;
  LandTable table;
  if (!ReadLands(table)) return;
  const std::vector<PlayerFileEntry> files = ReadPlayerFiles();
  if (files.empty()) {
    Out("No players yet.");
    return;
  }
  Out(PadRight("Alias", 20) + "  " + PadRight("BBS name", 20) + "  " + PadRight("Land", 22) + "  " +
      PadLeft("Base", 4) + "  " + PadLeft("Money", 6) + "  " + PadLeft("Army", 6));
  for (const PlayerFileEntry& file : files) {
    if (!file.Readable) {
      Out(PadRight("?", 20) + "  " + PadRight(file.Name, 20) + "  (its file cannot be read)");
      continue;
    }
    const PlayerRecord& rec = file.Record;
    Out(PadRight(rec.Alias, 20) + "  " + PadRight(file.Name, 20) + "  " +
        PadRight(LandText(table, rec.LandKey), 22) + "  " + PadLeft(NumberText(rec.BaseLevel), 4) +
        "  " + PadLeft(NumberText(rec.Money), 6) + "  " + PadLeft(NumberText(ArmyPoints(rec)), 6));
  }
}

// The player --remove names: by his BBS name (his file), else by his alias;
// nullptr, said, when none or more than one.
const PlayerFileEntry* FindPlayer(const std::vector<PlayerFileEntry>& files,
                                  const std::string& name) {
  for (const PlayerFileEntry& file : files)
    if (SamePlayer(file.Name, name)) return &file;
  const PlayerFileEntry* found = nullptr;
  for (const PlayerFileEntry& file : files) {
    if (!file.Readable || file.Record.Alias.str() != name) continue;
    if (found != nullptr) {
      Fail("two players have the alias " + name + " (" + found->Name + ", " + file.Name +
           "): give the BBS name");
      return nullptr;
    }
    found = &file;
  }
  if (found == nullptr)
    Fail("no player " + name + ": neither a BBS name nor an alias (see --players)");
  return found;
}

// --remove NAME: his file first, then his list line, then his land, so that
// a cut-off removal leaves only what --check mends.
void RemovePlayer(const std::string& name) {
  if (!InGameFolder()) return;
  LandLock lock;
  LandTable table;
  if (!ReadLands(table)) return;
  std::vector<PlayerFileEntry> files = ReadPlayerFiles();
  const PlayerFileEntry* player = FindPlayer(files, name);
  if (player == nullptr) return;
  const std::string bbsName = player->Name;
  // Held while he is removed, so that no node starts him meanwhile.
  const PlayerHold hold(bbsName);
  if (!hold.held) {
    Fail(bbsName + " plays on a node now: nothing changed");
    return;
  }
  step = "removing " + bbsName + ".dat";
  if (const uint16_t code = RemovePlayerFile(bbsName); code != kDosOk) {
    Fail(step + ": " + RunErrorText(code));
    return;
  }
  std::string done = "Removed " + bbsName + ": his file";
  std::vector<std::string> list;
  if (ReadWholePlayerList(list)) {
    const auto his = [&bbsName](const std::string& line) { return SamePlayer(line, bbsName); };
    const auto end = std::remove_if(list.begin(), list.end(), his);
    if (end != list.end()) {
      list.erase(end, list.end());
      step = "writing list.dat";
      WritePlayerList(list);
      done += ", his line in list.dat";
    }
  }
  const int land = player->Readable ? LandOfKey(player->Record.LandKey) : -1;
  if (land >= 0 && table.LandRuler[land].str() == player->Record.Alias.str()) {
    table.LandRuler[land] = "";
    if (table.PlayerCount > 0) table.PlayerCount = Sub16(table.PlayerCount, 1);
    step = "writing lands.dat";
    WriteLandTable(table);
    done += ", his rule of land " + LandText(table, player->Record.LandKey);
  }
  Out(done + ".");
  RefreshBulletin();
}

// Whether a folder entry is a temporary file that a killed program left: "."
// + a name + ".tmp" or ".new" + the number of a process that is gone.
bool LeftOverTemp(const std::string& entry) {
  if (entry.empty() || entry[0] != '.') return false;
  for (const char* kind : {".tmp", ".new"}) {
    const std::string::size_type at = entry.rfind(kind);
    if (at == std::string::npos || at < 2) continue;
    const std::string digits = entry.substr(at + 4);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    return !ProcessRuns(std::stol(digits));
  }
  return false;
}

// The folder as --check finds it and as --repair leaves it.
struct FolderState {
  LandTable table;
  std::vector<std::string> list;
  std::vector<PlayerFileEntry> files;
  std::vector<std::string> temps;
  bool tableChanged = false, listChanged = false;
  std::vector<PlayerFileEntry> movedFrom, movedTo;  // player files given another land
};

// Whether a land is free: no ruler, and no readable player file claims it.
bool FreeLand(const FolderState& s, int land) {
  if (!s.table.LandRuler[land].empty()) return false;
  for (const PlayerFileEntry& file : s.files)
    if (file.Readable && LandOfKey(file.Record.LandKey) == land) return false;
  return true;
}

// The list lines: each names a player file, once.
void CheckList(FolderState& s, std::vector<Damage>& found) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < s.list.size(); ++i) {
    const std::string& line = s.list[i];
    const std::string where = "list.dat line " + NumberText(static_cast<int32_t>(i + 1));
    const bool hasFile =
        std::any_of(s.files.begin(), s.files.end(),
                    [&line](const PlayerFileEntry& f) { return SamePlayer(f.Name, line); });
    const bool twice = std::any_of(kept.begin(), kept.end(),
                                   [&line](const std::string& k) { return SamePlayer(k, line); });
    if (!hasFile) {
      found.push_back(
          {where + " names " + (line.empty() ? "nobody" : line) + ", who has no player file"});
    } else if (twice) {
      found.push_back({where + " names " + line + " a second time"});
    } else {
      kept.push_back(line);
      continue;
    }
    s.listChanged = true;
  }
  for (const PlayerFileEntry& file : s.files) {
    if (std::none_of(kept.begin(), kept.end(),
                     [&file](const std::string& k) { return SamePlayer(k, file.Name); })) {
      found.push_back({file.Name + ".dat has no line in list.dat"});
      kept.push_back(file.Name);
      s.listChanged = true;
    }
  }
  s.list = kept;
}

// The player files: each readable, and each ruling the land its key names.
void CheckPlayers(FolderState& s, std::vector<Damage>& found) {
  for (PlayerFileEntry& file : s.files) {
    if (!file.Readable) {
      found.push_back({file.Name +
                           ".dat cannot be read (a number line holds no number): mend it by "
                           "hand or remove the player",
                       false});
      continue;
    }
    PlayerRecord& rec = file.Record;
    const int land = LandOfKey(rec.LandKey);
    if (land < 0 || s.table.LandRuler[land].str() == rec.Alias.str()) continue;
    const std::string ruler = s.table.LandRuler[land];
    const PlayerFileEntry* other = RulerOf(s.files, s.table, land);
    const std::string what = file.Name + ".dat rules land " + NumberText(land + 1) +
                             ", which lands.dat gives " +
                             (ruler.empty() ? "to nobody" : "to " + ruler);
    if (other == nullptr) {
      found.push_back({what + ": " + rec.Alias.str() + " is made its ruler"});
      s.table.LandRuler[land] = rec.Alias;
      s.tableChanged = true;
      continue;
    }
    // The land the table gives him, when no other file claims it; else a free one.
    int given = -1;
    for (int n = 0; n < 5 && given < 0; ++n)
      if (s.table.LandRuler[n].str() == rec.Alias.str() && RulerOf(s.files, s.table, n) == nullptr)
        given = n;
    const bool back = given >= 0;
    for (int n = 0; n < 5 && given < 0; ++n)
      if (FreeLand(s, n)) given = n;
    if (given < 0) {
      found.push_back(
          {what + " (" + other->Name + ") and no land is free: mend it by hand", false});
      continue;
    }
    found.push_back({what + " (" + other->Name + "): " + rec.Alias.str() + " is given " +
                     (back ? "back land " + NumberText(given + 1) + ", which lands.dat gives him"
                           : "the free land " + NumberText(given + 1))});
    s.movedFrom.push_back(file);
    rec.LandKey = "land" + NumberText(given + 1);
    s.movedTo.push_back(file);
    if (!back) {
      s.table.LandRuler[given] = rec.Alias;
      s.tableChanged = true;
    }
  }
}

// The land table: every ruler has his file, and the count is the rulers'.
void CheckLands(FolderState& s, std::vector<Damage>& found) {
  int16_t rulers = 0;
  for (int land = 0; land < 5; ++land) {
    const std::string ruler = s.table.LandRuler[land];
    if (ruler.empty()) continue;
    // A file that cannot be read may be the ruler's: his rule stays.
    if (RulerOf(s.files, s.table, land) == nullptr &&
        std::none_of(s.files.begin(), s.files.end(),
                     [](const PlayerFileEntry& f) { return !f.Readable; })) {
      found.push_back(
          {"land " + NumberText(land + 1) + "'s ruler " + ruler + " has no player file for it"});
      s.table.LandRuler[land] = "";
      s.tableChanged = true;
      continue;
    }
    ++rulers;
  }
  if (s.table.PlayerCount != rulers) {
    found.push_back({"the count in lands.dat is " + NumberText(s.table.PlayerCount) +
                     ", its rulers are " + NumberText(rulers)});
    s.table.PlayerCount = rulers;
    s.tableChanged = true;
  }
}

// Write what the checks changed: the player files given another land, the
// list, the land table; then remove the left-over temporary files.
void Mend(const FolderState& s) {
  for (std::size_t i = 0; i < s.movedTo.size(); ++i) {
    step = "writing " + s.movedTo[i].Name + ".dat";
    SavePlayerChanges(s.movedTo[i].Name, s.movedFrom[i].Record, s.movedTo[i].Record);
  }
  if (s.listChanged) {
    step = "writing list.dat";
    WritePlayerList(s.list);
  }
  if (s.tableChanged) {
    step = "writing lands.dat";
    WriteLandTable(s.table);
  }
  for (const std::string& temp : s.temps) static_cast<void>(RemoveFile(temp));
}

// --check, and --check --repair.
void Check(bool repair) {
  if (!InGameFolder()) return;
  const std::vector<Damage> found = CheckGameFolder(repair);
  bool allMended = true;
  for (const Damage& d : found) {
    Out((repair ? (d.Mendable ? "mended: " : "left alone: ") : "found: ") + d.Text);
    allMended = allMended && d.Mendable;
  }
  if (found.empty()) Out("Nothing to mend.");
  if (repair && !found.empty()) RefreshBulletin();
  if (!found.empty() && (!repair || !allMended)) result = kCommandFound;
}

// The folder of the kit's starter data: beside the installed program
// (share/gravlok/), or the source tree's kit/ beside a build folder.
std::string KitFolder() {
  const std::string exe = ExecutablePath();
  const std::string::size_type slash = exe.rfind('/');
  const std::string bin = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  for (const char* kit : {"../share/gravlok/", "../kit/"}) {
    std::string folder = bin + kit;
    if (std::all_of(std::begin(kStarterFiles), std::end(kStarterFiles),
                    [&folder](const char* f) { return EntryExists(folder + f); }))
      return folder;
  }
  return "";
}

// A starter file's lines, each ended with CR LF as the game writes them,
// without ending the program; false when it cannot be read.
bool ReadStarterFile(const std::string& path, std::string& content) {
  TextReader f;
  if (ReadTextFile(path, f, /*ctrlZEnds=*/true) != kDosOk) return false;
  content.clear();
  while (!f.Eof()) content += f.ReadLine(4096) + "\r\n";
  return true;
}

// --new-game: the player files removed, then the starter data in place.
void NewGame(bool yes) {
  if (!InGameFolder()) return;
  const std::string kit = KitFolder();
  if (kit.empty()) {
    Fail(
        "the kit's starter data (lands.dat, list.dat, newday.dat) is not beside the program "
        "(share/gravlok/): nothing changed");
    return;
  }
  std::vector<std::string> starter;
  for (const char* file : kStarterFiles) {
    std::string content;
    if (!ReadStarterFile(kit + file, content)) {
      Fail(kit + file + " cannot be read: nothing changed");
      return;
    }
    starter.push_back(content);
  }
  const std::vector<std::string> players = PlayerFileNames();
  if (!yes) {
    ShellPrint(
        "A new game in " + CurrentDirectory() + " removes " + PlayerFiles(players.size()) +
        " and puts the starter data of " + kit +
        " in place of lands.dat, list.dat and newday.dat; the screens stay.\nType yes to go on: ");
    const std::optional<std::string> answer = ShellReadLine();
    if (!answer || UpperText(TrimTrailing(*answer)) != "YES") {
      Out("Nothing changed.");
      result = kCommandFound;
      return;
    }
  }
  LandLock lock;
  if (AnyPlayerInPlay()) {
    Fail("a node plays the game now: nothing changed; try again when no caller is in it");
    return;
  }
  for (const std::string& player : PlayerFileNames()) {
    step = "removing " + player + ".dat";
    if (const uint16_t code = RemovePlayerFile(player); code != kDosOk) {
      Fail(step + ": " + RunErrorText(code));
      return;
    }
  }
  for (std::size_t i = 0; i < starter.size(); ++i) {
    step = std::string("writing ") + kStarterFiles[i];
    if (const uint16_t code = ReplaceFile(kStarterFiles[i], starter[i]); code != kDosOk) {
      Fail(step + ": " + RunErrorText(code));
      return;
    }
  }
  Out("A new game: " + PlayerFiles(players.size()) +
      " removed, lands.dat, list.dat and newday.dat from " + kit + ".");
  RefreshBulletin();
}

// --bulletin.
void Bulletin() {
  if (!InGameFolder()) return;
  step = "writing the score bulletin";
  if (const uint16_t code = WriteScoreBulletin(); code != kDosOk) {
    Fail("the score bulletin could not be written: " + RunErrorText(code));
    return;
  }
  Out("Wrote scores.ans and scores.txt.");
}

// The command of current, inside the termination mechanism.
void RunSysopCommand() {
  if (current.word == "--players")
    ListPlayers();
  else if (current.word == "--remove")
    RemovePlayer(current.name);
  else if (current.word == "--check")
    Check(current.repair);
  else if (current.word == "--new-game")
    NewGame(current.yes);
  else
    Bulletin();
}

}  // namespace

// Whether the arguments ask for a sysop's command.
bool IsSysopCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (IsSysopWord(argv[i])) return true;
  return false;
}

// The usage text.
std::string UsageText() {
  std::string out = std::string(kProgramName) + ", a BBS door game for up to five players.\n";
  out += "Usage: gravlok [/N<node>] [/P<path>] [/DEBUG] [/UTF8]   a call, started by the BBS\n";
  out +=
      "       gravlok --players | --remove NAME | --check [--repair] | --new-game [--yes] | "
      "--bulletin\n";
  out += "                                   the sysop's commands, in the game folder\n";
  const auto add = [&out](const char* title, const auto& rows) {
    out += title;
    for (const Switch& s : rows)
      out += "  " + PadRight(s.shown != nullptr ? s.shown : s.name, 14) + " " + s.help + "\n";
  };
  add("Switches of a call:\n", kDoorSwitches);
  add("The sysop's commands:\n", kSwitches);
  add("Environment:\n", kEnvironment);
  out += "See gravlok(6).\n";
  return out;
}

// Run the sysop's command of the arguments.
int SysopCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      ShellPrint(UsageText());
      return kCommandDone;
    }
    if (arg == "--version") {
      ShellPrint(std::string(kProgramName) + "\n");
      return kCommandDone;
    }
  }
  int code = kCommandDone;
  Command cmd;
  if (!ParseCommand(argc, argv, cmd, code)) return code;
  LoadGameState();
  current = cmd;
  result = kCommandDone;
  step.clear();
  // A file operation that fails ends the command as a run-time error: no
  // exit procedure is in place, so nothing is logged; it is said here.
  if (const uint16_t error = RunCommand(RunSysopCommand); error != 0) {
    Err((step.empty() ? std::string("a file operation") : step) +
        " failed: " + RunErrorText(error));
    return kCommandFailed;
  }
  return result;
}

// What --check finds, mended when repair.
std::vector<Damage> CheckGameFolder(bool repair) {
  LandLock lock;
  FolderState s;
  std::vector<Damage> found;
  if (!ReadLandFile(s.table))
    return {{"lands.dat cannot be read (its first line is no number)", false}};
  ReadWholePlayerList(s.list);
  s.files = ReadPlayerFiles();
  for (const std::string& entry : FolderEntries(""))
    if (LeftOverTemp(entry)) s.temps.push_back(entry);
  std::sort(s.temps.begin(), s.temps.end());
  CheckList(s, found);
  CheckPlayers(s, found);
  CheckLands(s, found);
  for (const std::string& temp : s.temps) found.push_back({"a left-over temporary file " + temp});
  if (repair) Mend(s);
  return found;
}
