// The application folder's address books as a job reads them: ScaleAddress.ini,
// and ScaleAddress_new.ini behind it where that file exists; and how the
// command-line host names them in what it prints.
#pragma once

#include <string>

#include "platform/env.h"
#include "settings/address_book.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {

struct AddressBooks {
  // The books are read through env, which outlives them.
  AddressBooks(platform::Env& env, const std::string& app_dir)
      : folder(WithSeparator(app_dir)),
        has_second(env.FileExists(env.AnsiToUtf16(folder) + u"ScaleAddress_new.ini")),
        book(env, env.AnsiToUtf16(folder) + u"ScaleAddress.ini",
             has_second ? env.AnsiToUtf16(folder) + u"ScaleAddress_new.ini" : std::u16string()) {}

  // "ScaleAddress.ini [and ScaleAddress_new.ini] in FOLDER".
  std::string Files() const {
    return std::string(has_second ? "ScaleAddress.ini and ScaleAddress_new.ini"
                                  : "ScaleAddress.ini") +
           " in " + folder;
  }

  const std::string folder;  // with its separator
  const bool has_second;
  const settings::AddressBook book;
};

}  // namespace veltrax::tool
