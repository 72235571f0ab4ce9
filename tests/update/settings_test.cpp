#include "update/net/update_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using update::net::Ipv4Address;

TEST(UpdateSettings, DefaultsReachNobody) {
  EXPECT_EQ(update::net::DefaultResolver(), (Ipv4Address{192, 0, 2, 53}));
  for (const char* host :
       {update::net::UpdateHost(), update::net::SecondUpdateHost(), update::net::IndexHost()})
    EXPECT_TRUE(std::string(host).ends_with(".invalid")) << host;
}

TEST(UpdateSettings, TextToIpv4) {
  struct Case {
    const char* text;
    bool ok;
    Ipv4Address address;
  } cases[] = {
      {"10.0.0.1", true, {10, 0, 0, 1}},
      {" \t255.255.255.255", true, {255, 255, 255, 255}},
      {"1.2.3.4 trailing", true, {1, 2, 3, 4}},
      {"1.2.3.256", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1..3.4", false, {}},
      {"1.2.3.4x", false, {}},
      {"", false, {}},
      {"99999999999.1.1.1", false, {}},
  };
  for (const Case& c : cases) {
    Ipv4Address out{7, 7, 7, 7};
    EXPECT_EQ(update::net::ParseIpv4(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, (c.ok ? c.address : Ipv4Address{7, 7, 7, 7})) << c.text;
  }
}

}  // namespace
