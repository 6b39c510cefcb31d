// Sends of the example host data files through the exported functions, as a
// host makes them: what the simulated scale then holds, the 8-bit and UTF-16
// twins, the delete of sent items, and a scale that cannot be reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/quick_recorder.h"
#include "e2e/scale_sim/table_jobs.h"
#include "protocol/byte_order.h"

namespace veltrax::testing {
namespace {

const std::string kStandardLayout;
const std::string kExtendedLayout = "[System]\r\nPluName2Flag=0\r\n";

std::string Slice(const sim::Bytes& record, size_t at, size_t size) {
  return std::string(record.begin() + at, record.begin() + at + size);
}
std::string Padded(std::string bytes, size_t size) {
  bytes.resize(size, '\0');
  return bytes;
}
std::string Utf16Field(const std::u16string& text, size_t size) {
  return Padded(Utf16LeBytes(text, false), size);
}
int32_t I32At(const sim::Bytes& record, size_t at) { return GetI32Le(record.data() + at); }

template <typename Map>
std::vector<typename Map::key_type> Keys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// These look at what reached the scales, not at the dialog's last seconds.
class TableSends : public TableJobs {
  QuickRecorder quick_;
};

TEST_F(TableSends, ItemsInTheStandardLayout) {
  StartScales(1);
  ScopedRecorder recorder;  // its cells: the dialog shows its last texts before it ends
  EXPECT_EQ(SendDataToScale("1", 1207, ExampleFile("table_1207.gbk.txt").c_str(), 0), 0);
  const auto items = sim_.ScaleTables(1).Records(1207);
  ASSERT_EQ(Keys(items), (std::vector<uint32_t>{1001, 1002, 1003}));
  const sim::Bytes& apple = items.at(1001);
  EXPECT_EQ(Slice(apple, 4, 16), Padded(Gbk(u"鲜果01"), 16));
  EXPECT_EQ(Slice(apple, 28, 56), Utf16Field(u"红富士苹果", 56));
  EXPECT_EQ(I32At(apple, 84), 1250);
  EXPECT_EQ(apple[99], 0) << "no extended mark in the standard layout";
  // Flags 41 and 43 set, Choice45 in bits 4 to 6.
  EXPECT_EQ(apple[176], 0x15);
  EXPECT_EQ(items.at(1002)[176], 0x25);
  EXPECT_EQ(items.at(1003)[176], 0x05);
  EXPECT_EQ(I32At(items.at(1003), 84), 1999);
  // The second name is never sent.
  EXPECT_EQ(Slice(apple, 180, 300), std::string(300, '\0'));
  EXPECT_EQ(Result(1), "0");
  EXPECT_TRUE(StartsWith(recorder->Cell(3, 1), u"下发成功, 3 条("));
}

TEST_F(TableSends, ItemsInTheExtendedLayout) {
  StartScales(1, {}, kExtendedLayout);
  EXPECT_EQ(SendDataToScale("1", 1207, ExampleFile("table_1207_extended.gbk.txt").c_str(), 0), 0);
  const auto items = sim_.ScaleTables(1).Records(1207);
  ASSERT_EQ(Keys(items), (std::vector<uint32_t>{2001, 2002}));
  const sim::Bytes& apple = items.at(2001);
  EXPECT_EQ(Slice(apple, 28, 56), Utf16Field(u"红富士苹果", 56));
  EXPECT_EQ(apple[99], 1);
  EXPECT_EQ(I32At(apple, 180), 150);
  EXPECT_EQ(I32At(apple, 184), 200);
  EXPECT_EQ(I32At(apple, 196), 999);
  EXPECT_EQ(items.at(2002)[176], 0x35);
  EXPECT_EQ(Slice(apple, 200, 280), std::string(280, '\0'));
}

TEST_F(TableSends, Table1208) {
  StartScales(1);
  EXPECT_EQ(SendDataToScale("1", 1208, ExampleFile("table_1208.gbk.txt").c_str(), 0), 0);
  const auto records = sim_.ScaleTables(1).Records(1208);
  ASSERT_EQ(Keys(records), (std::vector<uint32_t>{1, 2}));
  const sim::Bytes& breakfast = records.at(1);
  EXPECT_EQ(Slice(breakfast, 4, 56), Utf16Field(u"早餐套餐", 56));
  EXPECT_EQ(I32At(breakfast, 60), 2550);
  EXPECT_EQ(breakfast[64], 3);
  // Entry 1: values 2 and 1, text, value 2.
  EXPECT_EQ(I32At(breakfast, 68 + 76), 2);
  EXPECT_EQ(Slice(breakfast, 68 + 76 + 8, 64), Utf16Field(u"油条", 64));
  EXPECT_EQ(I32At(breakfast, 68 + 76 + 72), 2);
  EXPECT_EQ(Slice(breakfast, 828, 20), Utf16Field(u"套餐A", 20));
  EXPECT_EQ(Slice(breakfast, 848, 20), Utf16Field(u"堂食", 20));
}

TEST_F(TableSends, Table1209) {
  StartScales(1);
  EXPECT_EQ(SendDataToScale("1", 1209, ExampleFile("table_1209.gbk.txt").c_str(), 0), 0);
  const auto records = sim_.ScaleTables(1).Records(1209);
  ASSERT_EQ(Keys(records), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Slice(records.at(1), 4, 1000), Utf16Field(u"欢迎光临\n谢谢惠顾", 1000));
  EXPECT_EQ(Slice(records.at(2), 4, 1000), Utf16Field(u"Keep refrigerated, below 4 °C", 1000));
  EXPECT_EQ(Slice(records.at(3), 4, 1000), Utf16Field(u"保质期\n见包装\u001A", 1000));
}

TEST_F(TableSends, Table1214) {
  StartScales(1);
  EXPECT_EQ(SendDataToScale("1", 1214, ExampleFile("table_1214.gbk.txt").c_str(), 0), 0);
  const auto records = sim_.ScaleTables(1).Records(1214);
  ASSERT_EQ(Keys(records), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Slice(records.at(1), 4, 6), std::string("\x01\x02\x03\x04\x05\x06"));
  EXPECT_EQ(Slice(records.at(1), 10, 1000), Utf16Field(u"净含量：500克", 1000));
  // 200, -1, 0, 127, 128, 0 kept to their low 8 bits.
  EXPECT_EQ(Slice(records.at(2), 4, 6), std::string("\xC8\xFF\x00\x7F\x80\x00", 6));
  EXPECT_EQ(Slice(records.at(2), 10, 1000), Utf16Field(u"Store dry, away from sunlight", 1000));
}

TEST_F(TableSends, Table1216ByItsKeys) {
  StartScales(1);
  EXPECT_EQ(SendDataToScale("1", 1216, ExampleFile("table_1216.gbk.txt").c_str(), 0), 0);
  const auto records = sim_.ScaleTables(1).Keyed();
  ASSERT_EQ(Keys(records), (std::vector<sim::Key1216>{{0, 1, 1}, {0, 1, 2}, {1, 2, 1}}));
  const sim::Bytes& shop = records.at({0, 1, 1});
  EXPECT_EQ(I32At(shop, 12), 0);
  EXPECT_EQ(Slice(shop, 16, 40), Padded(Gbk(u"鲜果超市"), 40));
  EXPECT_EQ(Slice(shop, 56, 56), Utf16Field(u"欢迎光临", 56));
  const sim::Bytes& thanks = records.at({0, 1, 2});
  EXPECT_EQ(I32At(thanks, 12), 4);
  EXPECT_EQ(Slice(thanks, 56, 56), Utf16Field(u"Thank you, come again", 56));
}

TEST_F(TableSends, Table1999BlocksOfTheExampleFile) {
  StartScales(1);
  const std::string path = ExampleFile("table_1999.bin");
  EXPECT_EQ(SendDataToScale("1", 1999, path.c_str(), 0), 0);
  const auto blocks = sim_.ScaleTables(1).Blocks();
  ASSERT_EQ(Keys(blocks), (std::vector<uint32_t>{0, 1}));
  const std::string data = ReadExample("table_1999.bin");
  ASSERT_EQ(data.size(), 2 * 1024 + 100u);
  EXPECT_EQ(Slice(blocks.at(0), 0, 1024), data.substr(0, 1024));
  EXPECT_EQ(Slice(blocks.at(1), 0, 1024), data.substr(1024, 1024));
}

// An 8-bit example and its UTF-16 twin, sent to scales 1 and 2, leave the
// same records on both.
struct Twin {
  int32_t table;
  const char* name;
  const std::string* ini;
};

void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

class TwinFiles : public TableJobs, public ::testing::WithParamInterface<Twin> {
  QuickRecorder quick_;
};

TEST_P(TwinFiles, GiveTheSameRecords) {
  const Twin& twin = GetParam();
  StartScales(2, {}, *twin.ini);
  const std::string name = twin.name;
  EXPECT_EQ(SendDataToScale("1", twin.table, ExampleFile(name + ".gbk.txt").c_str(), 0), 0);
  EXPECT_EQ(SendDataToScale("2", twin.table, ExampleFile(name + ".utf16.txt").c_str(), 0), 0);
  const sim::Tables& eight_bit = sim_.ScaleTables(1);
  const sim::Tables& wide = sim_.ScaleTables(2);
  if (twin.table == 1216) {
    EXPECT_FALSE(eight_bit.Keyed().empty());
    EXPECT_EQ(eight_bit.Keyed(), wide.Keyed());
  } else {
    EXPECT_FALSE(eight_bit.Records(uint16_t(twin.table)).empty());
    EXPECT_EQ(eight_bit.Records(uint16_t(twin.table)), wide.Records(uint16_t(twin.table)));
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TwinFiles,
                         ::testing::Values(Twin{1207, "table_1207", &kStandardLayout},
                                           Twin{1207, "table_1207_extended", &kExtendedLayout},
                                           Twin{1208, "table_1208", &kStandardLayout},
                                           Twin{1209, "table_1209", &kStandardLayout},
                                           Twin{1214, "table_1214", &kStandardLayout},
                                           Twin{1216, "table_1216", &kStandardLayout}),
                         [](const ::testing::TestParamInfo<Twin>& info) {
                           return std::string(info.param.name).substr(6);
                         });

TEST_F(TableSends, SendOrDeleteWithDeleteFlagRemovesTheItems) {
  StartScales(1);
  const std::string items = ExampleFile("table_1207.utf16.txt");
  ASSERT_EQ(SendDataToScale("1", 1207, items.c_str(), 0), 0);
  sim::Bytes other(480, 0);
  PutU32Le(other.data(), 1004);
  sim_.ScaleTables(1).Put(1207, other);
  ASSERT_EQ(sim_.ScaleTables(1).Count(1207), 4u);

  ScopedRecorder recorder;  // its cells: the dialog shows its last texts before it ends
  EXPECT_EQ(SendOrDeleteDataToScale("1", 1207, items.c_str(), 0, 1), 0);
  EXPECT_EQ(Keys(sim_.ScaleTables(1).Records(1207)), (std::vector<uint32_t>{1004}));
  EXPECT_TRUE(StartsWith(recorder->Cell(3, 1), u"删除成功, 3 条("));
  EXPECT_EQ(Result(1), "0");
}

TEST_F(TableSends, ItemsToTwoScalesOfWhichOneIsUnreachable) {
  sim::Faults refuse;
  refuse.refuse = true;
  StartScales(2, {sim::Faults{}, refuse});
  EXPECT_EQ(SendDataToScale("1,2", 1207, ExampleFile("table_1207.gbk.txt").c_str(), 0), -1);
  EXPECT_EQ(Keys(sim_.ScaleTables(1).Records(1207)), (std::vector<uint32_t>{1001, 1002, 1003}));
  EXPECT_EQ(sim_.ScaleTables(2).Count(1207), 0u);
  EXPECT_EQ(Result(1), "0");
  EXPECT_EQ(Result(2), "4");
}

}  // namespace
}  // namespace veltrax::testing
