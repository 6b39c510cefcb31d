#include "simulation/sync_oracle.h"

#include <algorithm>

#include "platform/sim/sim_env.h"
#include "platform/system_env.h"
#include "records/converter.h"
#include "records/frame_records.h"
#include "records/table_catalog.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"
#include "veltrax/sync_digest.h"

namespace veltrax::simulation {
namespace {

constexpr char kUnknown[] = "?";

// The words of each basis an "up to date" may give, as docs/cli.md has
// them: "up to date (WORDS)".
struct BasisWords {
  const char* words;
  bool sent, verified, recorded;
};
constexpr BasisWords kBasisWords[] = {
    {"sent and acknowledged", true, false, false},
    {"sent and acknowledged; the rest recorded, not checked", true, false, true},
    {"sent and acknowledged; the rest verified by a receive", true, true, false},
    {"recorded, not checked", false, false, true},
    {"verified by a receive", false, true, false},
};

// Time stands still on it: a conversion never hangs on when it ran.
platform::Env& StillEnv() {
  static platform::sim::SimEnv env(nullptr, nullptr, platform::SystemEnv());
  return env;
}

uint32_t U32At(const sim::Bytes& record, size_t at) {
  return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
         uint32_t(record[at + 3]) << 24;
}

std::string KeyText(int32_t table, const sim::Bytes& record) {
  if (table == sim::kKeyedTable) {
    return std::to_string(U32At(record, 0)) + "." + std::to_string(U32At(record, 4)) + "." +
           std::to_string(U32At(record, 8));
  }
  return std::to_string(U32At(record, 0));
}

std::string Hex(const sim::Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Where two tables first differ, for the verdict.
std::string FirstDifference(const Held& got, const Held& want,
                            const std::function<bool(const std::string&)>& skip) {
  std::set<std::string> keys;
  for (const auto& entry : got) keys.insert(entry.first);
  for (const auto& entry : want) keys.insert(entry.first);
  for (const std::string& key : keys) {
    if (skip(key)) continue;
    const auto g = got.find(key), w = want.find(key);
    if (g == got.end()) return "it lacks record " + key;
    if (w == want.end()) return "it holds record " + key + ", which the file has not";
    if (g->second != w->second) {
      return "its record " + key + " is " + Hex(g->second) + ", the file's " + Hex(w->second);
    }
  }
  return {};
}

std::string ScaleName(const SyncSeen& seen, size_t i) {
  return seen.label + ": scale " + std::to_string(seen.scales[i]);
}

}  // namespace

Held HeldOf(const sim::Tables& tables, int32_t table) {
  Held held;
  if (table == sim::kKeyedTable) {
    for (const auto& [key, record] : tables.Keyed()) {
      held[std::to_string(std::get<0>(key)) + "." + std::to_string(std::get<1>(key)) + "." +
           std::to_string(std::get<2>(key))] = record;
    }
    return held;
  }
  for (const auto& [number, record] : tables.Records(uint16_t(table))) {
    held[std::to_string(number)] = record;
  }
  return held;
}

void PutHeld(sim::Tables& tables, int32_t table, const Held& held) {
  for (const auto& entry : held) tables.Put(uint16_t(table), entry.second);
}

Reference ReferenceOf(const std::string& app_dir, const std::string& host_path, int32_t table) {
  platform::Env& env = StillEnv();
  const std::u16string folder = env.AnsiToUtf16(app_dir);
  const settings::AddressBook book(env, folder + u"ScaleAddress.ini", u"");
  records::ConverterInput input;
  input.host_data_path = env.AnsiToUtf16(host_path);
  input.frame_path = env.AnsiToUtf16(host_path + ".reference");
  input.data_type = table;
  input.sell_by_date_mode = settings::ReadSellByDateMode(env, folder);
  input.plu_name2_off = !book.ReadPluName2Flag();
  (void)records::FindConverter(table)(env, input);
  std::string frames;
  (void)env.ReadWholeFile(input.frame_path, frames);
  (void)env.DeleteFileAt(input.frame_path);
  Reference reference;
  sim::Tables model;
  for (const std::string& record : records::ReadFrameFileRecords(frames).records) {
    const sim::Bytes bytes(record.begin(), record.end());
    model.Put(uint16_t(table), bytes);
    reference.digests[KeyText(table, bytes)] = tool::RecordDigest(record);
  }
  reference.held = HeldOf(model, table);
  return reference;
}

std::map<std::string, std::string> StateRecords(const std::string& text) {
  std::map<std::string, std::string> records;
  size_t at = 0;
  bool in_records = false;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return {};
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 8, "records ") == 0) {
      in_records = true;
    } else if (line == "end") {
      return records;
    } else if (in_records) {
      const size_t blank = line.find(' ');
      if (blank == std::string::npos) return {};
      records[line.substr(0, blank)] = line.substr(blank + 1);
    }
  }
  return {};
}

