// The game's files, in the current directory: read with CR LF or LF line
// ends, written with CR LF; a rewrite replaces the whole file at once.
#include "game/gamefiles.h"

#include <algorithm>

#include "door/door.h"
#include "game/gravlok.h"

namespace {

constexpr const char* kLandKeys[5] = {"land1", "land2", "land3", "land4", "land5"};

// The open "lands.dat" whose lock is held, or -1.
int landLockFd = -1;

// End the program with the run-time error of a failed file operation.
[[noreturn]] void FileError(uint16_t code, SourcePlace where = {}) {
  RunError(code == kDosOk ? static_cast<uint16_t>(kIoWriteError) : code, where);
}

// Read a game file (a Ctrl-Z in it is an ordinary character); a failure,
// also of a read, ends the program.
void OpenForReading(TextReader& f, const std::string& name, SourcePlace where = {}) {
  uint16_t code = ReadTextFile(name, f, /*ctrlZEnds=*/false);
  if (code != kDosOk) FileError(code, where);
}

// A player file's name.
std::string PlayerFileName(const std::string& name, SourcePlace where = {}) {
  // The callers refuse such names first; this keeps them off the file system.
  if (!PlainFileName(name)) RunError(kDosPathNotFound, where);
  return name + ".dat";
}

// Replace a game file with content at once; a failure ends the program.
void Replace(const std::string& name, const std::string& content, SourcePlace where = {}) {
  uint16_t code = ReplaceFile(name, content);
  if (code != kDosOk) FileError(code, where);
}

// Holds a game file's lock for a scope; released also when the program
// ends inside it.
struct FileLock {
  int fd = -1;
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { UnlockFile(fd); }
};

// Read a record's 15 lines; false at the first number line that holds no
// number (the fields before it read, the rest as they were).
bool ReadRecordLines(TextReader& f, PlayerRecord& rec) {
  bool ok = true;
  const auto number = [&f, &ok](int16_t& field) {
    if (ok) field = f.ReadNumberLine(ok);
    return ok;
  };
  rec.Alias = f.ReadLine(255);
  rec.LandKey = f.ReadLine(255);
  if (!number(rec.BaseLevel) || !number(rec.BasePoints) || !number(rec.DaysSurvived) ||
      !number(rec.Money))
    return false;
  std::string flag = f.ReadLine(255);
  rec.GiftFlag = flag.empty() ? '\0' : flag[0];
  for (int kind = 0; kind < kUnitKinds; ++kind)
    if (!number(UnitCount(rec, kind))) return false;
  rec.CallerName = f.ReadLine(255);
  return true;
}

// Read the land table's lines; false when the count is no number.
bool ReadLandLines(TextReader& f, LandTable& table) {
  bool ok = true;
  table.PlayerCount = f.ReadNumberLine(ok);
  if (!ok) return false;
  for (int n = 0; n < 5; ++n) {
    table.LandName[n] = f.ReadLine(20);
    table.LandRuler[n] = f.ReadLine(255);
  }
  return true;
}

// A line of a game file as written: the text and CR LF.
void AddLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

}  // namespace

// The unit count of a kind, 0 (TxRobots) to 6 (GasLaunchers).
int16_t& UnitCount(PlayerRecord& rec, int kind) {
  switch (kind) {
    case 0: return rec.TxRobots;
    case 1: return rec.ScarTanks;
    case 2: return rec.FighterJets;
    case 3: return rec.MissileLaunchers;
    case 4: return rec.MachineGuns;
    case 5: return rec.TrsRobots;
    default: return rec.GasLaunchers;
  }
}

// The unit count of a kind, read only.
int16_t UnitCount(const PlayerRecord& rec, int kind) {
  return UnitCount(const_cast<PlayerRecord&>(rec), kind);
}

// Whether a name may serve as a player file's name in the current directory.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    uint8_t b = Byte(c);
    if (c == '/' || c == '\\' || c == ':' || b < 32 || b == 127) return false;
  }
  for (const char* own : {kNewDayFile, kListFile, kLandFile})
    if (SameFileName(name + ".dat", own)) return false;
  return true;
}

// Whether a player of that name has a file.
bool PlayerFileExists(const std::string& name) {
  return PlainFileName(name) && EntryExists(name + ".dat");
}

// Whether two BBS names are one player's.
bool SamePlayer(const std::string& a, const std::string& b) { return SameFileName(a, b); }

// Read the first line of "newday.dat"; nothing uses it.
void ReadNewDayFile() {
  TextReader f;
  OpenForReading(f, kNewDayFile);
  if (!f.Eof()) f.ReadLine(255);
}

