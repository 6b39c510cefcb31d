// The course that the four transfer functions share: application folder,
// dialog, language, address files, job start, modal run, result.
#pragma once

#include <cstdint>
#include <functional>

#include "controller/Unit_FrmTransfer.h"

namespace veltrax {

// start runs the job start on the new dialog and returns 0 or a start code.
// reads_sell_by_date: the send calls read config.ini's sell-by-date mode.
// Returns the call's result code. Host's calling thread only.
int32_t RunTransferCall(bool reads_sell_by_date,
                        const std::function<int32_t(TFrmTransfer&)>& start);

// The dialog of TestShowForm: no job, the current ApplicationPath as it is.
void RunEmptyDialog();

}  // namespace veltrax
