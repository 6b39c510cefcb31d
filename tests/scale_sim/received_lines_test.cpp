// The simulator's own received lines: the host files' examples come back as
// the host files write them, and on any record the simulator and the
// library's writers write the same line, so that either one drifting from
// the table layouts shows.
#include "scale-sim/received_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "records/table_catalog.h"
#include "scale-sim/sim_frame.h"
#include "support/gbk_env.h"

namespace veltrax::testing {
namespace {

using sim::Bytes;

// A record built field by field at the offsets of its layout.
class Record {
 public:
  explicit Record(size_t size) : bytes_(size, 0) {}
  Record& I32(size_t at, int64_t v) {
    sim::Put32(&bytes_[at], static_cast<uint32_t>(v));
    return *this;
  }
  Record& I16(size_t at, int v) {
    sim::Put16(&bytes_[at], static_cast<uint16_t>(v));
    return *this;
  }
  Record& U8(size_t at, int v) {
    bytes_[at] = static_cast<uint8_t>(v);
    return *this;
  }
  Record& Text8(size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
  Record& Text16(size_t at, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) I16(at + 2 * i, text[i]);
    return *this;
  }
  Record& Date(size_t at, int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    const int parts[] = {y - 2000, m, d, h, n, s};
    for (int i = 0; i < 6; ++i) U8(at + i, parts[i]);
    return *this;
  }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

sim::LineSettings OnChristmasEve() {
  sim::LineSettings settings;
  settings.today = {2026, 12, 24};
  return settings;
}

// The received item of the host files' example, in the standard layout.
Record ExampleItem() {
  Record r(480);
  r.I32(0, 1003).Text8(4, "MILK").I32(20, 0).I32(24, 21).Text16(28, u"Whole milk 1L");
  r.I32(84, 1999).I32(88, 0).U8(92, 1).U8(93, 2).I32(100, 10).I32(104, 0).I32(108, 0);
  r.Text16(112, u"each").U8(120, 1).U8(121, 0).I16(122, 7).Date(124, 2036, 6, 1);
  r.U8(130, 1).U8(131, 0).I16(132, 3).Date(134, 2036, 6, 2, 8, 30);
  r.U8(140, 1).U8(141, 0).I16(142, 0).Date(144, 2036, 6, 3);
  r.I32(152, 100).I32(156, 0).Date(160, 2036, 7, 1).Date(166, 2036, 7, 2, 12);
  r.I32(172, 500).U8(176, 0x05);
  return r;
}

Record ExampleSet() {
  Record r(868);
  r.I32(0, 2).Text16(4, u"Lunch set").I32(60, 3800).U8(64, 1);
  r.I32(68, 5).I32(72, 1).Text16(76, u"Rice").I32(140, 1);
  r.Text16(828, u"Set B").Text16(848, u"Take away");
  return r;
}

std::u16string U16(const char* utf8) { return platform::Utf8ToUtf16(utf8); }

TEST(SimReceivedLines, TheHostFilesExamplesComeBackAsTheyWriteThem) {
  const std::string pictures = "/storage/emulated/0/ElectronicScale/";
  struct Case {
    const char* what;
    uint16_t table;
    Bytes record;
    const char* line;
  };
  const Case cases[] = {
      {"1207 standard layout", 1207, ExampleItem().Get(),
       "1003,MILK,0,21,Whole milk 1L,19.99,0.00,0,0,0,0,0,1,2,0,0,0,0,0,10,0,0,each,1,0,7,"
       "2036-06-01 00:00:00,1,0,3,2036-06-02 08:30:00,1,0,0,2036-06-03 00:00:00,100,0,"
       "2036-07-01 00:00:00,2036-07-02 12:00:00,5.00,1,0,1,0,0,0,"},
      {"1208", 1208, ExampleSet().Get(),
       "2,Lunch set,38.00,1,Set B,Take away,5,1,Rice,1,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,"
       "0,0,,0,0,0,,0,0,0,,0,"},
      {"1209", 1209,
       Record(1004)
           .I32(0, 7)
           .Text16(4, u"Keep refrigerated\nBest before: see label, thank you")
           .Get(),
       "7,Keep refrigerated[<br>]Best before: see label[<2C>] thank you"},
      {"1209 cut behind its text", 1209, Record(12).I32(0, 8).Text16(4, u"a,b\x1a").Get(),
       "8,a[<2C>]b[<pr>]"},
      {"1214", 1214,
       Record(1012)
           .I32(0, 5)
           .U8(4, 1)
           .U8(5, 0)
           .U8(6, 255)
           .U8(7, 2)
           .U8(8, 3)
           .U8(9, 4)
           .Text16(10, u"Text, with a comma")
           .Get(),
       "5,1,0,-1,2,3,4,Text, with a comma"},
      {"1216", 1216,
       Record(112)
           .I32(0, 0)
           .I32(4, 1)
           .I32(8, 1)
           .I32(12, 4)
           .Text8(16, "AB")
           .Text16(56, u"Hello, world")
           .Get(),
       "0,1,1,4,AB,Hello[<2C>] world"},
      {"1204", 1204, Record(52).I32(0, 7).Text8(4, "AB").Text16(10, u"Apples").Get(),
       "7,AB,Apples"},
      {"1204 numbers unsigned", 1204, Record(52).I32(0, 0xFFFFFFFF).Text8(4, "a,b").Get(),
       "4294967295,a[<2C>]b,"},
      {"1215", 1215, Record(8).I32(0, 3).I32(4, 123456).Get(), "3,12.3456"},
      {"1215 small", 1215, Record(8).I32(0, 3).I32(4, 50).Get(), "3,0.0050"},
      {"1215 negative", 1215, Record(8).I32(0, 3).I32(4, -123456).Get(), "3,-12.3456"},
      {"1217", 1217, Record(32).I32(0, 5).I32(4, -3).Text16(8, u"xy").Get(), "5,-3,xy"},
      {"1218", 1218,
       Record(72)
           .I32(0, 1)
           .I32(4, 10)
           .I32(8, 20)
           .I32(12, 30)
           .U8(16, 200)
           .I32(20, 40)
           .Text16(24, u"Text")
           .Get(),
       "1,10,20,30,200,40,Text"},
      {"1230", 1230,
       Record(88).I32(0, 9).Text16(4, u"a,b").I32(60, -1).I32(64, 2).Text8(68, "c,d").Get(),
       "9,a[<2C>]b,-1,2,c,d"},
      {"1231 item picture", 1231,
       Record(260)
           .I32(0, 4)
           .Text16(4, u"Apples")
           .Text16(60, U16((pictures + "PLUPics/a12.png").c_str()))
           .Get(),
       "4,Apples,2,a12.png"},
      {"1231 system picture", 1231,
       Record(260).I32(0, 4).Text16(60, U16((pictures + "SysPLUPics/s,1.png").c_str())).Get(),
       "4,,1,s,1.png"},
      {"1231 other picture", 1231, Record(260).I32(0, 4).Text16(60, u"/sdcard/x.png").Get(),
       "4,,0,/sdcard/x.png"},
      {"1992", 1992,
       Record(140)
           .Text8(0, "KEY01")
           .Date(60, 2025, 11, 5, 14, 7, 9)
           .I32(68, 12)
           .Text16(72, u"Item name")
           .I32(128, 1999)
           .I32(132, 0)
           .U8(136, 255)
           .Get(),
       "12,Item name,KEY01,2025-11-05 14:07:09,19.99,0.00,-1"},
      {"an invalid date is today", 1992, Record(140).Date(60, 2025, 2, 29).I32(128, -1).Get(),
       "0,,,2026-12-24 00:00:00,42949672.95,0.00,0"},
      {"a line break stays on the line", 1217, Record(32).Text16(8, u"a\r\nb\rc\xD800").Get(),
       "0,0,a[<br>]b[<br>]c\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(sim::ReceivedLineOf(c.table, c.record, OnChristmasEve())),
              c.line)
        << c.what;
  }
}

TEST(SimReceivedLines, AFileIsTheMarkAndEachLineWithItsEnd) {
  EXPECT_EQ(sim::ReceivedFileOf({}), "\xFF\xFE");
  EXPECT_EQ(sim::ReceivedFileOf({u"1", u"\x4E2D"}), std::string("\xFF\xFE"
                                                                "1\0\r\0\n\0"
                                                                "\x2D\x4E\r\0\n\0",
                                                                14));
}

// Bytes a scale's record may hold, weighted towards what a writer treats
// apart: text, commas, breaks, U+001A, zeros, 8-bit and surrogate bytes, and
// now and then a date-time that is valid.
Bytes RandomRecord(std::mt19937& rng, size_t size) {
  const char kSpecial[] = {',', '\n', '\r', '\x1a', ' ', '\0'};
  Bytes record(size);
  for (size_t i = 0; i < size; ++i) {
    const uint32_t kind = rng() % 10;
    if (kind < 4) {
      record[i] = static_cast<uint8_t>('A' + rng() % 26);
    } else if (kind < 6) {
      record[i] = static_cast<uint8_t>(kSpecial[rng() % sizeof kSpecial]);
    } else if (kind < 8) {
      record[i] = 0;
    } else if (kind < 9) {
      record[i] = static_cast<uint8_t>(0xD8 + rng() % 8);
    } else {
      record[i] = static_cast<uint8_t>(rng());
    }
  }
  for (size_t at = 0; at + 6 <= size && rng() % 3 == 0; at = rng() % (size - 5)) {
    const uint8_t date[] = {uint8_t(rng() % 60), uint8_t(1 + rng() % 12), uint8_t(1 + rng() % 31),
                            uint8_t(rng() % 25), uint8_t(rng() % 60),     uint8_t(rng() % 61)};
    std::copy(std::begin(date), std::end(date), record.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return record;
}

TEST(SimReceivedLines, AgreeWithTheLibrarysWritersOnAnyRecord) {
  std::mt19937 rng(20270105);
  for (const records::TableInfo& table : records::AllTables()) {
    const uint16_t code = static_cast<uint16_t>(table.data_type);
    EXPECT_EQ(sim::HasReceivedLine(code), table.write_line != nullptr) << "table " << code;
    if (table.write_line == nullptr) continue;
    for (const bool extended : {false, true}) {
      records::LineContext context = GbkLineContext(extended);
      context.today = {2026, 12, 24};
      sim::LineSettings settings = OnChristmasEve();
      settings.extended_items = extended;
      settings.decode = [](const std::string& bytes) { return GbkEnv().AnsiToUtf16(bytes); };
      for (int i = 0; i < 300; ++i) {
        // Whole records, and for the tables that take any size shorter ones.
        size_t size = table.record_size;
        if (code == 1209 && i % 3 == 0) size = rng() % (size + 1);
        const Bytes record = RandomRecord(rng, size);
        const std::u16string library = table.write_line(record.data(), record.size(), context);
        const std::u16string own = sim::ReceivedLineOf(code, record, settings);
        ASSERT_TRUE(own == library)
            << "table " << code << (extended ? ", extended layout" : "") << ", record " << i
            << "\n  simulator: " << platform::Utf16ToUtf8(own)
            << "\n  library:   " << platform::Utf16ToUtf8(library);
      }
    }
  }
}

}  // namespace
}  // namespace veltrax::testing
