// Texts and numbers of the door: length-limited texts of code page 437 bytes,
// the shared text helpers, and 16-bit arithmetic that wraps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest text the door handles.
inline constexpr std::size_t kMaxText = 255;

// A text of at most N characters: assigning a longer value keeps its first N.
template <std::size_t N>
class Str {
 public:
  Str() = default;
  Str(std::string_view v) : s_(v.substr(0, N)) {}
  Str(const std::string& v) : Str(std::string_view(v)) {}
  Str(const char* v) : Str(std::string_view(v)) {}
  Str& operator=(std::string_view v) {
    s_.assign(v.substr(0, N));
    return *this;
  }
  Str& operator=(const std::string& v) { return *this = std::string_view(v); }
  Str& operator=(const char* v) { return *this = std::string_view(v); }

  const std::string& str() const { return s_; }
  operator const std::string&() const { return s_; }
  operator std::string_view() const { return s_; }
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  char operator[](std::size_t i) const { return s_[i]; }

  friend bool operator==(const Str& a, std::string_view b) { return a.s_ == b; }
  friend std::string operator+(const Str& a, std::string_view b) { return a.s_ + std::string(b); }
  friend std::string operator+(std::string_view a, const Str& b) { return std::string(a) + b.s_; }
  friend std::string operator+(const Str& a, const std::string& b) { return a.s_ + b; }
  friend std::string operator+(const std::string& a, const Str& b) { return a + b.s_; }
  friend std::string operator+(const Str& a, const char* b) { return a.s_ + b; }
  friend std::string operator+(const char* a, const Str& b) { return a + b.s_; }

 private:
  std::string s_;
};

using Text = Str<kMaxText>;

// The first n characters of a text (all of it when shorter).
inline std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

// A byte of a text as an unsigned character.
inline uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

// 16-bit two's-complement arithmetic: results wrap as the game stores them.
inline int16_t Add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
inline int16_t Sub16(int16_t a, int16_t b) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b)));
}

// Shared text helpers; counts are signed 16-bit, results at most 255 characters.
std::string LeftStr(std::string_view text, int16_t n);
std::string PadLeft(std::string_view text, int16_t n);
std::string PadRight(std::string_view text, int16_t n);
std::string Replicate(int16_t n, char ch);
std::string WordToText(uint16_t n);
std::string FirstWords(std::string_view text, int16_t n);
// Decimal digits of a signed 32-bit value, "-" in front when negative.
std::string NumberText(int32_t value);
// Four upper-case hexadecimal digits, most significant first.
std::string HexWord(uint16_t value);

// Code page 437 case routines.
char UpperChar(char ch);
char LowerChar(char ch);
std::string UpperText(std::string_view text);
std::string ProperName(std::string_view text);
std::string TrimTrailing(std::string_view text);

// The standard integer conversion of a text: leading spaces skipped, then an
// optional sign and decimal digits, or "$" and hexadecimal digits. errorPos is
// 0 when the whole text converted, else the position (from 1) of the
// offending character; the value is then 0.
int32_t ValInteger(std::string_view text, int& errorPos);
