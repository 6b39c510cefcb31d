// The dialog's windows: creation, layout, the grid's cells and columns, the
// texts and the font, and destruction. The modal run, timers and posts are in
// win32_view_run.cpp.
#include "platform/win32/win32_view.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/win32_view_ids.h"

namespace veltrax::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t),
              "UTF-16 texts are handed to the system as they are");

// The dialog's layout in client pixels: the grid at the top, the note below
// it, the button centred in the space that is left.
constexpr int kClientWidth = 596;
constexpr int kClientHeight = 458;
constexpr int kGridWidth = 558;
constexpr int kGridHeight = 317;
// (596 - 558) / 2 leaves 19 pixels on each side of the grid.
constexpr int kMargin = (kClientWidth - kGridWidth) / 2;
constexpr int kGridTop = 8;
constexpr int kNoteTop = kGridTop + kGridHeight + 8;
constexpr int kNoteHeight = 52;
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 39;
constexpr int kButtonLeft = (kClientWidth - kButtonWidth) / 2;
// The note starts at 8 + 317 + 8 = 333 and ends at 385. Of the 73 pixels below it the button takes
// 39, and half of the remaining 34 puts its top at 402.
constexpr int kButtonTop =
    kNoteTop + kNoteHeight + (kClientHeight - kNoteTop - kNoteHeight - kButtonHeight) / 2;

// Text 12 pixels high: a negative height asks for the character height.
constexpr int kFontHeight = -12;
constexpr int kDefaultRowHeight = 20;

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets Tab move between the child controls.
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Finds the module by an address inside it, so window classes belong to the library holding this
// code even when the host's executable is another module. The reference count is left alone, so
// there is nothing to free.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

bool RegisterOnce(const WNDCLASSEXW& window_class) {
  // A second view of this module finds the class already there.
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND Child(const wchar_t* window_class, DWORD style, DWORD ex_style, int x, int y, int width,
           int height, HWND parent, int id, HINSTANCE instance) {
  // For a child window the menu parameter carries the control's id.
  return CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, x, y, width,
                         height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
}

}  // namespace

std::shared_ptr<View> Win32View::Create() {
  std::shared_ptr<Win32View> view(new Win32View());
  // A failed build drops the only reference, and the destructor then removes whichever windows
  // were made.
  if (!view->Build()) return nullptr;
  return view;
}

// Works in the order the windows depend on each other: classes, posts window, dialog, then the
// controls inside it. Any failure returns false at once and leaves the cleaning up to the
// destructor.
bool Win32View::Build() {
  instance_ = ThisModule();
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW dialog_class{};
  dialog_class.cbSize = sizeof(dialog_class);
  dialog_class.lpfnWndProc = DialogProc;
  dialog_class.hInstance = instance_;
  dialog_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour may stand in for a brush here if 1 is added to its index.
  dialog_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  dialog_class.lpszClassName = kDialogClass;
  WNDCLASSEXW posts_class{};
  posts_class.cbSize = sizeof(posts_class);
  posts_class.lpfnWndProc = PostsProc;
  posts_class.hInstance = instance_;
  posts_class.lpszClassName = kPostsClass;
  if (!RegisterOnce(dialog_class) || !RegisterOnce(posts_class)) return false;

  // A message-only window: it is never shown and exists to receive messages. The view's pointer
  // travels as the creation parameter.
  posts_ =
      CreateWindowExW(0, kPostsClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, this);
  if (posts_ == nullptr) return false;

  // Grows the client size to the outer size with caption and borders. Left and top become
  // negative, so the width and height are taken as differences.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // Owned by the host's active window, so the dialog stays above it.
  HWND owner = GetActiveWindow();
  if (owner != nullptr) owner = GetAncestor(owner, GA_ROOT);
  dialog_ = CreateWindowExW(kDialogExStyle, kDialogClass, L"", kDialogStyle, left, top, width,
                            height, owner, nullptr, instance_, this);
  if (dialog_ == nullptr) return false;

  grid_ = Child(
      WC_LISTVIEWW,
      WS_TABSTOP | WS_VSCROLL | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
      WS_EX_CLIENTEDGE, kMargin, kGridTop, kGridWidth, kGridHeight, dialog_, kGridId, instance_);
  note_ = Child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, kMargin, kNoteTop, kGridWidth, kNoteHeight,
                dialog_, kNoteId, instance_);
  button_ = Child(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, kButtonLeft, kButtonTop, kButtonWidth,
                  kButtonHeight, dialog_, kButtonId, instance_);
  if (grid_ == nullptr || note_ == nullptr || button_ == nullptr) return false;
  // These styles belong to the list view itself and can't be given to CreateWindowExW, so they are
  // sent once the control exists.
  SendMessageW(grid_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < kGridColumns; ++column) {
    LVCOLUMNW column_info{};
    column_info.mask = LVCF_WIDTH | LVCF_SUBITEM | LVCF_TEXT;
    // Columns start with no width and stay hidden until SetColumnWidths supplies one.
    column_info.cx = 0;
    column_info.iSubItem = column;
    column_info.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(grid_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&column_info));
  }
  SetRowHeight(kDefaultRowHeight);

  std::lock_guard<std::mutex> lock(post_lock_);
  // Set last and under the lock, so the target names the posts window only after the whole build
  // has succeeded.
  post_target_ = posts_;
  return true;
}

