// A received record's text fields may hold line breaks and broken UTF-16;
// the line that reaches the host's file is still one well-formed line.
#include "records/received_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "records/table_1208.h"
#include "records/table_1992.h"
#include "records/table_catalog.h"
#include "support/gbk_env.h"

namespace veltrax::records {
namespace {

TEST(KeepOnOneLine, BreaksBecomeMarksAndBrokenSurrogatesReplacement) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u16string out;
  };
  const std::vector<Case> cases = {
      {"plain", u"1,Apple,", u"1,Apple,"},
      {"line feed", u"a\nb", u"a[<br>]b"},
      {"CR LF is one break", u"a\r\nb", u"a[<br>]b"},
      {"lone CR", u"a\rb\r", u"a[<br>]b[<br>]"},
      {"LF CR is two breaks", u"\n\r", u"[<br>][<br>]"},
      {"pair kept", u"x\xD83D\xDE00y", u"x\xD83D\xDE00y"},
      {"lone high", u"x\xD83Dy", u"x\xFFFDy"},
      {"lone low", u"\xDE00", u"\xFFFD"},
      {"high at the end", u"x\xD83D", u"x\xFFFD"},
      {"two highs then low", u"\xD83D\xD83D\xDE00", u"\xFFFD\xD83D\xDE00"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOnOneLine(c.in), c.out) << c.name;
}

// The writers the receive worker takes from the catalog: a record whose text holds a line break
// gives one line.
TEST(ReceivedLineWriters, TextWithBreaksStaysOnOneLine) {
  {
    uint8_t record[table1208::kRecordSize] = {1};
    const char16_t text[] = u"A\r\nB\xDC00";
    std::memcpy(record + table1208::kText1, text, sizeof text - sizeof(char16_t));
    const std::u16string line = FindTable(1208)->write_line(
        record, sizeof record, records::LineContext{false, platform::SystemEnv().LocalNow()});
    EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
    EXPECT_NE(line.find(u"A[<br>]B\xFFFD"), std::u16string::npos) << "table 1208";
  }
  {
    uint8_t record[table1992::kRecordSize] = {};
    std::memcpy(record + table1992::kKeyText, "key\nnext", 8);
    const std::u16string line = FindTable(1992)->write_line(
        record, sizeof record, records::LineContext{false, platform::SystemEnv().LocalNow()});
    EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
    EXPECT_NE(line.find(u"key[<br>]next"), std::u16string::npos) << "table 1992";
  }
}

}  // namespace
}  // namespace veltrax::records
