// The words sync and diff print for a plan and its calls.
#pragma once

#include <string>
#include <vector>

#include "veltrax/sync_plan.h"

namespace veltrax::tool {

// "1,2,5".
std::string ListText(const std::vector<int>& scales);
// The keys of table, numbered ones as runs ("1001-1005 1010").
std::string RunsText(int table, const std::vector<std::string>& keys);
// "up to date", "difference", "full".
const char* ActionName(ScaleAction action);
// "send", "delete", "clear".
const char* CallName(CallKind kind);
// What a sync does to the scale: "holds the file already; nothing sent",
// "sent 3 (1 new, 2 changed), deleted 1 in 1 calls, 2 frames", or a full
// send with its reason.
std::string PlanText(const ScalePlan& plan, int table);

}  // namespace veltrax::tool
