// What a file call came to, with its own error: no caller has to clear a
// thread's last error before the call, or read it after.
#pragma once

namespace veltrax::platform {

class FileResult {
 public:
  // The call did what it was asked.
  static FileResult Done() { return FileResult(true, 0); }
  // It failed; error is the system's code (as FileErrorText takes it), 0
  // when the system named none.
  static FileResult Failed(int error) { return FileResult(false, error); }

  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // 0 after a call that was done.
  int Error() const { return error_; }

 private:
  FileResult(bool ok, int error) : ok_(ok), error_(error) {}
  bool ok_;
  int error_;
};

}  // namespace veltrax::platform
