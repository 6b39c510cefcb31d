#include "simulation/scenario.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace veltrax::simulation {
namespace {

using platform::sim::Random;

// A 1207 item line of the example files, its number in front.
constexpr char k1207Tail[] =
    ",MILK,0,21,Whole milk 1L,19.99,0.00,1,2,0,0,0,0,0,10,0,0,each,1,0,7,2036-06-01,0,1,3,"
    "2036-06-02 08:30:00,0,0,0,2036-06-03,100,0,2036-07-01 00:00:00,2036-07-02 12:00:00,5.00,"
    "1,0,1,0,,Fresh daily";

std::vector<uint32_t> DistinctNumbers(Random& rng, uint32_t count, uint32_t top) {
  std::set<uint32_t> picked;
  while (picked.size() < count) picked.insert(rng.Between(1, top));
  return std::vector<uint32_t>(picked.begin(), picked.end());
}

// One fault at a time, as scale-sim switches them, or a random mix.
FaultProfile MakeProfile(Random& rng) {
  FaultProfile p;
  p.answer_lo = 1;
  p.answer_hi = rng.Between(2, 60);
  p.accept_hi = rng.Between(0, 50);
  p.late_lo = 300;
  p.late_hi = rng.Chance(500) ? 3200 : 7000;
  p.boot_lo = 200;
  p.boot_hi = rng.Between(500, 15000);
  p.reject_status = static_cast<uint8_t>(rng.Between(1, 2));
  p.hold_lo = 50;
  p.hold_hi = rng.Between(300, 8000);
  p.lacking_status = static_cast<uint8_t>(rng.Between(0, 2));
  const uint32_t style = rng.Below(10);
  if (style < 2) return p;  // a sound scale
  if (style < 6) {
    switch (rng.Below(22)) {
      case 0:
        p.drop_frame = rng.Between(20, 300);
        break;
      case 1:
        p.lose_reply = rng.Between(20, 300);
        break;
      case 2:
        p.late = rng.Between(50, 600);
        break;
      case 3:
        p.split = rng.Between(200, 1000);
        break;
      case 4:
        p.duplicate = rng.Between(50, 500);
        break;
      case 5:
        p.stale = rng.Between(100, 1000);
        break;
      case 6:
        p.reject = rng.Between(5, 200);
        break;
      case 7:
        p.bad_mark = rng.Between(20, 300);
        break;
      case 8:
        p.short_reply = rng.Between(20, 300);
        break;
      case 9:
        p.reset = rng.Between(20, 200);
        break;
      case 10:
        p.close = rng.Between(20, 200);
        break;
      case 11:
        p.restart = rng.Between(10, 150);
        break;
      case 12:
        p.refuse = rng.Between(100, 900);
        break;
      case 13:
        p.stale_for_ever = true;
        break;
      case 14:
        p.repeat = rng.Chance(300) ? 1000 : rng.Between(50, 600);
        break;
      case 15:
        p.garble = rng.Between(20, 400);
        break;
      case 16:
        // Stops reading for a while after a frame, its buffer a frame or two.
        p.hold_reading = rng.Between(50, 600);
        p.window = rng.Between(300, 3000);
        break;
      case 17:
        p.reset = rng.Between(100, 600);
        break;
      case 18:
        p.ack_twice = rng.Between(50, 1000);
        break;
      case 19:
        p.status_behind = rng.Between(50, 1000);
        break;
      case 20:
        p.short_record = rng.Between(20, 300);
        break;
      default:
        p.stall = rng.Between(100, 900);
        break;
    }
    return p;
  }
  // A mix: each fault on at a lower rate with some chance.
  auto maybe = [&](uint32_t& field, uint32_t hi) {
    if (rng.Chance(350)) field = rng.Between(1, hi);
  };
  maybe(p.drop_frame, 120);
  maybe(p.lose_reply, 120);
  maybe(p.late, 300);
  maybe(p.split, 600);
  maybe(p.duplicate, 200);
  maybe(p.stale, 400);
  if (rng.Chance(150)) p.reject = rng.Between(1, 60);
  maybe(p.bad_mark, 80);
  maybe(p.short_reply, 80);
  maybe(p.reset, 80);
  maybe(p.close, 80);
  maybe(p.restart, 50);
  maybe(p.refuse, 400);
  maybe(p.stall, 300);
  maybe(p.repeat, 300);
  maybe(p.garble, 100);
  maybe(p.hold_reading, 200);
  maybe(p.ack_twice, 300);
  maybe(p.status_behind, 300);
  maybe(p.short_record, 100);
  if (rng.Chance(350)) p.window = rng.Between(300, 6000);
  return p;
}

}  // namespace

