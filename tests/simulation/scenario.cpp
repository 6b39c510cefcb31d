#include "simulation/scenario.h"

#include <algorithm>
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
  p.lacking_status = static_cast<uint8_t>(rng.Between(0, 2));
  const uint32_t style = rng.Below(10);
  if (style < 2) return p;  // a sound scale
  if (style < 6) {
    switch (rng.Below(14)) {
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

namespace {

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

}  // namespace

Scenario MakeScenario(uint64_t seed) {
  Random rng(seed ^ 0x5CA1AB1Eull);
  Scenario s;
  s.seed = seed;
  s.kind = static_cast<JobKind>(rng.Below(4));
  s.table = s.kind == JobKind::SendOrDelete ? 1207 : (rng.Chance(500) ? 1209 : 1207);
  const int rows = s.kind == JobKind::Receive ? 1 : static_cast<int>(rng.Between(1, 3));
  for (int k = 1; k <= rows; ++k) {
    s.scales.push_back(k);
    s.profiles.push_back(MakeProfile(rng));
  }
  const uint32_t records = rng.Chance(100) ? rng.Between(40, 120) : rng.Between(1, 25);
  // Small numbers crowd what the scale held before; there is always room.
  const uint32_t top = rng.Chance(500) ? 3 * records + 60 : 99999;
  switch (s.kind) {
    case JobKind::Send:
      s.numbers = DistinctNumbers(rng, records, top);
      s.seeded = DistinctNumbers(rng, rng.Between(0, 6), top);
      break;
    case JobKind::SendOrDelete:
      s.numbers = DistinctNumbers(rng, records, top);
      s.seeded = DistinctNumbers(rng, rng.Between(0, 6), top);
      // Most of the numbers to delete are there.
      for (uint32_t n : s.numbers) {
        if (rng.Chance(800)) s.seeded.push_back(n);
      }
      break;
    case JobKind::Receive:
      s.full_disk = rng.Chance(50);
      if (rng.Chance(333)) {
        s.table = 1216;
        s.keys = MakeKeys(rng);
        if (rng.Chance(400)) {
          const int32_t tops[] = {3, 40, 1000000000, -1, 2147483647};
          s.from_no = static_cast<int32_t>(rng.Between(0, 2));
          s.to_no = tops[rng.Below(5)];
        }
        break;
      }
      [[fallthrough]];
    case JobKind::Delete:
      s.seeded = DistinctNumbers(rng, rng.Between(0, 30), 60);
      if (rng.Chance(600)) {
        s.from_no = static_cast<int32_t>(rng.Between(1, 50));
        s.to_no = s.from_no + static_cast<int32_t>(rng.Between(0, 30));
      }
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
  return s;
}

std::string Scenario::Describe() const {
  std::string out = std::string(KindName(kind)) + " table " + std::to_string(table);
  if (kind == JobKind::Send || kind == JobKind::SendOrDelete)
    out += ", " + std::to_string(numbers.size()) + " records";
  if (kind == JobKind::Receive || kind == JobKind::Delete)
    out += ", range " + std::to_string(from_no) + ".." + std::to_string(to_no);
  out += ", " + std::to_string(table == 1216 ? keys.size() : seeded.size()) + " held before";
  if (full_disk) out += ", into a full disk";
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
