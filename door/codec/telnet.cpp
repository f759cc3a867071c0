// The telnet protocol: a small state machine over the received bytes, and
// the option states of both sides, so that every request is answered at most
// once and no negotiation loops.
#include "door/codec/telnet.h"

using namespace telnet;

namespace {

constexpr uint8_t kCr = 13, kLf = 10, kNul = 0;

// Options the door takes on its own side: it sends 8-bit bytes, echoes what
// the caller types, and never sends go-ahead.
bool DoorDoes(uint8_t option) { return option == kBinary || option == kEcho || option == kSga; }
// Options the door lets the other side take: 8-bit bytes, no go-ahead.
bool DoorLets(uint8_t option) { return option == kBinary || option == kSga; }

}  // namespace

// The offers of character mode, when the door makes them.
std::string Telnet::Start() {
  std::string out;
  if (!offer_) return out;
  for (uint8_t option : {kEcho, kSga}) {
    us_[option] |= kAsked;
    Say(out, kWill, option);
  }
  return out;
}

// One command of three bytes to the other side.
void Telnet::Say(std::string& reply, uint8_t verb, uint8_t option) {
  reply += static_cast<char>(kIac);
  reply += static_cast<char>(verb);
  reply += static_cast<char>(option);
}

// A request or an answer of the other side. An answer to the door's own
// request is not answered; a request that changes nothing is not answered;
// what the door does not support is refused once per request.
void Telnet::Negotiate(uint8_t verb, uint8_t option, std::string& reply) {
  bool ours = verb == kDo || verb == kDont;
  uint8_t& state = ours ? us_[option] : him_[option];
  bool asked = (state & kAsked) != 0;
  state = static_cast<uint8_t>(state & ~kAsked);
  bool on = (state & kOn) != 0;
  bool wantsOn = verb == kDo || verb == kWill;
  bool supported = ours ? DoorDoes(option) : DoorLets(option);
  if (wantsOn && !supported) {
    Say(reply, ours ? kWont : kDont, option);
    return;
  }
  if (wantsOn == on) return;
  state = wantsOn ? kOn : 0;
  if (!asked) Say(reply, ours ? (wantsOn ? kWill : kWont) : (wantsOn ? kDo : kDont), option);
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
      case State::kSubIac:
        state_ = b == kSe ? State::kData : State::kSub;
        break;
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
