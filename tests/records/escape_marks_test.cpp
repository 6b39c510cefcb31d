/*
 * Replaces marks such as [<br>] in text, and the characters they stand for, in both directions.
 * ReplaceText changes one string in place according to its mode, and ApplyRules runs a list of
 * such replacements one after another over the same text. Wide and 8-bit strings go through the
 * same calls.
 */
#include "records/escape_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrax::records {
namespace {

TEST(EscapeMarks, ReplacementsRunThroughTheWholeTextInAnyCase) {
  struct Case {
    std::u16string text;
    std::u16string from, to;
    EscapeReplaceMode mode;
    std::u16string expected;
  };
  using M = EscapeReplaceMode;
  // The mode settles two things, whether case counts and whether the search stops after one hit.
  // In "[<br[<br>]" the first attempt breaks off at the second bracket, and the search must still
  // find the mark that begins there.
  const Case cases[] = {
      {u"a[<BR>]b[<br>]c[<Br>]", u"[<br>]", u"\n", M::ReplaceAllIgnoreCase, u"a\nb\nc\n"},
      {u"[<2c>][<2C>]", u"[<2C>]", u",", M::ReplaceAllIgnoreCase, u",,"},
      {u"a[<BR>]b[<br>]", u"[<br>]", u"\n", M::ReplaceAll, u"a[<BR>]b\n"},
      {u"[<PR>][<pr>]", u"[<pr>]", u"\x1a", M::ReplaceFirstIgnoreCase, u"\x1a[<pr>]"},
      {u"[<PR>][<pr>]", u"[<pr>]", u"\x1a", M::ReplaceFirst, u"[<PR>]\x1a"},
      // What a replacement writes is not searched again.
      {u"a,b", u",", u"[<2C>]", M::ReplaceAllIgnoreCase, u"a[<2C>]b"},
      {u"[<br>br>]", u"[<br>]", u"[<br>]", M::ReplaceAllIgnoreCase, u"[<br>br>]"},
      {u"[<br[<br>]", u"[<br>]", u"|", M::ReplaceAllIgnoreCase, u"[<br|"},
      {u"[<br>", u"[<br>]", u"|", M::ReplaceAllIgnoreCase, u"[<br>"},
      {u"", u"[<br>]", u"|", M::ReplaceAllIgnoreCase, u""},
      {u"abc", u"", u"|", M::ReplaceAllIgnoreCase, u"abc"},
  };
  for (const Case& c : cases) {
    // ReplaceText overwrites its argument, and the cases are const, so each one works on a copy.
    std::u16string text = c.text;
    ReplaceText(text, c.from, c.to, c.mode);
    EXPECT_EQ(text, c.expected) << static_cast<int>(c.mode);
  }
}

TEST(EscapeMarks, RulesApplyInTheirOrder) {
  // A received text field: marks first for line feeds, then for commas.
  std::u16string received = u"x,y\nz\x1a";
  ApplyRules(received,
             {{kComma, kCommaMark}, {kLineFeed, kLineFeedMark}, {kSubstitute, kSubstituteMark}});
  EXPECT_EQ(received, u"x[<2C>]y[<br>]z[<pr>]");
  // Order matters when one rule makes what the next one finds.
  std::u16string text = u"[<BR>]";
  // The first rule turns the mark into a line feed, which the second then finds. In the reverse
  // order below, the line feed appears too late and stays.
  ApplyRules(text, {{kLineFeedMark, kLineFeed}, {kLineFeed, u"|"}});
  EXPECT_EQ(text, u"|");
  text = u"[<BR>]";
  ApplyRules(text, {{kLineFeed, u"|"}, {kLineFeedMark, kLineFeed}});
  EXPECT_EQ(text, u"\n");
}

TEST(EscapeMarks, EightBitTextIsReplacedTheSameWay) {
  // The bytes above 0x7F must come through unchanged while the marks around them are replaced in
  // any case.
  std::string text = "\xB3\xD3[<Br>]\xC3\xFB[<pr>]";
  ApplyRules(text, {{kLineFeedMark, kLineFeed}, {kSubstituteMark, kSubstitute}});
  EXPECT_EQ(text, "\xB3\xD3\n\xC3\xFB\x1a");
  std::string commas = "a,b,";
  ReplaceText(commas, kComma, kCommaMark, EscapeReplaceMode::ReplaceFirst);
  EXPECT_EQ(commas, "a[<2C>]b,");
}

}  // namespace
}  // namespace veltrax::records
