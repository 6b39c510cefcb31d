// Table 1231: the picture kind and the line writer.
#include "records/table_1231.h"

#include "records/escape_marks.h"
#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1231;

PictureColumns SplitPicturePath(std::u16string path) {
  PictureColumns columns;
  std::u16string_view folder;
  // The search looks anywhere in the path, not just at its start. The order of the two tests
  // matters only for a path that holds both folders, which then counts as kind 2.
  if (path.find(kPluPicturesFolder) != std::u16string::npos) {
    columns.picture_kind = kPluPicture;
    folder = kPluPicturesFolder;
  } else if (path.find(kSystemPicturesFolder) != std::u16string::npos) {
    columns.picture_kind = kSystemPicture;
    folder = kSystemPicturesFolder;
  }
  // For a path ending in "SysPLUPics/a.png" under the system folder this leaves "a.png" with kind
  // 1. The view points at a constant, so editing path cannot disturb it.
  if (!folder.empty()) ReplaceText(path, folder, u"", EscapeReplaceMode::ReplaceAllIgnoreCase);
  columns.path = std::move(path);
  return columns;
}

std::u16string WriteTable1231Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  PictureColumns picture = SplitPicturePath(ReadUtf16Field(r + kPicturePath, kPicturePathSize));
  return JoinColumns({WriteInteger(r + kRecordNo, 4), EscapedUtf16Column(r + kText1, kText1Size),
                      WriteSigned(picture.picture_kind), std::move(picture.path)});
}

}  // namespace veltrax::records
