/*
 * Checks that NormalizeIp turns a text into four plain decimal parts or refuses it with an empty
 * result, and that WhyNotIpv4 explains each refusal. The first table runs both functions on every
 * text so that they cannot disagree; the second fixes the wording of the reasons.
 */
#include "controller/normalize_ip.h"

#include <gtest/gtest.h>

namespace veltrax {
namespace {

// EveryRefusalSaysWhy uses the same struct with the reason in `expected`, where it is not empty.
struct IpCase {
  const char* text;
  const char* expected;  // empty: refused
};

// Blanks, tabs and line breaks around a part are dropped, and so are leading zeros: " 001 "
// becomes 1. A blank between digits, as in "1 0", refuses the text.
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
    // A refusal always has its reason, an address never has one.
    EXPECT_EQ(WhyNotIpv4(c.text).empty(), *c.expected != '\0') << '"' << c.text << '"';
  }
}

// A text with letters gets the host name reason, even with four parts. Only the first three dots
// split, so "192.168.1.10.5" has "10.5" as its part 4.
TEST(NormalizeIp, EveryRefusalSaysWhy) {
  const char* const kNoNames =
      "host names are not taken, only an IPv4 address (four numbers 0 to 254 joined by dots)";
  const IpCase cases[] = {
      {"999.0.0.1", "its part 1 (999) is above 254"},
      {"192.168.1.255", "its part 4 (255) is above 254"},
      {"1.1.1.99999999999999999999", "its part 4 (99999999999999999999) is above 254"},
      {"localhost", kNoNames},
      {"scale-1.local", kNoNames},
      {"192.168.x.10", kNoNames},
      {"192.168.1", "it is not four numbers joined by dots"},
      {"", "it is not four numbers joined by dots"},
      {"192..1.10", "its part 2 is empty"},
      {"192.168.1.10.5", "its part 4 (10.5) is not a decimal number"},
      {"192.168.-1.10", "its part 3 (-1) is not a decimal number"},
  };
  for (const IpCase& c : cases) {
    EXPECT_EQ(WhyNotIpv4(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace veltrax
