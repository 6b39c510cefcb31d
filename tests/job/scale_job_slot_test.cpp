/*
 * Checks the fixed-layout byte record that carries one scale's job to its worker. Fill writes a
 * ScaleJobFields into Bytes at the offsets of slot_layout, and Read turns the bytes back into
 * fields. The tests look at the raw bytes as well as at Read's answer, so an offset that is wrong
 * in both directions still shows. Fill cuts long texts without a word, which is why PathsFitSlot
 * is tested at the exact field width. The last tests cover the wiping of the password, in the slot
 * and in decoded fields.
 */
#include "job/scale_job_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include "settings/address_book.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

namespace L = slot_layout;

// Puts the number together byte by byte, so the result does not depend on the byte order of the
// machine. The casts come before the shifts, because a byte of 0x80 or more shifted by 24 would
// not fit a signed int.
uint32_t U32At(const ScaleJobSlot& slot, size_t at) {
  return static_cast<uint32_t>(slot.Bytes[at]) | static_cast<uint32_t>(slot.Bytes[at + 1]) << 8 |
         static_cast<uint32_t>(slot.Bytes[at + 2]) << 16 |
         static_cast<uint32_t>(slot.Bytes[at + 3]) << 24;
}

// Returns the full width with its zero bytes, so that padding can be compared too. The caller
// keeps at + size within the slot.
std::string TextAt(const ScaleJobSlot& slot, size_t at, size_t size) {
  return std::string(slot.Bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     slot.Bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// Sample job with values that expose a wrong width, sign or byte order: the bytes of Port and
// FrameCount all differ within their field, ScaleId is above the signed range, FromNo is negative
// and ToNo needs more than 16 bits.
ScaleJobFields ReceiveFields() {
  ScaleJobFields f;
  f.Row = 1;
  f.Host = "192.168.1.10";
  f.Port = 0x0102;
  f.FrameCount = 0x01020304;
  f.LANMode = 1;
  f.ScaleId = 0xFFFFFFFEu;
  f.Password = "pw";
  f.FilePath = "/app/tmp/123.dat";
  f.DestFileName = "/app/out.txt";
  f.FromNo = -1;
  f.ToNo = 70000;
  f.DataType = 1207;
  f.PluName2Off = 1;
  return f;
}

TEST(ScaleJobSlot, FillPutsEveryFieldAtItsOffsetLittleEndian) {
  ScaleJobSlot slot;
  slot.Bytes.fill(0xAA);  // Fill must clear what it does not write
  slot.Fill(ReceiveFields());

  EXPECT_EQ(U32At(slot, L::kRow), 1u);
  // Twelve characters and eight zeros make up the 20 bytes of the field.
  EXPECT_EQ(TextAt(slot, L::kHost, L::kHostSize),
            std::string("192.168.1.10") + std::string(8, '\0'));
  EXPECT_EQ(slot.Bytes[L::kPort], 0x02);
  EXPECT_EQ(slot.Bytes[L::kPort + 1], 0x01);
  EXPECT_EQ(slot.Bytes[L::kFrameCount], 0x04);
  EXPECT_EQ(slot.Bytes[L::kFrameCount + 3], 0x01);
  EXPECT_EQ(U32At(slot, L::kLANMode), 1u);
  EXPECT_EQ(U32At(slot, L::kScaleId), 0xFFFFFFFEu);
  EXPECT_EQ(slot.Bytes[L::kScaleId], 0xFE);
  EXPECT_EQ(TextAt(slot, L::kPassword, L::kPasswordSize),
            std::string("pw") + std::string(30, '\0'));
  // The path has 16 characters; the 17th byte is its terminating zero.
  EXPECT_EQ(TextAt(slot, L::kFilePath, 17), std::string("/app/tmp/123.dat") + '\0');
  EXPECT_EQ(TextAt(slot, L::kDestFileName, 13), std::string("/app/out.txt") + '\0');
  EXPECT_EQ(U32At(slot, L::kFromNo), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(slot, L::kToNo), 70000u);
  // 1207 is 0x04B7, so B7 comes first and 04 second.
  EXPECT_EQ(slot.Bytes[L::kDataType], 1207 & 0xFF);
  EXPECT_EQ(slot.Bytes[L::kDataType + 1], 1207 >> 8);
  EXPECT_EQ(slot.Bytes[L::kPluName2Off], 1);
  // No field supplies these bytes, so they show that Fill replaced the 0xAA put there beforehand.
  EXPECT_EQ(TextAt(slot, L::kReserved, 3), std::string(3, '\0'));
  // Nothing but the texts and the integers above is non-zero.
  EXPECT_EQ(TextAt(slot, L::kFilePath + 16, L::kFilePathSize - 16),
            std::string(L::kFilePathSize - 16, '\0'));
  EXPECT_EQ(TextAt(slot, L::kDestFileName + 12, L::kDestFileNameSize - 12),
            std::string(L::kDestFileNameSize - 12, '\0'));
}

// Complements the offset test above: this one would still pass if Fill and Read shared the same
// wrong offset.
TEST(ScaleJobSlot, ReadGivesBackWhatFillWrote) {
  ScaleJobSlot slot;
  slot.Fill(ReceiveFields());
  const ScaleJobFields back = slot.Read();
  const ScaleJobFields want = ReceiveFields();
  EXPECT_EQ(back.Row, want.Row);
  EXPECT_EQ(back.Host, want.Host);
  EXPECT_EQ(back.Port, want.Port);
  EXPECT_EQ(back.FrameCount, want.FrameCount);
  EXPECT_EQ(back.LANMode, want.LANMode);
  EXPECT_EQ(back.ScaleId, want.ScaleId);
  EXPECT_EQ(back.Password, want.Password);
  EXPECT_EQ(back.FilePath, want.FilePath);
  EXPECT_EQ(back.DestFileName, want.DestFileName);
  EXPECT_EQ(back.FromNo, want.FromNo);
  EXPECT_EQ(back.ToNo, want.ToNo);
  EXPECT_EQ(back.DataType, want.DataType);
  EXPECT_EQ(back.PluName2Off, want.PluName2Off);
}

TEST(ScaleJobSlot, LongTextsAreCutToTheirFieldsWithoutSpilling) {
  ScaleJobFields f;
  f.Host = std::string(25, 'h');
  f.Password = std::string(40, 'p');
  f.FilePath = std::string(300, 'f');
  f.DestFileName = std::string(300, 'd');
  // A marker value: a 'd' spilled over it from the path would change what is read back.
  f.FromNo = 0x11111111;
  ScaleJobSlot slot;
  slot.Fill(f);

  // The 20 characters fill the field, so no terminator is stored and Read has to stop at the
  // field's width.
  EXPECT_EQ(TextAt(slot, L::kHost, L::kHostSize), std::string(20, 'h'));
  // Port was left at its default, so a letter of the host written past its field would make this
  // non-zero.
  EXPECT_EQ(U32At(slot, L::kPort), 0u);
  EXPECT_EQ(TextAt(slot, L::kPassword, L::kPasswordSize), std::string(32, 'p'));
  EXPECT_EQ(slot.Bytes[L::kFilePath], 'f');
  // The password field ends right before the path: its 32nd 'p' is still there and the path's
  // first 'f' starts after it.
  EXPECT_EQ(slot.Bytes[L::kFilePath - 1], 'p');
  EXPECT_EQ(TextAt(slot, L::kFilePath, L::kFilePathSize), std::string(256, 'f'));
  EXPECT_EQ(TextAt(slot, L::kDestFileName, L::kDestFileNameSize), std::string(256, 'd'));
  EXPECT_EQ(U32At(slot, L::kFromNo), 0x11111111u);

  const ScaleJobFields back = slot.Read();
  EXPECT_EQ(back.Host, std::string(20, 'h'));  // never read beyond the field
  EXPECT_EQ(back.Password, std::string(32, 'p'));
  EXPECT_EQ(back.FilePath, std::string(256, 'f'));
  EXPECT_EQ(back.DestFileName, std::string(256, 'd'));
}

TEST(ScaleJobSlot, ReadTrimsTextFieldsAndStopsTheHostAtItsTerminator) {
  ScaleJobSlot slot;
  // Writes straight into the bytes, to give Read contents that do not come from Fill.
  const auto put = [&slot](size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) slot.Bytes[at + i] = static_cast<uint8_t>(text[i]);
  };
  // The explicit length keeps what follows the embedded zero: 8 + 1 + 4 = 13 bytes. The host ends
  // at that zero, so the junk is dropped.
  put(L::kHost, std::string("10.0.0.1\0junk", 13));
  put(L::kPassword, std::string(" \t se cret\r\n\0\x01 ", 15));
  // Zeros in front do not end this field as they would the host. Zeros, blanks and control
  // characters are stripped from both ends, while the blank inside the name stays.
  put(L::kFilePath, std::string("\0\0 /tmp/a b.dat \x1f", 18));
  put(L::kDestFileName, std::string(L::kDestFileNameSize, ' '));
  const ScaleJobFields f = slot.Read();
  EXPECT_EQ(f.Host, "10.0.0.1");
  EXPECT_EQ(f.Password, "se cret");
  EXPECT_EQ(f.FilePath, "/tmp/a b.dat");
  EXPECT_EQ(f.DestFileName, "");
}

}  // namespace
}  // namespace veltrax

