/*
 * Checks, from a table of first bytes, how many bytes make a reply whole, or that it is taken as
 * it came when it is of another kind or cannot fit the buffer.
 */
#include "transport/reply_extent.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrax {
namespace {

TEST(ReplyExtent, WhatCompletesAReply) {
  const struct {
    const char* what;
    std::vector<uint8_t> head;
    int received;
    int capacity;
    // The Length is little-endian: 0x80, 0x05 is 1408. After first byte 102 the total is Length +
    // 10, so 1418; after 2 it is Length + 9, so 32 gives 41.
    int expected;
  } cases[] = {
      {"scale reply, Length 8", {102, 2, 8, 0, 0}, 5, 1500, 18},
      {"scale reply, Length 1408", {102, 2, 0x80, 0x05, 7}, 5, 1500, 1418},
      {"login answer, Length 32", {2, 32, 0, 1, 0}, 5, 1500, 41},
      {"mark only: wait for the Length", {102, 0, 0, 0, 0}, 1, 1500, 5},
      {"start mark only", {2, 0, 0, 0, 0}, 3, 1500, 5},
      {"other first byte: as it is", {0x55, 2, 8, 0, 0}, 3, 1500, 3},
      {"zero first byte", {0, 0, 0, 0, 0}, 14, 1500, 14},
      {"announced beyond the buffer: as it is, never waited for", {102, 2, 100, 0, 0}, 5, 50, 5},
      {"Length 65535 can never fit 1500 bytes", {102, 2, 0xFF, 0xFF, 0}, 20, 1500, 20},
      {"login answer beyond the buffer", {2, 0xFF, 0xFF, 1, 0}, 5, 1500, 5},
      {"announced exactly the buffer", {102, 2, 40, 0, 0}, 5, 50, 50},
      {"tiny buffer", {102, 0, 0, 0, 0}, 2, 3, 3},
      {"more than announced arrived", {102, 2, 8, 0, 0}, 30, 1500, 18},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer = c.head;
    buffer.resize(64, 0);
    EXPECT_EQ(ReplyExtent(buffer.data(), c.received, c.capacity), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace veltrax
