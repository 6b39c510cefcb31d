#include "simulation/invariants.h"

#include <algorithm>
#include <set>

#include "controller/interface_texts.h"
#include "handoff/worker_state.h"
#include "platform/sim/sim_env.h"
#include "platform/system_env.h"
#include "records/table_catalog.h"
#include "scale-sim/received_lines.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"
#include "simulation/table_rules.h"

namespace veltrax::simulation {
namespace {

// The simulated side at the start of virtual time, where a job converts
// and the day a simulated receive writes on (a run ends long before
// midnight).
platform::Env& AtTheStart() {
  static platform::sim::SimEnv env(nullptr, nullptr, platform::SystemEnv());
  return env;
}

// The lines a receive on the simulated side should write, by the
// simulator's own reading of the layouts: the day and the code page of the
// run's start.
sim::LineSettings LineSettingsOf(bool plu_name2_off) {
  const platform::LocalDateTime now = AtTheStart().LocalNow();
  sim::LineSettings settings;
  settings.extended_items = plu_name2_off;
  settings.today = {now.year, now.month, now.day};
  settings.decode = [](const std::string& bytes) { return AtTheStart().AnsiToUtf16(bytes); };
  return settings;
}

// A receive of table 1999 keeps this many blocks of the file (4 MiB).
constexpr uint32_t kKeptBlocks = 4096;

constexpr size_t kBlock = 1500;

// Bounds per unit of work, from the workers' constants: connect phase 3
// calls of 3 tries of 1 s plus 0.3 s; a send frame 11 rounds (budget 10 and
// the first) of 5 exchanges of up to 2 x 3 s plus 3 reconnect calls; a
// receive request 11 rounds of 5 exchanges of up to 2 x 0.5 s, drains and 4
// reconnect calls; a delete order 3 exchanges of up to 2 x 0.2 s; the end of
// a job 0.5 s and 2 s of countdown.
constexpr uint64_t kFixedMs = 30000;
constexpr uint64_t kSendFrameMs = 500000;
constexpr uint64_t kReceiveRequestMs = 320000;
constexpr uint64_t kDeleteOrderMs = 2000;

std::vector<sim::Frame> FramesOfFile(const std::string& bytes) {
  std::vector<sim::Frame> frames;
  for (size_t at = 0; at + kBlock <= bytes.size(); at += kBlock) {
    sim::FrameGatherer gatherer;
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    // The block's frame ends where its Length says; zero fill follows.
    const size_t wire =
        std::min<size_t>(kBlock, sim::Get16(block + sim::frame::kLength) + sim::frame::kUncounted);
    gatherer.Append(block, wire);
    sim::Frame frame;
    if (gatherer.Next(&frame) == sim::FrameGatherer::Result::Frame) frames.push_back(frame);
  }
  return frames;
}

std::string BigEndian(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t FromBigEndian(const std::string& key) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < key.size(); ++i) v = (v << 8) | uint8_t(key[i]);
  return v;
}

constexpr char kClockKey[] = "clock";

// The key a record of a frame is kept under, as ContentsOf keys them.
std::string KeyOfRecord(int32_t table, const uint8_t* record, size_t size) {
  uint8_t bytes[sim::kKeySize] = {};
  std::copy(record, record + std::min(size, sim::kKeySize), bytes);
  switch (table) {
    case sim::kKeyedTable:
      return BigEndian(sim::Get32(bytes)) + BigEndian(sim::Get32(bytes + 4)) +
             BigEndian(sim::Get32(bytes + 8));
    case sim::kNamedTable:
      return sim::NameKey(record, size);
    case sim::kClockTable:
      return kClockKey;
    default:
      return BigEndian(sim::Get32(bytes));
  }
}

Contents Apply(int32_t table, const Contents& before, const std::vector<sim::Frame>& frames) {
  sim::Tables model;
  for (const auto& record : before) model.Put(static_cast<uint16_t>(table), record.second);
  for (const sim::Frame& f : frames) model.Apply(f);
  return ContentsOf(model, table);
}

std::map<uint32_t, sim::Bytes> Numbered(const Contents& contents) {
  std::map<uint32_t, sim::Bytes> out;
  for (const auto& record : contents) out[FromBigEndian(record.first)] = record.second;
  return out;
}

std::vector<std::u16string> LinesOf(const std::string& file) {
  std::vector<std::u16string> lines;
  if (file.size() < 2) return lines;
  std::u16string text;
  for (size_t i = 2; i + 1 < file.size(); i += 2)
    text.push_back(static_cast<char16_t>(uint8_t(file[i]) | (uint8_t(file[i + 1]) << 8)));
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(u"\r\n", at);
    if (end == std::u16string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (at < text.size()) lines.push_back(text.substr(at) + u"<unterminated>");
  return lines;
}

// The lines a sound receive writes: the walk by number from from_no, each
// answer the smallest number at or above the one asked for, until the
// number passes the bound or the table ends.
uint64_t UpperOf(const Expectation& e) {
  const TableRules* rules = RulesOf(static_cast<uint16_t>(e.table));
  return e.from_no == 0 && e.to_no == 0 ? (rules != nullptr ? rules->whole_table_last : 0)
                                        : static_cast<uint32_t>(e.to_no);
}

std::vector<sim::Bytes> NumberedWalk(const Expectation& e,
                                     const std::map<uint32_t, sim::Bytes>& held) {
  std::vector<sim::Bytes> records;
  uint64_t current = static_cast<uint32_t>(e.from_no);
  const uint64_t upper = UpperOf(e);
  while (current <= upper) {
    auto it = held.lower_bound(static_cast<uint32_t>(current));
    if (it == held.end()) break;
    records.push_back(it->second);
    current = uint64_t(it->first) + 1;
  }
  return records;
}

// The key walk of table 1216: keys (first, second, third) from (0, 1, 1),
// each asked for exactly; a missing key skips to the next group (second
// part up to 7, then first part 1); after (1, 7, 11) the walk is over. Each
// asked key also moves the number from from_no on, and the walk stops once
// it passes the bound.
std::vector<sim::Bytes> KeyedWalk(const Expectation& e, const Contents& keyed) {
  std::vector<sim::Bytes> records;
  uint64_t current = static_cast<uint32_t>(e.from_no);
  const uint64_t upper = UpperOf(e);
  uint32_t k[3] = {0, 1, 1};
  bool over = false;
  // Moves k to the first key of the next group, or ends the walk.
  const auto next_group = [&] {
    if (k[1] < 7) {
      ++k[1];
      k[2] = 1;
    } else if (k[0] == 0) {
      k[0] = 1;
      k[1] = 1;
      k[2] = 1;
    } else {
      over = true;
    }
  };
  while (!over && current <= upper) {
    auto it = keyed.find(BigEndian(k[0]) + BigEndian(k[1]) + BigEndian(k[2]));
    if (it != keyed.end()) {
      records.push_back(it->second);
      if (k[2] < 11) {
        ++k[2];
      } else {
        next_group();
      }
    } else {
      next_group();
    }
    ++current;
  }
  return records;
}

// Table 1992 is asked by the name of the record before, from none: the
// records in name order, one number step each from from_no to the bound.
std::vector<sim::Bytes> NamedWalk(const Expectation& e, const Contents& named) {
  std::vector<sim::Bytes> records;
  uint64_t current = static_cast<uint32_t>(e.from_no);
  const uint64_t upper = UpperOf(e);
  for (auto it = named.begin(); it != named.end() && current <= upper; ++it, ++current)
    records.push_back(it->second);
  return records;
}

// Table 1999: each block the walk reaches at its number x 1024, in a file
// that ends with the last of them.
ReceivedFile ExpectedBlocks(const Expectation& e, const Contents& held) {
  ReceivedFile out;
  uint64_t current = static_cast<uint32_t>(e.from_no);
  const uint64_t upper = UpperOf(e);
  const std::map<uint32_t, sim::Bytes> blocks = Numbered(held);
  while (current <= upper) {
    auto it = blocks.lower_bound(static_cast<uint32_t>(current));
    if (it == blocks.end()) break;
    ++out.blocks;
    if (it->first < kKeptBlocks) {
      const size_t at = size_t(it->first) * sim::kBlockDataSize;
      if (out.bytes.size() < at + sim::kBlockDataSize) out.bytes.resize(at + sim::kBlockDataSize);
      const size_t data = std::min(sim::kBlockDataSize, it->second.size() - sim::kBlockNumberSize);
      std::copy_n(it->second.begin() + sim::kBlockNumberSize, data, out.bytes.begin() + at);
    }
    current = uint64_t(it->first) + 1;
  }
  return out;
}

std::vector<int32_t> NumbersIn(const std::u16string& text) {
  std::vector<int32_t> out;
  int64_t value = -1;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = (value < 0 ? 0 : value * 10) + (c - u'0');
      if (value > INT32_MAX) value = INT32_MAX;
    } else if (value >= 0) {
      out.push_back(static_cast<int32_t>(value));
      value = -1;
    }
  }
  if (value >= 0) out.push_back(static_cast<int32_t>(value));
  return out;
}

