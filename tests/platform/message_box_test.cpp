#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrax::platform {
namespace {

TEST(MessageBox, HookSeesEveryBoxUntilRemoved) {
  std::vector<std::u16string> seen;
  SetMessageBoxHookForTests([&seen](const std::u16string& caption, const std::u16string& text) {
    seen.push_back(caption + u"|" + text);
  });
  ShowMessageBox(u"Function [TestCallFun] is only for test.   ", u"a=1,b=2,a+b=3,x");
  SetMessageBoxHookForTests(nullptr);
#ifndef _WIN32
  ::testing::internal::CaptureStderr();
  ShowMessageBox(u"C", u"x");
  ::testing::internal::GetCapturedStderr();
#endif
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], u"Function [TestCallFun] is only for test.   |a=1,b=2,a+b=3,x");
}

#ifndef _WIN32
TEST(MessageBox, PosixBoxIsOneUtf8LineOnStandardError) {
  ::testing::internal::CaptureStderr();
  ShowMessageBox(u"Cap", u"ScaleNo=1\r\nDataType=1207\rFromNo=0\nToNo=0\r\n\r\n秤");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cap: ScaleNo=1; DataType=1207; FromNo=0; ToNo=0; ; \xE7\xA7\xA4\n");
}
#endif

}  // namespace
}  // namespace veltrax::platform