const char* KindName(JobKind kind) {
  switch (kind) {
    case JobKind::Send:
      return "send";
    case JobKind::SendOrDelete:
      return "send-or-delete";
    case JobKind::Receive:
      return "receive";
    case JobKind::Delete:
      return "delete";
  }
  return "?";
}

std::string HostDataLines(int32_t table, const std::vector<uint32_t>& numbers, bool old) {
  std::string out;
  for (uint32_t n : numbers) {
    out += std::to_string(n);
    if (table == 1207) {
      std::string tail = k1207Tail;
      if (old) tail.replace(tail.find("Whole"), 5, "Older");
      out += tail;
    } else if (table == 1208) {
      out += std::string(old ? ",Old set " : ",Set ") + std::to_string(n % 97) + "," +
             std::to_string(n % 50) + "." + std::to_string(n % 10) + "5,1";
      for (uint32_t k = 0; k < 10; ++k)
        out += "," + std::to_string(k) + "," + std::to_string(n % 7) + ",Part " +
               std::to_string(k) + "," + std::to_string(k * n % 13);
      out += ",Set B,Take away";
    } else if (table == 1214) {
      out += "," + std::to_string(n % 256) + ",0,-1,2,3," + std::to_string(n % 100) +
             (old ? ",Old text, of " : ",Text, of ") + std::to_string(n);
    } else {
      out += (old ? ",Old message " : ",Message ") + std::to_string(n * 7 % 1000);
    }
    out += "\r\n";
  }
  return out;
}

std::string KeyedLines(const std::vector<std::array<uint32_t, 3>>& keys) {
  std::string out;
  for (const auto& k : keys) {
    out += std::to_string(k[0]) + "," + std::to_string(k[1]) + "," + std::to_string(k[2]) +
           ",0,Shop " + std::to_string(k[1] * 100 + k[2]) + ",Line " + std::to_string(k[0]) +
           "\r\n";
  }
  return out;
}

std::string SendFile(const Scenario& s) {
  switch (s.table) {
    case 1216:
      return KeyedLines(s.send_keys);
    case 1238:
      return std::string();  // the clock needs no file
    case 1999: {
      // The blocks' bytes, the last one cut short (its bytes are not sent).
      Random rng(s.seed ^ 0xB10C5ull);
      std::string bytes(s.numbers.size() * sim::kBlockDataSize + rng.Below(700), '\0');
      for (char& c : bytes) c = static_cast<char>(rng.Below(256));
      return bytes;
    }
    default:
      return HostDataLines(s.table, s.numbers);
  }
}

std::string SeedFile(const Scenario& s) {
  if (!s.records_before.empty()) return std::string();
  switch (s.table) {
    case 1216:
      return KeyedLines(s.keys);
    case 1207:
    case 1208:
    case 1209:
    case 1214:
      return HostDataLines(s.table, s.seeded, true);
    default:
      return std::string();
  }
}

