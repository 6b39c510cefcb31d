// The fixture of the whole-table jobs: a fresh application folder, simulated
// scales on 127.0.0.1 with their ports in ScaleAddress.ini, GBK as the code
// page, and the example host data files of examples/data.
//
// The example files are GBK whatever the locale the suite runs in, so the
// jobs run on the system's side with its code page fixed to GBK: the
// fixture's SendDataToScale, RecvDataFromScale, DeleteDataFromScale and
// SendOrDeleteDataToScale stand for the exported functions of those names
// and make the same calls beneath them on that Env.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exports/transfer_call.h"
#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/gbk_env.h"
#include "support/prebuilt_frames.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax::testing {

// examples/data/<name> of the source tree, found from this header's place.
inline std::string ExampleFile(const std::string& name) {
  std::string here = __FILE__;
  const size_t tests = here.rfind("tests/e2e/scale_sim/");
  return here.substr(0, tests) + "examples/data/" + name;
}

inline std::string ReadExample(const std::string& name) {
  std::ifstream in(ExampleFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Status texts end in the seconds the job took; tests compare what precedes them.
inline ::testing::AssertionResult StartsWith(const std::u16string& text,
                                             const std::u16string& prefix) {
  if (text.compare(0, prefix.size(), prefix) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << platform::Utf16ToUtf8(text) << "\" does not start with \""
         << platform::Utf16ToUtf8(prefix) << "\"";
}

class TableJobs : public ::testing::Test {
 protected:
  // Starts `scales` simulated scales (faults[k-1] for scale k) and writes
  // their addresses, followed by `extra` (more INI sections), into a fresh
  // ScaleAddress.ini.
  void StartScales(int scales, std::vector<sim::Faults> faults = {},
                   const std::string& extra = "") {
    StartScalesWithAddresses(sim_, dir_, scales, std::move(faults), extra);
    if (::testing::Test::HasFatalFailure()) return;
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    sim_.Stop();
    SetApplicationPath("");
  }

  // RESULT of [scale] in ScaleAddress.ini.
  std::string Result(int scale) const {
    const std::string ini = dir_.Read("ScaleAddress.ini");
    const size_t at = ini.find("[" + std::to_string(scale) + "]");
    if (at == std::string::npos) return "<no section>";
    const size_t key = ini.find("RESULT=", at);
    if (key == std::string::npos) return "<no key>";
    const size_t end = ini.find_first_of("\r\n", key);
    return ini.substr(key + 7, end - key - 7);
  }

  // The received text file a host should find: the mark FF FE, then every
  // line in UTF-16LE, each followed by CR LF.
  static std::string ReceivedFile(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) text += line + u"\r\n";
    return Utf16LeBytes(text, true);
  }

  static std::string Gbk(const std::u16string& text) { return GbkEnv().Utf16ToAnsi(text); }

  // The exported functions' calls on the GBK side; a call that throws
  // fails the job, as the exported functions make it.
  template <typename Call>
  static int Guarded(Call call) {
    try {
      return call();
    } catch (...) {
      return -1;
    }
  }
  static int SendDataToScale(const char* list, int data_type, const char* file, int format) {
    return Guarded([&] { return SendCall(GbkEnv(), list, data_type, file, format, 0, false); });
  }
  static int SendOrDeleteDataToScale(const char* list, int data_type, const char* file, int format,
                                     int delete_flag) {
    return Guarded(
        [&] { return SendCall(GbkEnv(), list, data_type, file, format, delete_flag, true); });
  }
  static int RecvDataFromScale(int scale_no, int data_type, int from_no, int to_no,
                               const char* dest) {
    return Guarded([&] { return RecvCall(GbkEnv(), scale_no, data_type, from_no, to_no, dest); });
  }
  static int DeleteDataFromScale(const char* list, int data_type, int from_no, int to_no) {
    return Guarded([&] { return DeleteCall(GbkEnv(), list, data_type, from_no, to_no); });
  }

  TempDir dir_;
  sim::ScaleSim sim_;
};

}  // namespace veltrax::testing
