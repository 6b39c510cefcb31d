// veltrax status: one connection per scale, all at once, each closed as soon
// as it is made; WAN mode connects to the relay and logs the scale in.
#include "veltrax/scale_status.h"

#include <algorithm>
#include <thread>

#include "controller/normalize_ip.h"
#include "controller/scale_list_tokens.h"
#include "controller/transfer_dialog.h"
#include "platform/files.h"
#include "platform/socket_types.h"
#include "platform/system_env.h"
#include "protocol/connection.h"
#include "protocol/reply.h"
#include "settings/address_book.h"
#include "settings/scale_limits.h"
#include "transport/tcp_client.h"
#include "veltrax/address_books.h"
#include "veltrax/app_folder.h"
#include "veltrax/json_text.h"

namespace veltrax::tool {
namespace {

// One login exchange only: status reports what the relay says, it does not
// insist as a job does.
constexpr int kStatusLoginAttempts = 1;

struct Probe {
  StatusOutcome outcome = StatusOutcome::NoAnswer;
  int milliseconds = 0;
};

// One non-blocking connect, closed again at once: nothing is sent.
Probe ProbeConnect(const platform::Ipv4Address& address, int port, unsigned wait_ms) {
  Probe probe;
  platform::Env& env = platform::SystemEnv();
  const bool started = env.StartSocketLibrary();
  const platform::SocketHandle socket = env.CreateTcpSocket();
  if (socket == platform::kNoSocket) {
    probe.outcome = StatusOutcome::Unusable;
  } else if (!env.SetNonBlocking(socket, true)) {
    probe.outcome = StatusOutcome::Unusable;
  } else {
    const uint32_t begin = env.TickCount();
    const platform::ConnectStart start =
        env.StartConnect(socket, address, static_cast<uint16_t>(port));
    if (start == platform::ConnectStart::Connected) {
      probe.outcome = StatusOutcome::Answered;
    } else if (start == platform::ConnectStart::Failed) {
      probe.outcome = StatusOutcome::Refused;
    } else {
      const int ready = env.WaitWritable(socket, wait_ms);
      if (ready == 0) {
        // Winsock never reports a refused connect as writable; the refusal
        // waits in the socket's error instead.
        probe.outcome =
            env.HasPendingError(socket) ? StatusOutcome::Refused : StatusOutcome::NoAnswer;
      } else if (ready < 0 || env.HasPendingError(socket)) {
        probe.outcome = StatusOutcome::Refused;
      } else {
        probe.outcome = StatusOutcome::Answered;
      }
    }
    probe.milliseconds = static_cast<int>(env.TickCount() - begin);
  }
  if (socket != platform::kNoSocket) env.CloseSocket(socket);
  if (started) env.StopSocketLibrary();
  return probe;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why an address text is no address a job can use.
std::string UnusableAddress(const std::string& ip) {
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
    default:
      row.detail = "unusable: no socket could be made";
      break;
  }
}

// The rows of LAN mode, the address of each looked up as a job looks it up.
// A row that cannot be probed is final already.
std::vector<StatusRow> LanRows(const AddressBooks& books, const std::string& list,
                               std::vector<platform::Ipv4Address>* addresses) {
  std::vector<int> scales;
  if (list.empty()) {
    for (int n = settings::kFirstScale; n <= settings::kLastScale; ++n) {
      if (!books.book.ReadScaleIp(n).empty()) scales.push_back(n);
    }
  } else {
    for (const int n : ParseScaleNoList(list)) scales.push_back(n);
  }
  std::vector<StatusRow> rows;
  for (const int n : scales) {
    StatusRow row;
    row.scale = n;
    row.address = books.book.ReadScaleIp(n);
    row.port = books.book.ReadScalePort(n);
    platform::Ipv4Address address;
    const std::string normal = NormalizeIp(row.address);
    if (row.address.empty()) {
      row.outcome = StatusOutcome::NoAddress;
      row.detail = "no address: " + books.Files() + " has no IP for scale " + std::to_string(n);
    } else if (normal.empty() || !platform::ParseDottedIpv4(normal.c_str(), &address)) {
      row.outcome = StatusOutcome::Unusable;
      row.detail = "address unusable: " + UnusableAddress(row.address);
    } else if (!settings::IsUsablePort(row.port)) {
      row.outcome = StatusOutcome::Unusable;
      row.detail =
          "port unusable: a job refuses port " + std::to_string(row.port) + "; it takes 1..65534";
    } else {
      row.address = normal;
    }
    rows.push_back(row);
    addresses->push_back(address);
  }
  return rows;
}

bool Probeable(const StatusRow& row) {
  return row.detail.empty();  // rows found unusable already carry their reason
}

std::string LoginText(LoginOutcome outcome, uint32_t scale_id) {
  const std::string id = "scale ID " + std::to_string(scale_id);
  switch (outcome) {
    case LoginOutcome::Accepted:
      return "the relay accepted the login of " + id;
    case LoginOutcome::NotRegistered:
      return "the relay does not know " + id;
    case LoginOutcome::WrongPassword:
      return "the relay refused the password of " + id;
    case LoginOutcome::NoAnswer:
      return "the relay did not answer the login of " + id;
    case LoginOutcome::TimedOut:
    case LoginOutcome::AttemptsRunOut:
      break;
  }
  return "the relay's answer to the login of " + id + " decided nothing";
}

// WAN: the relay row. Its host name is resolved, one connection is made and
// the scale is logged in once; the password is sent, never shown.
StatusRow RelayRow(const AddressBooks& books, unsigned wait_ms) {
  const settings::ScaleSettings scale = books.book.LoadScaleSettings();
  StatusRow row;
  row.address = scale.relay_host;
  row.port = kRelayPort;
  if (scale.relay_host.empty() || scale.relay_host.size() > settings::kMaxRelayHostLength) {
    row.outcome = StatusOutcome::Unusable;
    row.detail = "relay host unusable: " + Quoted(scale.relay_host) + " has " +
                 std::to_string(scale.relay_host.size()) + " characters; a job takes 1 to " +
                 std::to_string(settings::kMaxRelayHostLength);
    return row;
  }
  char resolved[kResolvedAddressSize] = {};
  platform::Ipv4Address address;
  if (!ResolveHost(platform::SystemEnv(), scale.relay_host.c_str(), resolved) ||
      !platform::ParseDottedIpv4(resolved, &address)) {
    row.outcome = StatusOutcome::LookupFailed;
    row.detail =
        "relay host unusable: the name " + Quoted(scale.relay_host) + " could not be looked up";
    return row;
  }
  const std::string name = row.address;
  row.address = resolved;
  Finish(row, ProbeConnect(address, row.port, wait_ms), wait_ms);
  if (name != row.address) row.detail = "(" + name + ") " + row.detail;
  if (row.outcome != StatusOutcome::Answered) return row;

  if (scale.scale_id == 0) {
    row.detail += "; no login: " + books.Files() + " has no usable ScaleID under [Scale]";
    return row;
  }
  if (scale.scale_password.empty()) {
    row.detail += "; no login: " + books.Files() + " has no Pwd under [Scale]";
    return row;
  }
  TcpClient client(platform::SystemEnv(), ReplyFraming());
  if (client.Connect(resolved, row.port, wait_ms) != TcpClient::kConnected) {
    row.detail += "; the connection for the login could not be made";
    return row;
  }
  const LoginOutcome login = RelayLogin(platform::SystemEnv(), client, scale.scale_id,
                                        scale.scale_password, kStatusLoginAttempts);
  client.Close();
  row.login_accepted = login == LoginOutcome::Accepted;
  row.detail += "; " + LoginText(login, scale.scale_id);
  return row;
}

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

StatusReport RunStatus(const StatusRequest& request) {
  const AddressBooks books(request.app_dir);
  StatusReport report;
  report.wan = !books.book.LoadScaleSettings().lan_mode;
  if (report.wan) {
    report.rows.push_back(RelayRow(books, request.wait_ms));
  } else {
    std::vector<platform::Ipv4Address> addresses;
    report.rows = LanRows(books, request.scales, &addresses);
    // One thread per scale, so that 255 scales that do not answer take one
    // wait, not 255.
    std::vector<std::thread> probes;
    for (size_t i = 0; i < report.rows.size(); ++i) {
      if (!Probeable(report.rows[i])) continue;
      probes.emplace_back([&report, &addresses, i, &request] {
        Finish(report.rows[i], ProbeConnect(addresses[i], report.rows[i].port, request.wait_ms),
               request.wait_ms);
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
