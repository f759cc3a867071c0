// The shared text helpers: cutting, padding, words, numbers, case routines.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "door/base/text.h"

namespace {

struct CountCase {
  std::string text;
  int16_t n;
  std::string left, padLeft, padRight;
};

TEST(Text, LeftStrAndPadding) {
  const CountCase cases[] = {
      {"hello", 3, "hel", "hel", "hel"},
      {"ab", 5, "ab", "   ab", "ab   "},
      {"ab", 2, "ab", "ab", "ab"},
      {"", 2, "", "  ", "  "},
      {"ab", 0, "", "", ""},
      {"ab", -3, "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeftStr(c.text, c.n), c.left) << c.text << " " << c.n;
    EXPECT_EQ(PadLeft(c.text, c.n), c.padLeft) << c.text << " " << c.n;
    EXPECT_EQ(PadRight(c.text, c.n), c.padRight) << c.text << " " << c.n;
  }
  // Results never pass 255 characters.
  EXPECT_EQ(PadRight("x", 300).size(), 255u);
  EXPECT_EQ(Replicate(400, '-').size(), 255u);
}

TEST(Text, ReplicateAndNumbers) {
  EXPECT_EQ(Replicate(3, '*'), "***");
  EXPECT_EQ(Replicate(0, '*'), "");
  EXPECT_EQ(Replicate(-2, '*'), "");
  EXPECT_EQ(WordToText(0), "0");
  EXPECT_EQ(WordToText(65535), "65535");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(42), "42");
  EXPECT_EQ(NumberText(-7), "-7");
  EXPECT_EQ(NumberText(INT32_MIN), "-2147483648");
  EXPECT_EQ(NumberText(INT32_MAX), "2147483647");
  EXPECT_EQ(HexWord(0x0012), "0012");
  EXPECT_EQ(HexWord(0x00AB), "00AB");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
}

TEST(Text, FirstWords) {
  const std::tuple<std::string, int16_t, std::string> cases[] = {
      {"one two three", 2, "one two"},
      {"one two three", 1, "one"},
      {"one two", 5, "one two"},
      {"one two ", 3, "one two"},
      {"a  b", 2, "a "},  // the empty word between two spaces counts
      {"one", 0, ""},
      {"", 3, ""},
  };
  for (const auto& [text, n, want] : cases)
    EXPECT_EQ(FirstWords(text, n), want) << text << " " << n;
}

TEST(Text, TrimTrailing) {
  EXPECT_EQ(TrimTrailing("ab  "), "ab");
  EXPECT_EQ(TrimTrailing(" a b "), " a b");
  EXPECT_EQ(TrimTrailing("    "), "");
  EXPECT_EQ(TrimTrailing(""), "");
}

TEST(Text, UpperCharMapsEveryByteOfCodePage437) {
  // clang-format off
  const std::map<int, int> accented = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49},
      {0x8D, 0x49}, {0x91, 0x92}, {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55},
      {0x97, 0x55}, {0x98, 0x59}, {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55},
      {0xA4, 0xA5}};
  // clang-format on
  for (int b = 0; b < 256; ++b) {
    int want = b;
    if (b >= 'a' && b <= 'z') want = b - 32;
    if (auto it = accented.find(b); it != accented.end()) want = it->second;
    EXPECT_EQ(Byte(UpperChar(static_cast<char>(b))), want) << "byte " << b;
  }
}

TEST(Text, LowerCharMapsEveryByteOfCodePage437) {
  const std::map<int, int> accented = {{0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
                                       {0x80, 0x87}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
  for (int b = 0; b < 256; ++b) {
    int want = b;
    if (b >= 'A' && b <= 'Z') want = b + 32;
    if (auto it = accented.find(b); it != accented.end()) want = it->second;
    EXPECT_EQ(Byte(LowerChar(static_cast<char>(b))), want) << "byte " << b;
  }
}

TEST(Text, UpperTextAndProperName) {
  // CP437: c cedilla 87h / 80h, e acute 82h / 90h, a grave 85h.
  EXPECT_EQ(UpperText("\x87"
                      "a"),
            "\x80"
            "A");
  EXPECT_EQ(UpperText("\x82"), "\x90");
  EXPECT_EQ(UpperText("\x85"), "A");
  EXPECT_EQ(UpperText("on 1-2!"), "ON 1-2!");

  const std::pair<std::string, std::string> names[] = {
      {"JOHN MCDONALD-SMITH", "John Mcdonald-Smith"},
      {"john mcdonald-smith", "John Mcdonald-Smith"},
      {"\x90L\x9A\x99", "\x90l\x81\x94"},  // E acute stays, U and O umlaut go small
      {"\x82mile", "\x90mile"},            // a small e acute at the start goes capital
      {"a  b", "A  B"},
      {"-x", "-X"},
      {"", ""},
  };
  for (const auto& [in, want] : names) EXPECT_EQ(ProperName(in), want) << in;
}

struct ValCase {
  std::string text;
  int32_t value;
  int errorPos;
};

TEST(Text, ValIntegerConvertsAsThePascalRuntime) {
  const ValCase cases[] = {
      {"30", 30, 0},
      {" 30", 30, 0},
      {"30 ", 0, 3},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-5", -5, 0},
      {"+7", 7, 0},
      {"--1", 0, 2},
      {"-", 0, 2},
      {"12a", 0, 3},
      {"1 2", 0, 2},
      {"$1F", 31, 0},
      {"$ff", 255, 0},
      {"-$10", -16, 0},
      {"$", 0, 2},
      {"$1G", 0, 3},
      {"$FFFFFFFF", -1, 0},
      {"2147483647", INT32_MAX, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},
      {"65535", 65535, 0},
  };
  for (const auto& c : cases) {
    int err = -1;
    EXPECT_EQ(ValInteger(c.text, err), c.value) << "'" << c.text << "'";
    EXPECT_EQ(err, c.errorPos) << "'" << c.text << "'";
  }
}

}  // namespace
