// What the dialog's two source files share: window classes, control ids,
// the posted cell message and the timer ids.
#pragma once

#include <windows.h>

#include <string>

namespace veltrax::platform {

// The dialog's window class carries the form's name, so tools can find it;
// it is the system's and keeps its old spelling.
inline constexpr const wchar_t* kDialogClass = L"TFrmTransfer";
inline constexpr const wchar_t* kPostsClass = L"TFrmTransferPosts";

inline constexpr int kGridId = 100;
inline constexpr int kNoteId = 101;
inline constexpr int kButtonId = 102;

// Cell texts from other threads are waiting: the view shows them all. One
// such message is queued at a time, however many cells wait.
inline constexpr UINT kCellMessage = WM_APP + 1;

// Timer i of the view runs as timer kFirstTimerId + i of the posts window.
inline constexpr UINT_PTR kFirstTimerId = 1;

}  // namespace veltrax::platform