bool HasPrefixOf(const std::u16string& text, const char16_t* format) {
  const std::u16string f(format);
  const std::u16string head = f.substr(0, f.find(u'%'));
  return text.compare(0, head.size(), head) == 0;
}

// For messages: control characters (a NUL cuts a printed line) become dots.
std::string Text(std::u16string s) {
  for (char16_t& c : s) {
    if (c < 32) c = u'.';
  }
  return AtTheStart().Utf16ToAnsi(s);
}

bool Final(int32_t state) { return state >= 0 && !IsRunningState(state); }

// A key of ContentsOf as a message shows it.
std::string KeyText(int32_t table, const std::string& key) {
  if (table == sim::kNamedTable || table == sim::kClockTable) return "\"" + key + "\"";
  std::string out;
  for (size_t at = 0; at + 4 <= key.size(); at += 4)
    out += (out.empty() ? "" : ",") + std::to_string(FromBigEndian(key.substr(at, 4)));
  return out;
}

// Table 1238 sets the scale's clock to the host's time when the job runs:
// a Done row's scale shows a time of the day of the run between its start
// and the call's return (virtual time starts on 2026-12-24 at 08:00:00).
void CheckClock(const Expectation& e, bool done, const Contents& after, const std::string& at,
                Verdict& verdict) {
  auto clock = after.find(kClockKey);
  if (clock == after.end()) {
    if (done) verdict.Fail(at + "Done, but the scale's clock was never set");
    return;
  }
  const sim::Bytes& c = clock->second;
  const uint64_t second = uint64_t(c[3]) * 3600 + uint64_t(c[4]) * 60 + c[5];
  const uint64_t start = 8 * 3600;
  if (c[0] != 24 || c[1] != 12 || c[2] != 26 || second < start ||
      second > start + e.job_end_ms / 1000 + 1) {
    verdict.Fail(at + "the scale's clock reads " + std::to_string(c[0]) + "." +
                 std::to_string(c[1]) + "." + std::to_string(c[2]) + " " + std::to_string(c[3]) +
                 ":" + std::to_string(c[4]) + ":" + std::to_string(c[5]) + ", no time of the job");
  }
}

}  // namespace

