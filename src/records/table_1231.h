// Table 1231: numbered records that give a picture file on the scale, only
// received. The picture's folder on the scale becomes a kind digit in the
// received line, and the path is written without that folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrax::records {

namespace table1231 {
inline constexpr int32_t kDataType = 1231;
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kText1 = 4;     // UTF-16 text, 28 units
inline constexpr size_t kText1Size = 56;
inline constexpr size_t kPicturePath = 60;  // UTF-16 text, 100 units
inline constexpr size_t kPicturePathSize = 200;
inline constexpr uint16_t kRecordSize = 260;

static_assert(kText1 == kRecordNo + 4 && kPicturePath == kText1 + kText1Size);
static_assert(kRecordSize == kPicturePath + kPicturePathSize);

// The scale's two picture folders, and the kind each stands for.
inline constexpr std::u16string_view kPluPicturesFolder =
    u"/storage/emulated/0/ElectronicScale/PLUPics/";
inline constexpr std::u16string_view kSystemPicturesFolder =
    u"/storage/emulated/0/ElectronicScale/SysPLUPics/";
inline constexpr int kOtherPicture = 0;
inline constexpr int kSystemPicture = 1;
inline constexpr int kPluPicture = 2;
}  // namespace table1231

struct PictureColumns {
  int picture_kind = table1231::kOtherPicture;
  std::u16string path;
};

// A trimmed picture path to its kind and the path left over. The folder is
// recognised in its exact letter case only (the PLU folder first); once it
// is, every occurrence of it in any letter case is removed. A path in neither
// folder is kept as it is, with kind 0.
PictureColumns SplitPicturePath(std::u16string path);

// One received record (size bytes; a shorter one than 260 is read as if
// zero-filled) to "number,text,kind,path": commas in the text are written as
// "[<2C>]", the path keeps its commas. Any thread; no state.
std::u16string WriteTable1231Line(const uint8_t* record, size_t size);

}  // namespace veltrax::records
