// The recorder of the end-to-end tests that look at what a job did (rows,
// results, files, the scales' tables), not at the dialog's last seconds: its
// dialog ends as soon as its rows do, without the pause and the self-close
// countdown that tests/controller/ checks. The results, the rows' outcomes
// and the call's result are the same either way for every job that is not
// stopped (a stopped job would return 99 here where the countdown gives -1).
// A row's last status text may still be on its way when such a dialog
// ends, so tests that press Stop or read the status cells keep the pause.
#pragma once

#include "support/recorder_view.h"

namespace veltrax::testing {

class QuickRecorder : public ScopedRecorder {
 public:
  QuickRecorder() { (*this)->SetKeepsEndWait(false); }
};

}  // namespace veltrax::testing