bool FramesDelete(const std::vector<sim::Frame>& frames) {
  return std::any_of(frames.begin(), frames.end(),
                     [](const sim::Frame& f) { return f.OpCode() == sim::OpDelete; });
}

ConversionSettings ReadConversionSettings(const std::u16string& app_path) {
  ConversionSettings out;
  out.sell_by_date = settings::ReadSellByDateMode(AtTheStart(), app_path);
  settings::AddressBook book(AtTheStart(), app_path + u"ScaleAddress.ini", u"");
  out.plu_name2_off = !book.ReadPluName2Flag();
  return out;
}

std::vector<sim::Frame> ConvertedFrames(const testing::TempDir& dir, const std::string& host_file,
                                        int32_t table, int32_t delete_flag,
                                        const ConversionSettings& settings) {
  const records::Converter convert = records::FindConverter(table);
  if (convert == nullptr) return {};
  records::ConverterInput input;
  input.host_data_path = AtTheStart().AnsiToUtf16(dir.File(host_file));
  input.frame_path = AtTheStart().AnsiToUtf16(dir.File(host_file + ".frames"));
  input.data_type = table;
  input.delete_flag = delete_flag;
  input.sell_by_date_mode = settings.sell_by_date;
  input.plu_name2_off = settings.plu_name2_off;
  convert(AtTheStart(), input);
  return FramesOfFile(dir.Read(host_file + ".frames"));
}