// Read a player file into rec; an empty file leaves rec as it was.
void LoadPlayer(const std::string& name, PlayerRecord& rec, bool own) {
  TextReader f;
  OpenForReading(f, PlayerFileName(name));
  if (!f.Eof() && !ReadRecordLines(f, rec)) RunError(kIoBadNumber, {});
  if (own && LandOfKey(rec.LandKey) >= 0) Game.LandOwned[LandOfKey(rec.LandKey)] = true;
}

// Read a player file into rec without ending the program.
bool ReadPlayerFile(const std::string& name, PlayerRecord& rec) {
  TextReader f;
  if (!PlainFileName(name) || ReadTextFile(name + ".dat", f, /*ctrlZEnds=*/false) != kDosOk)
    return false;
  return f.Eof() || ReadRecordLines(f, rec);
}

// The land a land key stands for: exactly "land1" to "land5".
int LandOfKey(const std::string& key) {
  for (int n = 0; n < 5; ++n)
    if (key == kLandKeys[n]) return n;
  return -1;
}

// Write a player file: the 15 lines of the record.
void SavePlayer(const std::string& name, const PlayerRecord& rec) {
  const std::string file = PlayerFileName(name);
  std::string out;
  AddLine(out, rec.Alias);
  AddLine(out, rec.LandKey);
  AddLine(out, NumberText(rec.BaseLevel));
  AddLine(out, NumberText(rec.BasePoints));
  AddLine(out, NumberText(rec.DaysSurvived));
  AddLine(out, NumberText(rec.Money));
  AddLine(out, rec.GiftFlag == '\0' ? std::string() : std::string(1, rec.GiftFlag));
  for (int kind = 0; kind < kUnitKinds; ++kind) AddLine(out, NumberText(UnitCount(rec, kind)));
  AddLine(out, rec.CallerName);
  Replace(file, out);
}

// Add what changed between two records onto base, 16-bit numbers wrapping;
// a gift or an upgrade that base shows taken elsewhere is left out.
void AddChanges(PlayerRecord& base, const PlayerRecord& from, const PlayerRecord& to) {
  const auto number = [](int16_t& b, int16_t f, int16_t t) { b = Add16(b, Sub16(t, f)); };
  if (to.Alias.str() != from.Alias.str()) base.Alias = to.Alias;
  if (to.LandKey.str() != from.LandKey.str()) base.LandKey = to.LandKey;
  int16_t money = Sub16(to.Money, from.Money);
  if (to.BaseLevel != from.BaseLevel && base.BaseLevel != from.BaseLevel) {
    // The level moved elsewhere since: this call's upgrades are given back.
    for (const Upgrade& u : kUpgrades)
      if (u.from >= from.BaseLevel && u.from < to.BaseLevel) money = Add16(money, u.price);
  } else {
    number(base.BaseLevel, from.BaseLevel, to.BaseLevel);
    number(base.BasePoints, from.BasePoints, to.BasePoints);
  }
  number(base.DaysSurvived, from.DaysSurvived, to.DaysSurvived);
  if (from.GiftFlag == 'f' && to.GiftFlag == 't' && base.GiftFlag != 'f') {
    // The gift was paid elsewhere since.
    money = Sub16(money, kGiftDollars);
  } else if (to.GiftFlag != from.GiftFlag) {
    base.GiftFlag = to.GiftFlag;
  }
  base.Money = Add16(base.Money, money);
  for (int kind = 0; kind < kUnitKinds; ++kind)
    number(UnitCount(base, kind), UnitCount(from, kind), UnitCount(to, kind));
  if (to.CallerName.str() != from.CallerName.str()) base.CallerName = to.CallerName;
}

// Read, change and write a player file under its lock: what other nodes
// wrote since from was read stays, and from's changes to to are added.
void SavePlayerChanges(const std::string& name, const PlayerRecord& from, const PlayerRecord& to) {
  const std::string file = PlayerFileName(name);
  FileLock lock;
  const uint16_t code = LockFile(file, lock.fd);
  if (code == kDosFileNotFound) {
    SavePlayer(name, to);
    return;
  }
  if (code != kDosOk) FileError(code);
  // An empty file holds nothing: the record as it was read stands for it.
  PlayerRecord now = from;
  LoadPlayer(name, now, /*own=*/false);
  AddChanges(now, from, to);
  SavePlayer(name, now);
}

// Add a caller's name to "list.dat" in one write. A list left by an editor
// with a Ctrl-Z end mark (which ends the file for the reader) or without the
// line end of its last line is mended first, under the list's lock, so that
// the name stands on a line of its own where the reader finds it.
void AppendPlayerList(const std::string& callerName) {
  uint16_t code = AppendLine(kListFile, callerName);
  if (code != kDosOk) FileError(code);
}

// Read the first five lines of "list.dat"; entries beyond its end are empty.
void ReadPlayerList(PlayerListEntries& entries) {
  TextReader f;
  OpenForReading(f, kListFile);
  if (!f.Eof())
    for (auto& entry : entries) entry = f.ReadLine(255);
}

