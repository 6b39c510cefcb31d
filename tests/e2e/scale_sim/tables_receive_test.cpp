// Receives of every receivable table through the exported function, as a
// host makes them: the file holds the mark FF FE and one line per record,
// each ended by CR LF. Tables a host can send are filled by sending their
// example files; the others are seeded on the simulated scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/scale_sim/table_jobs.h"
#include "support/record_bytes.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

// The unchanged columns of the example items behind column 22, with the
// sell-by-date flags as config.ini's absent ThirdSoftSellByDateMode sets them.
const std::u16string kItemTail =
    u"1,0,7,2036-06-01 00:00:00,1,0,3,2036-06-02 08:30:00,1,0,0,2036-06-03 00:00:00,"
    u"100,0,2036-07-01 00:00:00,2036-07-02 12:00:00,5.00,1,0,1,0,";

// Gives an empty string when `times` is 0 or less. It fills the unused places of the table 1208
// lines: one line names two dishes and adds 8 empty groups of four columns, the other names one
// and adds 9, so both come to ten groups.
std::u16string Repeat(const std::u16string& text, int times) {
  std::u16string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// One round trip: the example file is sent to a scale, received back, and the received file is
// compared with `lines`.
struct SentTable {
  const char* name;
  int32_t table;
  const char* example;
  // Whole INI sections, appended to ScaleAddress.ini behind the scales' addresses before the send;
  // left empty when the case needs no setting.
  std::string ini;
  // Without line ends, since ReceivedFile adds CR LF. Their order counts, because the whole file
  // is compared.
  std::vector<std::u16string> lines;
};

// Built at program start from kItemTail, so that string has to stay defined above this array:
// globals of one source file are initialised from top to bottom.
const SentTable kSentTables[] = {
    {"Items",
     1207,
     "table_1207.gbk.txt",
     "",
     {u"1001,鲜果01,0,21,红富士苹果,12.50,0.00,0,0,0,0,0,1,2,0,0,0,0,0,10,0,0,元/kg," + kItemTail +
          u"1,0,",
      u"1002,BAN02,0,21,香蕉,6.80,0.00,0,0,0,0,0,1,2,0,0,0,0,0,10,0,0,元/kg," + kItemTail + u"2,0,",
      u"1003,MILK,0,21,Whole milk 1L,19.99,0.00,0,0,0,0,0,1,2,0,0,0,0,0,10,0,0,each," + kItemTail +
          u"0,0,"}},
    {"ItemsExtended",
     1207,
     "table_1207_extended.gbk.txt",
     "[System]\r\nPluName2Flag=0\r\n",
     {u"2001,鲜果01,0,21,红富士苹果,12.50,0.00,1.50,2.00,0.00,0.00,9.99,1,2,0,0,0,0,0,10,0,0,元/"
      u"kg," +
          kItemTail + u"1,0,",
      u"2002,BAN02,0,21,香蕉,6.80,0.00,1.50,2.00,0.00,0.00,9.99,1,2,0,0,0,0,0,10,0,0,元/kg," +
          kItemTail + u"3,0,"}},
    {"Table1208",
     1208,
     "table_1208.gbk.txt",
     "",
     {u"1,早餐套餐,25.50,3,套餐A,堂食,1,2,豆浆,1,2,1,油条,2," + Repeat(u"0,0,,0,", 8),
      u"2,Lunch set,38.00,1,Set B,Take away,5,1,Rice,1," + Repeat(u"0,0,,0,", 9)}},
    {"Table1209",
     1209,
     "table_1209.gbk.txt",
     "",
     {u"1,欢迎光临[<br>]谢谢惠顾", u"2,Keep refrigerated[<2C>] below 4 °C",
      u"3,保质期[<br>]见包装[<pr>]"}},
    {"Table1214",
     1214,
     "table_1214.gbk.txt",
     "",
     {u"1,1,2,3,4,5,6,净含量：500克", u"2,200,-1,0,127,-128,0,Store dry, away from sunlight"}},
    {"Table1216",
     1216,
     "table_1216.gbk.txt",
     "",
     // The walk leaves a key group at its first missing key: (1,1,1) is
     // missing, (1,2,1) is read.
     {u"0,1,1,0,鲜果超市,欢迎光临", u"0,1,2,4,Fresh Mart,Thank you[<2C>] come again",
      u"1,2,1,2,总店,营业时间 8:00-22:00"}},
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of SentTable.
// Without it a failed case would be shown as a dump of the struct's bytes.
void PrintTo(const SentTable& c, std::ostream* out) { *out << c.name; }

// TableJobs is a ::testing::Test already, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class SentTablesBack : public TableJobs, public ::testing::WithParamInterface<SentTable> {};

TEST_P(SentTablesBack, ComeBackAsLines) {
  const SentTable& c = GetParam();
  StartScales(1, {}, c.ini);
  // Fills the scale. A failed send ends the case here, as the comparison below would then say
  // nothing about receiving.
  ASSERT_EQ(SendDataToScale("1", c.table, ExampleFile(c.example).c_str(), 0), 0);
  // Made after the send, so the status cell read below belongs to the receive.
  ScopedRecorder recorder;
  EXPECT_EQ(RecvDataFromScale(1, c.table, 0, 0, dir_.File("back.txt").c_str()), 0);
  EXPECT_EQ(dir_.Read("back.txt"), ReceivedFile(c.lines));
  // The count in the status must match the lines: three expected lines ask for the prefix "回收成功!(3
  // 条,". What follows holds the seconds and varies.
  EXPECT_TRUE(
      StartsWith(recorder->Cell(3, 1),
                 u"回收成功!(" + platform::Utf8ToUtf16(std::to_string(c.lines.size())) + u" 条,"));
  EXPECT_EQ(Result(1), "0");
}

// The last argument names the cases, as in Examples/SentTablesBack.ComeBackAsLines/Items.
// GoogleTest wants these names unique and made of letters, digits and underscores; the table
// number would not do, since 1207 occurs twice.
INSTANTIATE_TEST_SUITE_P(Examples, SentTablesBack, ::testing::ValuesIn(kSentTables),
                         [](const ::testing::TestParamInfo<SentTable>& info) {
                           return std::string(info.param.name);
                         });

// Tables a host only receives: records as a scale keeps them, and the lines
// they give.
struct SeededTable {
  const char* name;
  int32_t table;
  // A function, so the records and their GBK texts are built when the test runs, not while globals
  // are initialised.
  std::function<std::vector<RecordBytes>()> records;
  std::vector<std::u16string> lines;
};

// Stands in for TableJobs::Gbk, which is protected and so out of reach for a table outside the
// class.
std::string G(const std::u16string& text) { return GbkEnv().Utf16ToAnsi(text); }

const SeededTable kSeededTables[] = {
    {"Table1204",
     1204,
     [] {
       // A comma inside a text comes back as [<2C>], its ASCII code in hex, so it cannot pass for
       // a column separator. The second record sets no text at offset 10, and its line ends in an
       // empty column.
       return std::vector<RecordBytes>{
           RecordBytes(52).I32(0, 7).Bytes(4, G(u"北,京")).Utf16(10, u"鸡蛋"),
           RecordBytes(52).I32(0, 8).Bytes(4, "AB")};
     },
     {u"7,北[<2C>]京,鸡蛋", u"8,AB,"}},
    {"Table1215",
     1215,
     [] {
       // The value counts ten-thousandths: 123456 gives 12.3456. With -50 the whole part is 0, and
       // the minus sign must still appear: -0.0050.
       return std::vector<RecordBytes>{RecordBytes(8).I32(0, 1).I32(4, 123456),
                                       RecordBytes(8).I32(0, 2).I32(4, -50)};
     },
     {u"1,12.3456", u"2,-0.0050"}},
    {"Table1217",
     1217,
     [] {
       return std::vector<RecordBytes>{RecordBytes(32).I32(0, 5).I32(4, -3).Utf16(8, u"xy"),
                                       RecordBytes(32).I32(0, 6).I32(4, 40).Utf16(8, u"重量,净重")};
     },
     {u"5,-3,xy", u"6,40,重量[<2C>]净重"}},
    {"Table1218",
     1218,
     [] {
       // Of the four bytes at offset 16 the line shows just the first, unsigned: C8 is 200. The
       // nonzero bytes behind it would change the number if the column were read any wider.
       return std::vector<RecordBytes>{RecordBytes(72)
                                           .I32(0, 3)
                                           .I32(4, 1)
                                           .I32(8, -2)
                                           .I32(12, 3)
                                           .Bytes(16, "\xC8\x01\x02\x03")
                                           .I32(20, 5)
                                           .Utf16(24, u"单价")};
     },
     {u"3,1,-2,3,200,5,单价"}},
    {"Table1230",
     1230,
     [] {
       // The comma in the text at offset 4 is escaped, but the one in the last column, at 68,
       // comes back as it is. Table 1217 does escape its last column, so the rule differs by
       // table.
       return std::vector<RecordBytes>{RecordBytes(88)
                                           .I32(0, 4)
                                           .Utf16(4, u"散装,称重")
                                           .I32(60, 10)
                                           .I32(64, -20)
                                           .Bytes(68, G(u"甲,乙"))};
     },
     {u"4,散装[<2C>]称重,10,-20,甲,乙"}},
    {"Table1231",
     1231,
     [] {
       // The folder decides the third column: PLUPics gives 2 and SysPLUPics gives 1, each
       // followed by the bare file name. Another folder gives 0 and the full path, its comma
       // unescaped.
       return std::vector<RecordBytes>{
           RecordBytes(260)
               .I32(0, 1)
               .Utf16(4, u"苹果")
               .Utf16(60, u"/storage/emulated/0/ElectronicScale/PLUPics/a12.png"),
           RecordBytes(260).I32(0, 2).Utf16(4, u"梨").Utf16(
               60, u"/storage/emulated/0/ElectronicScale/SysPLUPics/b.jpg"),
           RecordBytes(260).I32(0, 3).Utf16(4, u"x").Utf16(60, u"/sdcard/x,1.png")};
     },
     {u"1,苹果,2,a12.png", u"2,梨,1,b.jpg", u"3,x,0,/sdcard/x,1.png"}},
    {"Table1992",
     1992,
     [] {
       // The six bytes at 60 are year less 2000, month, day, hour, minute and second: 19 0B 05 0E
       // 07 09 is 2025-11-05 14:07:09. Amounts are in hundredths, 1999 giving 19.99, and the byte
       // at 136 is signed, so FF is -1. K002 is stored before K001 to show that the lines do not
       // follow the order of storing.
       return std::vector<RecordBytes>{RecordBytes(140)
                                           .Bytes(0, "K002")
                                           .Bytes(60, "\x19\x0B\x05\x0E\x07\x09")
                                           .I32(68, 7)
                                           .Utf16(72, u"会员,价")
                                           .I32(128, 1999)
                                           .I32(132, 50)
                                           .Bytes(136, "\xFF"),
                                       RecordBytes(140)
                                           .Bytes(0, G(u"K001 鲜果"))
                                           .Bytes(60, "\x1A\x01\x02\x03\x04\x05")
                                           .I32(68, 42)
                                           .Utf16(72, u"Apple")
                                           .I32(128, 5)
                                           .I32(132, 0)
                                           .Bytes(136, "\x7F")};
     },
     // Read in the order of their key texts.
     {u"42,Apple,K001 鲜果,2026-01-02 03:04:05,0.05,0.00,127",
      u"7,会员[<2C>]价,K002,2025-11-05 14:07:09,19.99,0.50,-1"}},
};

void PrintTo(const SeededTable& c, std::ostream* out) { *out << c.name; }

class SeededTablesBack : public TableJobs, public ::testing::WithParamInterface<SeededTable> {};

TEST_P(SeededTablesBack, ComeBackAsLines) {
  const SeededTable& c = GetParam();
  StartScales(1);
  for (const RecordBytes& record : c.records()) {
    // Puts the record's full bytes straight into the simulated scale's table, with no send
    // involved.
    sim_.ScaleTables(1).Put(uint16_t(c.table),
                            sim::Bytes(record.Data(), record.Data() + record.Size()));
  }
  ScopedRecorder recorder;
  EXPECT_EQ(RecvDataFromScale(1, c.table, 0, 0, dir_.File("back.txt").c_str()), 0);
  EXPECT_EQ(dir_.Read("back.txt"), ReceivedFile(c.lines));
  // The count is not checked here; the file comparison above already settles the number of lines.
  EXPECT_TRUE(StartsWith(recorder->Cell(3, 1), u"回收成功!("));
  EXPECT_EQ(Result(1), "0");
}

INSTANTIATE_TEST_SUITE_P(Seeded, SeededTablesBack, ::testing::ValuesIn(kSeededTables),
                         [](const ::testing::TestParamInfo<SeededTable>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrax::testing
