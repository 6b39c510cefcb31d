// Exit codes of `veltrax`: 0 and 99 as the library returns them, 11 to 15
// for the start and job codes -1 to -5, so that 2 stays free for arguments
// the tool cannot use.
#include "veltrax.h"
#include "veltrax/options.h"

namespace veltrax::tool {

int ExitCodeFor(int result) {
  switch (result) {
    case VELTRAX_OK:
      return 0;
    case VELTRAX_STOPPED:
      return 99;
    case VELTRAX_FAILED:
    case VELTRAX_BAD_FORMAT:
    case VELTRAX_NO_FILE_OR_TABLE:
    case VELTRAX_NO_CONVERTER_OR_RANGE:
    case VELTRAX_NOTHING_CONVERTED:
      return 10 - result;
    default:
      // The library returns nothing else; anything new is a failure still.
      return 1;
  }
}

const char* ResultMeaning(int result) {
  switch (result) {
    case VELTRAX_OK:
      return "every scale succeeded";
    case VELTRAX_FAILED:
      return "no usable scale, or a scale did not succeed";
    case VELTRAX_BAD_FORMAT:
      return "the data format was refused";
    case VELTRAX_NO_FILE_OR_TABLE:
      return "the data file is missing, or the table is not one of this operation's";
    case VELTRAX_NO_CONVERTER_OR_RANGE:
      return "no converter for this table, or this table can only be deleted whole";
    case VELTRAX_NOTHING_CONVERTED:
      return "converting the data produced no frame";
    case VELTRAX_STOPPED:
      return "stopped by the operator";
    default:
      return "unknown result";
  }
}

}  // namespace veltrax::tool