namespace {

// A stored record of a table no host file fills: its number in front (for
// table 1992 a name of its own), then bytes of text, numbers and zeros. A
// table 1231 record now and then names a picture in one of the scale's
// folders, and a table 1999 block now and then ends in zeros, as the last
// block of a file does.
sim::Bytes RawRecord(Random& rng, int32_t table, uint32_t number) {
  const TableRules* rules = RulesOf(static_cast<uint16_t>(table));
  // The tables without a fixed record size keep records of any size.
  const size_t size =
      rules != nullptr && rules->record_size != 0 ? rules->record_size : rng.Between(8, 64);
  sim::Bytes record(size, 0);
  const char kText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ,.";
  for (size_t i = 4; i < record.size(); ++i) {
    const uint32_t kind = rng.Below(10);
    record[i] = kind < 6 ? static_cast<uint8_t>(kText[rng.Below(sizeof kText - 1)])
                         : (kind < 8 ? 0 : static_cast<uint8_t>(rng.Below(256)));
  }
  if (table == sim::kNamedTable) {
    // A name that trims to itself, distinct by the number in it.
    const std::string name = "Item " + std::to_string(number) + (number % 3 ? " kg" : "");
    std::fill(record.begin(), record.begin() + sim::kNameSize, uint8_t(' '));
    std::copy(name.begin(), name.end(), record.begin());
  } else {
    sim::Put32(record.data(), number);
  }
  if (table == 1231 && rng.Chance(500)) {
    constexpr size_t kPath = 60, kPathBytes = 200;
    const std::string path = std::string("/storage/emulated/0/ElectronicScale/") +
                             (rng.Chance(500) ? "PLUPics/" : "SysPLUPics/") + "p" +
                             std::to_string(number) + ".png";
    std::fill(record.begin() + kPath, record.begin() + kPath + kPathBytes, uint8_t(0));
    for (size_t k = 0; k < path.size(); ++k) record[kPath + 2 * k] = uint8_t(path[k]);
  }
  if (table == sim::kBlockTable && rng.Chance(300))
    std::fill(record.begin() + sim::kBlockNumberSize + rng.Below(sim::kBlockDataSize), record.end(),
              uint8_t(0));
  return record;
}

// Groups (first, second) with a run of third parts from 1, now and then
// with a gap the key walk cannot see past.
std::vector<std::array<uint32_t, 3>> MakeKeys(Random& rng) {
  std::vector<std::array<uint32_t, 3>> keys;
  for (uint32_t first = 0; first <= 1; ++first) {
    for (uint32_t second = 1; second <= 7; ++second) {
      if (!rng.Chance(400)) continue;
      const uint32_t run = rng.Between(1, 11);
      for (uint32_t third = 1; third <= run; ++third) keys.push_back({first, second, third});
      if (run < 10 && rng.Chance(200)) keys.push_back({first, second, run + 2});
    }
  }
  return keys;
}

template <size_t N>
int32_t AnyOf(Random& rng, const int32_t (&tables)[N]) {
  return tables[rng.Below(static_cast<uint32_t>(N))];
}

// The job's table: every table each kind of job takes, the item and long
// text tables most often.
int32_t TableOf(Random& rng, JobKind kind) {
  int32_t table = rng.Chance(500) ? 1209 : 1207;
  switch (kind) {
    case JobKind::Send:
    case JobKind::SendOrDelete:
      if (rng.Chance(500)) table = AnyOf(rng, kSentTables);
      break;
    case JobKind::Receive:
      // One receive in three walks table 1216's keys, the walk with the most
      // ways to go wrong; the others take any received table.
      table = rng.Chance(333) ? 1216 : AnyOf(rng, kReceivedTables);
      break;
    case JobKind::Delete:
      if (rng.Chance(500))
        table = rng.Chance(500) ? AnyOf(rng, kRangeDeletedTables) : AnyOf(rng, kWholeDeletedTables);
      break;
  }
  return table;
}

// Whether a host data file fills the table on a scale before the job.
bool FilledFromHostLines(int32_t table) {
  return table == 1207 || table == 1208 || table == 1209 || table == 1214;
}

void MakeSend(Random& rng, Scenario& s, uint32_t records, uint32_t top) {
  s.numbers = DistinctNumbers(rng, records, top);
  s.seeded = DistinctNumbers(rng, rng.Between(0, 6), top);
  if (s.table == 1216) {
    s.keys = MakeKeys(rng);
    s.send_keys = MakeKeys(rng);
    // A host file without a record converts to no frame, and the call
    // refuses it before any row starts: the send has one key at least.
    if (s.send_keys.empty()) s.send_keys.push_back({0, 1, 1});
    s.numbers.assign(s.send_keys.size(), 0);
  } else if (s.table == 1238) {
    s.numbers = {0};
  } else if (s.table == 1999) {
    s.numbers.clear();
    for (uint32_t b = 0, n = rng.Between(1, 12); b < n; ++b) s.numbers.push_back(b);
    for (uint32_t b = 0, n = rng.Between(0, 14); b < n; ++b)
      s.records_before.push_back(RawRecord(rng, 1999, b));
  }
}

void MakeItemSendOrDelete(Random& rng, Scenario& s, uint32_t records, uint32_t top) {
  s.numbers = DistinctNumbers(rng, records, top);
  s.seeded = DistinctNumbers(rng, rng.Between(0, 6), top);
  // Most of the numbers to delete are there.
  for (uint32_t n : s.numbers) {
    if (rng.Chance(800)) s.seeded.push_back(n);
  }
}

void MakeReceive(Random& rng, Scenario& s) {
  if (rng.Chance(150)) {
    s.disk_limited = true;
    s.disk_fill = rng.Chance(250) ? 0 : rng.Between(1, 1100);
  }
  if (s.table == 1216) {
    s.keys = MakeKeys(rng);
    if (rng.Chance(400)) {
      const int32_t tops[] = {3, 40, 1000000000, -1, 2147483647};
      s.from_no = static_cast<int32_t>(rng.Between(0, 2));
      s.to_no = tops[rng.Below(5)];
    }
    return;
  }
  if (s.table == 1207 || s.table == 1209) {
    s.seeded = DistinctNumbers(rng, rng.Between(0, 30), 60);
    if (rng.Chance(600)) {
      s.from_no = static_cast<int32_t>(rng.Between(1, 50));
      s.to_no = s.from_no + static_cast<int32_t>(rng.Between(0, 30));
    }
    return;
  }
  // Tables a host file does not fill, and 1992 and 1999, whose scales hold
  // records put in place.
  uint32_t count = rng.Between(0, 30);
  std::vector<uint32_t> numbers;
  if (s.table == 1999) {
    // Blocks from 0 as a send leaves them, now and then with a gap.
    count = rng.Between(0, 12);
    for (uint32_t b = 0; b < count; ++b) numbers.push_back(b);
    if (count > 2 && rng.Chance(200)) numbers.erase(numbers.begin() + rng.Below(count));
  } else {
    numbers = DistinctNumbers(rng, count, 60);
    // Numbers at the top of the 32-bit range, where the walk must stop.
    if (s.table == 1204 && rng.Chance(300)) numbers.push_back(UINT32_MAX - rng.Below(2));
  }
  for (uint32_t n : numbers) s.records_before.push_back(RawRecord(rng, s.table, n));
  if (rng.Chance(500)) {
    const int32_t tops[] = {0, 3, 12, 40, 1000000000, -1};
    s.from_no = static_cast<int32_t>(rng.Between(0, 6));
    s.to_no = tops[rng.Below(6)];
    if (s.to_no != -1 && s.to_no < s.from_no) s.to_no = s.from_no + 2;
  }
}

// A delete of a range or of the whole table, from scales that hold records
// of it: from host lines where a host file fills the table, put in place
// where none does.
void MakeDelete(Random& rng, Scenario& s) {
  const std::vector<uint32_t> numbers = DistinctNumbers(rng, rng.Between(0, 30), 60);
  if (s.table == 1216) {
    s.keys = MakeKeys(rng);
  } else if (FilledFromHostLines(s.table)) {
    s.seeded = numbers;
  } else {
    for (uint32_t n : numbers) s.records_before.push_back(RawRecord(rng, s.table, n));
  }
  const TableRules* rules = RulesOf(static_cast<uint16_t>(s.table));
  if (rules != nullptr && rules->range_orders && rng.Chance(600)) {
    s.from_no = static_cast<int32_t>(rng.Between(1, 50));
    s.to_no = s.from_no + static_cast<int32_t>(rng.Between(0, 30));
  }
}

}  // namespace

