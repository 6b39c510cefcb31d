#include "simulation/sync_scenario.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/sim/sim_scheduler.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Random;

constexpr uint32_t kTopNumber = 300;  // the files' numbers: 0 .. kTopNumber
constexpr uint32_t kVersions = 4;

// Every field of an item filled, dates too: what the converter makes of a
// line never hangs on the clock of the conversion. The extended layout
// has fields 8 to 12 behind field 7.
std::string ItemLine(uint32_t n, uint32_t v, bool extended) {
  const std::string more = extended ? ",1." + std::to_string(v) + ",2,3,4.5,0" : "";
  return std::to_string(n) + ",PLU" + std::to_string(n) + ",0,21,Item " + std::to_string(n) + " v" +
         std::to_string(v) + "," + std::to_string(n % 90) + "." + std::to_string(v) + "9,0.00" +
         more +
         ",1,2,0,0,0,0,0,10,0,0,each,1,0,7,2036-06-01,0,1,3,2036-06-02 08:30:00,0,0,0,"
         "2036-06-03,100,0,2036-07-01 00:00:00,2036-07-02 12:00:00,5.00,1,0,1,0,Second " +
         std::to_string(v) + ",Fresh " + std::to_string(n);
}

std::string LineOf(int32_t table, const SyncLine& line, bool extended) {
  const uint32_t n = line.key[0], v = line.version;
  switch (table) {
    case 1207:
      return ItemLine(n, v, extended);
    case 1208: {
      std::string out = std::to_string(n) + ",Set " + std::to_string(n % 97 + v) + "," +
                        std::to_string(n % 50) + "." + std::to_string(v) + "5,1";
      for (uint32_t k = 0; k < 10; ++k) {
        out += "," + std::to_string(k) + "," + std::to_string(n % 7) + ",Part " +
               std::to_string(k + v) + "," + std::to_string(k * n % 13);
      }
      return out + ",Set B,Take away";
    }
    case 1214:
      return std::to_string(n) + "," + std::to_string(n % 256) + ",0,-1,2,3," +
             std::to_string((n + v) % 100) + ",Text " + std::to_string(v) + " of " +
             std::to_string(n);
    case 1216:
      return std::to_string(line.key[0]) + "," + std::to_string(line.key[1]) + "," +
             std::to_string(line.key[2]) + ",0,Shop " + std::to_string(v) + ",Line " +
             std::to_string(line.key[0]);
    default:
      return std::to_string(n) + ",Message " + std::to_string(n * 7 % 1000) + " v" +
             std::to_string(v);
  }
}

SyncLine NewLine(Random& rng, int32_t table, uint32_t n) {
  SyncLine line;
  line.key = {n, 0, 0};
  // Table 1216's keys: 0..1, 1..7 and 1..11, each number one of them.
  if (table == 1216) line.key = {n % 2, 1 + n / 2 % 7, 1 + n / 14 % 11};
  line.version = rng.Below(kVersions);
  return line;
}

// The first file: some of the numbers, a few runs among them.
std::map<uint32_t, SyncLine> FirstFile(Random& rng, int32_t table) {
  std::map<uint32_t, SyncLine> file;
  const uint32_t count = rng.Chance(300) ? rng.Between(3, 30) : rng.Between(30, 200);
  while (file.size() < count) {
    const uint32_t n = file.empty() && rng.Chance(200) ? 0 : rng.Between(1, kTopNumber);
    file[n] = NewLine(rng, table, n);
  }
  return file;
}

// Records added, changed and removed; removals often take every other
// number of a stretch, so that the removed runs have gaps between them
// that the file still holds.
void ChangeFile(Random& rng, int32_t table, std::map<uint32_t, SyncLine>* file) {
  for (uint32_t i = rng.Below(4); i > 0; --i) {
    const uint32_t n = rng.Between(1, kTopNumber);
    if (file->count(n) == 0) (*file)[n] = NewLine(rng, table, n);
  }
  for (auto& [n, line] : *file) {
    if (rng.Chance(150)) line.version = (line.version + 1 + rng.Below(kVersions - 1)) % kVersions;
  }
  if (rng.Chance(500) && file->size() > 4) {
    const uint32_t from = rng.Between(0, kTopNumber);
    const uint32_t step = rng.Chance(600) ? 2 : 1;
    for (uint32_t n = from, k = rng.Between(2, 8); k > 0; n += step, --k) file->erase(n);
  }
  for (uint32_t i = rng.Below(3); i > 0 && file->size() > 2; --i) {
    auto it = file->begin();
    std::advance(it, rng.Below(uint32_t(file->size())));
    file->erase(it);
  }
}

std::vector<SyncLine> LinesOf(Random& rng, const std::map<uint32_t, SyncLine>& file) {
  std::vector<SyncLine> lines;
  for (const auto& entry : file) lines.push_back(entry.second);
  // Now and then a number twice: the last line is the one the scale keeps.
  if (rng.Chance(150) && !lines.empty()) {
    SyncLine earlier = lines[rng.Below(uint32_t(lines.size()))];
    earlier.version = (earlier.version + 1) % kVersions;
    lines.insert(lines.begin(), earlier);
  }
  return lines;
}