namespace veltrax {
namespace {

// A path may take all 256 bytes, with no room kept for a terminator. One path of 257 is enough to
// refuse, whatever the length of the other.
TEST(ScaleJobSlot, PathsFitUpToTheirFieldsWidth) {
  struct Case {
    size_t file_path;
    size_t dest;
    bool fits;
  } cases[] = {
      {256, 256, true},
      {257, 0, false},
      {16, 257, false},
      {0, 0, true},
  };
  for (const Case& c : cases) {
    ScaleJobFields f = ReceiveFields();
    f.FilePath.assign(c.file_path, 'p');
    f.DestFileName.assign(c.dest, 'd');
    EXPECT_EQ(PathsFitSlot(f), c.fits) << c.file_path << " " << c.dest;
    // A cut password changes nothing the relay sees (its login takes 12 bytes).
    f.Password.assign(40, 'w');
    EXPECT_EQ(PathsFitSlot(f), c.fits);
  }
}

// A WAN job without RelayHost gives its worker the built-in name, which must
// arrive whole.
TEST(ScaleJobSlot, TheBuiltInRelayHostReachesTheWorkerWhole) {
  // No settings file is written here, so the relay name loaded below is the built-in default.
  const testing::TempDir dir;
  const settings::AddressBook no_file(dir.Path16() + u"ScaleAddress.ini", u"");
  const std::string built_in = no_file.LoadScaleSettings().relay_host;
  // An empty name would survive the round trip as well and make the comparison below prove
  // nothing.
  ASSERT_FALSE(built_in.empty());
  ScaleJobFields f = ReceiveFields();
  f.Host = built_in;
  ScaleJobSlot slot;
  slot.Fill(f);
  // Fails as soon as the built-in name outgrows the host field, since Fill would cut it silently.
  EXPECT_EQ(slot.Read().Host, built_in);
}

// A worker's copies of the WAN password are wiped where they end: its copy of
// the slot by WipePassword, every decoded copy by its own destructor.
TEST(ScaleJobSlot, WipePasswordZeroesThePasswordFieldAlone) {
  ScaleJobSlot slot;
  slot.Fill(ReceiveFields());
  ScaleJobSlot expected = slot;
  // Zeroes the password range by hand in a copy, so that comparing all the bytes also catches a
  // wipe that reaches into a neighbouring field.
  std::fill_n(expected.Bytes.begin() + L::kPassword, L::kPasswordSize, uint8_t{0});
  slot.WipePassword();
  EXPECT_EQ(slot.Bytes, expected.Bytes);
  EXPECT_EQ(slot.Read().Password, "");
  EXPECT_EQ(slot.Read().DestFileName, "/app/out.txt");
}

TEST(ScaleJobSlot, DecodedFieldsLeaveNoPasswordInTheirStorage) {
  // A short password sits inside the string object itself, so the storage
  // the fields lived in shows whether it was wiped.
  const std::string secret = "Pw-7Q2z";
  // Raw memory that outlives the object built in it, so its bytes can still be examined after the
  // destructor has run.
  alignas(ScaleJobFields) unsigned char storage[sizeof(ScaleJobFields)];
  auto* fields = new (storage) ScaleJobFields(ReceiveFields());
  fields->Password = secret;
  const auto holds_secret = [&] {
    return std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) !=
           storage + sizeof storage;
  };
  // Shows that the search can find the secret at all. With a string that kept its text on the
  // heap, the final check would pass without a wipe.
  ASSERT_TRUE(holds_secret());
  // An object made by placement new is not destroyed by itself, so this is its one destructor
  // call.
  fields->~ScaleJobFields();
  EXPECT_FALSE(holds_secret());
}

}  // namespace
}  // namespace veltrax
