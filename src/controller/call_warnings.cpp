/*
 * Words the operator warnings as single-line UTF-8 strings, converting each UTF-16 path and
 * touching no file.
 */
#include "controller/call_warnings.h"

#include "platform/utf.h"

namespace veltrax {

std::string UnrecordedResultsWarning(const std::u16string& ini_path, const std::string& error) {
  // error is inserted unconverted, so it must already be UTF-8; the -1 spelled out below has to
  // match VELTRAX_FAILED.
  return "the results of this call were not recorded: " + platform::Utf16ToUtf8(ini_path) +
         " could not be written (" + error +
         "); its [TransLog] and RESULT keys may still be an earlier call's, so the call returns "
         "-1 whatever the scales did";
}

std::string JobLogWarning(const std::u16string& log_path, const std::string& error) {
  return "the job log " + platform::Utf16ToUtf8(log_path) +
         " named by ScaleAddress.ini [Log] File could not be written (" + error +
         "); this call is not logged";
}

// Doesn't check for the mark itself; Job::WarnOfUtf8Mark calls it only after finding one.
std::string Utf8MarkWarning(const std::u16string& path, bool utf16_only) {
  const std::string file = platform::Utf16ToUtf8(path);
  if (utf16_only) {
    // Bytes pair up wrongly: EF BB BF 5B reads as units BBEF and 5BBF, so no "[" is seen.
    return file +
           " begins with a UTF-8 byte-order mark, but it is read as UTF-16LE: none of its texts "
           "are found; save it as UTF-16LE";
  }
  // Line ends survive 8-bit reading, so only the first line is spoiled.
  return file +
         " begins with a UTF-8 byte-order mark, which is not read as one: the mark becomes part "
         "of the first line, so the first section or key is not found; save the file without "
         "the mark (8-bit text in the system code page) or as UTF-16LE";
}

}  // namespace veltrax
