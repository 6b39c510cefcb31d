// The rows of a job: LoadScaleList from a temporary ScaleAddress.ini, and the
// WAN row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controller/job.h"
#include "controller/transfer_dialog.h"
#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::ScopedRecorder;

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// A grid row as shown, with the entry's state.
struct Row {
  // Cells are kept as UTF-8, so that a mismatch prints readable text.
  std::string scale, address, port, status;
  int32_t state;
  bool operator==(const Row& o) const {
    return scale == o.scale && address == o.address && port == o.port && status == o.status &&
           state == o.state;
  }
};

// GoogleTest finds this operator through Row's namespace and uses it to print both rows when they
// differ.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.scale << "|" << r.address << "|" << r.port << "|" << r.status << "|"
             << r.state << "}";
}

// Scale 5 has two sections. [5] has no IP, so the row takes address and port from [005] and shows
// 5001, not the 0 of [5].
const std::string kAddresses =
    "[1]\nIP=10.0.0.1\n[2]\nIP=10.0.0.2\nPORT=4001\n[3]\nIP=10.0.0.3\n[4]\nIP=10.0.0.4\n"
    "[5]\nPORT=0\n[005]\nIP=10.0.0.5\nPORT=5001\n"
    "[006]\nIP=10.0.100.100.12345\n";  // 18 characters, found last: no usable address

// `single` counts only when `list` is absent. The two `_after` fields are the values expected in
// ScaleAddress.ini once the call has returned.
struct RowsCase {
  const char* name;
  std::string fixed;                // [FixScaleList] lines
  std::optional<std::string> list;  // none: a receive from `single`
  int32_t single;
  std::vector<Row> rows;
  std::string force_after, list_after;
};

// The last number is the row's state: 1 for a row that a worker can serve, 3 for one that is
// skipped. Port 3001 appears wherever the section gives none.
const Row kRow1{"1", "10.0.0.1", "3001", "初始化...", 1};
const Row kRow2{"2", "10.0.0.2", "4001", "初始化...", 1};
const Row kRow3{"3", "10.0.0.3", "3001", "初始化...", 1};
const Row kRow4{"4", "10.0.0.4", "3001", "初始化...", 1};
const Row kRow5{"5", "10.0.0.5", "5001", "初始化...", 1};
// The grid shows the unusable address as the file has it, while the entry's ip_text stays empty.
const Row kRow6{"6", "10.0.100.100.12345", "3001", "忽略", 3};
const Row kRow9{"9", "", "3001", "忽略", 3};

