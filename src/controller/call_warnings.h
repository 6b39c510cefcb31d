// The wording of a call's warnings, shared by the job log, the system's
// debug output and the command-line host: things that change nothing of the
// call's course, or only its result, but that the operator must know.
#pragma once

#include <string>

namespace veltrax {

// A write of the call's [TransLog] or RESULT keys failed. ini_path: the
// file; error: the system's words for why.
std::string UnrecordedResultsWarning(const std::u16string& ini_path, const std::string& error);

// The job log named by [Log] File did not open or take the entry.
std::string JobLogWarning(const std::u16string& log_path, const std::string& error);

// A settings file begins with a UTF-8 byte-order mark, which none of its
// readers takes. utf16_only: the file is read as UTF-16LE (Language.ini),
// else as 8-bit text or UTF-16LE with its mark.
std::string Utf8MarkWarning(const std::u16string& path, bool utf16_only);

}  // namespace veltrax
