/*
 * Makes chosen file calls fail by counting them per kind against a plan. Fails advances the count
 * and sets the file error, and a file opened here is wrapped so that its writes, flushes and
 * closes ask the same plans. A call chosen to fail is not passed on, except a close. Each wrapped
 * file refers to the env, which must outlive it.
 */
#include "platform/testing/file_fault_env.h"

#include <cerrno>

namespace veltrax::platform::testing {
namespace {

// A file whose writes and flushes ask the env whether they fail.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> file, FileFaultEnv& env) : file_(std::move(file)), env_(env) {}

  int64_t Read(void* buffer, size_t size) override { return file_->Read(buffer, size); }
  bool Write(const void* bytes, size_t size) override {
    return !env_.Fails(FileCall::Write) && file_->Write(bytes, size);
  }
  bool Flush() override { return !env_.Fails(FileCall::Flush) && file_->Flush(); }
  bool Close() override {
    // The file is closed either way, as a system's close that fails closes.
    const bool flush_fails = env_.Fails(FileCall::Flush);
    // The real close may change the last file error, so the planned one is saved here and put back
    // afterwards.
    const int error = env_.LastFileError();
    const bool closed = file_->Close();
    if (flush_fails) env_.SetLastFileError(error);
    return closed && !flush_fails;
  }

 private:
  std::unique_ptr<File> file_;
  FileFaultEnv& env_;
};

}  // namespace

int FileFaultEnv::DiskFullError() { return ENOSPC; }

// The count restarts, so nth is relative to this call: after five writes, Fail(FileCall::Write, 2)
// makes the seventh fail.
void FileFaultEnv::Fail(FileCall call, int nth, bool and_after, int error) {
  Plan& plan = plans_[static_cast<size_t>(call)];
  plan.nth = nth;
  plan.and_after = and_after;
  plan.error = error;
  plan.calls = 0;
}

int FileFaultEnv::Calls(FileCall call) const { return plans_[static_cast<size_t>(call)].calls; }

bool FileFaultEnv::Fails(FileCall call) {
  Plan& plan = plans_[static_cast<size_t>(call)];
  const int count = ++plan.calls;
  const int nth = plan.nth;
  // With nth 3, calls 1 and 2 pass and call 3 fails; call 4 and later fail only with and_after.
  const bool fails = nth > 0 && (count == nth || (plan.and_after && count > nth));
  if (fails) SetLastFileError(plan.error);
  return fails;
}

std::unique_ptr<File> FileFaultEnv::OpenFile(const std::u16string& path, FileMode mode) {
  if (Fails(FileCall::Open)) return nullptr;
  std::unique_ptr<File> file = EnvWrapper::OpenFile(path, mode);
  // FaultyFile uses its file without a null check, so a failed open must not be wrapped.
  if (file == nullptr) return nullptr;
  return std::make_unique<FaultyFile>(std::move(file), *this);
}

bool FileFaultEnv::CopyFileOver(const std::u16string& from, const std::u16string& to) {
  return !Fails(FileCall::Open) && EnvWrapper::CopyFileOver(from, to);
}

bool FileFaultEnv::ReplaceFileContents(const std::u16string& path, const std::string& bytes) {
  // A failed rename leaves the old file as it was, as the system's does.
  return !Fails(FileCall::Rename) && EnvWrapper::ReplaceFileContents(path, bytes);
}

}  // namespace veltrax::platform::testing
