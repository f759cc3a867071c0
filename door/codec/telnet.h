// The telnet protocol of a caller's line: commands and option negotiations
// taken out of the received bytes (also when a sequence is split over several
// reads) and answered, the byte 255 doubled on the way out, and an Enter sent
// as CR NUL or CR LF given as one CR. Everything else passes unchanged.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telnet {
inline constexpr uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
                         kIac = 255;
inline constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3;
// How often the other side may have an option switched on at its request
// (per option and side); later requests to switch it on are refused, so a
// peer that keeps changing its mind cannot keep the negotiation going.
inline constexpr uint8_t kMaxSwitchesOn = 3;
}  // namespace telnet

class Telnet {
 public:
  // offer: the door asks for character mode at the start (it will echo and
  // suppress go-ahead), as a standard telnet client needs; without it the
  // door only answers what the other side asks.
  explicit Telnet(bool offer) : offer_(offer) {}

  // What the door sends before anything else.
  std::string Start();
  // Decode n received bytes: the game's bytes go to data (room for n), the
  // answers to the other side are appended to reply; returns how many data
  // bytes there are.
  size_t Decode(const uint8_t* in, size_t n, uint8_t* data, std::string& reply);
  // The game's bytes as they go on the line: every 255 doubled, appended to out.
  static void Encode(const uint8_t* in, size_t n, std::string& out);
  // Ask for an option on or off, on the door's side (ours) or the other's;
  // the request, when one is to be sent now, is appended to out. A request
  // made while the other side still has to answer an earlier one is queued
  // and sent once that answer has come.
  void Ask(bool ours, uint8_t option, bool on, std::string& out);

  // Whether an option is on: on the door's side (us) or on the other side.
  bool Us(uint8_t option) const { return us_[option].state == Q::kYes; }
  bool Him(uint8_t option) const { return him_[option].state == Q::kYes; }

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  // The state of one side of an option: off, on, or a request of the door's
  // waiting for its answer, with the opposite request queued behind it.
  enum class Q : uint8_t { kNo, kYes, kWantNo, kWantYes };
  struct Side {
    Q state = Q::kNo;
    bool opposite = false;
    uint8_t switchesOn = 0;  // times it went on at the other side's request
  };

  void Negotiate(uint8_t verb, uint8_t option, std::string& reply);

  bool offer_;
  State state_ = State::kData;
  uint8_t verb_ = 0;
  bool afterCr_ = false;
  std::array<Side, 256> us_{}, him_{};
};
