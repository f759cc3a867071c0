// The caller's key sequences: cursor, editing and function keys as the common
// terminals send them are taken whole, also in pieces, and never reach the
// game as characters; a lone Esc is still the key Esc.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/base/doorvars.h"
#include "door/console/callerkeys.h"
#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/lineinput.h"
#include "tests/harness.h"

namespace {

// The sequences of the keys, as xterm, VT220, rxvt, PuTTY, the linux console
// and telnet clients on them send them.
const char* const kSequences[] = {
    "[A",    "[B",    "[C",    "[D",    "OA",      "OB",   "OC",   "OD",   // arrows
    "[H",    "[F",    "OH",    "OF",    "[1~",     "[4~",  "[7~",  "[8~",  // Home, End
    "[2~",   "[3~",   "[5~",   "[6~",  // Insert, Delete, PgUp, PgDn
    "OP",    "OQ",    "OR",    "OS",    "[11~",    "[12~", "[13~", "[14~",  // F1 to F4
    "[15~",  "[17~",  "[18~",  "[19~",  "[20~",    "[21~", "[23~", "[24~",  // F5 to F12
    "[[A",   "[[B",   "[[C",   "[[D",   "[[E",      // the linux console's F1 to F5
    "[1;5C", "[1;2P", "[3;5~", "[200~", "[12;40R",  // modified keys, paste, a report
};

// A piece of the caller's input after a gap of fake milliseconds.
struct Piece {
  int64_t gapMs;
  std::string bytes;
};

// The door with its caller on the line, in UTF-8 or not.
void OnTheLine(bool utf8) {
  Door.LocalMode = false;
  Door.ComPort = 1;
  OpenFossil();
  Door.Utf8Caller = utf8;
  Door.TimeLeft = 60;
}

// What GetKey returns for the pieces, up to the "z" that ends them.
std::string Keys(const std::vector<Piece>& pieces, bool utf8 = false) {
  DoorHarness h;
  for (const Piece& p : pieces) h.world.Caller(p.bytes, p.gapMs);
  h.world.Caller("z", 1000);
  std::string got;
  EXPECT_EQ(h.RunMain([&] {
    OnTheLine(utf8);
    for (char k = GetKey(); k != 'z'; k = GetKey()) got.push_back(k);
  }),
            0);
  return got;
}

TEST(CallerKeys, EverySequenceWholeOrInPiecesGivesNoCharacter) {
  for (bool utf8 : {false, true}) {
    for (const char* s : kSequences) {
      const std::string seq = std::string("\x1b") + s;
      SCOPED_TRACE(std::string(utf8 ? "UTF-8 " : "") + s);
      EXPECT_EQ(Keys({{500, "a" + seq + "b"}}, utf8), "ab");
      // Split after the Esc, and byte by byte, each piece within the gap.
      EXPECT_EQ(Keys({{500, "a\x1b"}, {200, seq.substr(1) + "b"}}, utf8), "ab");
      std::vector<Piece> bytes{{500, "a"}};
      for (char c : seq) bytes.push_back({kCallerSequenceGapMs - 10, std::string(1, c)});
      bytes.push_back({0, "b"});
      EXPECT_EQ(Keys(bytes, utf8), "ab");
    }
  }
}

TEST(CallerKeys, EscAloneAndEscWithOtherKeys) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string keys;
  };
  const Case cases[] = {
      {"a lone Esc", {{500, "\x1b"}}, "\x1b"},
      {"Esc twice", {{500, "\x1b\x1b"}}, "\x1b\x1b"},
      {"Esc and a letter", {{500, "\x1bx"}}, "\x1bx"},
      {"Esc and a control key", {{500, "\x1b\r"}}, "\x1b\r"},
      {"Esc, then an arrow", {{500, "\x1b\x1b[A"}}, "\x1b"},
      {"the rest too late: Esc, then characters",
       {{500, "\x1b"}, {kCallerSequenceGapMs + 50, "[A"}},
       "\x1b[A"},
      {"a begun sequence that stops is dropped", {{500, "\x1b["}, {2000, "q"}}, "q"},
      {"a control byte cuts a sequence off", {{500, "\x1b[1;\rq"}}, "\rq"},
      {"an overlong sequence is dropped to its end",
       {{500, "\x1b[" + std::string(40, '1') + "~q"}},
       "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Keys(c.pieces), c.keys);
  }
}

TEST(CallerKeys, ALoneEscComesOnceItsGapIsOverNotAtTheNextTick) {
  DoorHarness h;
  h.world.Caller("\x1b", 500);
  int64_t at = -1;
  char key = 0;
  EXPECT_EQ(h.RunMain([&] {
    OnTheLine(false);
    key = GetKey();
    at = h.world.now_ms;
  }),
            0);
  EXPECT_EQ(key, '\x1b');
  EXPECT_EQ(at, 500 + static_cast<int64_t>(kCallerSequenceGapMs));
}

// A key that is there is taken with one look at the line (on a real line a
// look can be a system call); the bytes of a sequence each need one.
TEST(CallerKeys, AKeyThatIsThereTakesOneLookAtTheLine) {
  struct Case {
    const char* typed;
    int looks;
    uint8_t key;
  };
  const Case cases[] = {{"a", 1, 'a'}, {"\x1b[Cb", 4, 'b'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DoorHarness h;
    h.world.Caller(c.typed, 0);
    int looks = -1;
    uint8_t key = 0;
    EXPECT_EQ(h.RunMain([&] {
      OnTheLine(false);
      const int before = h.world.statusLooks;
      EXPECT_TRUE(CallerKeyStatus() & kStatusReceived);
      looks = h.world.statusLooks - before;
      key = CallerKeyReceive();
    }),
              0);
    EXPECT_EQ(looks, c.looks);
    EXPECT_EQ(key, c.key);
  }
}

TEST(CallerKeys, LineInputKeepsNoneOfTheKeys) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    DoorHarness h;
    h.world.Caller("Ro\x1b[D\x1b[C\x1b[A\x1b", 500);
    h.world.Caller("[B\x1b[3~\x1b[1~\x1bOF\x1b[4~k\r", 30);
    std::string line;
    EXPECT_EQ(h.RunMain([&] {
      OnTheLine(utf8);
      line = InputLine("", 0, 20);
    }),
              0);
    EXPECT_EQ(line, "Rok");
    // (a UTF-8 caller's first colours are named before the echo)
    EXPECT_EQ(h.world.sent, std::string(utf8 ? "\x1b[0;37;40m" : "") + "Rok\r\n");
  }
}

}  // namespace