void SyncOracle::Learn(const Reference& reference) {
  for (const auto& [key, digest] : reference.digests) sent_[digest] = reference.held.at(key);
}

void SyncOracle::Written(size_t scale, const std::set<std::string>& keys) {
  taint_[scale].keys.insert(keys.begin(), keys.end());
}

void SyncOracle::Reset(size_t scale) { taint_[scale].whole = true; }

bool SyncOracle::Tainted(size_t scale, const std::string& key) const {
  return taint_[scale].whole || taint_[scale].keys.count(key) != 0;
}

SyncOracle::Line SyncOracle::LineOf(const std::string& out, int scale) const {
  Line line;
  const std::string head = "scale " + std::to_string(scale) + "  ";
  const std::string mark = "; up to date";
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    const std::string text = out.substr(at, end - at);
    at = end + 1;
    if (text.compare(0, head.size(), head) != 0) continue;
    line.found = true;
    line.nothing_sent = text.find("; nothing sent;") != std::string::npos;
    line.held_by_receive = text.find("already by its receive; nothing sent;") != std::string::npos;
    const size_t claim = text.rfind(mark);
    if (claim == std::string::npos) continue;
    const std::string rest = text.substr(claim + mark.size());
    line.up_to_date = rest.empty() || (rest.compare(0, 2, " (") == 0 && rest.back() == ')');
    if (!line.up_to_date || rest.empty()) continue;
    const std::string words = rest.substr(2, rest.size() - 3);
    for (const BasisWords& known : kBasisWords) {
      if (words != known.words) continue;
      line.said_basis = true;
      line.basis = Basis{known.sent, known.verified, known.recorded};
    }
  }
  return line;
}

void SyncOracle::CheckBasis(const SyncSeen& seen, size_t i, const Line& line,
                            Verdict& verdict) const {
  if (!line.up_to_date) return;
  if (!line.said_basis) {
    verdict.Fail(ScaleName(seen, i) + " is called up to date without a basis the guide gives");
    return;
  }
  // What happened to the scale: its table cleared makes what it holds rest
  // on the send alone; else on a receive of this run, or on the state.
  const ScaleTraffic& t = seen.traffic[i];
  Basis want;
  want.sent = t.changes > 0;
  want.verified = !t.cleared && t.received;
  want.recorded = !t.cleared && !t.received;
  const auto words = [](const Basis& b) {
    for (const BasisWords& known : kBasisWords) {
      if (Basis{known.sent, known.verified, known.recorded} == b) return std::string(known.words);
    }
    return std::string("(no words)");
  };
  if (!(line.basis == want)) {
    verdict.Fail(ScaleName(seen, i) + " is called up to date (" + words(line.basis) +
                 ") where it was named in " + std::to_string(t.changes) + " send or delete jobs" +
                 (t.cleared ? ", its table cleared" : "") +
                 (t.received ? ", and received" : ", and not received") + ": that is (" +
                 words(want) + ")");
  }
  if (line.basis.sent && t.acknowledged != t.changes) {
    verdict.Fail(ScaleName(seen, i) + " is called up to date on what it was sent, but only " +
                 std::to_string(t.acknowledged) + " of its " + std::to_string(t.changes) +
                 " jobs ended Done for it");
  }
  if (!line.basis.sent && t.applied != 0) {
    verdict.Fail(ScaleName(seen, i) + " is called up to date with nothing sent, but " +
                 std::to_string(t.applied) + " frames changed its table");
  }
  if (line.nothing_sent != !line.basis.sent) {
    verdict.Fail(ScaleName(seen, i) + ": its line says " +
                 (line.nothing_sent ? "nothing was sent" : "what was sent") +
                 ", its up to date the other");
  } else if (line.nothing_sent && line.held_by_receive != t.received) {
    verdict.Fail(ScaleName(seen, i) + " holds the file already by its " +
                 (line.held_by_receive ? "receive, but was not received"
                                       : "recorded state, but was received"));
  }
}