FaultProfile RoundProfile(Random& rng) {
  FaultProfile p;
  if (rng.Chance(400)) return p;  // a sound scale this round
  p.drop_frame = rng.Chance(300) ? rng.Between(5, 60) : 0;
  p.lose_reply = rng.Chance(300) ? rng.Between(5, 60) : 0;
  p.late = rng.Chance(200) ? rng.Between(10, 100) : 0;
  p.late_lo = 100;
  p.late_hi = 6000;
  p.split = rng.Chance(200) ? rng.Between(20, 200) : 0;
  p.reset = rng.Chance(200) ? rng.Between(5, 40) : 0;
  p.close = rng.Chance(150) ? rng.Between(5, 40) : 0;
  p.refuse = rng.Chance(200) ? rng.Between(50, 400) : 0;
  p.stall = rng.Chance(100) ? rng.Between(50, 300) : 0;
  p.restart = rng.Chance(100) ? rng.Between(5, 30) : 0;
  p.boot_lo = 200;
  p.boot_hi = 3000;
  p.reject = rng.Chance(150) ? rng.Between(10, 100) : 0;
  p.reject_every_change = rng.Chance(300);
  p.ack_again = rng.Chance(150) ? rng.Between(50, 300) : 0;
  p.close_after = rng.Chance(100) ? rng.Between(1, 6) : 0;
  return p;
}

SyncRound MakeRound(Random& rng, const SyncScenario& s, std::map<uint32_t, SyncLine>* file,
                    bool first) {
  SyncRound round;
  if (!first) ChangeFile(rng, s.table, file);
  round.lines = LinesOf(rng, *file);
  round.verify = rng.Chance(150);
  round.full = rng.Chance(60);
  round.kill_at = rng.Chance(250) ? rng.Between(1, 12) : 0;
  const bool faulty = rng.Chance(550);
  for (size_t i = 0; i < s.scales; ++i) {
    round.profiles.push_back(faulty ? RoundProfile(rng) : FaultProfile{});
  }
  round.latency_hi = faulty && rng.Chance(300) ? rng.Between(20, 400) : 2;
  if (first) return round;
  for (size_t i = 0; i < s.scales; ++i) {
    if (rng.Chance(80)) round.resets.push_back(i);
    if (rng.Chance(120)) round.overwrites.push_back(i);
  }
  round.flip_name2 = s.table == 1207 && rng.Chance(150);
  round.flip_sell_by_date = s.table == 1207 && rng.Chance(80);
  return round;
}

}  // namespace

std::string SyncFileText(int32_t table, const std::vector<SyncLine>& lines, bool extended) {
  std::string text;
  for (const SyncLine& line : lines) text += LineOf(table, line, extended) + "\r\n";
  return text;
}

SyncScenario MakeSyncScenario(uint64_t seed) {
  Random rng(Random::Mix(seed ^ 0x5E7Cull));
  SyncScenario s;
  s.seed = seed;
  // Table 1207 most often: only its records hang on the settings too.
  const uint32_t pick = rng.Below(10);
  s.table = pick < 4 ? 1207 : kSyncTables[1 + (pick - 4) % 4];
  s.scales = rng.Between(1, 3);
  std::map<uint32_t, SyncLine> file = FirstFile(rng, s.table);
  const uint32_t rounds = rng.Between(2, 6);
  for (uint32_t r = 0; r < rounds; ++r) s.rounds.push_back(MakeRound(rng, s, &file, r == 0));
  return s;
}

std::string SyncScenario::Describe() const {
  std::string out = "table " + std::to_string(table) + ", " + std::to_string(scales) + " scales, " +
                    std::to_string(rounds.size()) + " rounds:";
  for (size_t r = 0; r < rounds.size(); ++r) {
    const SyncRound& round = rounds[r];
    out += " [" + std::to_string(r + 1) + ": " + std::to_string(round.lines.size()) + " lines";
    if (round.verify) out += ", --verify";
    if (round.full) out += ", --full";
    if (round.kill_at != 0) out += ", killed before step " + std::to_string(round.kill_at);
    for (size_t i : round.resets) out += ", scale " + std::to_string(i + 1) + " reset";
    for (size_t i : round.overwrites) out += ", scale " + std::to_string(i + 1) + " written";
    if (round.flip_name2) out += ", PluName2Flag turned";
    if (round.flip_sell_by_date) out += ", sell-by-date mode turned";
    for (size_t i = 0; i < round.profiles.size(); ++i) {
      if (!round.profiles[i].Sound()) {
        out += ", scale " + std::to_string(i + 1) + " " + round.profiles[i].Describe();
      }
    }
    if (round.latency_hi > 2) out += ", latency " + std::to_string(round.latency_hi);
    out += "]";
  }
  return out;
}

}  // namespace veltrax::simulation