// A forced fixed list wins over the caller's list and over a receive's scale. If it is forced but
// empty, the switch is written back as 0 and the caller's list is used. A scale without a usable
// address still gets a skipped row when it comes from a list, but a receive from it gets no row at
// all, and the count is 0.
TEST(LoadScaleList, BuildsTheRowsOfTheCallersOrTheFixedList) {
  const std::string forced34 = "[FixScaleList]\nForceSendToFixScaleList=1\nScaleNoList=3,4\n";
  const RowsCase cases[] = {
      {"caller's list", "", "1,,2", 0, {kRow1, kRow2}, "0", ""},
      {"forced fixed list replaces the caller's", forced34, "1,2", 0, {kRow3, kRow4}, "1", "3,4"},
      {"forced fixed list replaces a receive's scale",
       forced34,
       std::nullopt,
       1,
       {kRow3, kRow4},
       "1",
       "3,4"},
      {"forced one-scale list",
       "[FixScaleList]\nForceSendToFixScaleList=1\nScaleNoList=3\n",
       std::nullopt,
       1,
       {kRow3},
       "1",
       "3"},
      {"forced empty list is switched off",
       "[FixScaleList]\nForceSendToFixScaleList=1\n",
       "2",
       0,
       {kRow2},
       "0",
       ""},
      {"switch off keeps the stored list",
       "[FixScaleList]\nForceSendToFixScaleList=0\nScaleNoList=3,4\n",
       "1",
       0,
       {kRow1},
       "0",
       "3,4"},
      {"duplicates and odd tokens", "", "5,5, 1x,0,256,abc", 0, {kRow5, kRow5, kRow1}, "0", ""},
      {"no address and a too long address", "", "9,6", 0, {kRow9, kRow6}, "0", ""},
      {"receive", "", std::nullopt, 2, {kRow2}, "0", ""},
      {"receive from a scale without address", "", std::nullopt, 9, {}, "0", ""},
      {"receive from a scale with a too long address", "", std::nullopt, 6, {}, "0", ""},
      {"receive from scale 0", "", std::nullopt, 0, {}, "0", ""},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostFolder folder(kAddresses + c.fixed);
    ScopedRecorder recorder;
    auto call = folder.MakeCall();
    // A null list is what marks a receive; an empty text would be a list without numbers.
    const int32_t count = call->LoadScaleList(c.list ? &*c.list : nullptr, c.single);

    ASSERT_EQ(count, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(call->job.scale_count, count);
    // The grid has its header as row 0, hence one row more than there are scales.
    EXPECT_EQ(recorder->RowCount(), count + 1);
    for (int i = 1; i <= count; ++i) {
      const ScaleEntry& entry = call->job.rows[i];
      const Row shown{U8(recorder->Cell(0, i)), U8(recorder->Cell(1, i)), U8(recorder->Cell(2, i)),
                      U8(recorder->Cell(3, i)), entry.row_state.load()};
      // Job and grid rows start at 1, the expected rows at 0.
      EXPECT_EQ(shown, c.rows[i - 1]) << "row " << i;
      EXPECT_EQ(std::to_string(entry.scale_no), c.rows[i - 1].scale);
      EXPECT_EQ(std::to_string(entry.port), c.rows[i - 1].port);
      // The entry holds only an address a worker can use.
      EXPECT_EQ(std::string(entry.ip_text),
                entry.row_state.load() == 1 ? c.rows[i - 1].address : "");
    }
    EXPECT_EQ(call->job.rows[count + 1].scale_no, 0);
    // Read back from the file, so this shows that the switch was really stored and not just
    // changed in memory.
    EXPECT_EQ(U8(folder.AddressValue(u"FixScaleList", u"ForceSendToFixScaleList")), c.force_after);
    EXPECT_EQ(U8(folder.AddressValue(u"FixScaleList", u"ScaleNoList")), c.list_after);
    // The poll timer has to run in every case, even when no row was built.
    EXPECT_TRUE(recorder->TimerStarted(platform::TimerId::Poll));
  }
}

// The second list is shorter on purpose: rows 2 and 3 of the first must go from the grid and the
// entries alike. A leftover entry would still carry scale 2 with the state of a row to be served.
TEST(LoadScaleList, ANewListReplacesTheRowsBefore) {
  HostFolder folder(kAddresses);
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  const std::string three = "1,2,3";
  const std::string one = "4";
  ASSERT_EQ(call->LoadScaleList(&three, 0), 3);
  ASSERT_EQ(call->LoadScaleList(&one, 0), 1);
  EXPECT_EQ(recorder->RowCount(), 2);
  EXPECT_EQ(call->job.rows[1].scale_no, 4);
  EXPECT_EQ(call->job.rows[2].scale_no, 0);
  EXPECT_EQ(call->job.rows[2].row_state.load(), 0);
}

// The 300 tokens are all valid, so the capacity alone cuts the list. The last entry sits at index
// kMaxScaleRows because index 0 is not used for a scale, so the table needs one element more than
// its capacity.
TEST(LoadScaleList, ServesAtMostTheRowsTheTablesHold) {
  HostFolder folder("[7]\nIP=10.0.0.7\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  std::string list;
  for (int i = 0; i < 300; ++i) list += "7,";
  EXPECT_EQ(call->LoadScaleList(&list, 0), kMaxScaleRows);
  EXPECT_EQ(recorder->RowCount(), kMaxScaleRows + 1);
  EXPECT_EQ(call->job.rows[kMaxScaleRows].scale_no, 7);
}

TEST(WanRow, IsTheOneRowOfTheRelayServer) {
  HostFolder folder(kAddresses);
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  const std::string list = "1,2,3";
  ASSERT_EQ(call->LoadScaleList(&list, 0), 3);
  call->SetUpWanRow();

  EXPECT_EQ(call->job.scale_count, 1);
  EXPECT_EQ(recorder->RowCount(), 2);
  EXPECT_EQ(U8(recorder->Cell(0, 1)), "***");
  EXPECT_EQ(U8(recorder->Cell(1, 1)), "远程");
  EXPECT_EQ(U8(recorder->Cell(2, 1)), "56666");
  EXPECT_EQ(U8(recorder->Cell(3, 1)), "初始化...");
  const ScaleEntry& entry = call->job.rows[1];
  EXPECT_EQ(entry.scale_no, 1);
  EXPECT_EQ(entry.port, 56666);
  EXPECT_EQ(entry.row_state.load(), 1);
  EXPECT_EQ(std::string(entry.ip_text), "");
  // Entry 2 held scale 2 a moment ago and must be cleared, just as after a shorter list.
  EXPECT_EQ(call->job.rows[2].scale_no, 0);
}

TEST(SetRowStatus, StoresTheStateAndShowsTheTranslation) {
  HostFolder folder(kAddresses);
  folder.SetLanguage(1);
  folder.WriteLanguageIni(u"[EN]\r\n秤地址有误!=Bad address\r\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  const std::string list = "1";
  ASSERT_EQ(call->LoadScaleList(&list, 0), 1);
  call->dialog->SetRowStatus(1, WorkerState::TransferFailed, u"秤地址有误!");
  EXPECT_EQ(call->job.rows[1].row_state.load(), 5);
  EXPECT_EQ(U8(recorder->Cell(3, 1)), "Bad address");
}

}  // namespace
}  // namespace veltrax