void SyncOracle::CheckClaim(const SyncSeen& seen, size_t i, const Line& line,
                            const Reference& reference, Verdict& verdict) {
  if (!line.up_to_date) return;
  // A full send or a receive checked the whole table; the recorded state
  // vouches only for what nobody else wrote.
  const bool whole = !line.basis.recorded;
  const std::string wrong = FirstDifference(
      seen.held[i], reference.held, [&](const std::string& k) { return !whole && Tainted(i, k); });
  if (!wrong.empty()) {
    verdict.Fail(ScaleName(seen, i) + " is called up to date " +
                 (line.basis.verified ? std::string("after --verify")
                  : whole             ? std::string("after a full send")
                                      : std::string("by its recorded state")) +
                 ", but " + wrong);
    return;
  }
  if (FirstDifference(seen.held[i], reference.held, [](const std::string&) {
        return false;
      }).empty()) {
    taint_[i] = Taint{};
  }
}

void SyncOracle::CheckState(const SyncSeen& seen, size_t i, Verdict& verdict) {
  const std::map<std::string, std::string> records = StateRecords(seen.state_files[i]);
  for (const auto& [key, digest] : records) {
    if (digest == kUnknown || Tainted(i, key)) continue;
    const auto held = seen.held[i].find(key);
    auto known = sent_.find(digest);
    if (known == sent_.end()) known = received_.find(digest);
    if (known == received_.end() && seen.verify && held != seen.held[i].end()) {
      // What a receive read back, as a send of it under this round's
      // settings would send it.
      known = received_.emplace(digest, held->second).first;
    }
    if (known == received_.end()) {
      verdict.Fail(ScaleName(seen, i) + ": its state records " + key + " with digest " + digest +
                   ", the digest of no record any file gave or any receive found");
    } else if (held == seen.held[i].end()) {
      verdict.Fail(ScaleName(seen, i) + ": its state records " + key +
                   " as held, but the scale lacks it");
    } else if (held->second != known->second) {
      verdict.Fail(ScaleName(seen, i) + ": its state records " + key + " as " + Hex(known->second) +
                   ", but the scale holds " + Hex(held->second));
    }
  }
}

void SyncOracle::CheckSummary(const SyncSeen& seen, int up_to_date, int recorded,
                              Verdict& verdict) const {
  const std::string summary =
      "veltrax: sync of table " + std::to_string(table_) + ": " + std::to_string(up_to_date) +
      " of " + std::to_string(seen.scales.size()) + " scales up to date" +
      (recorded > 0 ? ", " + std::to_string(recorded) + " of them by recorded state (not checked)"
                    : std::string()) +
      "\n";
  if (seen.out.find(summary) == std::string::npos) {
    verdict.Fail(seen.label + ": no summary line \"" + summary.substr(0, summary.size() - 1) +
                 "\" in its output");
  }
  const int want = up_to_date == int(seen.scales.size()) ? 0 : 11;
  if (seen.exit_code != want) {
    verdict.Fail(seen.label + ": exit code " + std::to_string(seen.exit_code) + " where " +
                 std::to_string(up_to_date) + " of " + std::to_string(seen.scales.size()) +
                 " scales are up to date");
  }
}

void SyncOracle::Check(const SyncSeen& seen, const Reference& reference, Verdict& verdict) {
  int up_to_date = 0, recorded = 0;
  for (size_t i = 0; i < seen.scales.size(); ++i) {
    const Line line = LineOf(seen.out, seen.scales[i]);
    if (!line.found) {
      verdict.Fail(ScaleName(seen, i) + " has no line in the sync's output");
      continue;
    }
    up_to_date += line.up_to_date ? 1 : 0;
    recorded += line.up_to_date && line.basis.recorded ? 1 : 0;
    if (seen.sound && !line.up_to_date) {
      verdict.Fail(ScaleName(seen, i) + " is not up to date after a sync that met no fault");
    }
    CheckState(seen, i, verdict);
    CheckBasis(seen, i, line, verdict);
    CheckClaim(seen, i, line, reference, verdict);
  }
  CheckSummary(seen, up_to_date, recorded, verdict);
}

}  // namespace veltrax::simulation
