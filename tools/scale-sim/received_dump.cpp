// The received-file form of the simulator's tables, by the library's line
// writers and its receive worker's file writer, so that a dump reads exactly
// as a receive of the same table would.
#include "received_dump.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/system_env.h"
#include "records/table_catalog.h"
#include "table_dump.h"
#include "workers/recv_output.h"

namespace veltrax::sim {
namespace {

namespace fs = std::filesystem;

// The records of a table in the order a receive walks them.
std::vector<Bytes> InReadingOrder(const Tables& tables, uint16_t code) {
  std::vector<Bytes> records;
  if (code == kKeyedTable) {
    for (const auto& entry : tables.Keyed()) records.push_back(entry.second);
  } else if (code == kNamedTable) {
    for (const auto& entry : tables.Named()) records.push_back(entry.second);
  } else {
    for (const auto& entry : tables.Records(code)) records.push_back(entry.second);
  }
  return records;
}

// The receive names its file by 8-bit text in the system code page, which
// on this platform is how the folder came on the command line.
std::string AnsiPath(const fs::path& path) { return path.string(); }

bool WriteLines(const Tables& tables, uint16_t code, records::LineWriter writer,
                const fs::path& path) {
  platform::Env& env = platform::SystemEnv();
  RecvOutput out(env);
  if (!out.Create(AnsiPath(path), true)) return false;
  // A dump is written as a receive of the same moment would write it.
  const records::LineContext today{false, env.LocalNow(), &env};
  for (const Bytes& record : InReadingOrder(tables, code)) {
    if (!out.WriteLine(writer(record.data(), record.size(), today))) return false;
  }
  return true;
}

// Table 1999 as its receive leaves it: block N at byte N x 1024, the bytes a
// block did not carry zero.
bool WriteBlocks(const Tables& tables, const fs::path& path) {
  const std::map<uint32_t, Bytes> blocks = tables.Blocks();
  if (blocks.empty()) return true;
  Bytes file((static_cast<size_t>(blocks.rbegin()->first) + 1) * kBlockDataSize, 0);
  for (const auto& [number, data] : blocks) {
    std::copy_n(data.begin(), std::min(data.size(), kBlockDataSize),
                file.begin() + static_cast<std::ptrdiff_t>(number * kBlockDataSize));
  }
  RecvOutput out(platform::SystemEnv());
  return out.Create(AnsiPath(path), false) && out.WriteBytes(file.data(), file.size());
}

}  // namespace

int DumpReceivedForm(const Tables& tables, const std::string& dir, const std::string& prefix) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path base(dir);
  int files = 0;
  for (const uint16_t code : tables.TableCodes()) {
    const std::string stem = prefix + "_" + std::to_string(code);
    if (code == kBlockTable) {
      if (!WriteBlocks(tables, base / (stem + ".bin"))) return -1;
      ++files;
      continue;
    }
    const records::TableInfo* info = records::FindTable(code);
    if (info == nullptr || info->write_line == nullptr) continue;
    if (!WriteLines(tables, code, info->write_line, base / (stem + ".received.txt"))) return -1;
    ++files;
  }
  return files;
}

int DumpWithReceivedForm(const ScaleSim& sim, const std::vector<Account>& accounts,
                         const std::string& dir) {
  int files = sim.Dump(dir);
  if (files < 0) return -1;
  for (int k = 1; k <= sim.ScaleCount(); ++k) {
    const int n = DumpReceivedForm(sim.ScaleTables(k), dir, ScalePrefix(k));
    if (n < 0) return -1;
    files += n;
  }
  for (const Account& account : accounts) {
    const Tables* tables = sim.AccountTables(account.scale_id);
    if (tables == nullptr) continue;
    const int n = DumpReceivedForm(*tables, dir, AccountPrefix(account.scale_id));
    if (n < 0) return -1;
    files += n;
  }
  return files;
}

}  // namespace veltrax::sim
