#include "veltrax/start_refusal.h"

#include <vector>

#include "controller/scale_list_tokens.h"
#include "settings/address_book.h"
#include "veltrax/address_books.h"

namespace veltrax::tool {
namespace {

// A section may be written plain or padded to two or three digits, and equal forms are named once:
// 7 gives [7], [07] or [007], 12 gives [12] or [012], 123 gives [123].
std::string Sections(int n) {
  const std::string a = std::to_string(n);
  std::string b = a, c = a;
  while (b.size() < 2) b.insert(0, "0");
  while (c.size() < 3) c.insert(0, "0");
  if (a == c) return "[" + a + "]";
  if (a == b || b == c) return "[" + a + "] or [" + c + "]";
  return "[" + a + "], [" + b + "] or [" + c + "]";
}

// What a job would say of a scale without an IP, or nothing.
std::string NoIp(const AddressBooks& books, int n) {
  if (!books.book.ReadScaleIp(n).empty()) return {};
  return books.Files() + " has no IP for scale " + std::to_string(n) + " under " + Sections(n);
}

}  // namespace

std::string StartRefusalReason(platform::Env& env, const Command& command) {
  const AddressBooks books(env, command.app_dir);
  const std::string& folder = books.folder;
  const settings::AddressBook& book = books.book;

  const settings::ScaleSettings scale = book.LoadScaleSettings();
  if (!scale.lan_mode) {
    if (scale.scale_id == 0) {
      return "WAN mode: ScaleAddress.ini in " + folder + " has no usable ScaleID under [Scale]";
    }
    if (scale.scale_password.empty()) {
      return "WAN mode: ScaleAddress.ini in " + folder + " has no Pwd under [Scale]";
    }
    return {};
  }
  std::vector<int> scales;
  if (command.kind == CommandKind::Recv || command.kind == CommandKind::Backup ||
      command.kind == CommandKind::Copy) {
    scales.push_back(command.scale);
  } else {
    for (const int n : ParseScaleNoList(command.scales)) scales.push_back(n);
  }
  std::string reason;
  for (const int n : scales) {
    const std::string missing = NoIp(books, n);
    if (!missing.empty()) reason += (reason.empty() ? "" : "; ") + missing;
  }
  return reason;
}

}  // namespace veltrax::tool
