// The caller's line named by the text of the environment variable FOSSIL.
#include <charconv>
#include <climits>

#include "door/platform/lines/lines.h"

namespace {

// A decimal number from lo to hi, the whole text; -1 when it is not one.
long Number(std::string_view text, long lo, long hi) {
  long n = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi)
    return -1;
  return n;
}

// A port number's text, or empty when it is not one.
std::string PortText(std::string_view text) {
  return Number(text, 1, 65535) < 0 ? std::string() : std::string(text);
}

// Split "HOST:PORT" at its last colon; a host in brackets ("[::1]") loses them.
bool SplitHostPort(std::string_view text, std::string& host, std::string& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  host = std::string(text.substr(0, colon));
  port = PortText(text.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return !host.empty() && !port.empty();
}

// A line kind whose port never opens, for a text that names nothing usable.
LineKind Unusable(std::string name, std::string why) {
  LineKind kind;
  kind.name = std::move(name);
  kind.open = [why](uint16_t, LineEnds&, std::string& reason) {
    reason = why;
    return false;
  };
  return kind;
}

// The kind a text names.
LineKind KindOf(const std::string& text) {
  std::string_view t = text;
  auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (t.substr(0, prefix.size()) != prefix) return std::nullopt;
    return t.substr(prefix.size());
  };
  if (t == "stdio" || t == "stdio:raw") return StdioLineKind(0, 1, t == "stdio:raw");
  if (t == "serial") return SerialLineKind("");
  if (!t.empty() && t.front() == '/') return SerialLineKind(text);
  for (bool socket : {false, true}) {
    if (auto n = after(socket ? "socket:" : "fd:")) {
      long fd = Number(*n, 0, INT_MAX);
      if (fd < 0) return Unusable(text, "not a descriptor number");
      return FdLineKind(static_cast<int>(fd), socket);
    }
  }
  std::string host, port;
  if (auto rest = after("tcp:")) {
    if (!SplitHostPort(*rest, host, port)) return Unusable(text, "not HOST:PORT");
    return TcpLineKind(host, port);
  }
  if (auto rest = after("listen:")) {
    if (rest->find(':') == std::string_view::npos) {
      host = "127.0.0.1";
      port = PortText(*rest);
      if (port.empty()) return Unusable(text, "not a port number");
    } else if (!SplitHostPort(*rest, host, port)) {
      return Unusable(text, "not PORT or ADDR:PORT");
    }
    std::string why;
    std::optional<LineKind> kind = ListenLineKind(host, port, why);
    if (!kind) return Unusable(text, why);
    return *kind;
  }
  return Unusable(text, "names no kind of line");
}

}  // namespace

// The line of a FOSSIL text; none when the text is not there.
std::unique_ptr<DescriptorLine> MakeLine(std::optional<std::string_view> fossil) {
  if (!fossil || fossil->empty()) return nullptr;
  return std::make_unique<DescriptorLine>(KindOf(std::string(*fossil)));
}
