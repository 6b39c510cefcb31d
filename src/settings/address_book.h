// ScaleAddress.ini and ScaleAddress_new.ini: scale addresses and ports, the
// [Scale] LAN/WAN settings, the fixed list, the job log and the results.
// Owned by the dialog of one call; used on the dialog's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile_ini.h"

namespace veltrax::settings {

// The longest relay host name a job can use: it travels in the job slot's
// 20-byte Host field, which a worker reads up to its terminator.
inline constexpr size_t kMaxRelayHostLength = 19;

struct ScaleSettings {
  bool lan_mode = true;        // [Scale] LANMode, default 1
  std::string scale_password;  // [Scale] Pwd, 8-bit text, default empty
  uint32_t scale_id = 0;       // [Scale] ScaleID; 0 when absent or unusable
  std::string relay_host;      // [Scale] RelayHost, or the library's built-in name
};

struct FixScaleList {
  bool force = false;         // [FixScaleList] ForceSendToFixScaleList, default 0
  std::string scale_no_list;  // [FixScaleList] ScaleNoList, 8-bit text, default empty
};

struct TransLogEntry {
  bool lan_mode = true;
  std::string scale_no_list;  // as the caller passed it (trimmed by WriteTransLog)
  int32_t data_type = 0;
  std::string data_file_name;  // as the caller passed it (trimmed by WriteTransLog)
  int32_t data_format = 0;
};

// An IP key as a section of an address book holds it.
struct WrittenIp {
  bool in_second_book = false;  // ScaleAddress_new.ini
  std::string section;          // "7", "07" or "007"
  std::string value;            // not empty
};

struct ScaleResult {
  int32_t scale_no = 0;
  int32_t row_state = 0;
};

// Each file is parsed once for all the reads of a job; a write through the
// book lets the next read see the file anew.
class AddressBook {
 public:
  // new_path empty: ScaleAddress_new.ini is not in use. The files are read
  // and written through env, their 8-bit text in env's code page; env
  // outlives the book.
  AddressBook(platform::Env& env, std::u16string main_path, std::u16string new_path);

  // [System] PluName2Flag, default 1.
  bool ReadPluName2Flag() const;
  ScaleSettings LoadScaleSettings() const;

  // The IP text of scale n (1..255) by the lookups in [n], [0n], [00n] of the
  // main file, then of the second file while still empty; may be empty or
  // longer than 15 characters.
  std::string ReadScaleIp(int n) const;
  // Every non-empty IP of scale n in those sections, in lookup order: why
  // ReadScaleIp found nothing usable when each is too long.
  std::vector<WrittenIp> WrittenScaleIps(int n) const;
  // The first PORT in 1..65536 in the same six sections, else 3001.
  int32_t ReadScalePort(int n) const;

  FixScaleList ReadFixScaleList() const;
  // [Log] File: the job log's path as written (empty: no log).
  std::u16string ReadJobLogFile() const;
  // [Log] Trace, default 0: the job log takes the wire trace too.
  bool ReadJobLogTrace() const;
  // Each write returns false when ScaleAddress.ini could not be written.
  bool WriteFixScaleList(const FixScaleList& list) const;
  bool WriteTransLog(const TransLogEntry& entry) const;
  bool WriteResult(int32_t scale_no, int32_t row_state) const;
  // [n] RESULT of every row, all in one rewrite of the file: a crash
  // leaves the file as it was or with every result.
  bool WriteResults(const std::vector<ScaleResult>& results) const;
  // ScaleAddress.ini's path, and why its last failed write failed in the
  // system's words.
  const std::u16string& MainPath() const { return main_.Path(); }
  // ScaleAddress_new.ini is in use.
  bool HasSecondBook() const { return has_second_; }
  const std::string& LastWriteError() const { return main_.LastWriteError(); }

 private:
  platform::Env& env_;
  platform::ProfileIni main_;
  platform::ProfileIni second_;
  bool has_second_;
};

}  // namespace veltrax::settings
