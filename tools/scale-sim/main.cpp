// scale-sim: simulated label scales and a simulated relay server on
// loopback ports, for demos and end-to-end tests.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "scale-sim/received_dump.h"
#include "scale-sim/scale_sim.h"

namespace {

using veltrax::sim::Account;
using veltrax::sim::ApplyFault;
using veltrax::sim::Faults;
using veltrax::sim::ScaleSim;
using veltrax::sim::SimConfig;

// Used when --relay is given without --port.
constexpr uint16_t kRelayPort = 56666;

// The handlers do nothing but set these flags, because printing and file work are not allowed
// inside a signal handler; the loop at the end of main does the work. volatile sig_atomic_t is the
// type a handler may portably write.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_dump = 0;
extern "C" void OnSignal(int) { g_stop = 1; }
extern "C" void OnDumpSignal(int) { g_dump = 1; }

// Writes the dump and says so on standard output, so that a user (or a
// test) knows when the files are complete.
bool WriteDump(const ScaleSim& sim, const SimConfig& config, const std::string& dir) {
  // A negative result means failure; otherwise it is the number of files, which goes into the line
  // below.
  const int files = veltrax::sim::DumpWithReceivedForm(sim, config.accounts, dir);
  if (files < 0) {
    std::fprintf(stderr, "scale-sim: could not write the dump into %s\n", dir.c_str());
    return false;
  }
  std::printf("dumped %d files into %s\n", files, dir.c_str());
  // Into a pipe or a file stdout is buffered in blocks, so without the flush a waiting reader
  // would not see the line yet.
  std::fflush(stdout);
  return true;
}

void PrintHelp() {
  // The two arguments fill the placeholders in order: %u the default relay port, %s the fault
  // list.
  std::printf(
      "usage: scale-sim [options]\n"
      "  --port P               one scale on port P (0: the system chooses);\n"
      "                         with --relay, the relay's port\n"
      "  --scales N             N scales on consecutive ports from --base-port\n"
      "  --base-port P          first port of --scales (0: the system chooses each\n"
      "                         scale's port)\n"
      "  --bind ADDRESS         loopback address (127.x.x.x) to listen on (default 127.0.0.1)\n"
      "  --relay                run a relay server (default port %u) instead of plain scales;\n"
      "                         with --scales the scales run beside it\n"
      "  --account ID:PASSWORD  a scale the relay accepts (repeatable)\n"
      "  --fault FAULT          switch a fault on (repeatable). FAULT is NAME or NAME=VALUE,\n"
      "                         optionally followed by @K for scale K only or @relay\n"
      "                         for the relay;\n"
      "                         without @ it applies to every scale and the relay. Faults:\n"
      "%s"
      "  --dump DIR             write every scale's tables into DIR on SIGUSR1 and at\n"
      "                         the stop, per scale K (account ID for the relay) and\n"
      "                         table T: scaleK_T.received.txt, the file a receive of\n"
      "                         the whole table writes (UTF-16LE lines; table 1207 in\n"
      "                         its standard layout), scaleK_1999.bin for table 1999,\n"
      "                         and scaleK_T.txt, each record's key and bytes in hex\n"
      "                         (what --load reads; the clock of table 1238 too)\n"
      "  --load DIR             start with the tables of an earlier --dump (its .txt\n"
      "                         files of hex records)\n"
      "  --help                 this text\n"
      "Prints one line per listening port and runs until SIGINT or SIGTERM; each\n"
      "dump ends with the line \"dumped N files into DIR\" (kill -USR1 PID asks for one).\n",
      unsigned(kRelayPort), veltrax::sim::FaultHelp());
}

bool ParsePort(const std::string& text, uint16_t* out) {
  // Five digits reach 99999 at most, so v cannot overflow; the range check after the loop then
  // refuses 65536 to 99999.
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > 65535) return false;
  *out = uint16_t(v);
  return true;
}

bool ParseUnsigned(const std::string& text, uint32_t* out) {
  // Ten digits can reach 9999999999, more than 32 bits hold, so the sum is kept in 64 bits and
  // checked against the limit before it is narrowed.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  *out = uint32_t(v);
  return true;
}

// Faults are only collected while the options are read and applied once the number of scales is
// known, so --fault may stand before --scales or --relay.
struct FaultChoice {
  std::string fault;
  std::string target;  // empty: all; "relay"; or a scale number
};

}  // namespace

