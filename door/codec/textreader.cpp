// Lines and numbers of a text, the way a Pascal runtime reads them.
#include "door/codec/textreader.h"

#include <utility>

namespace {
// The end-of-file mark of DOS text files.
constexpr char kCtrlZ = 26;
}  // namespace

// Read content from its start.
void TextReader::Reset(std::string content, bool ctrlZEnds) {
  text_ = std::move(content);
  pos_ = 0;
  end_ = ctrlZEnds ? text_.find(kCtrlZ) : std::string::npos;
  if (end_ == std::string::npos) end_ = text_.size();
}

// The next byte without taking it; -1 at the end.
int TextReader::Peek() const { return pos_ < end_ ? static_cast<unsigned char>(text_[pos_]) : -1; }

// The next byte; -1 at the end.
int TextReader::Get() {
  int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

// The rest of the current line, cut to max characters; the line end skipped.
std::string TextReader::ReadLine(std::size_t max) {
  std::string s;
  for (;;) {
    int c = Get();
    if (c < 0) break;
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (s.size() < max) s.push_back(static_cast<char>(c));
  }
  return s;
}

// A signed 16-bit number on its line.
int16_t TextReader::ReadNumberLine(bool& ok) {
  ok = true;
  int c = Peek();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    Get();
    c = Peek();
  }
  if (c < 0) return 0;
  std::string token;
  while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
    token.push_back(static_cast<char>(Get()));
    c = Peek();
  }
  ReadLine(0);
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) {
    ok = false;
    return 0;
  }
  long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') {
      ok = false;
      return 0;
    }
    value = value * 10 + (token[i] - '0');
    if (value > 32768) {
      ok = false;
      return 0;
    }
  }
  if (negative) value = -value;
  if (value > 32767) {
    ok = false;
    return 0;
  }
  return static_cast<int16_t>(value);
}
