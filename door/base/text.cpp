// The shared text helpers: cutting and padding, numbers as text, the code
// page 437 case routines and the standard integer conversion.
#include "door/base/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Length of a text as a signed count, for comparisons with the counts.
int32_t Length(std::string_view text) { return static_cast<int32_t>(text.size()); }

// Append to a text of at most 255 characters; what does not fit is lost.
void AppendLimited(std::string& to, std::string_view what) {
  if (to.size() >= kMaxText) return;
  to.append(what.substr(0, kMaxText - to.size()));
}

// The value of a digit in a base, or -1 when it is none.
int DigitValue(char ch, int base) {
  int v = -1;
  if (ch >= '0' && ch <= '9')
    v = ch - '0';
  else if (base == 16 && ch >= 'A' && ch <= 'F')
    v = ch - 'A' + 10;
  else if (base == 16 && ch >= 'a' && ch <= 'f')
    v = ch - 'a' + 10;
  return v < base ? v : -1;
}

}  // namespace

// The first n characters; empty when n < 1.
std::string LeftStr(std::string_view text, int16_t n) {
  if (n < 1) return std::string();
  return Cut(text.substr(0, static_cast<std::size_t>(n)), kMaxText);
}

// The text right-aligned in n columns; a longer text keeps its first n characters.
std::string PadLeft(std::string_view text, int16_t n) {
  if (n < 1) return std::string();
  std::string out = LeftStr(text, n);
  int32_t width = n > static_cast<int16_t>(kMaxText) ? static_cast<int32_t>(kMaxText) : n;
  if (Length(out) < width) out.insert(0, static_cast<std::size_t>(width - Length(out)), ' ');
  return out;
}

// The text left-aligned in n columns; a longer text keeps its first n characters.
std::string PadRight(std::string_view text, int16_t n) {
  if (n < 1) return std::string();
  std::string out = LeftStr(text, n);
  int32_t width = n > static_cast<int16_t>(kMaxText) ? static_cast<int32_t>(kMaxText) : n;
  if (Length(out) < width) out.append(static_cast<std::size_t>(width - Length(out)), ' ');
  return out;
}

// n copies of a character; empty when n < 1.
std::string Replicate(int16_t n, char ch) {
  if (n < 1) return std::string();
  std::size_t count = static_cast<std::size_t>(n);
  return std::string(count > kMaxText ? kMaxText : count, ch);
}

// The decimal digits of an unsigned 16-bit number.
std::string WordToText(uint16_t n) { return std::to_string(n); }

// The first n words of a text, joined by single spaces.
std::string FirstWords(std::string_view text, int16_t n) {
  std::string rest(text);
  std::string out;
  int16_t taken = 0;
  while (taken < n && !rest.empty()) {
    std::string::size_type space = rest.find(' ');
    std::string word = space == std::string::npos ? rest : rest.substr(0, space);
    AppendLimited(out, word);
    AppendLimited(out, " ");
    rest.erase(0, space == std::string::npos ? rest.size() : space + 1);
    ++taken;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// Decimal digits of a signed 32-bit value.
std::string NumberText(int32_t value) { return std::to_string(value); }

// Four upper-case hexadecimal digits.
std::string HexWord(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0x0F];
    value = static_cast<uint16_t>(value >> 4);
  }
  return out;
}

// Upper case of a code page 437 character; accented vowels without a capital lose the accent.
char UpperChar(char ch) {
  uint8_t c = Byte(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 0x81: c = 0x9A; break;  // u umlaut
    case 0x82: c = 0x90; break;  // e acute
    case 0x83: c = 0x41; break;  // a circumflex
    case 0x84: c = 0x8E; break;  // a umlaut
    case 0x85: c = 0x41; break;  // a grave
    case 0x86: c = 0x8F; break;  // a ring
    case 0x87: c = 0x80; break;  // c cedilla
    case 0x88: c = 0x45; break;  // e circumflex
    case 0x89: c = 0x45; break;  // e umlaut
    case 0x8A: c = 0x45; break;  // e grave
    case 0x8B: c = 0x49; break;  // i umlaut
    case 0x8C: c = 0x49; break;  // i circumflex
    case 0x8D: c = 0x49; break;  // i grave
    case 0x91: c = 0x92; break;  // ae
    case 0x93: c = 0x4F; break;  // o circumflex
    case 0x94: c = 0x99; break;  // o umlaut
    case 0x95: c = 0x4F; break;  // o grave
    case 0x96: c = 0x55; break;  // u circumflex
    case 0x97: c = 0x55; break;  // u grave
    case 0x98: c = 0x59; break;  // y umlaut
    case 0xA0: c = 0x41; break;  // a acute
    case 0xA1: c = 0x49; break;  // i acute
    case 0xA2: c = 0x4F; break;  // o acute
    case 0xA3: c = 0x55; break;  // u acute
    case 0xA4: c = 0xA5; break;  // n tilde
    default: break;
  }
  return static_cast<char>(c);
}

// Lower case of a code page 437 character.
char LowerChar(char ch) {
  uint8_t c = Byte(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  switch (c) {
    case 0x9A: c = 0x81; break;
    case 0x90: c = 0x82; break;
    case 0x8E: c = 0x84; break;
    case 0x8F: c = 0x86; break;
    case 0x80: c = 0x87; break;
    case 0x92: c = 0x91; break;
    case 0x99: c = 0x94; break;
    case 0xA5: c = 0xA4; break;
    default: break;
  }
  return static_cast<char>(c);
}

// Every character through UpperChar.
std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = UpperChar(ch);
  return out;
}

// Capital at the start of every word (after a space or "-"), small letters elsewhere.
std::string ProperName(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '-';
    out[i] = wordStart ? UpperChar(text[i]) : LowerChar(text[i]);
  }
  return out;
}

// The text without its trailing spaces.
std::string TrimTrailing(std::string_view text) {
  std::string_view::size_type last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// The standard integer conversion: the value, or 0 and the offending position.
int32_t ValInteger(std::string_view text, int& errorPos) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Nothing left to convert: the error lies just past the end.
  if (i >= text.size()) {
    errorPos = static_cast<int>(i) + 1;
    return 0;
  }
  // Decimal values must fit 32 bits signed; hexadecimal ones 32 bits unsigned.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    uint64_t next = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d < 0 ? 0 : d);
    if (d < 0 || next > limit) {
      errorPos = static_cast<int>(i) + 1;
      return 0;
    }
    value = next;
  }
  errorPos = 0;
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}
