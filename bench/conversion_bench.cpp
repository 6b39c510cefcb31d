// Conversion of item lines, the library's converter beside the reference
// converter on the same file; both must give the same frame file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_files.h"
#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "records/table_1207.h"
#include "reference/item_converter.h"

namespace veltrax::bench {
namespace {

constexpr const char* kCodeSet = "GBK";

struct ItemFiles {
  std::string host;
  std::string frames;
};

// Writes the host file on the first request for a size and encoding, and returns the same entry
// afterwards.
const ItemFiles& FilesFor(int lines, bool utf16) {
  static ItemFiles files[2][2];
  // 100000 lines use slot 0 and 1000000 use slot 1. Two sizes on the same side of the limit would
  // share whichever file was written first.
  const int size = lines >= 1000000 ? 1 : 0;
  ItemFiles& f = files[size][utf16];
  if (f.host.empty()) {
    const std::string name = std::to_string(lines) + (utf16 ? "-utf16" : "-gbk");
    f.host = ScratchFolder() + name + ".txt";
    f.frames = ScratchFolder() + name + ".dat";
    WriteFile(f.host, ItemFile(lines, utf16));
  }
  return f;
}

// The system's side converting in the reference converter's code page.
platform::Env& FixedCodePage() {
  static platform::testing::CodePageEnv env(platform::SystemEnv(), kCodeSet);
  return env;
}

int32_t LibraryConvert(const ItemFiles& f) {
  records::ConverterInput input;
  input.host_data_path = Widen(f.host);
  input.frame_path = Widen(f.frames);
  input.data_type = 1207;
  return records::ConvertTable1207(FixedCodePage(), input).frames;
}

// Once per file: the two converters must agree byte for byte, or the
// ratio compares different work.
bool SameOutput(const ItemFiles& f) {
  // A path of its own, because LibraryConvert writes to f.frames and would overwrite the reference
  // output before the comparison.
  const std::string reference_frames = f.frames + ".ref";
  // Zero frames counts as failure too, so two empty outputs never pass as agreement.
  if (ReferenceConvertItems(f.host.c_str(), reference_frames.c_str(), kCodeSet) <= 0) return false;
  if (LibraryConvert(f) <= 0) return false;
  return ReadFile(reference_frames) == ReadFile(f.frames);
}

void ConvertItems(benchmark::State& state, bool utf16, bool reference) {
  const int lines = static_cast<int>(state.range(0));
  const ItemFiles& f = FilesFor(lines, utf16);
  // Runs before the timed loop, so the check adds nothing to the figures.
  if (!SameOutput(f)) {
    state.SkipWithError("the library and the reference converter differ");
    return;
  }
  for (auto _ : state) {
    // Both sides read the same host file and overwrite the same frame file, which keeps the file
    // work alike.
    const int frames = reference ? ReferenceConvertItems(f.host.c_str(), f.frames.c_str(), kCodeSet)
                                 : LibraryConvert(f);
    benchmark::DoNotOptimize(frames);
  }
  // Counts lines, not frames, so the reported rate is item lines per second.
  state.SetItemsProcessed(state.iterations() * lines);
}

void BM_ConvertItems_Gbk(benchmark::State& s) { ConvertItems(s, false, false); }
void BM_ConvertItems_Utf16(benchmark::State& s) { ConvertItems(s, true, false); }
void BM_ReferenceItems_Gbk(benchmark::State& s) { ConvertItems(s, false, true); }
void BM_ReferenceItems_Utf16(benchmark::State& s) { ConvertItems(s, true, true); }

// The argument is the line count; it reaches ConvertItems as range(0) and also picks the file slot
// in FilesFor.
BENCHMARK(BM_ConvertItems_Gbk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceItems_Gbk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertItems_Utf16)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceItems_Utf16)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltrax::bench
