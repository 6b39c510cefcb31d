// Loading a job's rows from ScaleAddress.ini and writing its results, beside
// a plain read and a plain atomic write of the same bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_files.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "settings/address_book.h"

namespace veltrax::bench {
namespace {

// An address book as a shop keeps it: a section per scale with its address,
// port and last result.
std::string AddressFile(int rows) {
  // The text opens with the two fixed sections that the load benchmark also reads. Lines end in
  // CRLF, as in a Windows INI file.
  std::string text = "[Scale]\r\nLANMode=1\r\n[FixScaleList]\r\nForceSendToFixScaleList=0\r\n";
  for (int n = 1; n <= rows; ++n) {
    text += "[" + std::to_string(n) + "]\r\nIP=10.0." + std::to_string(n / 250) + "." +
            std::to_string(n % 250) + "\r\nPORT=3001\r\nRESULT=0\r\n";
  }
  return text;
}

// The use and the row count form the file name, such as load64.ini, so no benchmark here reads or
// rewrites another's book. Callers run this before their timed loop.
std::u16string BookPath(int rows, const char* use) {
  const std::string path = ScratchFolder() + use + std::to_string(rows) + ".ini";
  WriteFile(path, AddressFile(rows));
  return Widen(path);
}

void BM_LoadRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::u16string path = BookPath(rows, "load");
  for (auto _ : state) {
    // Built anew on each pass, so constructing the book is part of the measured time.
    const settings::AddressBook book(platform::SystemEnv(), path, u"");
    benchmark::DoNotOptimize(book.LoadScaleSettings());
    benchmark::DoNotOptimize(book.ReadFixScaleList());
    for (int n = 1; n <= rows; ++n) {
      benchmark::DoNotOptimize(book.ReadScaleIp(n));
      benchmark::DoNotOptimize(book.ReadScalePort(n));
    }
  }
  // Counts rows, not passes, so rates at 64, 128 and 255 rows compare directly; the two whole-book
  // reads are spread over them.
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainRead(benchmark::State& state) {
  const std::u16string path = BookPath(static_cast<int>(state.range(0)), "read");
  for (auto _ : state) {
    // Declared inside the loop so that each pass starts with an empty string.
    std::string bytes;
    benchmark::DoNotOptimize(platform::ReadWholeFile(path, bytes));
  }
}

void BM_WriteResults(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::u16string path = BookPath(rows, "write");
  std::vector<settings::ScaleResult> results;
  // Every third row fails: 64 rows give 21 results of -1 and 43 of 0.
  for (int n = 1; n <= rows; ++n) results.push_back(settings::ScaleResult{n, n % 3 == 0 ? -1 : 0});
  for (auto _ : state) {
    const settings::AddressBook book(platform::SystemEnv(), path, u"");
    benchmark::DoNotOptimize(book.WriteResults(results));
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainWrite(benchmark::State& state) {
  const std::u16string path = BookPath(static_cast<int>(state.range(0)), "plain");
  // Built once outside the loop, leaving only the file replacement to be timed.
  const std::string bytes = AddressFile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReplaceFileContents(path, bytes));
}

// Only the 255-row runs have a plain counterpart of the same size.
BENCHMARK(BM_LoadRows)->Arg(64)->Arg(128)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRead)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteResults)->Arg(64)->Arg(128)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Arg(255)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veltrax::bench