// Must run on the thread that called Create, since DestroyWindow works only on windows of the
// calling thread.
Win32View::~Win32View() {
  {
    std::lock_guard<std::mutex> lock(post_lock_);
    // The target is cleared before the queue is emptied and its window destroyed, so whoever takes
    // the lock afterwards no longer finds that window.
    post_target_ = nullptr;
    pending_cells_.clear();
  }
  // DestroyWindow sends messages to the window procedures before it returns, so the events pointer
  // goes first.
  events_ = nullptr;
  if (posts_ != nullptr) {
    for (int i = 0; i < kTimerCount; ++i)
      KillTimer(posts_, static_cast<UINT_PTR>(i) + kFirstTimerId);
    MSG message;
    while (PeekMessageW(&message, posts_, kCellMessage, kCellMessage, PM_REMOVE)) {
    }
    DestroyWindow(posts_);
  }
  if (dialog_ != nullptr) DestroyWindow(dialog_);  // the list view frees its image list
  // Controls don't own a font set by WM_SETFONT. It is deleted here, after the controls that used
  // it are gone.
  if (font_ != nullptr) DeleteObject(font_);
  // Fails while another view still has windows of the class, which is fine.
  UnregisterClassW(kDialogClass, instance_);
  UnregisterClassW(kPostsClass, instance_);
}

void Win32View::SetEvents(ViewEvents* events) { events_ = events; }

