// The test functions' message boxes, through the calls beneath the exported
// functions on an Env that records every box, and the library-wide settings
// through the exported functions as a host calls them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "exports/library_state.h"
#include "exports/test_calls.h"
#include "platform/env_wrapper.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "support/gbk_env.h"
#include "veltrax.h"

namespace veltrax {
namespace {

struct Box {
  std::u16string caption;
  std::u16string text;
};

// The system's side in GBK, with every message box kept instead of shown.
class BoxRecorderEnv : public platform::EnvWrapper {
 public:
  BoxRecorderEnv() : EnvWrapper(static_cast<platform::Env&>(testing::GbkEnv())) {}
  // Does not pass the box on to the wrapped Env, so no window waits for a click and the boxes stay
  // in the order they were asked for.
  void ShowMessageBox(const std::u16string& caption, const std::u16string& text) override {
    boxes.push_back({caption, text});
  }
  std::vector<Box> boxes;
};

// Path and show flag are state of the library that the tests change, so TearDown resets both for
// whatever test runs next in this process.
class ExportedTestFunctions : public ::testing::Test {
 protected:
  void SetUp() override { SetApplicationPath(""); }
  void TearDown() override {
    SetApplicationPath("");
    ShowTransferDialog();
  }
  BoxRecorderEnv env_;
  // Refers into env_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  std::vector<Box>& boxes_ = env_.boxes;
};

// The sum wraps at 32 bits in both directions: 2147483647 + 1 gives -2147483648, and -2147483648 -
// 1 gives 2147483647. A null text is shown like an empty one, with nothing after the last comma.
TEST_F(ExportedTestFunctions, TestCallFunShowsArgumentsAndWrappedSum) {
  struct Case {
    int a, b;
    const char* text;
    std::u16string expected;
  } cases[] = {
      {2, 3, "hi", u"a=2,b=3,a+b=5,hi"},
      {INT_MAX, 1, "", u"a=2147483647,b=1,a+b=-2147483648,"},
      {INT_MIN, -1, nullptr, u"a=-2147483648,b=-1,a+b=2147483647,"},
      // "秤" in GBK is B3 D3: the text arrives in the system code page.
      {0, 0, "\xB3\xD3", u"a=0,b=0,a+b=0,秤"},
  };
  for (const Case& c : cases) {
    // The list grows with each call, so it is emptied for the count of one below to hold in every
    // row.
    boxes_.clear();
    EXPECT_EQ(TestCallFunCall(env_, c.a, c.b, c.text), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, u"Function [TestCallFun] is only for test.   ");
    EXPECT_EQ(boxes_[0].text, c.expected);
  }
}

TEST_F(ExportedTestFunctions, LongTextIsCutToTheMessageBuffer) {
  std::string long_text(2000, 'x');
  TestCallFunCall(env_, 1, 1, long_text.c_str());
  ASSERT_EQ(boxes_.size(), 1u);
  // The 14 characters before the text count towards the limit, so 497 of the 2000 x remain: 14 +
  // 497 = 511.
  EXPECT_EQ(boxes_[0].text.size(), 511u);
  EXPECT_EQ(boxes_[0].text.substr(0, 14), u"a=1,b=1,a+b=2,");
}

// The send and receive variants show their arguments and then the path, the delete variant its
// arguments alone.
TEST_F(ExportedTestFunctions, TestVariantsShowArgumentsThenThePath) {
  SetApplicationPath("/srv/shop");
  boxes_.clear();
  SendTestCall(env_, "1,2", 1207, "plu.txt", 0);
  // Stops the test before boxes_[1] is read from a list that is too short; boxes after the second
  // are left unchecked.
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].caption, u"Function [SendDataToScale_Test] is only for test.   ");
  EXPECT_EQ(boxes_[0].text,
            u"ScaleNoList=1,2\r\nDataType=1207\r\nDataFileName=plu.txt\r\nDataFormat=0");
  EXPECT_EQ(boxes_[1].caption, boxes_[0].caption);
  std::u16string sep(1, platform::kPathSeparator);
  // The path was set without a separator at its end, and the box shows it with the one that
  // SetApplicationPath added.
  EXPECT_EQ(boxes_[1].text, u"Current Path is:\r\n/srv/shop" + sep);

  boxes_.clear();
  RecvTestCall(env_, 3, 1208, 4, 9, "out.txt");
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].caption, u"Function [RecvDataFromScale_Test] is only for test.   ");
  EXPECT_EQ(boxes_[0].text,
            u"ScaleNo=3\r\nDataType=1208\rFromNo=4\r\nToNo=9\r\nDestFileName=out.txt");
  EXPECT_EQ(boxes_[1].text, u"Current Path is:\r\n/srv/shop" + sep);

  boxes_.clear();
  DeleteTestCall(env_, "5", 1204, 0, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, u"Function [DeleteDataFromScale_Test] is only for test.   ");
  EXPECT_EQ(boxes_[0].text, u"ScaleNoList=5\r\nDataType=1204\rFromNo=0\r\nToNo=0");
}

// A separator is added when there is none and not doubled when there is one. Null clears the path
// to an empty text, without a lone separator.
TEST_F(ExportedTestFunctions, SetApplicationPathEndsInOneSeparator) {
  std::u16string sep(1, platform::kPathSeparator);
  std::string sep8(1, static_cast<char>(platform::kPathSeparator));
  SetApplicationPath("/data/shop");
  EXPECT_EQ(Library().application_path, u"/data/shop" + sep);
  SetApplicationPath(("/data/shop" + sep8).c_str());
  EXPECT_EQ(Library().application_path, u"/data/shop" + sep);
  SetApplicationPath(nullptr);
  EXPECT_EQ(Library().application_path, u"");
}

TEST_F(ExportedTestFunctions, EmptyPathFallsBackToTheHostFolderBeforeTheSecondBox) {
  SetApplicationPath("");
  SendTestCall(env_, "1", 1207, "x", 0);
  ASSERT_GE(boxes_.size(), 2u);
  // Drops the heading line, leaving the folder that was filled in for the empty path.
  std::u16string shown = boxes_[1].text.substr(std::u16string(u"Current Path is:\r\n").size());
  // Must stop the test here, since back() on an empty string is undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), platform::kPathSeparator);
  EXPECT_TRUE(platform::FolderExists(shown));
}

// Leaves the flag on, as TearDown would; the value is read from the library state because no
// dialog is opened here.
TEST_F(ExportedTestFunctions, ShowFlagPersistsUntilChanged) {
  DoNotShowTransferDialog();
  EXPECT_FALSE(Library().show_dialog);
  ShowTransferDialog();
  EXPECT_TRUE(Library().show_dialog);
}

}  // namespace
}  // namespace veltrax