Contents ContentsOf(const sim::Tables& tables, int32_t table) {
  Contents out;
  switch (table) {
    case sim::kKeyedTable:
      for (const auto& record : tables.Keyed()) {
        out[BigEndian(std::get<0>(record.first)) + BigEndian(std::get<1>(record.first)) +
            BigEndian(std::get<2>(record.first))] = record.second;
      }
      break;
    case sim::kNamedTable:
      return tables.Named();
    case sim::kClockTable:
      if (const auto clock = tables.Clock()) {
        out[kClockKey] = {clock->day,  clock->month,  clock->year_of_century,
                          clock->hour, clock->minute, clock->second};
      }
      break;
    default:
      for (const auto& record : tables.Records(static_cast<uint16_t>(table)))
        out[BigEndian(record.first)] = record.second;
      break;
  }
  return out;
}

std::vector<sim::Bytes> ExpectedRecords(const Expectation& e, const Contents& held) {
  switch (e.table) {
    case sim::kKeyedTable:
      return KeyedWalk(e, held);
    case sim::kNamedTable:
      return NamedWalk(e, held);
    default:
      return NumberedWalk(e, Numbered(held));
  }
}

Contents ExpectedContents(int32_t table, const Contents& before,
                          const std::vector<sim::Frame>& frames) {
  return Apply(table, before, frames);
}

ReceivedFile ExpectedFile(const Expectation& e, const Contents& held) {
  if (e.table == sim::kBlockTable) return ExpectedBlocks(e, held);
  ReceivedFile out;
  const uint16_t table = static_cast<uint16_t>(e.table);
  const sim::LineSettings settings = LineSettingsOf(e.plu_name2_off);
  for (const sim::Bytes& record : ExpectedRecords(e, held)) {
    if (sim::HasReceivedLine(table))
      out.lines.push_back(sim::ReceivedLineOf(table, record, settings));
  }
  out.bytes = sim::ReceivedFileOf(out.lines);
  return out;
}

RowClaims ClaimsOf(const std::vector<PostedText>& posted, int row, uint32_t job, JobKind kind) {
  RowClaims claims;
  for (const PostedText& p : posted) {
    if (p.row != row || p.job != job) continue;
    const std::vector<int32_t> n = NumbersIn(p.text);
    int32_t count = -1;
    bool done = false;
    switch (kind) {
      case JobKind::Send:
      case JobKind::SendOrDelete:
        if ((HasPrefixOf(p.text, texts::kSending) || HasPrefixOf(p.text, texts::kSendDeleting)) &&
            n.size() >= 2) {
          count = n[1];
        } else if ((HasPrefixOf(p.text, texts::kSendDone) ||
                    HasPrefixOf(p.text, texts::kSendDeleteDone)) &&
                   !n.empty()) {
          count = n[0];
          done = true;
        }
        break;
      case JobKind::Receive:
        if (HasPrefixOf(p.text, texts::kReceiving) && !n.empty()) count = n[0];
        if (HasPrefixOf(p.text, texts::kRecvDone) && !n.empty()) {
          count = n[0];
          done = true;
        }
        break;
      case JobKind::Delete:
        break;
    }
    if (count > claims.most) claims.most = count;
    if (done) claims.done_count = count;
  }
  return claims;
}

