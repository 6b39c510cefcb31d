#include "platform/testing/file_fault_env.h"

#include <cerrno>

namespace veltrax::platform::testing {
namespace {

// A file whose writes and flushes ask the env whether they fail.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> file, FileFaultEnv& env) : file_(std::move(file)), env_(env) {}

  FileResult Read(void* buffer, size_t size, size_t& count) override {
    return file_->Read(buffer, size, count);
  }
  FileResult Write(const void* bytes, size_t size) override {
    const FileResult tried = env_.Try(FileCall::Write);
    return tried ? file_->Write(bytes, size) : tried;
  }
  FileResult Flush() override {
    const FileResult tried = env_.Try(FileCall::Flush);
    return tried ? file_->Flush() : tried;
  }
  FileResult Close() override {
    // The file is closed either way, as a system's close that fails closes.
    const FileResult tried = env_.Try(FileCall::Flush);
    const FileResult closed = file_->Close();
    return tried ? closed : tried;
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

FileResult FileFaultEnv::Try(FileCall call) {
  Plan& plan = plans_[static_cast<size_t>(call)];
  const int count = ++plan.calls;
  const int nth = plan.nth;
  const bool fails = nth > 0 && (count == nth || (plan.and_after && count > nth));
  return fails ? FileResult::Failed(plan.error) : FileResult::Done();
}

OpenedFile FileFaultEnv::OpenFile(const std::u16string& path, FileMode mode) {
  const FileResult tried = Try(FileCall::Open);
  if (!tried) return OpenedFile{nullptr, tried.Error()};
  OpenedFile opened = EnvWrapper::OpenFile(path, mode);
  if (opened.file == nullptr) return opened;
  return OpenedFile{std::make_unique<FaultyFile>(std::move(opened.file), *this), 0};
}

FileResult FileFaultEnv::CopyFileOver(const std::u16string& from, const std::u16string& to) {
  const FileResult tried = Try(FileCall::Open);
  return tried ? EnvWrapper::CopyFileOver(from, to) : tried;
}

FileResult FileFaultEnv::ReplaceFileContents(const std::u16string& path, const std::string& bytes) {
  // A failed rename leaves the old file as it was, as the system's does.
  const FileResult tried = Try(FileCall::Rename);
  return tried ? EnvWrapper::ReplaceFileContents(path, bytes) : tried;
}

}  // namespace veltrax::platform::testing
