// The peaceful main-menu commands: maps, status, base upgrade and store.
#include "game/commands.h"

#include <cstdint>
#include <string>

#include "door/door.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"

namespace {

// The status texts of a unit row: cases[c - 1] for counts 1 to n, more for a count above n.
struct StatusRow {
  uint8_t colour;
  int16_t n;
  const char* cases[5];
  const char* more;
};

// The unit rows of the status screen, in unit order. Tx2d has only three
// numbered cases and its "more" case begins above 10.
const StatusRow kTxRow = {
    13, 3, {"Tx2d Robots: 5", "Tx2d Robots: 10", "Tx2d Robots: 15"}, "Tx2d Robots: 15+"};
const StatusRow kUnitRows[] = {
    {14,
     5,
     {"S.C.A.R Tanks: 1", "S.C.A.R Tanks: 2", "S.C.A.R Tanks: 3", "S.C.A.R Tanks: 4",
      "S.C.A.R Tanks: 5"},
     "S.C.A.R Tanks: 5+"},
    {15,
     5,
     {"3b7 Fighter Jets: 1", "3b7 Fighter Jets: 2", "3b7 Fighter Jets: 3", "3b7 Fighter Jets: 4",
      "3b7 Fighter Jets: 5"},
     "3b7 Fighter Jets: 5+"},
    {9,
     5,
     {"Tss Missle Launchers: 1", "Tss Missle Launchers: 2", "Tss Missle Launchers: 3",
      "Tss Missle Launchers: 4", "Tss Missle Launchers: 5"},
     "Tss Missle Launchers: 5+"},
    {10,
     5,
     {"M16 Machine Guns: 10", "M16 Machine Guns: 20", "M16 Machine Guns: 30",
      "M16 Machine Guns: 40", "M16 Machine Guns: 50"},
     "M16 Machine Guns: 50+"},
    {11,
     5,
     {"Trs8-1 Robots: 5", "Trs8-1 Robots: 10", "Trs8-1 Robots: 15", "Trs8-1 Robots: 20",
      "Trs8-1 Robots: 25"},
     "Trs8-1 Robots: 25+"},
    {12,
     5,
     {"Gas Grenade Launchers: 1", "Gas Grenade Launchers: 2", "Gas Grenade Launchers: 3",
      "Gas Grenade Launchers: 4", "Gas Grenade Launchers: 5"},
     "Gas Grenade Launchers: 5+"},
};

const char* const kDaysTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
const char* const kBaseTexts[] = {"Base Level: 1", "Base Level: 2", "Base Level: 3"};
const char* const kLandTexts[] = {"Ruler Of: Land Group 1", "Ruler Of: Land Group 2",
                                  "Ruler Of: Land Group 3", "Ruler Of: Land Group 4",
                                  "Ruler Of: Land Group 5"};

// The line of a unit row for a count; moreFrom is the lowest count of the "more" case.
void StatusLine(const StatusRow& row, int16_t count, int16_t moreFrom) {
  if (count >= 1 && count <= row.n) {
    Say(row.colour, row.cases[count - 1]);
  } else if (count >= moreFrom) {
    Say(row.colour, row.more);
  }
}

// A store item: price, unit kind, amount added, message colour and text.
struct StoreItem {
  int16_t price;
  int kind;
  int16_t added;
  uint8_t colour;
  const char* message;
};

const StoreItem kStoreItems[kUnitKinds] = {
    {10000, 0, 5, 12, "Sold!"}, {5000, 1, 1, 13, "Sold!"}, {2000, 2, 1, 3, "Sold!"},
    {500, 3, 1, 4, "Sold!"},    {1000, 4, 1, 11, "Sold!"}, {20000, 5, 1, 5, "Woah! SOLD!"},
    {300, 6, 1, 2, "Sold!"},
};

const char kNotEnough[] = "Sorry! You Don\"t Have Enough!";

// The caller's money, lowered by a price.
void Pay(int16_t price) { Game.Player.Money = Sub16(Game.Player.Money, price); }

}  // namespace

