/*
 * Checks which converter a table number leads to, with and without a test override. Overrides
 * outlive the call that sets them, so the test removes its own at the end.
 */
#include "records/converter_registry.h"

#include <gtest/gtest.h>

namespace veltrax::records {
namespace {

int32_t SevenFrames(const ConverterInput&) { return 7; }
int32_t NoHostFile(const ConverterInput&) { return -1; }

TEST(ConverterRegistry, OverridesStandInFrontOfTheListUntilTakenAway) {
  constexpr int32_t kUnlisted = 4321;
  ASSERT_EQ(FindConverter(kUnlisted), nullptr);
  // Each call returns the override it replaces, and null when there was none.
  EXPECT_EQ(OverrideConverterForTests(kUnlisted, SevenFrames), nullptr);
  ASSERT_EQ(FindConverter(kUnlisted), SevenFrames);
  EXPECT_EQ(FindConverter(kUnlisted)(ConverterInput{}), 7);
  EXPECT_EQ(OverrideConverterForTests(kUnlisted, NoHostFile), SevenFrames);
  EXPECT_EQ(FindConverter(kUnlisted), NoHostFile);
  // A null converter removes the override, and the lookup falls back to the list.
  EXPECT_EQ(OverrideConverterForTests(kUnlisted, nullptr), NoHostFile);
  EXPECT_EQ(FindConverter(kUnlisted), ListedConverter(kUnlisted));
}

TEST(ConverterRegistry, TablesThatAreNeverSentHaveNoConverter) {
  for (int32_t table : {1204, 1215, 1217, 1218, 1230, 1231, 1262, 1818, 1992, 0, -1})
    EXPECT_EQ(FindConverter(table), nullptr) << table;
}

}  // namespace
}  // namespace veltrax::records
