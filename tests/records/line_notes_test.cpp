// What a conversion notes about the lines it converts when it is handed
// notes: the lines it reads and refuses, the fields it changes, the code
// page's losses; and that a send, which hands none, notes nothing.
#include "records/line_notes.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system_env.h"
#include "records/table_catalog.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

class LineNotesTest : public ::testing::Test {
 protected:
  int32_t Convert(const std::string& bytes, int32_t table, LineNotes* notes) {
    dir_.Write("host.txt", bytes);
    ConverterInput input;
    input.host_data_path = dir_.Path16() + u"host.txt";
    input.frame_path = dir_.Path16() + u"frames.dat";
    input.data_type = table;
    // The item lines' sell-by-date flags go as they are written.
    input.sell_by_date_mode = false;
    input.notes = notes;
    return FindConverter(table)(testing::GbkEnv(), input).frames;
  }
  testing::TempDir dir_;
};

const std::u16string kItemTail =
    u",0,0,Apples,1.00,0.00,0,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,,,0.00,0,0,0,0,0,"
    u"Second\r\n";

TEST_F(LineNotesTest, CharactersTheCodePageLacksAreNotedForAnEightBitField) {
  // Field 2 of an item is 8-bit text: the emoji has no GBK form, the Chinese does.
  const std::string file =
      testing::Utf16LeBytes(u"1001,\U0001F34E" + kItemTail + u"1002,苹果" + kItemTail, true);
  LineNotes notes;
  EXPECT_EQ(Convert(file, 1207, &notes), 1);
  EXPECT_EQ(notes.Lines(), 2);
  EXPECT_EQ(notes.Records(), 2);
  ASSERT_EQ(notes.Reports().size(), 1u);
  const LineReport& report = notes.Reports()[0];
  EXPECT_EQ(report.line_no, 1);
  EXPECT_FALSE(report.refused);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0].field, 2);
  EXPECT_EQ(report.notes[0].kind, LineNoteKind::CharactersLacked);
  EXPECT_EQ(report.notes[0].detail,
            "\"\xF0\x9F\x8D\x8E\" has characters the code page GBK lacks; each becomes \"?\"");
}

TEST_F(LineNotesTest, BlankLinesAreCountedNotReportedAndASendNotesNothing) {
  const std::string file = "1,Text\r\n\r\n   \r\n2\r\n";
  LineNotes notes;
  EXPECT_EQ(Convert(file, 1209, &notes), 1);
  EXPECT_EQ(notes.Lines(), 4);
  EXPECT_EQ(notes.BlankLines(), 2);
  ASSERT_EQ(notes.Reports().size(), 1u);
  EXPECT_EQ(notes.Reports()[0].line_no, 4);
  EXPECT_TRUE(notes.Reports()[0].refused);
  // The one record came from line 1, not from the blank lines after it.
  EXPECT_EQ(notes.AcceptedLines(), std::vector<int>{1});

  // A send hands no notes: the same conversion notes nothing anywhere.
  EXPECT_EQ(Convert(file, 1209, nullptr), 1);
  EXPECT_EQ(notes.Lines(), 4);
}

}  // namespace
}  // namespace veltrax::records