int main(int argc, char** argv) {
  SimConfig config;
  bool have_port = false, relay = false;
  uint16_t port = 0, base_port = 0;
  uint32_t scale_count = 0;
  std::string dump_dir;
  std::vector<FaultChoice> faults;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    // Only a look ahead: the next argument is consumed by need(), so an option without a value,
    // such as --relay, leaves it for the next round.
    const std::string value = has_value ? argv[i + 1] : "";
    // Reports a missing value and steps over the value in one go. Options that take a value must
    // call it exactly once, or the value would be read as an option itself.
    auto need = [&]() {
      if (!has_value) std::fprintf(stderr, "scale-sim: %s needs a value\n", arg.c_str());
      ++i;
      return has_value;
    };
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (arg == "--relay") {
      relay = true;
    } else if (arg == "--port") {
      if (!need() || !ParsePort(value, &port))
        return std::fprintf(stderr, "scale-sim: bad --port\n"), 2;
      have_port = true;
    } else if (arg == "--base-port") {
      if (!need() || !ParsePort(value, &base_port))
        return std::fprintf(stderr, "scale-sim: bad --base-port\n"), 2;
    } else if (arg == "--scales") {
      if (!need() || !ParseUnsigned(value, &scale_count) || scale_count == 0 || scale_count > 255)
        return std::fprintf(stderr, "scale-sim: --scales takes 1 to 255\n"), 2;
    } else if (arg == "--bind") {
      // A simulated scale has no business on a real network.
      if (!need() || value.compare(0, 4, "127.") != 0)
        return std::fprintf(stderr, "scale-sim: --bind takes a loopback address (127.x.x.x)\n"), 2;
      config.bind_address = value;
    } else if (arg == "--account") {
      // The value holds a password: error messages never repeat it.
      Account a;
      // The first colon separates the two, so a password may contain colons: "7:a:b" gives scale 7
      // the password "a:b".
      const size_t colon = value.find(':');
      if (!need() || colon == std::string::npos ||
          !ParseUnsigned(value.substr(0, colon), &a.scale_id))
        return std::fprintf(stderr, "scale-sim: --account takes ID:PASSWORD\n"), 2;
      a.password = value.substr(colon + 1);
      config.accounts.push_back(a);
    } else if (arg == "--fault") {
      if (!need()) return 2;
      // The last '@' starts the target: "late=200@2" becomes fault "late=200" for scale 2. Without
      // one, at is npos, so the first substr keeps the whole value and the target stays empty.
      const size_t at = value.rfind('@');
      faults.push_back({value.substr(0, at), at == std::string::npos ? "" : value.substr(at + 1)});
    } else if (arg == "--dump") {
      if (!need()) return 2;
      dump_dir = value;
    } else if (arg == "--load") {
      if (!need()) return 2;
      config.load_dir = value;
    } else {
      std::fprintf(stderr, "scale-sim: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }

  // With --relay, --port belongs to the relay, and scale_count stays 0 unless --scales was given,
  // so the relay then runs alone. Without either option, a single scale takes --port as its base.
  if (relay) {
    config.relay = true;
    config.relay_port = have_port ? port : kRelayPort;
  } else if (scale_count == 0) {
    scale_count = 1;
    base_port = port;
  }
  for (uint32_t k = 0; k < scale_count; ++k) {
    // Consecutive ports from the base; base 0 lets the system choose each.
    const uint32_t p = base_port == 0 ? 0 : base_port + k;
    // p is wider than a port, so the sum does not wrap before this check. With base 65530 the
    // sixth scale gets 65535 and a seventh is refused.
    if (p > 65535) return std::fprintf(stderr, "scale-sim: ports run past 65535\n"), 2;
    config.scale_ports.push_back(uint16_t(p));
  }
  config.scale_faults.assign(scale_count, Faults{});
  for (const FaultChoice& choice : faults) {
    bool ok = true;
    uint32_t k = 0;
    if (choice.target.empty()) {
      // An untargeted fault goes to every scale and to the relay's set, even when no relay runs.
      // With a relay alone this loop is empty, and the next line is what checks the text.
      for (Faults& f : config.scale_faults) ok = ok && ApplyFault(choice.fault, &f);
      ok = ok && ApplyFault(choice.fault, &config.relay_faults);
    } else if (choice.target == "relay") {
      ok = relay && ApplyFault(choice.fault, &config.relay_faults);
    } else {
      // The range is checked before the index is used, since targets count from 1 and the vector
      // from 0. With no scales every number is refused.
      ok = ParseUnsigned(choice.target, &k) && k >= 1 && k <= scale_count &&
           ApplyFault(choice.fault, &config.scale_faults[k - 1]);
    }
    if (!ok) {
      std::fprintf(stderr, "scale-sim: bad --fault %s (see --help)\n", choice.fault.c_str());
      return 2;
    }
  }

  // Installed before the start, so a signal during startup is remembered in its flag and acted on
  // by the loop. Unhandled, SIGUSR1 would end the process.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGUSR1, OnDumpSignal);

  ScaleSim sim;
  // A failed start or a failed final dump exits with 1, a bad command line with 2.
  if (sim.Start(config) != 0) {
    std::fprintf(stderr, "scale-sim: %s\n", sim.StartError().c_str());
    return 1;
  }
  for (int k = 1; k <= sim.ScaleCount(); ++k)
    std::printf("scale %d listening on %s:%u\n", k, config.bind_address.c_str(),
                unsigned(sim.ScalePort(k)));
  if (sim.Relay())
    std::printf("relay listening on %s:%u (%zu accounts)\n", config.bind_address.c_str(),
                unsigned(sim.RelayPort()), config.accounts.size());
  // Lets a program reading through a pipe learn the ports at once, which matters when the system
  // chose them.
  std::fflush(stdout);

  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!g_dump) continue;
    // Cleared before the dump is written, so a signal that arrives meanwhile asks for another dump
    // instead of being lost. Several signals before this point make one dump.
    g_dump = 0;
    if (dump_dir.empty()) {
      std::fprintf(stderr, "scale-sim: SIGUSR1 asks for a dump, but no --dump DIR was given\n");
    } else {
      // The result is ignored here: a failed dump is reported, but the scales keep running.
      WriteDump(sim, config, dump_dir);
    }
  }
  // The final dump reads sim after this call, so Stop must leave the tables in place.
  sim.Stop();
  if (!dump_dir.empty() && !WriteDump(sim, config, dump_dir)) return 1;
  return 0;
}
