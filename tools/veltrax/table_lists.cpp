#include "veltrax/table_lists.h"

#include "records/table_catalog.h"

namespace veltrax::tool {
namespace {

bool Takes(TableUse use, const records::TableInfo& t) {
  using records::DeleteAdmission;
  switch (use) {
    case TableUse::Send:
      return t.convert != nullptr;
    case TableUse::Check:
      return t.convert != nullptr && t.source == records::SendSource::TextFile;
    case TableUse::Receive:
      return t.receivable;
    case TableUse::Delete:
      return t.delete_admission != DeleteAdmission::No;
    case TableUse::DeleteRange:
      return t.delete_admission == DeleteAdmission::RangeOrAll;
    case TableUse::DeleteWhole:
      return t.delete_admission == DeleteAdmission::AllOnly;
    case TableUse::RoundTrip:
      return t.convert != nullptr && t.receivable;
    case TableUse::HostForm:
      return t.host_form != nullptr;
    case TableUse::BinaryFile:
      return t.convert != nullptr && t.source == records::SendSource::BinaryFile;
  }
  return false;
}

}  // namespace

bool Takes(TableUse use, int table) {
  const records::TableInfo* info = records::FindTable(table);
  return info != nullptr && Takes(use, *info);
}

std::vector<int> TablesOf(TableUse use) {
  std::vector<int> tables;
  for (const records::TableInfo& t : records::AllTables()) {
    if (Takes(use, t)) tables.push_back(t.data_type);
  }
  return tables;
}

std::string ListOf(const std::vector<int>& tables) {
  std::string text;
  for (const int t : tables) text += (text.empty() ? "" : ", ") + std::to_string(t);
  return text;
}

std::string ListOf(TableUse use) { return ListOf(TablesOf(use)); }

bool NeedsDataFile(int table) {
  const records::TableInfo* info = records::FindTable(table);
  return info == nullptr || info->source != records::SendSource::Clock;
}

}  // namespace veltrax::tool