Scenario MakeScenario(uint64_t seed) {
  Random rng(seed ^ 0x5CA1AB1Eull);
  Scenario s;
  s.seed = seed;
  s.kind = static_cast<JobKind>(rng.Below(4));
  s.table = TableOf(rng, s.kind);
  const int rows = s.kind == JobKind::Receive ? 1 : static_cast<int>(rng.Between(1, 3));
  for (int k = 1; k <= rows; ++k) {
    s.scales.push_back(k);
    s.profiles.push_back(MakeProfile(rng));
  }
  // A quarter of the scales leave their replies' CRC unfilled or fill it
  // wrongly, whatever else they do; drawn apart from the rest, so that a
  // seed's other faults stay as they were. So is whether a scale leaves
  // the zeros off the end of the records it sends where the table's records
  // come in any size.
  Random crc_rng(seed ^ 0xC2C5C0DEull);
  Random trim_rng(seed ^ 0x7E1A5ull);
  for (FaultProfile& profile : s.profiles) {
    profile.trim_records = trim_rng.Chance(500);
    if (!crc_rng.Chance(250)) continue;
    constexpr sim::ReplyCrc kWrong[] = {sim::ReplyCrc::Zero, sim::ReplyCrc::Zero,
                                        sim::ReplyCrc::Swapped, sim::ReplyCrc::Constant,
                                        sim::ReplyCrc::Random};
    profile.reply_crc = kWrong[crc_rng.Below(static_cast<uint32_t>(std::size(kWrong)))];
  }
  const uint32_t records = rng.Chance(100) ? rng.Between(40, 120) : rng.Between(1, 25);
  // Small numbers crowd what the scale held before; there is always room.
  const uint32_t top = rng.Chance(500) ? 3 * records + 60 : 99999;
  switch (s.kind) {
    case JobKind::Send:
      MakeSend(rng, s, records, top);
      break;
    case JobKind::SendOrDelete:
      // Only the items' frames delete; every other table is sent.
      if (s.table == 1207) {
        MakeItemSendOrDelete(rng, s, records, top);
      } else {
        MakeSend(rng, s, records, top);
      }
      break;
    case JobKind::Receive:
      MakeReceive(rng, s);
      break;
    case JobKind::Delete:
      MakeDelete(rng, s);
      break;
  }
  std::sort(s.seeded.begin(), s.seeded.end());
  s.seeded.erase(std::unique(s.seeded.begin(), s.seeded.end()), s.seeded.end());
  if (rng.Chance(150)) {
    s.stop_at = rng.Between(0, 20000);
    s.second_job = true;
  }
  s.tick_base = rng.Chance(300) ? UINT32_MAX - rng.Between(0, 60000) : rng.Between(0, 1u << 30);
  s.latency_lo = rng.Between(0, 2);
  s.latency_hi = s.latency_lo + rng.Between(0, rng.Chance(200) ? 400 : 20);
  s.partial_send = rng.Chance(50) ? rng.Between(1, 200) : 0;
  s.thread_failures = rng.Chance(20) ? 300 : 0;
  // A quarter of the prompt scales of a send answer a frame again now and
  // then, on its own, so soon that it comes before the next frame goes out
  // (a network whose latency varies little, and the sender's 30 ms after
  // each answer): bytes there before a message was sent never answer it.
  // Drawn apart from the rest, so that a seed's other faults stay as they
  // were.
  Random again_rng(seed ^ 0xAC4A6A1Eull);
  if ((s.kind == JobKind::Send || s.kind == JobKind::SendOrDelete) &&
      s.latency_hi - s.latency_lo <= 15) {
    for (FaultProfile& profile : s.profiles) {
      // Not where an answer may come so late that the frame went out again.
      const bool prompt = profile.late == 0 && profile.hold_reading == 0 && profile.window == 0 &&
                          profile.stall == 0;
      if (again_rng.Chance(250) && prompt) profile.ack_again = again_rng.Between(50, 500);
    }
  }
  return s;
}

