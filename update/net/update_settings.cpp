#include "update/net/update_settings.h"

namespace update::net {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr unsigned kMaxPart = 255;
}  // namespace

const char* UpdateHost() { return SETUP_UPDATE_HOST; }
const char* SecondUpdateHost() { return SETUP_UPDATE_HOST_2; }
const char* IndexHost() { return SETUP_UPDATE_INDEX_HOST; }

Ipv4Address DefaultResolver() {
  Ipv4Address a{};
  ParseIpv4(SETUP_UPDATE_RESOLVER, &a);
  return a;
}

bool ParseIpv4(const char* text, Ipv4Address* out) {
  while (IsBlank(*text)) text++;
  Ipv4Address a{};
  for (int part = 0; part < 4; part++) {
    if (part > 0) {
      if (*text != '.' || !IsDigit(text[1])) return false;
      text++;
    }
    if (!IsDigit(*text)) return false;
    unsigned v = 0;
    while (IsDigit(*text)) {
      v = v * 10 + unsigned(*text++ - '0');
      if (v > kMaxPart) return false;
    }
    a.bytes[part] = uint8_t(v);
  }
  if (*text && !IsBlank(*text)) return false;
  *out = a;
  return true;
}

}  // namespace update::net
