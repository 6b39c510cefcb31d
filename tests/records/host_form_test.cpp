// A table's host form is the inverse of its converter for the lines of its
// writer: host lines sent, received back as lines and turned into host lines
// again must send the very same records. Every table the catalog gives a
// host form is held to that, through the catalog's own converter, writer and
// host form.
#include "records/host_form.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "records/frame_records.h"
#include "records/table_catalog.h"
#include "support/clock_guard.h"
#include "support/gbk_env.h"
#include "support/item_line_fields.h"
#include "support/table_test_support.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
using veltrax::testing::JoinFields;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

std::string ItemLine(bool extended, const std::string& number, const std::string& name) {
  std::vector<std::string> fields = {number, "Text2", "-3", "4", name, "6.5", "7.25"};
  if (extended) fields.insert(fields.end(), {"8.01", "9.01", "10.01", "11.01", "12.01"});
  fields.insert(fields.end(), std::begin(veltrax::testing::kItemFields13To45),
                std::end(veltrax::testing::kItemFields13To45));
  fields.push_back("第二名称");  // never sent: an item goes as 180 or 200 of its 480 bytes
  return JoinFields(fields);
}

std::string Table1208Line(const std::string& number) {
  std::vector<std::string> fields = {number, "Name[<2C>]one", "12.5", "200"};
  for (int k = 0; k < 10; ++k) {
    fields.insert(fields.end(), {std::to_string(10 * k + 1), std::to_string(10 * k + 2),
                                 "E" + std::to_string(k), std::to_string(10 * k + 3)});
  }
  fields.insert(fields.end(), {"S1", "S2"});
  return JoinFields(fields);
}

struct Case {
  const char* name;
  int32_t table;
  bool plu_name2_off;
  std::vector<std::string> lines;  // UTF-8, written as GBK
  // The lines' last text holds no comma, so a host line turned back must
  // have as many columns as the line it came from.
  bool same_columns;
};

std::vector<Case> Cases() {
  return {
      {"1207 standard",
       1207,
       false,
       {ItemLine(false, "1001", "苹果 Name"), ItemLine(false, "1002", "a[<2C>]b")},
       true},
      {"1207 extended",
       1207,
       true,
       {ItemLine(true, "1001", "苹果 Name"), ItemLine(true, "1002", "a[<2C>]b")},
       true},
      {"1208", 1208, false, {Table1208Line("42"), Table1208Line("43")}, true},
      {"1209", 1209, false, {"7,one, two[<br>]three[<pr>]", "8,说明,,x"}, false},
      {"1214", 1214, false, {"5,1,2,3,4,5,6,long text", "6,255,-1,0,1,2,3,t"}, true},
      {"1216", 1216, false, {"1,7,11,4,AB,Hello, world", "0,1,1,0,a,b,c,,d"}, false},
  };
}

class HostFormTest : public ::testing::Test {
 protected:
  // The sent records of a host file, in order.
  std::vector<std::string> Sent(const TableInfo& table, const std::string& host_bytes,
                                bool plu_name2_off) {
    const std::string host = "host-" + std::to_string(++files_) + ".txt";
    dir_.Write(host, host_bytes);
    ConverterInput input;
    input.host_data_path = env_.AnsiToUtf16(dir_.File(host));
    input.frame_path = env_.AnsiToUtf16(dir_.File(host + ".dat"));
    input.data_type = table.data_type;
    input.plu_name2_off = plu_name2_off;
    EXPECT_GT(table.convert(env_, input).frames, 0);
    return ReadFrameFileRecords(dir_.Read(host + ".dat")).records;
  }

  veltrax::testing::FixedClockEnv env_{veltrax::testing::Moment(2026, 12, 22, 10, 11, 12),
                                       GbkEnv()};
  TempDir dir_;
  int files_ = 0;
};

TEST_F(HostFormTest, ReceivedLinesTurnedBackSendTheSameRecords) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const TableInfo* table = FindTable(c.table);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->host_form, nullptr);
    std::string host_bytes;
    for (const std::string& line : c.lines)
      host_bytes += GbkEnv().Utf16ToAnsi(platform::Utf8ToUtf16(line)) + "\r\n";
    const std::vector<std::string> sent = Sent(*table, host_bytes, c.plu_name2_off);
    ASSERT_EQ(sent.size(), c.lines.size());

    // What a receive writes of each record, turned back by the host form.
    const LineContext context{c.plu_name2_off, env_.LocalNow(), &GbkEnv()};
    std::u16string back;
    for (size_t i = 0; i < sent.size(); ++i) {
      const std::optional<std::u16string> received = LineOfSentRecord(c.table, sent[i], context);
      ASSERT_TRUE(received.has_value());
      const std::u16string host_line = table->host_form(*received, c.plu_name2_off);
      if (c.same_columns) {
        EXPECT_EQ(ColumnsOfLine(host_line).size(),
                  ColumnsOfLine(platform::Utf8ToUtf16(c.lines[i])).size());
      }
      back += host_line + u"\r\n";
    }
    EXPECT_EQ(Sent(*table, Utf16LeBytes(back, true), c.plu_name2_off), sent);
  }
}

// Every table whose lines have a host form is one a send converts from a
// text file and a receive gives lines of.
TEST(HostFormCatalog, OnlyTextTablesWithLinesHaveAHostForm) {
  std::vector<int32_t> with_form;
  for (const TableInfo& t : AllTables()) {
    if (t.host_form == nullptr) continue;
    with_form.push_back(t.data_type);
    EXPECT_NE(t.convert, nullptr) << t.data_type;
    EXPECT_EQ(t.source, SendSource::TextFile) << t.data_type;
    EXPECT_NE(t.write_line, nullptr) << t.data_type;
  }
  std::vector<int32_t> covered;
  for (const Case& c : Cases()) {
    if (covered.empty() || covered.back() != c.table) covered.push_back(c.table);
  }
  EXPECT_EQ(with_form, covered) << "a table with a host form has no case above";
}

TEST(HostFormColumns, SplitJoinAndTheRestOfALine) {
  EXPECT_EQ(ColumnsOfLine(u"a,,b,"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
  EXPECT_EQ(ColumnsOfLine(u""), std::vector<std::u16string>{u""});
  EXPECT_EQ(LineOfColumns({u"a", u"", u"b"}), u"a,,b");
  EXPECT_EQ(ColumnsFrom(u"1,2,3,x,y", 4), u"x,y");
  EXPECT_EQ(ColumnsFrom(u"1,2,3,x,y", 1), u"1,2,3,x,y");
  EXPECT_EQ(ColumnsFrom(u"1,2", 4), u"");
  EXPECT_EQ(WithCommas(u"a[<2C>]b[<br>][<2C>]"), u"a,b[<br>],");
}

// A line the writer never gives (too few columns) is left as it stands.
TEST(HostFormColumns, ALineOfTooFewColumnsStaysAsItIs) {
  for (int32_t table : {1207, 1208}) {
    const TableInfo* t = FindTable(table);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->host_form(u"1,2,3", false), u"1,2,3") << table;
  }
  EXPECT_EQ(FindTable(1209)->host_form(u"no comma", false), u"no comma");
}

}  // namespace
}  // namespace veltrax::records
