// The received-file form of the simulator's tables, by the simulator's own
// received lines, so that a dump reads exactly as a receive of the same
// table should, whatever the library's writers do.
#include "received_dump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/system_env.h"
#include "received_lines.h"
#include "table_dump.h"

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

bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A dump is written as a receive of the same moment, in the host's code
// page, would write it.
LineSettings TodaysSettings() {
  platform::Env& env = platform::SystemEnv();
  const platform::LocalDateTime now = env.LocalNow();
  LineSettings settings;
  settings.today = {now.year, now.month, now.day};
  settings.decode = [&env](const std::string& bytes) { return env.AnsiToUtf16(bytes); };
  return settings;
}

bool WriteLines(const Tables& tables, uint16_t code, const fs::path& path) {
  const LineSettings settings = TodaysSettings();
  std::vector<std::u16string> lines;
  for (const Bytes& record : InReadingOrder(tables, code))
    lines.push_back(ReceivedLineOf(code, record, settings));
  return WriteWhole(path, ReceivedFileOf(lines));
}

// Table 1999 as its receive leaves it: block N at byte N x 1024, the bytes a
// block did not carry zero.
bool WriteBlocks(const Tables& tables, const fs::path& path) {
  const std::map<uint32_t, Bytes> blocks = tables.Blocks();
  if (blocks.empty()) return true;
  std::string file((static_cast<size_t>(blocks.rbegin()->first) + 1) * kBlockDataSize, '\0');
  for (const auto& [number, data] : blocks) {
    std::copy_n(data.begin(), std::min(data.size(), kBlockDataSize),
                file.begin() + static_cast<std::ptrdiff_t>(number * kBlockDataSize));
  }
  return WriteWhole(path, file);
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
    if (!HasReceivedLine(code)) continue;
    if (!WriteLines(tables, code, base / (stem + ".received.txt"))) return -1;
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
