// The key decoder: escape sequences of function, cursor and Alt keys, meta
// letters and UTF-8 characters, each turned into its PC key.
#include "door/codec/keydecoder.h"

#include <cctype>

#include "door/codec/cp437.h"

namespace {

// The longest sequence taken; anything longer is dropped.
constexpr size_t kMaxSequence = 16;

// A terminal's sequence after ESC and the PC's second code for its key.
struct KeySequence {
  std::string_view afterEsc;
  uint8_t code;
};

// xterm, VT220, rxvt and the linux console; Alt keys as ESC and the key.
constexpr KeySequence kSequences[] = {
    // F1 to F4 as VT100 and VT220 send them.
    {"OP", 59},
    {"OQ", 60},
    {"OR", 61},
    {"OS", 62},
    {"[11~", 59},
    {"[12~", 60},
    {"[13~", 61},
    {"[14~", 62},
    // F5 to F12.
    {"[15~", 63},
    {"[17~", 64},
    {"[18~", 65},
    {"[19~", 66},
    {"[20~", 67},
    {"[21~", 68},
    {"[23~", 133},
    {"[24~", 134},
    // The linux console's F1 to F5, and F1 to F4 as CSI P to S.
    {"[[A", 59},
    {"[[B", 60},
    {"[[C", 61},
    {"[[D", 62},
    {"[[E", 63},
    {"[P", 59},
    {"[Q", 60},
    {"[R", 61},
    {"[S", 62},
    // Cursor keys in normal and application mode.
    {"[A", 72},
    {"[B", 80},
    {"[C", 77},
    {"[D", 75},
    {"OA", 72},
    {"OB", 80},
    {"OC", 77},
    {"OD", 75},
    // Home, End, Insert, Delete, Page Up, Page Down.
    // clang-format off
    {"[H", 71}, {"OH", 71}, {"[1~", 71}, {"[7~", 71},
    {"[F", 79}, {"OF", 79}, {"[4~", 79}, {"[8~", 79},
    {"[2~", 82}, {"[3~", 83}, {"[5~", 73}, {"[6~", 81},
    // Shift-Tab.
    {"[Z", 15},
    // Alt and a letter, by the PC's scan codes.
    {"a", 30}, {"b", 48}, {"c", 46}, {"d", 32}, {"e", 18}, {"f", 33}, {"g", 34},
    {"h", 35}, {"i", 23}, {"j", 36}, {"k", 37}, {"l", 38}, {"m", 50}, {"n", 49},
    {"o", 24}, {"p", 25}, {"q", 16}, {"r", 19}, {"s", 31}, {"t", 20}, {"u", 22},
    {"v", 47}, {"w", 17}, {"x", 45}, {"y", 21}, {"z", 44},
    // Alt and a digit, minus or equals.
    {"1", 120}, {"2", 121}, {"3", 122}, {"4", 123}, {"5", 124}, {"6", 125},
    {"7", 126}, {"8", 127}, {"9", 128}, {"0", 129}, {"-", 130}, {"=", 131},
    // Alt and the brackets (ESC [ with nothing after it is Alt-[).
    {"[", 26}, {"]", 27},
};
// clang-format on

}  // namespace

// The second code of a complete sequence; Alt and a capital letter is Alt and the letter.
uint8_t LookupKeySequence(std::string_view afterEsc) {
  std::string key(afterEsc);
  if (key.size() == 1) key[0] = static_cast<char>(std::tolower(key[0]));
  for (const KeySequence& s : kSequences)
    if (s.afterEsc == key) return s.code;
  return 0;
}

namespace {

// The Alt key of a letter sent with the high bit set, 0 for any other byte.
uint8_t MetaLetter(uint8_t b) {
  char c = static_cast<char>(b & 0x7F);
  if ((b & 0x80) == 0 || !std::isalpha(static_cast<unsigned char>(c))) return 0;
  return LookupKeySequence(std::string_view(&c, 1));
}

}  // namespace

// One byte from the terminal into the decoder; a sequence whose byte comes
// too late is finished first.
void KeyDecoder::Feed(uint8_t b, int64_t nowMs) {
  Expire(nowMs);
  last_ = nowMs;
  Take(b);
}

// The pending sequence is finished when its next byte is overdue.
void KeyDecoder::Expire(int64_t nowMs) {
  if (Pending() && nowMs >= Deadline()) Timeout();
}

