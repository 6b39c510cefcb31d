// How a job's rows reach their scales, as [Scale] LANMode chose once for the
// job: directly, every scale of the scale list at its own address and port;
// or through the relay server, one row whose worker logs the scale in with
// [Scale] ScaleID and Pwd. The job start asks it for the rows and for each
// row's route (protocol/scale_route.h), which its worker then follows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controller/job.h"
#include "controller/scale_entry.h"
#include "controller/transfer_dialog.h"
#include "protocol/scale_route.h"

namespace veltrax {

// The route of one row, or why it gets none.
struct RowRoute {
  std::shared_ptr<const ScaleRoute> route;  // null: the row gets no worker
  // What the row's status then says: kRowBadAddress or kRowBadPort.
  const char16_t* status = nullptr;
  // Why, for the row's reason; empty for a scale without any address (its
  // reason names the files and sections looked in).
  std::string reason;
};

class RowRoutes {
 public:
  virtual ~RowRoutes() = default;

  // Fills the job's rows (cleared before) from the caller's list (not null)
  // or single scale number, and draws them. Nothing when the job has the
  // rows it needs (a receive: exactly_one), else why not: the job does not
  // start.
  virtual std::optional<std::string> SettleRows(Job& job, TransferDialog& dialog,
                                                const std::string* list, int32_t single,
                                                bool exactly_one) const = 0;

  // The route to the scale of a row SettleRows made.
  virtual RowRoute RouteOf(const Job& job, const ScaleEntry& scale) const = 0;
};

// The rows' way to their scales by the job's settings (LANMode).
const RowRoutes& RowRoutesOf(const JobSettings& settings);

}  // namespace veltrax
