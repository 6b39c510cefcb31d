// TestShowForm as a host calls it: the empty dialog, always visible, closes
// itself with OK about 2.5 s after its first poll.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax {
namespace {

TEST(TestShowForm, ShowsTheEmptyDialogAndClosesItself) {
  testing::TempDir dir;
  // English, so the texts prove the dialog read config.ini from the set folder.
  dir.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=1\r\n", true));
  dir.Write("Language.ini",
            testing::Utf16LeBytes(u"[EN]\r\n数据传输...=Data transfer\r\n秤号=Scale\r\n", true));
  SetApplicationPath(dir.Path().c_str());
  // The show flag does not apply to this dialog.
  DoNotShowTransferDialog();
  testing::ScopedRecorder recorder;

  const auto start = std::chrono::steady_clock::now();
  TestShowForm();
  const auto took = std::chrono::steady_clock::now() - start;
  ShowTransferDialog();
  SetApplicationPath("");

  EXPECT_GE(took, std::chrono::milliseconds(2000));
  EXPECT_LE(took, std::chrono::milliseconds(8000));
  EXPECT_EQ(recorder->Title(), u"Data transfer");
  EXPECT_EQ(recorder->Cell(0, 0), u"Scale");
  EXPECT_EQ(recorder->Cell(1, 0), u"IP地址");  // no [EN] entry: the source text
  EXPECT_EQ(recorder->RowCount(), 1);
  EXPECT_EQ(recorder->Font().face, u"Arial");
  // Shown, never hidden by the show flag, then closed.
  EXPECT_EQ(recorder->VisibilityHistory(), (std::vector<bool>{true, false}));
  for (const std::u16string& caption : recorder->CaptionHistory()) EXPECT_NE(caption, u"完成");
}

}  // namespace
}  // namespace veltrax
