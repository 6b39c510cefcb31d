// Start, stop and table access of the simulator.
#include "scale_sim.h"

#include "table_dump.h"

namespace veltrax::sim {

// Threads must end before the members go, as the endpoints work on tables this object owns. This
// also runs after an explicit Stop or a failed Start.
ScaleSim::~ScaleSim() { Stop(); }

// Goes in stages: build everything, load the tables, open every port, and only then run.
int ScaleSim::Start(const SimConfig& config) {
  for (size_t i = 0; i < config.scale_ports.size(); ++i) {
    scale_tables_.push_back(std::make_unique<Tables>());
    const Faults faults = i < config.scale_faults.size() ? config.scale_faults[i] : Faults{};
    // The endpoint keeps a plain pointer to the tables; they live on the heap, so it stays valid
    // while the vector grows.
    scales_.push_back(std::make_unique<Endpoint>(config.bind_address, scale_tables_.back().get(),
                                                 nullptr, faults));
  }
  if (config.relay) {
    // When a scale id occurs twice, the later account replaces the earlier one.
    for (const Account& a : config.accounts)
      accounts_[a.scale_id] = RelayAccount{a.password, std::make_unique<Tables>()};
    relay_ =
        std::make_unique<Endpoint>(config.bind_address, nullptr, &accounts_, config.relay_faults);
  }
  // Nothing is open yet, so a failed load can return without stopping anything.
  if (!config.load_dir.empty()) {
    for (size_t i = 0; i < scale_tables_.size(); ++i)
      if (LoadTables(config.load_dir, ScalePrefix(int(i + 1)), scale_tables_[i].get()) < 0)
        return LoadFailed(config.load_dir, "scale " + std::to_string(i + 1));
    for (auto& [id, account] : accounts_)
      if (LoadTables(config.load_dir, AccountPrefix(id), account.tables.get()) < 0)
        return LoadFailed(config.load_dir, "relay account " + std::to_string(id));
  }
  // Every port is opened before any endpoint runs, so a port that fails leaves no scale already
  // serving.
  for (size_t i = 0; i < scales_.size(); ++i) {
    if (scales_[i]->Open(config.scale_ports[i]) != 0) {
      return OpenFailed(*scales_[i], "scale " + std::to_string(i + 1), config.bind_address,
                        config.scale_ports[i]);
    }
  }
  if (relay_ && relay_->Open(config.relay_port) != 0)
    return OpenFailed(*relay_, "the relay", config.bind_address, config.relay_port);
  for (auto& s : scales_) s->Run();
  if (relay_) relay_->Run();
  return 0;
}

int ScaleSim::OpenFailed(const Endpoint& endpoint, const std::string& who,
                         const std::string& address, uint16_t port) {
  // Names the port asked for, so a port left to the system shows as 0.
  start_error_ = who + " could not listen on " + address + ":" + std::to_string(port) + ": " +
                 endpoint.OpenError();
  Stop();
  return -1;
}

int ScaleSim::LoadFailed(const std::string& dir, const std::string& who) {
  start_error_ = "could not load the tables of " + who + " from " + dir;
  return -1;
}

void ScaleSim::Stop() {
  for (auto& s : scales_) s->Stop();
  if (relay_) relay_->Stop();
}

// Null for an unknown id, and for every id when no relay was configured. The tables stay owned by
// the account.
Tables* ScaleSim::AccountTables(uint32_t scale_id) const {
  auto a = accounts_.find(scale_id);
  return a == accounts_.end() ? nullptr : a->second.tables.get();
}

// Uses the same prefixes as the load in Start, so scale 1's files go back to scale 1. The first
// failure ends the dump, and files already written stay.
int ScaleSim::Dump(const std::string& dir) const {
  int files = 0;
  for (size_t i = 0; i < scale_tables_.size(); ++i) {
    const int n = DumpTables(*scale_tables_[i], dir, ScalePrefix(int(i + 1)));
    if (n < 0) return -1;
    files += n;
  }
  for (const auto& [id, account] : accounts_) {
    const int n = DumpTables(*account.tables, dir, AccountPrefix(id));
    if (n < 0) return -1;
    files += n;
  }
  return files;
}

}  // namespace veltrax::sim
