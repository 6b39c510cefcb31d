// The hot pieces on their own: the CRC, each send codec, the item line
// writer, the delete list and the tick counter.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "bench_files.h"
#include "platform/system_env.h"
#include "protocol/transfer_frame.h"
#include "records/delete_request_list.h"
#include "records/host_data_file.h"
#include "records/send_codecs.h"
#include "records/table_1207.h"

namespace veltrax::bench {
namespace {

void BM_FrameCrc16(benchmark::State& state) {
  std::array<uint8_t, 1483> bytes{};
  // A repeatable pattern cut to eight bits: i = 9 gives 279, stored as 23.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(FrameCrc16(bytes.data(), 1483));
  state.SetBytesProcessed(state.iterations() * 1483);
}
BENCHMARK(BM_FrameCrc16);

// Each codec on a typical field, 8-bit and UTF-16.
template <typename Codec>
void RunCodec(benchmark::State& state, const std::string& text, Codec codec) {
  // Both lines are built before the loop, so only the codec call is timed, not the decoding or the
  // field lookup.
  const records::HostLine ansi = records::HostLine::FromAnsi(text, &platform::SystemEnv());
  const records::HostLine wide = records::HostLine::FromUtf16(Widen(text), &platform::SystemEnv());
  const records::HostField field = state.range(0) == 0 ? ansi.Field(1) : wide.Field(1);
  for (auto _ : state) benchmark::DoNotOptimize(codec(field));
}

void BM_IntegerCodec(benchmark::State& s) { RunCodec(s, " 1234567 ", records::IntegerCodec); }
void BM_DecimalCodec(benchmark::State& s) {
  RunCodec(s, "19.99", [](const records::HostField& f) { return records::DecimalCodec(f); });
}
void BM_DateTimeCodec(benchmark::State& s) {
  // Read once outside the loop to keep the clock out of the timing. The lambda holds it by
  // reference, which is fine because RunCodec returns before it goes away.
  const platform::LocalDateTime now = platform::SystemEnv().LocalNow();
  RunCodec(s, "2036-06-02 08:30:00",
           [&now](const records::HostField& f) { return records::DateTimeCodec(f, now); });
}
void BM_FlagCodec(benchmark::State& s) { RunCodec(s, "1", records::FlagCodec); }
void BM_Utf16TextCodec(benchmark::State& s) {
  RunCodec(s, "Whole milk 1L",
           [](const records::HostField& f) { return records::Utf16TextCodec(f, 56); });
}
void BM_AnsiTextCodec(benchmark::State& s) {
  RunCodec(s, "ITEM10003",
           [](const records::HostField& f) { return records::AnsiTextCodec(f, 16); });
}
// Argument 0 runs the 8-bit line and 1 the UTF-16 line.
BENCHMARK(BM_IntegerCodec)->Arg(0)->Arg(1);
BENCHMARK(BM_DecimalCodec)->Arg(0)->Arg(1);
BENCHMARK(BM_DateTimeCodec)->Arg(0)->Arg(1);
BENCHMARK(BM_FlagCodec)->Arg(0)->Arg(1);
BENCHMARK(BM_Utf16TextCodec)->Arg(0)->Arg(1);
BENCHMARK(BM_AnsiTextCodec)->Arg(0)->Arg(1);

void BM_ItemLineParser(benchmark::State& state) {
  const std::string file = ItemFile(2, false);
  const records::HostLine line =
      records::HostLine::FromAnsi(file.substr(file.find('\n') + 1), &platform::SystemEnv());
  std::array<uint8_t, 1500> record{};
  const records::ItemLineOptions options;
  for (auto _ : state) {
    // Clearing the 1500 bytes happens inside the loop, so its cost is part of the figure.
    record.fill(0);
    benchmark::DoNotOptimize(records::ParseItemLine(line, record.data(), options));
  }
}
BENCHMARK(BM_ItemLineParser);

void BM_ItemLineWriter(benchmark::State& state) {
  const std::string file = ItemFile(2, false);
  const records::HostLine line =
      records::HostLine::FromAnsi(file.substr(file.find('\n') + 1), &platform::SystemEnv());
  std::array<uint8_t, 480> record{};
  // The record is filled once up front, since the writer needs a parsed record to turn back into
  // text.
  records::ParseItemLine(line, record.data(), records::ItemLineOptions{});
  // One context with one clock reading serves all iterations, leaving only the writer in the
  // timing.
  const records::LineContext context{false, platform::SystemEnv().LocalNow(),
                                     &platform::SystemEnv()};
  for (auto _ : state)
    benchmark::DoNotOptimize(records::WriteItemLine(record.data(), 480, context));
}
BENCHMARK(BM_ItemLineWriter);

void BM_DeleteList(benchmark::State& state) {
  const std::u16string path = Widen(ScratchFolder() + "delete-list.dat");
  const int32_t numbers = static_cast<int32_t>(state.range(0));
  // Each iteration writes the whole list to the same path, so the time includes the file work.
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        records::WriteDeleteRequestList(platform::SystemEnv(), path, 1207, 1, numbers));
  }
  state.SetItemsProcessed(state.iterations() * numbers);
}
BENCHMARK(BM_DeleteList)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same bytes written plainly: one block per number, as the list holds.
void BM_PlainBlockWrite(benchmark::State& state) {
  // A baseline for BM_DeleteList: its argument and item count match, so the two rates compare
  // directly.
  const std::string path = ScratchFolder() + "plain-blocks.dat";
  const int numbers = static_cast<int>(state.range(0));
  std::array<uint8_t, kFrameBlockSize> block{};
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < numbers; ++i) {
      // Only these four bytes change from block to block. Offset 15 is where the payload starts in
      // the reference converter's frames.
      std::memcpy(block.data() + 15, &i, sizeof i);
      std::fwrite(block.data(), 1, block.size(), f);
    }
    // Closing inside the loop puts the flush of buffered blocks into the measured time.
    std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * numbers);
}
BENCHMARK(BM_PlainBlockWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TickCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::SystemEnv().TickCount());
}
// The run with four threads shows whether concurrent callers slow each other down.
BENCHMARK(BM_TickCount)->Threads(1)->Threads(4);

}  // namespace
}  // namespace veltrax::bench
