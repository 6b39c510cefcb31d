// A scale counts as filling its replies' checksums only after sixteen
// replies in a row whose CRC held; until then a failing CRC proves nothing.
#include "protocol/reply_checksum.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

using Verdict = ReplyChecksums::Verdict;

// A reply of one 4-byte record whose CRC holds or is left zero.
std::vector<uint8_t> Reply(bool crc_holds) {
  std::vector<uint8_t> reply(1 + kFrameBlockSize, 0);
  reply[0] = kReplyMark;
  uint8_t* frame = reply.data() + 1;
  BuildFrameHeader(frame, 1207, 4, OpReadRecord, 1);
  frame[frame_layout::kPayload] = 7;
  SealFrame(frame);
  if (!crc_holds) frame[frame_layout::kPayload + 4] = frame[frame_layout::kPayload + 5] = 0;
  return reply;
}

struct Case {
  const char* name;
  std::string replies;   // '+' a CRC that holds, '-' one that fails
  std::string verdicts;  // 'h' Holds, 'f' Fails, 'u' Unproven
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReplyChecksumCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyChecksumCases, TrustComesAfterSixteenHeldInARow) {
  ReplyChecksums checksums;
  std::string verdicts;
  for (char c : GetParam().replies) {
    switch (checksums.Judge(ReplyCrcHolds(Reply(c == '+').data()))) {
      case Verdict::Holds:
        verdicts += 'h';
        break;
      case Verdict::Fails:
        verdicts += 'f';
        break;
      case Verdict::Unproven:
        verdicts += 'u';
        break;
    }
  }
  EXPECT_EQ(verdicts, GetParam().verdicts);
}

const std::string k15(15, '+');
const std::string k16(16, '+');

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReplyChecksumCases,
    ::testing::Values(Case{"NeverFilled", "-----", "uuuuu"},
                      Case{"FifteenHeldProveNothing", k15 + "-", std::string(15, 'h') + "u"},
                      Case{"SixteenHeldMakeAFailureNoAnswer", k16 + "-+-",
                           std::string(16, 'h') + "fhf"},
                      Case{"AFailureStartsTheCountAgain", "+-" + k15 + "-" + k16 + "-",
                           "hu" + std::string(15, 'h') + "u" + std::string(16, 'h') + "f"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrax
