#include "controller/scale_list_tokens.h"

#include <gtest/gtest.h>

#include <string>

#include "handoff/worker_job.h"

namespace veltrax {
namespace {

struct ListCase {
  const char* list;
  std::vector<int> expected;
};

// Leading blanks and a plus sign are allowed, and reading stops at the first character that is no
// digit, so "1-3" gives 1. Values outside 1 to 255 are dropped without an error, and duplicates
// stay. The 7-character limit counts blanks and zeros: "000000012" is read as 0000000 and dropped.
TEST(ParseScaleNoList, TokenRules) {
  const ListCase cases[] = {
      {"1,2,3", {1, 2, 3}},
      {"1,,3", {1, 3}},
      {"0,256,abc", {}},
      {"", {}},
      {",", {}},
      {"1, 5", {1, 5}},
      {" 5", {5}},
      {"\t5", {5}},
      {"7x", {7}},
      {"12 ", {12}},
      {"x7", {}},
      {"5,5", {5, 5}},
      {"+3", {3}},
      {"-3", {}},
      {"+", {}},
      {"- 3", {}},
      {"255,1", {255, 1}},
      {"007", {7}},
      {"1;2", {1}},
      {"1-3", {1}},
      // only the first 7 characters of a token are read
      {"000000012", {}},
      {"0000012", {12}},
      {"      9", {9}},
      {"       9", {}},
      {"1234567890,4", {4}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(ParseScaleNoList(c.list), c.expected) << '"' << c.list << '"';
  }
}

// The 255 nines and the 5 fill the rows exactly.
TEST(ParseScaleNoList, StopsAtTheRowCapacity) {
  std::string list;
  for (int i = 0; i < kMaxScaleRows - 1; ++i) list += "9,";
  list += "5,10,11";
  const std::vector<int> numbers = ParseScaleNoList(list);
  ASSERT_EQ(numbers.size(), static_cast<size_t>(kMaxScaleRows));
  EXPECT_EQ(numbers[kMaxScaleRows - 2], 9);
  EXPECT_EQ(numbers.back(), 5);  // the 256th scale; 10 and 11 are beyond the rows
}

// The limit counts accepted numbers, not tokens, so the 9 behind 300 bad tokens is still found.
TEST(ParseScaleNoList, SkippedTokensDoNotCountTowardsTheCapacity) {
  std::string list;
  for (int i = 0; i < 300; ++i) list += "x,";
  list += "9";
  EXPECT_EQ(ParseScaleNoList(list), std::vector<int>{9});
}

}  // namespace
}  // namespace veltrax
