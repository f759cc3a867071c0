// Colours named in full for a UTF-8 caller.
#include "door/codec/sgr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/codec/cp437.h"

namespace {

constexpr uint8_t kEsc = 27;
// The longest sequence held; a longer one goes out as it came.
constexpr std::size_t kMaxHeld = 32;

// The numbers of a sequence's parameters ("1;33;40"); an empty one is 0.
std::vector<int> Parameters(std::string_view params) {
  std::vector<int> out{0};
  for (char c : params) {
    if (c == ';')
      out.push_back(0);
    else if (out.back() < 1000)
      out.back() = out.back() * 10 + (c - '0');
  }
  return out;
}

// Apply a select-graphic-rendition's parameters to the state.
void Apply(SgrState& st, std::string_view params) {
  std::vector<int> p = Parameters(params);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      SgrState fresh;
      fresh.named = st.named;
      fresh.held = st.held;
      st = fresh;
    } else if (n == 1) {
      st.bold = true;
    } else if (n == 4) {
      st.underline = true;
    } else if (n == 5 || n == 6) {
      st.blink = true;
    } else if (n == 7) {
      st.reverse = true;
    } else if (n == 22) {
      st.bold = false;
    } else if (n == 24) {
      st.underline = false;
    } else if (n == 25) {
      st.blink = false;
    } else if (n == 27) {
      st.reverse = false;
    } else if (n >= 30 && n <= 37) {
      st.fore = PcToAnsi[n - 30];
    } else if (n == 39) {
      st.fore = 7;
    } else if (n >= 40 && n <= 47) {
      st.back = PcToAnsi[n - 40];
    } else if (n == 49) {
      st.back = 0;
    } else if (n >= 90 && n <= 97) {
      st.fore = PcToAnsi[n - 90];
      st.bold = true;
    } else if (n >= 100 && n <= 107) {
      st.back = PcToAnsi[n - 100];
    } else if (n == 38 || n == 48) {
      // 256 colours or RGB: this stream keeps to the PC's sixteen; skipped.
      i += i + 1 < p.size() && p[i + 1] == 5 ? 2 : i + 1 < p.size() && p[i + 1] == 2 ? 4 : 0;
    }
  }
}

// Whether a complete sequence after ESC [ is a select-graphic-rendition
// with plain parameters (digits and semicolons only).
bool PlainSgr(std::string_view afterCsi) {
  if (afterCsi.empty() || afterCsi.back() != 'm') return false;
  for (char c : afterCsi.substr(0, afterCsi.size() - 1))
    if ((c < '0' || c > '9') && c != ';') return false;
  return true;
}

// Name the colours before the first thing drawn, unless a colour came first.
void NameFirst(SgrState& st, std::string& out) {
  if (st.named) return;
  st.named = true;
  out += SgrOf(st);
}

}  // namespace

// The sequence naming the colours of the state.
std::string SgrOf(const SgrState& st) {
  std::string s = "\x1b[0";
  if (st.bold) s += ";1";
  if (st.underline) s += ";4";
  if (st.blink) s += ";5";
  if (st.reverse) s += ";7";
  s += ';';
  s += std::to_string((st.bold ? 90 : 30) + PcToAnsi[st.fore]);
  s += ';';
  s += std::to_string(40 + PcToAnsi[st.back]);
  s += 'm';
  return s;
}

// One byte of the stream.
bool SgrTake(SgrState& st, uint8_t b, std::string& out) {
  std::string& held = st.held;
  if (held.empty()) {
    if (b == kEsc) {
      held.push_back(static_cast<char>(b));
      return true;
    }
    NameFirst(st, out);
    return false;
  }
  if (held.size() == 1) {
    if (b == '[') {
      held.push_back('[');
      return true;
    }
  } else if (b >= 0x20 && b <= 0x3F && held.size() < kMaxHeld) {
    held.push_back(static_cast<char>(b));
    return true;
  } else if (b >= 0x40 && b <= 0x7E) {
    held.push_back(static_cast<char>(b));
    std::string_view afterCsi = std::string_view(held).substr(2);
    if (PlainSgr(afterCsi)) {
      Apply(st, afterCsi.substr(0, afterCsi.size() - 1));
      st.named = true;
      out += SgrOf(st);
    } else {
      NameFirst(st, out);
      out += held;
    }
    held.clear();
    return true;
  }
  // Not part of the sequence: it goes out as it came, and b counts on its own.
  NameFirst(st, out);
  out += held;
  held.clear();
  return SgrTake(st, b, out);
}
