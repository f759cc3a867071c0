// The game's files: player files, the player list, the land table and the
// new-day file, all in the current directory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "door/door.h"

// The game's own files in the game folder.
inline constexpr const char* kNewDayFile = "newday.dat";
inline constexpr const char* kListFile = "list.dat";
inline constexpr const char* kLandFile = "lands.dat";

struct PlayerRecord {
  Text Alias;
  Text LandKey;
  int16_t BaseLevel = 0;
  int16_t BasePoints = 0;
  int16_t DaysSurvived = 0;
  int16_t Money = 0;
  char GiftFlag = 0;
  int16_t TxRobots = 0;
  int16_t ScarTanks = 0;
  int16_t FighterJets = 0;
  int16_t MissileLaunchers = 0;
  int16_t MachineGuns = 0;
  int16_t TrsRobots = 0;
  int16_t GasLaunchers = 0;
  Text CallerName;
};

// The seven unit counts in their fixed order: kind 0 (TxRobots) to 6
// (GasLaunchers).
inline constexpr int kUnitKinds = 7;
int16_t& UnitCount(PlayerRecord& rec, int kind);
int16_t UnitCount(const PlayerRecord& rec, int kind);

// The base upgrades: the level each starts from, its price and the base
// points it adds.
struct Upgrade {
  int16_t from, price, points;
};
inline constexpr Upgrade kUpgrades[] = {{1, 20000, 1000}, {2, 30000, 2000}};
// The dollars of the warlord's gift that a gift flag "f" holds.
inline constexpr int16_t kGiftDollars = 5000;

struct LandTable {
  int16_t PlayerCount = 0;
  std::array<Str<20>, 5> LandName;
  std::array<Text, 5> LandRuler;
};

using PlayerListEntries = std::array<Text, 5>;

// The game files' variables.
struct GameFilesVars {
  // Flags of the lands the caller rules in this call (land n at index n - 1).
  std::array<bool, 5> LandOwned{};
};

// Whether a name may serve as a player file's name in the current
// directory: a plain file name that is not one of the game's own files.
bool PlainFileName(const std::string& name);
// Whether a player of that name has a file (a name that cannot serve as a
// player file's name has none).
bool PlayerFileExists(const std::string& name);
// Whether two BBS names are one player's: their files are one, letter case ignored.
bool SamePlayer(const std::string& a, const std::string& b);

void ReadNewDayFile();
// own: the caller's record (sets LandOwned from its LandKey).
void LoadPlayer(const std::string& name, PlayerRecord& rec, bool own);
// Read a player file without ending the program: false when it cannot be
// opened or read, or a number line holds no number.
bool ReadPlayerFile(const std::string& name, PlayerRecord& rec);
// Write a record as it is (a new player's file).
void SavePlayer(const std::string& name, const PlayerRecord& rec);
// Add onto base what changed from one record to another: each number gets
// the difference (16-bit), a text or the flag takes the new value only
// where it changed. Two changes are checked against base first: a gift
// taken is not paid again when base no longer holds it waiting, and
// upgrades count only on the level they were bought at (else the level,
// the points and their prices stay as base has them).
void AddChanges(PlayerRecord& base, const PlayerRecord& from, const PlayerRecord& to);
// Write the changes from one record to another into the player file, under
// the file's lock, onto what the file holds now (AddChanges), so that the
// changes other nodes wrote meanwhile stay. A missing file is written as to.
void SavePlayerChanges(const std::string& name, const PlayerRecord& from, const PlayerRecord& to);
void AppendPlayerList(const std::string& callerName);
void ReadPlayerList(PlayerListEntries& entries);
// Whether "lands.dat" and "list.dat" are there.
bool EnrolmentFilesExist();
// Whether any line of "list.dat" is that player's.
bool PlayerListed(const std::string& callerName);
// The land (0 to 4) a land key stands for, or -1.
int LandOfKey(const std::string& key);
void ReadLandTable(LandTable& table);
void WriteLandTable(const LandTable& table);
// Read "lands.dat" without ending the program: false when it cannot be read
// or its count is no number.
bool ReadLandFile(LandTable& table);
// Every line of "list.dat" (to a Ctrl-Z), without ending the program: false
// when it cannot be read.
bool ReadWholePlayerList(std::vector<std::string>& lines);
// Replace "list.dat" with these lines at once, under the lock every appended
// line takes; a failure ends the program.
void WritePlayerList(const std::vector<std::string>& lines);
// The BBS names of the player files in the current directory (each "*.dat"
// but the game's own), in name order.
std::vector<std::string> PlayerFileNames();
// A player file as the sysop's commands see it: the BBS name it is named
// by, its record, and whether it could be read.
struct PlayerFileEntry {
  std::string Name;
  PlayerRecord Record;
  bool Readable = false;
};
// Every player file of the current directory, in name order, read without
// ending the program.
std::vector<PlayerFileEntry> ReadPlayerFiles();
// The player file that rules land (0 to 4): its key names the land and its
// alias is the land's ruler in the table; nullptr when there is none.
const PlayerFileEntry* RulerOf(const std::vector<PlayerFileEntry>& files, const LandTable& table,
                               int land);
// Remove a player's file: the DOS error number, 0 when it is gone.
uint16_t RemovePlayerFile(const std::string& name);

// The exclusive lock on "lands.dat" that an enrolment holds while it reads
// the table again and writes its claim. Blocks until the lock is held.
void LockLandTable();
void UnlockLandTable();
bool LandTableLocked();
// Holds the land table's lock for a scope; released also when the program
// ends inside it.
struct LandLock {
  LandLock() { LockLandTable(); }
  ~LandLock() { UnlockLandTable(); }
  LandLock(const LandLock&) = delete;
  LandLock& operator=(const LandLock&) = delete;
};

// Every variable of the game files back to its value at program load: the
// land flags cleared, an open land-table lock released.
void LoadGameFilesState();