// The map of the first land the caller rules.
void ShowMaps() {
  ClearScreen();
  for (int n = 1; n <= 5; ++n) {
    if (!Game.LandOwned[n - 1]) continue;
    ShowAnsiFile("map" + std::to_string(n) + ".ans");
    Say(0, "");
    Say(14, "Hit [ANY KEY] To Continue....");
    GetKey();
    ClearScreen();
    break;
  }
}

// The status screen of the caller's base and army.
void ShowStatus() {
  ClearScreen();
  Say(9, "Alias: " + Game.Player.Alias);
  for (int n = 1; n <= 5; ++n) {
    if (Game.LandOwned[n - 1]) Say(10, kLandTexts[n - 1]);
  }
  Say(11, "Days Survived: ");
  LocalCursorTo(16, 3);
  if (Game.Player.DaysSurvived >= 0 && Game.Player.DaysSurvived <= 10) {
    Say(11, kDaysTexts[Game.Player.DaysSurvived]);
  } else if (Game.Player.DaysSurvived > 10) {
    Say(11, "10+");
  }
  if (Game.Player.BaseLevel >= 1 && Game.Player.BaseLevel <= 3)
    Say(12, kBaseTexts[Game.Player.BaseLevel - 1]);
  StatusLine(kTxRow, Game.Player.TxRobots, 11);
  for (int kind = 1; kind < kUnitKinds; ++kind) {
    const StatusRow& row = kUnitRows[kind - 1];
    StatusLine(row, UnitCount(Game.Player, kind), static_cast<int16_t>(row.n + 1));
  }
  Say(0, "");
  Say(14, "Hit [ANY KEY] To Continue...");
  GetKey();
}

// The offer of the next base level, and the upgrade when it is bought.
void UpgradeBase() {
  ClearScreen();
  if (Game.Player.BaseLevel == 1) {
    Say(9, "Upgrading Your Base To Level 2 Will Cost $20,000");
    if (Game.Player.Money >= kUpgrades[0].price) {
      Say(11, "Upgrade To Level 2? (y/n)");
      if (GetKey() != 'y') return;
      ClearScreen();
      Say(2, "Upgraded!");
      Game.Player.BaseLevel = 2;
      Game.Player.BasePoints = Add16(Game.Player.BasePoints, kUpgrades[0].points);
      Pay(kUpgrades[0].price);
    } else {
      Say(15, kNotEnough);
    }
    Pause(2000);
  } else if (Game.Player.BaseLevel == 2) {
    Say(6, "Upgrading To Level 3 Will Cost: $30,000");
    Say(3, "Upgrade To Level 3? (y/n)");
    if (GetKey() != 'y') return;
    ClearScreen();
    if (Game.Player.Money >= kUpgrades[1].price) {
      Say(13, "Upgraded!");
      Game.Player.BaseLevel = 3;
      Game.Player.BasePoints = Add16(Game.Player.BasePoints, kUpgrades[1].points);
      Pay(kUpgrades[1].price);
    } else {
      Say(15, kNotEnough);
    }
    Pause(2000);
  } else if (Game.Player.BaseLevel == 3) {
    Say(12, "You\"ve Upgraded To The Highest Level Possible!");
    Pause(2000);
  }
}

// The store: one item bought per key until a key that is no item.
void Store() {
  for (;;) {
    ClearScreen();
    ShowAnsiFile("store.ans");
    const char key = GetKey();
    if (key < '1' || key > '7') return;
    const StoreItem& item = kStoreItems[key - '1'];
    ClearScreen();
    if (Game.Player.Money >= item.price) {
      Say(item.colour, item.message);
      Pause(2000);
      int16_t& count = UnitCount(Game.Player, item.kind);
      count = Add16(count, item.added);
      Pay(item.price);
    } else {
      Say(15, "Wheres Da Cash Man?");
      Pause(2000);
    }
  }
}