std::string Scenario::Describe() const {
  std::string out = std::string(KindName(kind)) + " table " + std::to_string(table);
  if (kind == JobKind::Send || kind == JobKind::SendOrDelete)
    out += ", " + std::to_string(numbers.size()) + " records";
  if (kind == JobKind::Receive || kind == JobKind::Delete)
    out += ", range " + std::to_string(from_no) + ".." + std::to_string(to_no);
  out += ", " + std::to_string(table == 1216 ? keys.size() : seeded.size()) + " held before";
  if (!send_keys.empty()) out += ", " + std::to_string(send_keys.size()) + " keys sent";
  if (!records_before.empty()) out += " (" + std::to_string(records_before.size()) + " put)";
  if (disk_limited)
    out += disk_fill == 0
               ? ", into a full disk"
               : ", the disk fills at " + std::to_string(disk_fill) + " per mille of the file";
  for (size_t i = 0; i < scales.size(); ++i)
    out += "\n  scale " + std::to_string(scales[i]) + ": " + profiles[i].Describe();
  if (stop_at != platform::sim::kNever)
    out += "\n  Stop at " + std::to_string(stop_at) + " ms, then a second job";
  out += "\n  ticks from " + std::to_string(tick_base) + ", latency " + std::to_string(latency_lo) +
         ".." + std::to_string(latency_hi) + " ms";
  if (partial_send) out += ", partial sends " + std::to_string(partial_send);
  if (thread_failures) out += ", thread starts fail " + std::to_string(thread_failures);
  return out;
}

}  // namespace veltrax::simulation
