// The help texts of `veltrax sync` and `veltrax diff`.
#include "veltrax/sync_command.h"

namespace veltrax::tool {

std::string SyncHelpText(const std::string& command) {
  if (command == "diff") {
    return "usage: veltrax diff FILE -t|--table T -s|--scale N [--verify] [--json]\n"
           "\n"
           "Prints what differs between the records of the host data file FILE and what\n"
           "scale N holds of table T: by the state the last sync recorded, or with\n"
           "--verify by a receive of the whole table. Nothing is sent.\n"
           "Exit 0 when nothing differs, 1 when something does (or the state is unknown).\n";
  }
  return "usage: veltrax sync FILE -t|--table T [-s|--scales LIST] [--full] [--verify]\n"
         "                    [--dry-run] [--json]\n"
         "\n"
         "Sends each scale of LIST (default: every scale with an IP) only the records of\n"
         "FILE that differ from what it was last known to hold, and deletes on it the\n"
         "records FILE no longer has. What a scale holds is recorded in the application\n"
         "folder's sync-state/ only once the scale acknowledged it. Tables: 1207, 1208,\n"
         "1209, 1214, 1216 (cleared and sent whole when anything changed).\n"
         "  --full     a full send to every scale (the table cleared, then FILE sent)\n"
         "  --verify   first receive the table from each scale and compare with it\n"
         "  --dry-run  say what would be sent, send nothing\n"
         "  --json     the report as JSON\n"
         "A scale whose state is unknown gets a full send; so does every scale when the\n"
         "differences would take longer. Exit 0 when every scale is up to date, 11 when\n"
         "one is not, 16 when another sync holds the folder's lock.\n";
}

}  // namespace veltrax::tool
