// The tables the help names for each command are the ones the catalog lets
// that command take, read here from the catalog's entries themselves; and
// a line that names tables stays within the help's width.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "records/table_catalog.h"
#include "veltrax/options.h"

namespace veltrax::tool {
namespace {

using records::TableInfo;

// The four-digit table codes in text (not a size such as "1024-byte").
std::set<int> CodesIn(const std::string& text) {
  std::set<int> codes;
  for (size_t at = 0; at < text.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(text[at])) || (at > 0 && text[at - 1] == '_'))
      continue;
    size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end - at == 4 && (end == text.size() || text[end] != '-'))
      codes.insert(std::stoi(text.substr(at, end - at)));
    at = end;
  }
  return codes;
}

// What lies between from and the next until, in the command's help.
std::string Between(const std::string& command, const std::string& from, const std::string& until) {
  const std::string help = HelpText(command);
  const size_t begin = help.find(from);
  if (begin == std::string::npos) return {};
  const size_t end = help.find(until, begin + from.size());
  return help.substr(begin + from.size(), end - begin - from.size());
}

std::set<int> CatalogTables(bool (*takes)(const TableInfo&)) {
  std::set<int> tables;
  for (const TableInfo& t : records::AllTables()) {
    if (takes(t)) tables.insert(t.data_type);
  }
  return tables;
}

TEST(HelpTables, EachCommandsHelpNamesTheTablesTheCatalogLetsItTake) {
  const auto sent = [](const TableInfo& t) { return t.convert != nullptr; };
  const auto received = [](const TableInfo& t) { return t.receivable; };
  const auto deleted = [](const TableInfo& t) {
    return t.delete_admission != records::DeleteAdmission::No;
  };
  const auto whole_only = [](const TableInfo& t) {
    return t.delete_admission == records::DeleteAdmission::AllOnly;
  };
  const auto round_trip = [](const TableInfo& t) { return t.convert != nullptr && t.receivable; };
  const auto host_form = [](const TableInfo& t) { return t.host_form != nullptr; };
  struct Case {
    const char* command;
    const char* from;
    const char* until;
    bool (*takes)(const TableInfo&);
  };
  const Case cases[] = {
      {"send", "the table: ", "--prebuilt", sent},
      {"recv", "Tables: ", ".", received},
      {"recv", "into the same records (", ";", host_form},
      {"delete", "Tables: ", ".", deleted},
      {"delete", "(ranges or whole), ", "(whole only)", whole_only},
      {"copy", "Tables: ", ".", round_trip},
      {"backup", "can restore (", ")", round_trip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.from);
    const std::set<int> named = CodesIn(Between(c.command, c.from, c.until));
    EXPECT_FALSE(named.empty());
    EXPECT_EQ(named, CatalogTables(c.takes));
  }
  // The one table sent from a binary file is the one backup keeps as .bin.
  const std::set<int> binary = CatalogTables([](const TableInfo& t) {
    return t.convert != nullptr && t.source == records::SendSource::BinaryFile;
  });
  ASSERT_EQ(binary.size(), 1u);
  const std::string code = std::to_string(*binary.begin());
  EXPECT_NE(HelpText("backup").find("table_" + code + ".bin"), std::string::npos);
  EXPECT_NE(HelpText("recv").find("; " + code + " is its binary file"), std::string::npos);
}

// A list fills its line to no more than 78 columns; only the rest of one
// that was cut may run longer, on a line of its own.
TEST(HelpTables, ALineThatStartsAListStaysWithinTheHelpsWidth) {
  for (const char* command : {"send", "recv", "delete", "copy", "backup"}) {
    std::istringstream lines(HelpText(command));
    std::string line;
    while (std::getline(lines, line)) {
      const bool lists = line.find("Tables: ") != std::string::npos ||
                         line.find("the table: ") != std::string::npos;
      if (lists) {
        EXPECT_LE(line.size(), 78u) << command << ": " << line;
      }
    }
  }
}

}  // namespace
}  // namespace veltrax::tool
