// An Env for tests whose file calls fail where the test says: the nth open,
// write, flush or rename from now on, or that one and every later one (a
// disk that stays full). Every other call, and every call that does not
// fail, goes to the Env it wraps.
#pragma once

#include <array>
#include <atomic>

#include "platform/env_wrapper.h"

namespace veltrax::platform::testing {

enum class FileCall {
  Open,    // OpenFile, CopyFileOver's opening of its target
  Write,   // File::Write
  Flush,   // File::Flush, and the flush of File::Close
  Rename,  // the rename that ends ReplaceFileContents
};

class FileFaultEnv : public EnvWrapper {
 public:
  explicit FileFaultEnv(Env& target) : EnvWrapper(target) {}

  // Calls of this kind are counted from 1 from now on; the nth fails (also
  // every later one when `and_after`) with error. nth 0: none fails.
  void Fail(FileCall call, int nth, bool and_after = false, int error = DiskFullError());
  // The calls of this kind so far (since the last Fail for it).
  int Calls(FileCall call) const;

  // The system's code for a full disk.
  static int DiskFullError();

  OpenedFile OpenFile(const std::u16string& path, FileMode mode) override;
  FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) override;
  FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) override;

  // Counts the call: a failure with the planned error when it fails, else
  // done (the call then goes on to the wrapped Env).
  FileResult Try(FileCall call);

 private:
  struct Plan {
    std::atomic<int> calls{0};
    std::atomic<int> nth{0};
    std::atomic<bool> and_after{false};
    std::atomic<int> error{0};
  };
  std::array<Plan, 4> plans_;
};

}  // namespace veltrax::platform::testing
