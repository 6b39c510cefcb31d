/*
 * Checks the message box outside Windows: caption and text become one UTF-8 line on standard
 * error, with "; " for each CRLF, CR or LF.
 */
#include <gtest/gtest.h>

#include "platform/system_env.h"

namespace veltrax::platform {
namespace {

#ifndef _WIN32
TEST(MessageBox, PosixBoxIsOneUtf8LineOnStandardError) {
  ::testing::internal::CaptureStderr();
  SystemEnv().ShowMessageBox(u"Cap", u"ScaleNo=1\r\nDataType=1207\rFromNo=0\nToNo=0\r\n\r\n秤");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cap: ScaleNo=1; DataType=1207; FromNo=0; ToNo=0; ; \xE7\xA7\xA4\n");
}
#endif

}  // namespace
}  // namespace veltrax::platform
