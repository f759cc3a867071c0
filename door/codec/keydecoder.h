// The key decoder: the bytes a terminal sends for its keys, turned into
// the PC's keys. It keeps no globals and makes no system call; the time of
// each byte comes from its caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// Turns the bytes a terminal sends into PC keys: ordinary bytes as they are,
// escape sequences of function, cursor and Alt keys as 0 and a second code,
// a letter with the high bit set (meta sends 8 bits) as its Alt key, as a
// byte or in UTF-8, until the terminal says it sends Alt keys with an Esc. A
// sequence may come in pieces, each within kSequenceGapMs of the one before;
// an Esc that nothing follows in that time is the key Esc.
class KeyDecoder {
 public:
  static constexpr int64_t kSequenceGapMs = 100;
  // One byte from the terminal, come at nowMs (milliseconds of any steady clock).
  void Feed(uint8_t b, int64_t nowMs);
  // Finish the pending sequence when its next byte is overdue at nowMs.
  void Expire(int64_t nowMs);
  // No further byte will come: finish the sequence that is pending.
  void Timeout();
  // A sequence is begun and not finished.
  bool Pending() const { return !seq_.empty() || discarding_ || !utf8_.empty(); }
  // The first time at which a pending sequence is overdue.
  int64_t Deadline() const { return last_ + kSequenceGapMs + 1; }
  // Decoded key bytes, oldest first.
  std::deque<uint8_t> keys;

 private:
  void Take(uint8_t b);
  bool Complete() const;
  void Finish();
  bool FeedUtf8(uint8_t b);
  void DropUtf8();
  std::string seq_;
  bool discarding_ = false;   // inside an overlong sequence, dropped to its end
  std::string utf8_;          // a UTF-8 character begun
  size_t utf8Length_ = 0;     // the bytes it has when complete
  int64_t last_ = 0;          // when the last byte came
  bool metaEscapes_ = false;  // the terminal said it sends Alt keys with an Esc
};

// The second code of a complete sequence after ESC ("[A", "OP", "c"), 0 when unknown.
uint8_t LookupKeySequence(std::string_view afterEsc);