// One byte, on time.
void KeyDecoder::Take(uint8_t b) {
  if (discarding_) {
    discarding_ = b >= 0x20 && b < 0x40;  // the rest of an overlong sequence
    if (b >= 0x20 && b <= 0x7E) return;
  }
  if (FeedUtf8(b)) return;
  if (seq_.empty()) {
    if (b == 27)
      seq_.push_back(27);
    else if (b == 0)
      keys.insert(keys.end(), {0, 3});  // Ctrl-@, as the PC gives it
    else if (uint8_t alt = MetaLetter(b); alt != 0)
      keys.insert(keys.end(), {0, alt});
    else
      keys.push_back(b == 127 ? 8 : b);  // the Backspace key sends DEL
    return;
  }
  if (seq_.size() == 1 && b == 27) {
    keys.push_back(27);  // Esc twice: the first is a lone Esc
    return;
  }
  if (seq_.size() >= 2 && (b < 0x20 || b > 0x7E)) {
    seq_.clear();  // a control byte cuts the sequence off; it counts on its own
    Take(b);
    return;
  }
  seq_.push_back(static_cast<char>(b));
  if (Complete()) {
    Finish();
  } else if (seq_.size() >= kMaxSequence) {
    seq_.clear();
    discarding_ = true;
  }
}

namespace {

// The code point of a two-byte UTF-8 character.
unsigned CodePointOf2(std::string_view utf8) {
  return ((static_cast<uint8_t>(utf8[0]) & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[1]) & 0x3Fu);
}

}  // namespace

// A UTF-8 character of the terminal becomes its code page 437 character; true
// when b was taken. Until the terminal has said that it sends Alt keys with
// an Esc, a letter with the high bit set ("meta sends 8 bits") is its Alt key
// also as a UTF-8 locale sends it (U+00E3 for Alt-c). A lead byte that no
// continuation follows was such a letter as well.
bool KeyDecoder::FeedUtf8(uint8_t b) {
  if (!utf8_.empty()) {
    if ((b & 0xC0) == 0x80) {
      utf8_.push_back(static_cast<char>(b));
      if (utf8_.size() < utf8Length_) return true;
      unsigned code = utf8_.size() == 2 ? CodePointOf2(utf8_) : 0;
      uint8_t alt = !metaEscapes_ && code >= 0x80 && code <= 0xFF
                        ? MetaLetter(static_cast<uint8_t>(code))
                        : 0;
      uint8_t ch = Cp437FromUtf8(utf8_);
      if (alt != 0)
        keys.insert(keys.end(), {0, alt});
      else if (ch != 0)
        keys.push_back(ch);  // one that code page 437 lacks is dropped
      utf8_.clear();
      return true;
    }
    DropUtf8();  // cut off: b counts on its own
  }
  if (!seq_.empty() || b < 0xC2 || b > 0xF4) return false;
  utf8Length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  utf8_.push_back(static_cast<char>(b));
  return true;
}

// Give up a begun UTF-8 character: a lone lead byte that is a meta letter
// is its Alt key, anything else is dropped.
void KeyDecoder::DropUtf8() {
  uint8_t alt = utf8_.size() == 1 ? MetaLetter(static_cast<uint8_t>(utf8_[0])) : 0;
  if (alt != 0) keys.insert(keys.end(), {0, alt});
  utf8_.clear();
}

// A sequence is complete by its shape: ESC key, ESC O key, ESC [ [ key, or a CSI with its final
// byte.
bool KeyDecoder::Complete() const {
  size_t n = seq_.size();
  if (n < 2) return false;
  if (seq_[1] == 'O') return n >= 3;
  if (seq_[1] != '[') return true;
  if (n == 2) return false;
  if (seq_[2] == '[') return n >= 4;
  unsigned char last = static_cast<unsigned char>(seq_.back());
  return last >= 0x40 && last <= 0x7E;
}

// Turn the finished sequence into its key; an unknown one is dropped whole.
// The terminal's answer that it sends Alt keys with an Esc (mode 1036 set, or
// set for good) is noted.
void KeyDecoder::Finish() {
  if (seq_ == "\x1b[?1036;1$y" || seq_ == "\x1b[?1036;3$y") metaEscapes_ = true;
  uint8_t code = LookupKeySequence(std::string_view(seq_).substr(1));
  if (code != 0) keys.insert(keys.end(), {0, code});
  seq_.clear();
}

// Nothing more came: a lone ESC is Esc, a shorter sequence is taken as it is.
void KeyDecoder::Timeout() {
  discarding_ = false;
  DropUtf8();
  if (seq_.size() == 1) {
    keys.push_back(27);
    seq_.clear();
  } else if (!seq_.empty()) {
    Finish();
  }
}
