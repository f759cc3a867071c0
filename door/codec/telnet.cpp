// The telnet protocol: a small state machine over the received bytes, and
// for each option and side the state of its negotiation (off, on, or a
// request of the door's waiting for its answer, with the opposite request
// queued), so that every request is answered at most once and no
// negotiation loops.
#include "door/codec/telnet.h"

using namespace telnet;

namespace {

constexpr uint8_t kCr = 13, kLf = 10, kNul = 0;

// Options the door takes on its own side: it sends 8-bit bytes, echoes what
// the caller types, and never sends go-ahead.
bool DoorDoes(uint8_t option) { return option == kBinary || option == kEcho || option == kSga; }
// Options the door lets the other side take: 8-bit bytes, no go-ahead.
bool DoorLets(uint8_t option) { return option == kBinary || option == kSga; }

// One command of three bytes to the other side: for the door's side (ours)
// WILL or WONT, for the other side DO or DONT.
void Say(std::string& out, bool ours, bool on, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(ours ? (on ? kWill : kWont) : (on ? kDo : kDont));
  out += static_cast<char>(option);
}

}  // namespace

// The offers of character mode, when the door makes them.
std::string Telnet::Start() {
  std::string out;
  if (!offer_) return out;
  for (uint8_t option : {kEcho, kSga}) Ask(true, option, true, out);
  return out;
}

// A request of the door's: sent when the option is the other way and nothing
// is pending; queued behind a pending request for the opposite; a queued
// opposite is dropped when the pending request is this one again.
void Telnet::Ask(bool ours, uint8_t option, bool on, std::string& out) {
  Side& side = ours ? us_[option] : him_[option];
  const Q want = on ? Q::kWantYes : Q::kWantNo, against = on ? Q::kWantNo : Q::kWantYes;
  if (side.state == (on ? Q::kNo : Q::kYes)) {
    side.state = want;
    Say(out, ours, on, option);
  } else if (side.state == against) {
    side.opposite = true;
  } else if (side.state == want) {
    side.opposite = false;
  }
}

// A request or an answer of the other side, by the option's state: a request
// for what is in force is not answered, an answer to the door's request is
// not answered (unless a queued request goes out now), and a request to
// switch on what the door does not support, or what the other side has
// switched on too often, is refused.
void Telnet::Negotiate(uint8_t verb, uint8_t option, std::string& reply) {
  const bool ours = verb == kDo || verb == kDont;
  const bool on = verb == kDo || verb == kWill;
  Side& side = ours ? us_[option] : him_[option];
  const Q want = on ? Q::kWantYes : Q::kWantNo, against = on ? Q::kWantNo : Q::kWantYes;
  if (side.state == (on ? Q::kNo : Q::kYes)) {
    // A request for a change: off is always taken, on when supported.
    const bool take =
        !on || ((ours ? DoorDoes(option) : DoorLets(option)) && side.switchesOn < kMaxSwitchesOn);
    if (take) {
      side.state = on ? Q::kYes : Q::kNo;
      if (on) ++side.switchesOn;
    }
    Say(reply, ours, on && take, option);
  } else if (side.state == want) {
    // The door's request agreed to; a queued opposite goes out now.
    side.state = side.opposite ? against : on ? Q::kYes : Q::kNo;
    if (side.opposite) Say(reply, ours, !on, option);
    side.opposite = false;
  } else if (side.state == against) {
    // The door's request refused, or crossed by the other side's opposite
    // one: off, or on when the door's queued wish is on and so is the other side.
    side.state = side.opposite && on ? Q::kYes : Q::kNo;
    side.opposite = false;
  }
}

// Take the commands out of the received bytes and answer the negotiations.
size_t Telnet::Decode(const uint8_t* in, size_t n, uint8_t* data, std::string& reply) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else if (afterCr_ && (b == kNul || b == kLf)) {
          afterCr_ = false;
        } else {
          afterCr_ = b == kCr;
          data[out++] = b;
        }
        break;
      case State::kIac:
        state_ = State::kData;
        if (b == kIac) {
          afterCr_ = false;
          data[out++] = b;
        } else if (b >= kWill) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
        }
        // Any other command (NOP, go-ahead, break, interrupt...) means nothing to a door.
        break;
      case State::kOption:
        Negotiate(verb_, b, reply);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac: state_ = b == kSe ? State::kData : State::kSub; break;
    }
  }
  return out;
}

// Every 255 doubled.
void Telnet::Encode(const uint8_t* in, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    out += static_cast<char>(in[i]);
    if (in[i] == kIac) out += static_cast<char>(kIac);
  }
}
