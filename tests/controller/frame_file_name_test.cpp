// Frame file names tell their process, and a job start removes the frame
// files of processes that have ended, and nothing else.
#include "controller/frame_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/system_env.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace veltrax {
namespace {

using testing::TempDir;

TEST(FrameFileName, TheNameCarriesItsProcess) {
  EXPECT_EQ(FrameFileName(4711, 123456), u"frame-4711-123456.dat");
  EXPECT_EQ(FrameFileOwner(FrameFileName(4294967295u, 0)), 4294967295u);
  EXPECT_EQ(FrameFileOwner(u"frame-12-3.dat"), 12u);
  // Anything else is no frame file of ours: the old names of a tick alone,
  // the tool's own files, names that only look alike.
  for (const char16_t* other :
       {u"123456.dat", u"recv-123.txt", u"frame-12.dat", u"frame--3.dat", u"frame-12-.dat",
        u"frame-1x-3.dat", u"frame-12-3.dat.1", u"Frame-12-3.dat", u"frame-12-3-4.dat",
        u"frame-4294967296-3.dat", u"frame-12-3.DAT", u"xframe-12-3.dat", u""}) {
    EXPECT_FALSE(FrameFileOwner(other).has_value()) << std::u16string(other).size();
  }
}

#ifndef _WIN32
// A process that has ended and been reaped: its identifier names nobody
// (until the system hands it on, which it does not do at once).
uint32_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<uint32_t>(child);
}

TEST(FrameFileName, AJobStartRemovesOnlyTheFramesOfEndedProcesses) {
  TempDir dir;
  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    pause();
    _exit(0);
  }
  // A process killed in the middle of its job leaves its frame file.
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    pause();
    _exit(0);
  }
  kill(killed, SIGKILL);
  int status = 0;
  waitpid(killed, &status, 0);
  const uint32_t ended = EndedProcess();
  ASSERT_FALSE(platform::ProcessIsRunning(static_cast<uint32_t>(killed)));
  ASSERT_TRUE(platform::ProcessIsRunning(static_cast<uint32_t>(running)));
  ASSERT_TRUE(platform::ProcessIsRunning(platform::CurrentProcessId()));

  const auto name = [](uint32_t process, uint32_t tick) {
    std::string text;
    for (char16_t c : FrameFileName(process, tick)) text.push_back(static_cast<char>(c));
    return text;
  };
  const std::string gone[] = {name(static_cast<uint32_t>(killed), 1), name(ended, 2)};
  const std::string kept[] = {name(static_cast<uint32_t>(running), 3),
                              name(platform::CurrentProcessId(), 4), "123456.dat", "recv-99.txt",
                              "frame-x.dat"};
  for (const std::string& f : gone) dir.Write("tmp/" + f, "frames");
  for (const std::string& f : kept) dir.Write("tmp/" + f, "keep");
  // A folder of a frame file's name is no file of ours.
  dir.Write("tmp/" + name(ended, 5) + "/inside", "x");

  EXPECT_EQ(RemoveOrphanFrameFiles(platform::SystemEnv(), dir.Path16() + u"tmp"), 2);
  for (const std::string& f : gone) EXPECT_FALSE(dir.Exists("tmp/" + f)) << f;
  for (const std::string& f : kept) EXPECT_EQ(dir.Read("tmp/" + f), "keep") << f;
  EXPECT_EQ(dir.Read("tmp/" + name(ended, 5) + "/inside"), "x");

  // A process about to end by a signal removes its own, and only those.
  EXPECT_EQ(RemoveFrameFilesOf(platform::SystemEnv(), dir.Path16() + u"tmp",
                               static_cast<uint32_t>(running)),
            1);
  EXPECT_FALSE(dir.Exists("tmp/" + name(static_cast<uint32_t>(running), 3)));
  EXPECT_EQ(dir.Read("tmp/" + name(platform::CurrentProcessId(), 4)), "keep");

  kill(running, SIGKILL);
  waitpid(running, &status, 0);
  EXPECT_FALSE(platform::ProcessIsRunning(static_cast<uint32_t>(running)));
  EXPECT_FALSE(platform::ProcessIsRunning(0));
}
#endif

}  // namespace
}  // namespace veltrax
