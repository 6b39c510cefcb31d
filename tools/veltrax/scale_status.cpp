// veltrax status: one connection per scale, all at once, each closed as soon
// as it is made; WAN mode connects to the relay and logs the scale in.
#include "veltrax/scale_status.h"

#include <algorithm>
#include <thread>

#include "controller/normalize_ip.h"
#include "controller/scale_list_tokens.h"
#include "protocol/connection_probe.h"
#include "settings/address_book.h"
#include "settings/scale_limits.h"
#include "veltrax/address_books.h"
#include "veltrax/json_text.h"

namespace veltrax::tool {
namespace {

// What one connection attempt came to, handed by value from ProbeConnect to Finish. The time stays
// 0 when no usable socket was made, since the clock starts only after that.
struct Probe {
  StatusOutcome outcome = StatusOutcome::NoAnswer;
  int milliseconds = 0;
};

Probe ProbeScale(platform::Env& env, const std::string& address, int port, unsigned wait_ms) {
  const ConnectProbe probe = ProbeConnect(env, address, port, wait_ms);
  StatusOutcome outcome = StatusOutcome::NoAnswer;
  switch (probe.outcome) {
    case ConnectOutcome::Answered:
      outcome = StatusOutcome::Answered;
      break;
    case ConnectOutcome::Refused:
      outcome = StatusOutcome::Refused;
      break;
    case ConnectOutcome::NoAnswer:
      break;
    case ConnectOutcome::Unusable:
      outcome = StatusOutcome::Unusable;
      break;
  }
  return {outcome, static_cast<int>(probe.milliseconds)};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why an address text is no address a job can use.
std::string UnusableAddress(const std::string& ip) {
  // 15 is the length of four three-digit numbers and three dots (4 x 3 + 3). This test comes
  // first, so a 19-character host name is reported as too long, while a 12-character one gets the
  // message about names below.
  if (ip.size() > 15) {
    return Quoted(ip) + " has " + std::to_string(ip.size()) +
           " characters, an IPv4 address at most 15";
  }
  const bool has_letter = std::any_of(ip.begin(), ip.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  if (has_letter) {
    return Quoted(ip) +
           " is a name; scales are reached by dotted IPv4 address only (four numbers 0..254)";
  }
  return Quoted(ip) + " is no dotted IPv4 address of four numbers 0..254";
}

// Turns a probe into the row's result. Only outcome, time and detail are written, so the address
// and port set earlier stay; wait_ms serves the text alone, as the waiting is over by now.
void Finish(StatusRow& row, const Probe& probe, unsigned wait_ms) {
  row.outcome = probe.outcome;
  row.milliseconds = probe.milliseconds;
  switch (probe.outcome) {
    case StatusOutcome::Answered:
      row.detail = "answered the connection in " + std::to_string(probe.milliseconds) + " ms";
      break;
    case StatusOutcome::Refused:
      row.detail = "refused the connection";
      break;
    case StatusOutcome::NoAnswer:
      row.detail = "no answer within " + std::to_string(wait_ms) + " ms";
      break;
    // ProbeConnect gives Unusable only when the socket could not be made or switched to
    // non-blocking; a bad address or port got its detail in LanRows and never comes this way.
    default:
      row.detail = "unusable: no socket could be made";
      break;
  }
}

// The rows of LAN mode, the address of each read as a job reads it; a row
// that cannot be probed is final already, with its reason.
StatusRow LanRow(const AddressBooks& books, int n) {
  StatusRow row;
  row.scale = n;
  row.address = books.book.ReadScaleIp(n);
  row.port = books.book.ReadScalePort(n);
  const std::string normal = NormalizeIp(row.address);
  if (row.address.empty()) {
    row.outcome = StatusOutcome::NoAddress;
    row.detail = "no address: " + books.Files() + " has no IP for scale " + std::to_string(n);
  } else if (normal.empty()) {
    row.outcome = StatusOutcome::Unusable;
    row.detail = "address unusable: " + UnusableAddress(row.address);
  } else if (!settings::IsUsablePort(row.port)) {
    row.outcome = StatusOutcome::Unusable;
    row.detail = "port unusable: a job refuses port " + std::to_string(row.port) + "; it takes " +
                 std::to_string(settings::kLowestPort) + ".." +
                 std::to_string(settings::kHighestPort);
  } else {
    row.address = normal;
  }
  return row;
}

std::vector<StatusRow> LanRows(const AddressBooks& books, const std::string& list) {
  std::vector<int> scales;
  if (list.empty()) {
    for (int n = settings::kFirstScale; n <= settings::kLastScale; ++n) {
      if (!books.book.ReadScaleIp(n).empty()) scales.push_back(n);
    }
  } else {
    scales = ParseScaleNoList(list);
  }
  std::vector<StatusRow> rows;
  for (const int n : scales) rows.push_back(LanRow(books, n));
  return rows;
}

// An empty detail is the mark of a row still to be tried. A new refusal in LanRows therefore has
// to set a detail, and the question has to be asked before Finish fills it.
bool Probeable(const StatusRow& row) {
  return row.detail.empty();  // rows found unusable already carry their reason
}

std::string LoginText(RelayLoginProbe outcome, uint32_t scale_id) {
  const std::string id = "scale ID " + std::to_string(scale_id);
  switch (outcome) {
    case RelayLoginProbe::NotConnected:
      return "the connection for the login could not be made";
    case RelayLoginProbe::Accepted:
      return "the relay accepted the login of " + id;
    case RelayLoginProbe::NotRegistered:
      return "the relay does not know " + id;
    case RelayLoginProbe::WrongPassword:
      return "the relay refused the password of " + id;
    case RelayLoginProbe::NoAnswer:
      return "the relay did not answer the login of " + id;
    case RelayLoginProbe::Undecided:
      break;
  }
  return "the relay's answer to the login of " + id + " decided nothing";
}

// Why the relay host cannot be used at all, or nothing.
std::string RelayHostProblem(const std::string& host) {
  if (!host.empty() && host.size() <= settings::kMaxRelayHostLength) return {};
  return "relay host unusable: " + Quoted(host) + " has " + std::to_string(host.size()) +
         " characters; a job takes 1 to " + std::to_string(settings::kMaxRelayHostLength);
}

// Why no login is tried once the relay answered, or nothing.
std::string NoLogin(const AddressBooks& books, const settings::ScaleSettings& scale) {
  if (scale.scale_id == 0) {
    return "; no login: " + books.Files() + " has no usable ScaleID under [Scale]";
  }
  if (scale.scale_password.empty()) {
    return "; no login: " + books.Files() + " has no Pwd under [Scale]";
  }
  return {};
}

// WAN: the relay row. Its host name is resolved, one connection is made and
// the scale is logged in once; the password is sent, never shown.
StatusRow RelayRow(platform::Env& env, const AddressBooks& books, unsigned wait_ms) {
  const settings::ScaleSettings scale = books.book.LoadScaleSettings();
  StatusRow row;
  row.address = scale.relay_host;
  row.port = settings::kRelayPort;
  row.detail = RelayHostProblem(scale.relay_host);
  if (!row.detail.empty()) {
    row.outcome = StatusOutcome::Unusable;
    return row;
  }
  const std::string resolved = ResolveRelayHost(env, scale.relay_host);
  if (resolved.empty()) {
    row.outcome = StatusOutcome::LookupFailed;
    row.detail =
        "relay host unusable: the name " + Quoted(scale.relay_host) + " could not be looked up";
    return row;
  }
  row.address = resolved;
  Finish(row, ProbeScale(env, resolved, row.port, wait_ms), wait_ms);
  if (scale.relay_host != row.address) row.detail = "(" + scale.relay_host + ") " + row.detail;
  if (row.outcome != StatusOutcome::Answered) return row;
  const std::string no_login = NoLogin(books, scale);
  if (!no_login.empty()) {
    row.detail += no_login;
    return row;
  }
  const RelayLoginProbe login =
      ProbeRelayLogin(env, resolved, row.port, scale.scale_id, scale.scale_password, wait_ms);
  row.login_accepted = login == RelayLoginProbe::Accepted;
  row.detail += "; " + LoginText(login, scale.scale_id);
  return row;
}

// Fills up with spaces and never cuts: a longer text pushes the rest of its line to the right.
// TextReport uses 9 for the first column, the length of "scale 255".
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string TextReport(const StatusReport& report) {
  std::string out;
  size_t width = 0;
  for (const StatusRow& row : report.rows) {
    width = std::max(width, row.address.size() + 1 + std::to_string(row.port).size());
  }
  int answered = 0;
  for (const StatusRow& row : report.rows) {
    const std::string who = row.scale == 0 ? "relay" : "scale " + std::to_string(row.scale);
    const std::string peer = (row.address.empty() ? std::string("(no address)") : row.address) +
                             ":" + std::to_string(row.port);
    out += Padded(who, 9) + " " + Padded(peer, width) + "  " + row.detail + "\n";
    if (row.outcome == StatusOutcome::Answered) ++answered;
  }
  out += "veltrax: status: " + std::to_string(answered) + " of " +
         std::to_string(report.rows.size()) + (report.wan ? " (the relay)" : " scales") +
         " answered\n";
  return out;
}

// Reads exit_code out of the report, so RunStatus has to set it before asking for the text.
std::string JsonReport(const StatusReport& report) {
  JsonWriter json;
  json.BeginObject().Key("command").String("status");
  json.Key("mode").String(report.wan ? "WAN" : "LAN");
  json.Key("exit_code").Number(report.exit_code);
  json.Key("rows").BeginArray();
  for (const StatusRow& row : report.rows) {
    json.BeginObject();
    json.Key("scale");
    if (row.scale == 0) {
      json.Null();
    } else {
      json.Number(row.scale);
    }
    json.Key("address").String(row.address);
    json.Key("port").Number(row.port);
    json.Key("outcome").String(StatusOutcomeName(row.outcome));
    json.Key("milliseconds");
    // The time is a number only for an answered row, so a 0 is a very quick connection and not a
    // missing time; null stands for that.
    if (row.outcome == StatusOutcome::Answered) {
      json.Number(row.milliseconds);
    } else {
      json.Null();
    }
    if (report.wan) json.Key("login_accepted").Bool(row.login_accepted);
    json.Key("detail").String(row.detail);
    json.EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace

// These words are the values of "outcome" in the JSON report, so a changed word changes that
// output. The return after the switch serves a value outside the enum.
const char* StatusOutcomeName(StatusOutcome outcome) {
  switch (outcome) {
    case StatusOutcome::Answered:
      return "answered";
    case StatusOutcome::Refused:
      return "refused";
    case StatusOutcome::NoAnswer:
      return "no answer";
    case StatusOutcome::Unusable:
      return "unusable";
    case StatusOutcome::NoAddress:
      return "no address";
    case StatusOutcome::LookupFailed:
      return "lookup failed";
  }
  return "unknown";
}

StatusReport RunStatus(platform::Env& env, const StatusRequest& request) {
  const AddressBooks books(env, request.app_dir);
  StatusReport report;
  report.wan = !books.book.LoadScaleSettings().lan_mode;
  if (report.wan) {
    report.rows.push_back(RelayRow(env, books, request.wait_ms));
  } else {
    report.rows = LanRows(books, request.scales);
    // One thread per scale, so that 255 scales that do not answer take one
    // wait, not 255.
    std::vector<std::thread> probes;
    for (StatusRow& row : report.rows) {
      if (!Probeable(row)) continue;
      probes.emplace_back([&env, &row, &request] {
        Finish(row, ProbeScale(env, row.address, row.port, request.wait_ms), request.wait_ms);
      });
    }
    for (std::thread& probe : probes) probe.join();
  }
  const bool all =
      !report.rows.empty() &&
      std::all_of(report.rows.begin(), report.rows.end(), [&report](const auto& row) {
        return row.outcome == StatusOutcome::Answered && (!report.wan || row.login_accepted);
      });
  report.exit_code = all ? 0 : 1;
  report.text = request.json ? JsonReport(report) : TextReport(report);
  return report;
}

// The 3 s in the text is the default wait_ms of StatusRequest written out, and has to be changed
// with it.
const char* StatusHelpText() {
  return "usage: veltrax status [-s|--scales LIST] [--json]\n"
         "\n"
         "Connects to every scale of ScaleAddress.ini (or of LIST) at once and prints\n"
         "its address, port and what happened: answered the connection in N ms,\n"
         "refused, no answer within 3 s, an address or port a job cannot use, or no\n"
         "address at all. Nothing is sent to a scale; each connection is closed as\n"
         "soon as it is made. In WAN mode ([Scale] LANMode=0) the relay is\n"
         "connected to and the scale logged in once, with the login's result (the\n"
         "password is sent, never shown).\n"
         "  -s LIST  the scales to try (default: every scale with an IP)\n"
         "  --json   the report as JSON\n"
         "Exit 0 when every scale answered (WAN: and the relay took the login), 1\n"
         "otherwise, 2 when there is no scale to try.\n";
}

}  // namespace veltrax::tool
