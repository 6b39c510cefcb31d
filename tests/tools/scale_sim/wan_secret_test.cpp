// The WAN password never leaves ScaleAddress.ini: a succeeding send and
// receive and a failing send through the relay, run by the command-line
// host, leave it in none of their outputs (standard output with the
// dialog's texts, standard error, the received file, every other file of
// the application folder), in 8-bit, UTF-16LE or UTF-8 text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/child_process.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ChildProcess;
using testing::TempDir;

constexpr uint32_t kScaleId = 4417;
constexpr int kGenerousMs = 60000;
const std::string kPassword = "Zq7-SECRET-pw-31";

std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// Where the password was found, empty when nowhere.
std::string FindPassword(const std::string& name, const std::string& bytes) {
  if (bytes.find(kPassword) != std::string::npos) return name + " (8-bit)";
  if (bytes.find(Utf16Le(kPassword)) != std::string::npos) return name + " (UTF-16)";
  return "";
}

class WanSecret : public ::testing::Test {
 protected:
  // The relay takes port 56666, which other WAN tests share; wait for it.
  void StartRelay(const std::string& account_password) {
    testing::StartWanRelay(&relay_, {{kScaleId, account_password}});
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
  }

  // Runs the host with standard error joined to standard output.
  std::string Run(const std::vector<std::string>& args, int* exit_code) {
    std::string command = "exec '" + std::string(VELTRAX_CLI_PROGRAM) + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " --hidden --app-dir '" + dir_.Path() + "' 2>&1";
    ChildProcess host;
    EXPECT_TRUE(host.Start("/bin/sh", {"-c", command}));
    std::string output = host.ReadRest(kGenerousMs);
    *exit_code = host.Wait(kGenerousMs);
    return output;
  }

  // Every output of the jobs so far, the address book itself excepted.
  void ExpectNoPasswordAnywhere(const std::vector<std::string>& outputs) {
    for (size_t k = 0; k < outputs.size(); ++k) {
      EXPECT_EQ(FindPassword("output of job " + std::to_string(k + 1), outputs[k]), "");
    }
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
      if (!entry.is_regular_file() || entry.path().filename() == "ScaleAddress.ini") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ(FindPassword(entry.path().string(), bytes), "");
      ++files;
    }
    EXPECT_GT(files, 0) << "the jobs leave files to search";
  }

  void WriteAddressBook() {
    dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nScaleID=" + std::to_string(kScaleId) +
                                       "\r\nPwd=" + kPassword + "\r\nRelayHost=127.0.0.1\r\n");
    // One item line of the example file.
    dir_.Write("items.txt",
               "1003,MILK,0,21,Whole milk "
               "1L,19.99,0.00,1,2,0,0,0,0,0,10,0,0,each,1,0,7,2036-06-01,0,1,3,2036-06-02 "
               "08:30:00,0,0,0,2036-06-03,100,0,2036-07-01 00:00:00,2036-07-02 "
               "12:00:00,5.00,1,0,1,0,,Fresh daily\r\n");
  }

  TempDir dir_;
  std::unique_ptr<sim::ScaleSim> relay_;
};

TEST_F(WanSecret, SucceedingJobsShowThePasswordNowhere) {
  StartRelay(kPassword);
  if (HasFatalFailure()) return;
  WriteAddressBook();
  int sent = -1;
  int received = -1;
  const std::string send =
      Run({"send", "--scales", "1", "--table", "1207", dir_.File("items.txt")}, &sent);
  const std::string recv =
      Run({"recv", "--scale", "1", "--table", "1207", dir_.File("received.txt")}, &received);
  EXPECT_EQ(sent, 0) << send;
  EXPECT_EQ(received, 0) << recv;
  EXPECT_TRUE(dir_.Exists("received.txt"));
  ExpectNoPasswordAnywhere({send, recv});
}

TEST_F(WanSecret, AFailedLoginShowsThePasswordNowhere) {
  StartRelay("another password");
  if (HasFatalFailure()) return;
  WriteAddressBook();
  int sent = -1;
  const std::string send =
      Run({"send", "--scales", "1", "--table", "1207", dir_.File("items.txt")}, &sent);
  EXPECT_NE(sent, 0) << send;
  ExpectNoPasswordAnywhere({send});
}

}  // namespace
}  // namespace veltrax