void Win32View::SetRowCount(int rows) {
  // Row 0 is the heading, which is no list item: 5 rows make 4 items. Zero or a negative count is
  // taken as 1, the heading alone.
  rows_ = std::max(rows, 1);
  const int items = rows_ - 1;
  // Items are removed from or added at the end, so the rows that stay keep their index and text.
  int have = static_cast<int>(SendMessageW(grid_, LVM_GETITEMCOUNT, 0, 0));
  while (have > items) SendMessageW(grid_, LVM_DELETEITEM, static_cast<WPARAM>(--have), 0);
  for (; have < items; ++have) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = have;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(grid_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // A changed row count can show or hide the vertical scroll bar, which changes the width left for
  // the columns.
  FitStatusColumn();
}

void Win32View::SetColumnWidths(const int (&widths)[kGridColumns]) {
  for (int column = 0; column < kGridColumns; ++column) widths_[column] = widths[column];
  FitStatusColumn();
}

// All columns but the last get their asked width; the last gets its own or the room left,
// whichever is smaller. With 554 pixels inside and 400 used by the others, a last column asking
// for 200 gets 154. If the others overfill the grid it gets 0.
void Win32View::FitStatusColumn() {
  RECT inside{};
  GetClientRect(grid_, &inside);
  int room = inside.right - inside.left;
  for (int column = 0; column + 1 < kGridColumns; ++column) {
    SendMessageW(grid_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                 MAKELPARAM(widths_[column], 0));
    room -= widths_[column];
  }
  const int last = kGridColumns - 1;
  SendMessageW(grid_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(last),
               MAKELPARAM(std::max(0, std::min(widths_[last], room)), 0));
}

void Win32View::SetRowHeight(int pixels) {
  // A list view makes its rows as high as its small images plus a padding
  // of its own: an empty image list sets the row height, and one row
  // measures the padding.
  const bool trial = SendMessageW(grid_, LVM_GETITEMCOUNT, 0, 0) == 0;
  if (trial) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(grid_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const int want = std::max(pixels, 2);
  UseRowImages(want);
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  if (SendMessageW(grid_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
    // If 20 is wanted and the row measures 21, the padding is 1 and images of 19 are set instead.
    // Padding as large as the wanted height is not subtracted, as that would leave no image
    // height.
    const int padding = (row.bottom - row.top) - want;
    if (padding > 0 && padding < want) UseRowImages(want - padding);
  }
  if (trial) SendMessageW(grid_, LVM_DELETEITEM, 0, 0);
}

// Sets an empty list whose image height alone matters. The list view hands back the list it
// replaces without freeing it, so the old one is destroyed here. If no list can be made, the
// present row height stays.
void Win32View::UseRowImages(int height) {
  HIMAGELIST images = ImageList_Create(1, height, ILC_COLOR, 1, 0);
  if (images == nullptr) return;
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
      SendMessageW(grid_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
  if (old != nullptr) ImageList_Destroy(old);
}

void Win32View::SetCell(int column, int row, const std::u16string& text) {
  // Cells outside the grid are silently ignored. The upper row limit is the one SetRowCount last
  // stored.
  if (column < 0 || column >= kGridColumns || row < 0 || row >= rows_) return;
  // The heading row lives in the columns, so its text is set there; grid row 3 is list item 2.
  if (row == 0) {
    LVCOLUMNW heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = const_cast<wchar_t*>(Wide(text));
    SendMessageW(grid_, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&heading));
    return;
  }
  LVITEMW item{};
  item.iSubItem = column;
  // The const_cast is for the structure's type only: setting a text reads it during the call and
  // the control keeps its own copy.
  item.pszText = const_cast<wchar_t*>(Wide(text));
  SendMessageW(grid_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row - 1),
               reinterpret_cast<LPARAM>(&item));
}

void Win32View::SetTitle(const std::u16string& text) { SetWindowTextW(dialog_, Wide(text)); }

void Win32View::SetButtonCaption(const std::u16string& text) {
  SetWindowTextW(button_, Wide(text));
}

void Win32View::SetNote(const std::u16string& text) { SetWindowTextW(note_, Wide(text)); }

void Win32View::SetFont(const ViewFont& font) {
  HFONT made =
      CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                  static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.face));
  // On failure the controls keep the font they have.
  if (made == nullptr) return;
  // The list view hands its font on to its heading row.
  for (HWND control : {grid_, note_, button_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  }
  // Only now has each control been given the new font, so none is left drawing with a deleted one.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = made;
  // A different font can change the heading's height and so whether the scroll bar shows.
  FitStatusColumn();
}

// Drawing goes in stages, and each answer asks for the next: the whole grid, then each item, then
// each cell. Without the first two answers the cell stage, where the colours are set, would not be
// reached.
LRESULT Win32View::OnGridCustomDraw(LPARAM lparam) const {
  // Columns 0 and 1 are fixed columns of the grid, drawn in heading colours.
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lparam);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      // iSubItem is the column and is meaningful only at this cell stage. Both colours are set for
      // every cell, so none carries over from the cell before.
      draw->clrText = GetSysColor(draw->iSubItem < 2 ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
      draw->clrTextBk = GetSysColor(draw->iSubItem < 2 ? COLOR_BTNFACE : COLOR_WINDOW);
      return CDRF_NEWFONT;
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace veltrax::platform
