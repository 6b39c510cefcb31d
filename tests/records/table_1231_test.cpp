/*
 * Checks how table 1231 turns a stored picture path into two columns, a kind and a shortened path,
 * and then the whole line with number and text. SplitPicturePath is tested alone first, so that
 * the line cases need only show trimming, commas and the full field.
 */
#include "records/table_1231.h"

#include <gtest/gtest.h>

#include <string>

#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1231;
using veltrax::testing::RecordBytes;

// Kind 2 stands for the PLUPics folder, 1 for SysPLUPics and 0 for neither, where the path stays
// as it is. Finding the folder depends on letter case but removing it does not, so a path that has
// it only in another case keeps it. The folder may stand anywhere in the path, not just at its
// start.
TEST(Table1231Picture, KindFromTheFolderInExactCaseFolderRemovedInAnyCase) {
  const struct {
    std::u16string path;
    int kind;
    std::u16string rest;
  } cases[] = {
      {u"/storage/emulated/0/ElectronicScale/PLUPics/a12.png", 2, u"a12.png"},
      {u"/storage/emulated/0/ElectronicScale/SysPLUPics/b.jpg", 1, u"b.jpg"},
      {u"/sdcard/x.png", 0, u"/sdcard/x.png"},
      {u"", 0, u""},
      // Only the exact letter case makes the kind.
      {u"/storage/emulated/0/ElectronicScale/plupics/a.png", 0,
       u"/storage/emulated/0/ElectronicScale/plupics/a.png"},
      {u"/STORAGE/emulated/0/ElectronicScale/SysPLUPics/a.png", 0,
       u"/STORAGE/emulated/0/ElectronicScale/SysPLUPics/a.png"},
      // Once the kind is known, every occurrence goes, whatever its case.
      {u"/storage/emulated/0/ElectronicScale/PLUPics/x/STORAGE/EMULATED/0/electronicscale/plupics/"
       u"y",
       2, u"xy"},
      {u"a/storage/emulated/0/ElectronicScale/SysPLUPics/b/storage/emulated/0/ElectronicScale/"
       u"sysplupics/",
       1, u"ab"},
      // The PLU folder wins; the other folder stays in the path.
      {u"/storage/emulated/0/ElectronicScale/SysPLUPics//storage/emulated/0/ElectronicScale/"
       u"PLUPics/c",
       2, u"/storage/emulated/0/ElectronicScale/SysPLUPics/c"},
      {u"/storage/emulated/0/ElectronicScale/PLUPics/a,b.png", 2, u"a,b.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    const PictureColumns columns = SplitPicturePath(c.path);
    EXPECT_EQ(columns.picture_kind, c.kind);
    EXPECT_EQ(columns.path, c.rest);
  }
}

// Commas in the text become marks while those in the path stay. As the path is the last column,
// the first three commas still part the columns.
TEST(Table1231Writer, WritesNumberTextKindAndPath) {
  const struct {
    const char* name;
    std::u16string text;
    std::u16string path;
    std::u16string line;
  } cases[] = {
      {"PLU picture", u"apple", u"/storage/emulated/0/ElectronicScale/PLUPics/a12.png",
       u"-4,apple,2,a12.png"},
      {"system picture", u"", u"/storage/emulated/0/ElectronicScale/SysPLUPics/b.jpg",
       u"-4,,1,b.jpg"},
      {"no picture", u"x", u"", u"-4,x,0,"},
      {"path trimmed before the folder is sought, its commas kept", u"a,b",
       u"  /storage/emulated/0/ElectronicScale/PLUPics/c,d.png\t", u"-4,a[<2C>]b,2,c,d.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordBytes record = RecordBytes(kRecordSize)
                                   .I32(kRecordNo, -4)
                                   .Utf16(kText1, c.text)
                                   .Utf16(kPicturePath, c.path);
    EXPECT_EQ(WriteTable1231Line(record.Data(), record.Size()), c.line);
  }
}

// With 100 units there is no terminator, so the writer has to stop at the field's size or it would
// read past the record.
TEST(Table1231Writer, AFullPathOf100UnitsEndsAtTheRecordEnd) {
  const std::u16string path(100, u'p');
  const RecordBytes record = RecordBytes(kRecordSize).I32(kRecordNo, 1).Utf16(kPicturePath, path);
  EXPECT_EQ(WriteTable1231Line(record.Data(), record.Size()), u"1,,0," + path);
}

}  // namespace
}  // namespace veltrax::records