// A row never claims more records than its file holds whole lines, and its
// success text counts them.
void CheckClaimsOfTheFile(const RowClaims& claims, bool done, bool blocks, const std::string& got,
                          const std::string& at, Verdict& verdict) {
  if (blocks) return;
  const std::vector<std::u16string> lines = LinesOf(got);
  size_t whole = lines.size();
  if (whole > 0 && lines.back().size() >= 14 &&
      lines.back().compare(lines.back().size() - 14, 14, u"<unterminated>") == 0)
    --whole;
  if (claims.most > static_cast<int32_t>(whole))
    verdict.Fail(at + "the row claimed " + std::to_string(claims.most) +
                 " records, the file holds " + std::to_string(whole));
  if (done && claims.done_count != static_cast<int32_t>(whole))
    verdict.Fail(at + "the success text counts " + std::to_string(claims.done_count) +
                 " records, the file holds " + std::to_string(whole));
}

void CheckRow(const Expectation& e, int32_t state, bool stopped, const RowClaims& claims,
              const Contents& before, const Contents& after, const std::string& received_file,
              const std::string& label, Verdict& verdict) {
  const std::string at = label + " (state " + std::to_string(state) + "): ";
  if (!stopped && !Final(state)) verdict.Fail(at + "the row did not end in a final state");
  const bool done = state == StateNumber(WorkerState::Done);

  if (e.kind == JobKind::Receive) {
    if (after != before) verdict.Fail(at + "a receive changed the scale's table");
    const ReceivedFile expected = ExpectedFile(e, after);
    const std::string& got = received_file;
    const bool blocks = e.table == sim::kBlockTable;
    if (e.undetectable_changes) {
      // What the scale's faults may change unseen, no oracle can hold the
      // file to (not even its length, which a changed record number moves);
      // the row's own claims must still match what it wrote.
      CheckClaimsOfTheFile(claims, done, blocks, got, at, verdict);
      return;
    }
    if (done && e.disk_limited && e.disk_bytes < expected.bytes.size()) {
      verdict.Fail(at + "Done, though the disk took only " + std::to_string(e.disk_bytes) + " of " +
                   std::to_string(expected.bytes.size()) + " bytes");
    }
    if (done && got != expected.bytes) {
      verdict.Fail(at + "Done, but the file holds " + std::to_string(got.size()) +
                   " bytes where the scale's records make " +
                   std::to_string(expected.bytes.size()) +
                   (blocks ? " (" + std::to_string(expected.blocks) + " blocks)"
                           : " (" + std::to_string(expected.lines.size()) + " lines)"));
    }
    // Whatever the outcome, the file holds the start of the right file; only
    // a disk that filled cuts it inside a line.
    const bool prefix =
        got.size() <= expected.bytes.size() && expected.bytes.compare(0, got.size(), got) == 0;
    const std::vector<std::u16string> lines = blocks ? std::vector<std::u16string>{} : LinesOf(got);
    size_t whole = lines.size();
    if (whole > 0 && lines.back().size() >= 14 &&
        lines.back().compare(lines.back().size() - 14, 14, u"<unterminated>") == 0)
      --whole;
    if (!prefix) {
      bool told = false;
      for (size_t i = 0; i < lines.size() && !told; ++i) {
        if (i >= expected.lines.size() || lines[i] != expected.lines[i]) {
          verdict.Fail(
              at + "line " + std::to_string(i + 1) +
              " of the file is not the scale's: " + Text(lines[i]).substr(0, 60) + " | expected: " +
              (i < expected.lines.size() ? Text(expected.lines[i]).substr(0, 60) : "no line"));
          told = true;
        }
      }
      if (!told) verdict.Fail(at + "the file is not the start of what the scale holds");
    } else if (!blocks && !e.disk_limited && whole != lines.size()) {
      verdict.Fail(at + "the file ends inside a line, though the disk never filled");
    }
    if (blocks) {
      if (done && claims.done_count != static_cast<int32_t>(expected.blocks))
        verdict.Fail(at + "the success text counts " + std::to_string(claims.done_count) +
                     " blocks, the scale's table makes " + std::to_string(expected.blocks));
      return;
    }
    CheckClaimsOfTheFile(claims, done, blocks, got, at, verdict);
    return;
  }

  if (e.table == sim::kClockTable) {
    CheckClock(e, done, after, at, verdict);
    return;
  }
  const Contents model = Apply(e.table, before, e.sent);
  if (done && after != model)
    verdict.Fail(at + "Done, but the scale holds " + std::to_string(after.size()) +
                 " records where the job's frames make " + std::to_string(model.size()) +
                 (after.size() == model.size() ? " with other contents" : ""));
  // Whatever the outcome, every record is as it was or as the job makes it.
  for (const auto& record : after) {
    auto was = before.find(record.first);
    auto will = model.find(record.first);
    const bool as_before = was != before.end() && was->second == record.second;
    const bool as_job = will != model.end() && will->second == record.second;
    if (!as_before && !as_job) {
      verdict.Fail(at + "record " + KeyText(e.table, record.first) +
                   " on the scale is neither what it was nor what the job sent");
      break;
    }
  }
  for (const auto& record : before) {
    if (after.count(record.first) == 0 && model.count(record.first) != 0) {
      verdict.Fail(at + "record " + KeyText(e.table, record.first) + " vanished from the scale");
      break;
    }
  }

  if (e.kind == JobKind::Send || e.kind == JobKind::SendOrDelete) {
    // A send-or-delete deletes the items its frames carry, and sends every
    // other table as a send does.
    const bool deletes = FramesDelete(e.sent);
    std::set<std::string> keys;
    int32_t total = 0;
    for (const sim::Frame& f : e.sent) {
      total += f.record_count;
      for (size_t i = 0; i < f.record_count; ++i)
        keys.insert(KeyOfRecord(e.table, f.Payload() + i * f.record_size, f.record_size));
    }
    int32_t held = 0;
    for (const std::string& k : keys) {
      auto got = after.find(k);
      auto want = model.find(k);
      if (!deletes ? (got != after.end() && want != model.end() && got->second == want->second)
                   : got == after.end())
        ++held;
    }
    if (claims.most > held)
      verdict.Fail(at + "the row claimed " + std::to_string(claims.most) + " records, the scale " +
                   (deletes ? "lacks " : "holds ") + std::to_string(held));
    if (done && claims.done_count != total)
      verdict.Fail(at + "the success text counts " + std::to_string(claims.done_count) +
                   " records of " + std::to_string(total) + " sent");
  }
}