// Whether the land table and the player list are there.
bool EnrolmentFilesExist() { return EntryExists(kLandFile) && EntryExists(kListFile); }

// Whether a line of "list.dat" names the player.
bool PlayerListed(const std::string& callerName) {
  TextReader f;
  OpenForReading(f, kListFile);
  bool listed = false;
  while (!listed && !f.Eof()) listed = SamePlayer(f.ReadLine(255), callerName);
  return listed;
}

// Read "lands.dat"; an empty file leaves the table as it was.
void ReadLandTable(LandTable& table) {
  TextReader f;
  OpenForReading(f, kLandFile);
  if (!f.Eof() && !ReadLandLines(f, table)) RunError(kIoBadNumber, {});
}

// Read "lands.dat" without ending the program.
bool ReadLandFile(LandTable& table) {
  TextReader f;
  if (ReadTextFile(kLandFile, f, /*ctrlZEnds=*/false) != kDosOk) return false;
  return f.Eof() || ReadLandLines(f, table);
}

// Write "lands.dat": the count and the five name and ruler pairs.
void WriteLandTable(const LandTable& table) {
  std::string out;
  AddLine(out, NumberText(table.PlayerCount));
  for (int n = 0; n < 5; ++n) {
    AddLine(out, table.LandName[n]);
    AddLine(out, table.LandRuler[n]);
  }
  Replace(kLandFile, out);
}

// Take the exclusive lock on "lands.dat". The file is replaced by renaming,
// so the lock counts only once the locked file is still the one the name
// stands for; otherwise the new file is opened and locked.
void LockLandTable() {
  if (landLockFd >= 0) return;
  uint16_t code = LockFile(kLandFile, landLockFd);
  if (code != kDosOk) FileError(code);
}

// Release the lock on "lands.dat".
void UnlockLandTable() { UnlockFile(landLockFd); }

// Whether this program holds the lock on "lands.dat".
bool LandTableLocked() { return landLockFd >= 0; }

// Every line of "list.dat", without ending the program: false when it cannot be read.
bool ReadWholePlayerList(std::vector<std::string>& lines) {
  TextReader f;
  if (ReadTextFile(kListFile, f, /*ctrlZEnds=*/true) != kDosOk) return false;
  lines.clear();
  while (!f.Eof()) lines.push_back(f.ReadLine(255));
  return true;
}

// Replace "list.dat" with these lines at once, under the lock every appended
// line takes; a failure ends the program.
void WritePlayerList(const std::vector<std::string>& lines) {
  FileLock lock;
  const uint16_t code = LockFile(kListFile, lock.fd);
  if (code != kDosOk && code != kDosFileNotFound) FileError(code);
  std::string out;
  for (const std::string& line : lines) AddLine(out, line);
  Replace(kListFile, out);
}

// The BBS names of the player files in the current directory, in name order.
std::vector<std::string> PlayerFileNames() {
  std::vector<std::string> names;
  for (const std::string& entry : FolderEntries("")) {
    if (entry.size() <= 4 || entry[0] == '.' ||
        !SameFileName(entry.substr(entry.size() - 4), ".dat"))
      continue;
    const std::string name = entry.substr(0, entry.size() - 4);
    if (PlainFileName(name) && !IsDirectory(entry)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every player file of the current directory, read without ending the program.
std::vector<PlayerFileEntry> ReadPlayerFiles() {
  std::vector<PlayerFileEntry> files;
  for (const std::string& name : PlayerFileNames()) {
    PlayerFileEntry entry;
    entry.Name = name;
    entry.Readable = ReadPlayerFile(name, entry.Record);
    files.push_back(entry);
  }
  return files;
}

// The player file whose record rules a land: its key names the land and its
// alias is the land's ruler; nullptr when there is none.
const PlayerFileEntry* RulerOf(const std::vector<PlayerFileEntry>& files, const LandTable& table,
                               int land) {
  const std::string& ruler = table.LandRuler[land];
  if (ruler.empty()) return nullptr;
  for (const PlayerFileEntry& file : files)
    if (file.Readable && LandOfKey(file.Record.LandKey) == land && file.Record.Alias.str() == ruler)
      return &file;
  return nullptr;
}

// Remove a player's file under its lock, so that no battle or save is
// halfway through it; the DOS error number, 0 when it is gone.
uint16_t RemovePlayerFile(const std::string& name) {
  if (!PlainFileName(name)) return kDosPathNotFound;
  FileLock lock;
  const uint16_t code = LockFile(name + ".dat", lock.fd);
  return code != kDosOk ? code : RemoveFile(name + ".dat");
}

// The game files' variables at program load.
void LoadGameFilesState() {
  static_cast<GameFilesVars&>(Game) = {};
  UnlockLandTable();
}
