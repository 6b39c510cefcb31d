// What --verify makes of a receive beside the state the last sync
// recorded: a record whose receive and recorded digest disagree is sent
// again, since a receive need not show every byte the scale holds (an item
// sent in the extended layout, received in the standard one).
#include "veltrax/sync_verify.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veltrax::tool {
namespace {

ScaleState StateOf(bool known, const std::map<std::string, std::string>& records) {
  ScaleState state;
  state.known = known;
  state.records = records;
  return state;
}

TEST(SyncVerify, ARecordWhoseReceiveDisagreesWithWhatWasSentIsUnknown) {
  const std::string u = kUnknownDigest;
  struct Case {
    const char* name;
    ScaleState recorded;
    std::map<std::string, std::string> received, after;
  };
  const Case cases[] = {
      {"the same digests stand",
       StateOf(true, {{"1", "a"}, {"2", "b"}}),
       {{"1", "a"}, {"2", "b"}},
       {{"1", "a"}, {"2", "b"}}},
      {"a digest that disagrees becomes unknown",
       StateOf(true, {{"1", "extended"}, {"2", "b"}}),
       {{"1", "standard"}, {"2", "b"}},
       {{"1", u}, {"2", "b"}}},
      {"a record the state lacks or holds unknown keeps its receive",
       StateOf(true, {{"2", u}}),
       {{"1", "a"}, {"2", "b"}},
       {{"1", "a"}, {"2", "b"}}},
      {"a record the scale lost is not brought back",
       StateOf(true, {{"1", "a"}, {"3", "c"}}),
       {{"1", "a"}},
       {{"1", "a"}}},
      {"an unknown state vouches for nothing",
       StateOf(false, {{"1", "x"}}),
       {{"1", "a"}},
       {{"1", "a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleState received = StateOf(true, c.received);
    DistrustDisagreements(c.recorded, &received);
    EXPECT_TRUE(received.known);
    EXPECT_EQ(received.records, c.after);
  }
}

}  // namespace
}  // namespace veltrax::tool