void CheckRowEndsDone(bool due, int32_t state, const std::string& label, Verdict& verdict) {
  if (due && state != StateNumber(WorkerState::Done))
    verdict.Fail(label + " ended in state " + std::to_string(state) +
                 ", though its scale was sound, the network lost nothing and nothing stopped it");
}

void CheckResultCode(int32_t returned, const std::vector<int32_t>& states, bool stopped,
                     Verdict& verdict) {
  const bool all_done = std::all_of(states.begin(), states.end(),
                                    [](int32_t s) { return s == StateNumber(WorkerState::Done); });
  if (returned == 0 && !all_done) verdict.Fail("the call returned 0 while a row did not succeed");
  if (!stopped && all_done && returned != 0)
    verdict.Fail("every row succeeded but the call returned " + std::to_string(returned));
}

void CheckReportsStayInTheirJob(const SimView& view, Verdict& verdict) {
  for (const PostedText& p : view.Posted()) {
    if (p.job != view.Job()) {
      verdict.Fail("a report of job " + std::to_string(p.job) + " reached the dialog of job " +
                   std::to_string(view.Job()) + " (row " + std::to_string(p.row) + ": " +
                   Text(p.text) + ")");
      return;
    }
  }
}

uint64_t JobBoundMs(const Scenario& s) {
  switch (s.kind) {
    case JobKind::Send:
    case JobKind::SendOrDelete:
      return kFixedMs + kSendFrameMs * std::max<size_t>(1, s.numbers.size());
    case JobKind::Receive:
      // Table 1216: every key held and one miss per group of the key walk.
      return kFixedMs +
             kReceiveRequestMs * (s.table == 1216
                                      ? s.keys.size() + 16
                                      : std::max(s.seeded.size(), s.records_before.size()) + 2);
    case JobKind::Delete: {
      const uint64_t orders =
          s.from_no == 0 && s.to_no == 0 ? 1 : uint64_t(s.to_no - s.from_no) + 1;
      return kFixedMs + kDeleteOrderMs * orders;
    }
  }
  return kFixedMs;
}

}  // namespace veltrax::simulation
