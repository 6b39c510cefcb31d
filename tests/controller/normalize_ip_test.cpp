#include "controller/normalize_ip.h"

#include <gtest/gtest.h>

namespace veltrax {
namespace {

struct IpCase {
  const char* text;
  const char* expected;  // empty: refused
};

TEST(NormalizeIp, CanonicalFormOrRefusal) {
  const IpCase cases[] = {
      {"192.168.1.10", "192.168.1.10"},
      {" 192 . 168 . 001 . 10 ", "192.168.1.10"},
      {"\t10.\r0.0.7\n", "10.0.0.7"},
      {"000.0.00.0254", "0.0.0.254"},
      {"0.0.0.0", "0.0.0.0"},
      {"254.254.254.254", "254.254.254.254"},
      // 255 in any position
      {"192.168.1.255", ""},
      {"255.1.1.1", ""},
      {"1.255.1.1", ""},
      {"1.1.255.1", ""},
      {"1.1.1.256", ""},
      {"1.1.1.99999999999999999999", ""},
      // shape
      {"192.168.1", ""},
      {"192.168.1.10.5", ""},
      {"192.168.1.", ""},
      {".168.1.10", ""},
      {"192..1.10", ""},
      {"", ""},
      {"...", ""},
      // characters other than digits inside a part
      {"192.168.1.1a", ""},
      {"192.168.x.10", ""},
      {"192.168.1 0.10", ""},
      {"192.168.-1.10", ""},
      {"+192.168.1.10", ""},
      {"scale-1.local", ""},
  };
  for (const IpCase& c : cases) {
    EXPECT_EQ(NormalizeIp(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace veltrax
