// wine_host: a 32-bit or 64-bit host program that uses Veltrax.dll as a host
// application does: LoadLibrary, every function taken by name, calls from the
// main thread. A second thread plays the operator: it watches this process's
// windows, presses Stop and "完成" and answers message boxes.
//
//   wine_host CASE APP_FOLDER PORT_OK PORT_REFUSED PORT_SLOW_A PORT_SLOW_B
//
// APP_FOLDER is a Windows path; the case works in its own subfolder. The
// ports are simulated scales on 127.0.0.1: one that answers, one that refuses
// connections, two that answer each frame seconds late. Prints one line per check and exits 0
// when all passed.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/item_line_fields.h"
#include "support/printable_text.h"
#include "veltrax.h"
#include "window_watch.h"

namespace wine_host {
namespace {

using veltrax::testing::Printable;

const std::u16string kDialogTitle = u"数据传输...";
const std::u16string kStopCaption = u"中止";
const std::u16string kDoneCaption = u"完成";
const std::u16string kButtonClass = u"Button";
const std::string kGbkApple = "\xC6\xBB\xB9\xFB";  // "苹果" in code page 936

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void CheckEq(long long got, long long want, const std::string& what) {
  Check(got == want,
        what + " (got " + std::to_string(got) + ", want " + std::to_string(want) + ")");
}

std::u16string FromAnsi(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(&out[0]), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The twelve functions with their ordinals.
struct Export {
  const char* name;
  int ordinal;
};
const Export kExports[] = {
    {"TestCallFun", 1},
    {"TestShowForm", 2},
    {"RecvDataFromScale", 3},
    {"SendDataToScale", 4},
    {"DeleteDataFromScale", 5},
    {"RecvDataFromScale_Test", 6},
    {"SendDataToScale_Test", 7},
    {"DeleteDataFromScale_Test", 8},
    {"DoNotShowTransferDialog", 9},
    {"ShowTransferDialog", 10},
    {"SetApplicationPath", 11},
    {"SendOrDeleteDataToScale", 12},
};

struct Api {
  HMODULE dll = nullptr;
  decltype(&TestCallFun) test_call_fun = nullptr;
  decltype(&RecvDataFromScale) recv = nullptr;
  decltype(&SendDataToScale) send = nullptr;
  decltype(&DeleteDataFromScale) remove = nullptr;
  decltype(&SendDataToScale_Test) send_test = nullptr;
  decltype(&DoNotShowTransferDialog) hide = nullptr;
  decltype(&ShowTransferDialog) show = nullptr;
  decltype(&SetApplicationPath) set_path = nullptr;
};

template <typename F>
void Take(HMODULE dll, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

bool Load(Api& api) {
  api.dll = LoadLibraryW(L"Veltrax.dll");
  if (api.dll == nullptr) return false;
  Take(api.dll, "TestCallFun", api.test_call_fun);
  Take(api.dll, "RecvDataFromScale", api.recv);
  Take(api.dll, "SendDataToScale", api.send);
  Take(api.dll, "DeleteDataFromScale", api.remove);
  Take(api.dll, "SendDataToScale_Test", api.send_test);
  Take(api.dll, "DoNotShowTransferDialog", api.hide);
  Take(api.dll, "ShowTransferDialog", api.show);
  Take(api.dll, "SetApplicationPath", api.set_path);
  return api.test_call_fun && api.recv && api.send && api.remove && api.send_test && api.hide &&
         api.show && api.set_path;
}

struct Setup {
  std::string app;  // the case's folder, Windows path with its backslash
  int port_ok = 0;
  int port_refused = 0;
  int port_slow_a = 0;
  int port_slow_b = 0;
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Scales 1 to 4: answering, refusing, and two slow ones.
void WriteAddresses(const Setup& s) {
  std::string ini;
  const int ports[] = {s.port_ok, s.port_refused, s.port_slow_a, s.port_slow_b};
  for (int k = 1; k <= 4; ++k) {
    ini += "[" + std::to_string(k) + "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(ports[k - 1]) +
           "\r\n";
  }
  WriteBytes(s.app + "ScaleAddress.ini", ini);
}

// RESULT of scale n as the system's own INI reader sees it; -100 when absent.
int ResultOf(const Setup& s, int n) {
  return static_cast<int>(GetPrivateProfileIntA(std::to_string(n).c_str(), "RESULT", -100,
                                                (s.app + "ScaleAddress.ini").c_str()));
}

// An item line in the standard layout (41 fields), 8-bit text in code page
// 936: field 2 (an 8-bit record field) and field 5 (the UTF-16 name) are GBK.
std::string ItemLine(int plu) {
  std::string line = std::to_string(plu) + "," + kGbkApple + ",-3,4," + kGbkApple + ",6.5,7.25";
  for (const char* field : veltrax::testing::kItemFields13To45) line += std::string(",") + field;
  line += ",N2";
  return line;
}

std::string ItemFile(int first, int count) {
  std::string file;
  for (int plu = first; plu < first + count; ++plu) file += ItemLine(plu) + "\r\n";
  return file;
}

// A received text file's lines, the byte-order mark dropped; empty when the
// file does not start with it.
std::vector<std::u16string> ReceivedLines(const std::string& bytes, bool* has_bom) {
  *has_bom = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  std::vector<std::u16string> lines;
  if (!*has_bom) return lines;
  std::u16string line;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (c == u'\n') {
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HasLineFor(const std::vector<std::u16string>& lines, int plu) {
  const std::string lead = std::to_string(plu) + ",";
  const std::u16string wide(lead.begin(), lead.end());
  for (const std::u16string& line : lines) {
    if (line.compare(0, wide.size(), wide) == 0) return true;
  }
  return false;
}

// What the operator thread saw of the progress dialog during one call.
struct DialogWatch {
  std::atomic<bool> stop{false};
  std::atomic<bool> seen{false};         // a visible dialog with our title
  std::atomic<bool> any_visible{false};  // any visible window of this process
  std::atomic<bool> stop_shown{false};   // its button read "中止"
  std::atomic<bool> done_shown{false};   // its button read "完成"
  std::thread thread;

  void Start() {
    thread = std::thread([this] {
      while (!stop) {
        if (!OwnTopWindows(true).empty()) any_visible = true;
        if (HWND dialog = FindOwnWindow(kDialogTitle)) {
          seen = true;
          if (FindChild(dialog, kButtonClass, kStopCaption)) stop_shown = true;
          if (FindChild(dialog, kButtonClass, kDoneCaption)) done_shown = true;
        }
        Sleep(10);
      }
    });
  }
  void Finish() {
    stop = true;
    thread.join();
  }
};

void CaseExports(const Api& api) {
  int same = 0;
  for (const Export& e : kExports) {
    FARPROC by_name = GetProcAddress(api.dll, e.name);
    FARPROC by_ordinal = GetProcAddress(api.dll, MAKEINTRESOURCEA(e.ordinal));
    const bool ok = by_name != nullptr && by_name == by_ordinal;
    if (ok) ++same;
    Check(ok, std::string(e.name) + " by name is ordinal " + std::to_string(e.ordinal));
  }
  CheckEq(same, 12, "functions found by name and ordinal");
  Check(GetProcAddress(api.dll, MAKEINTRESOURCEA(13)) == nullptr, "nothing at ordinal 13");
  Check(GetProcAddress(api.dll, "_SendDataToScale@16") == nullptr, "no decorated name exported");
}

void CaseSendTwoScales(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(1001, 3));
  DialogWatch watch;
  watch.Start();
  const DWORD start = GetTickCount();
  const int result = api.send("1,2", 1207, data.c_str(), 0);
  const DWORD took = GetTickCount() - start;
  watch.Finish();
  CheckEq(result, -1, "send of the item table to scales 1 and 2 (2 unreachable)");
  CheckEq(ResultOf(s, 1), 0, "[1] RESULT");
  CheckEq(ResultOf(s, 2), 4, "[2] RESULT");
  Check(took < 60000, "the call returned without a press (" + std::to_string(took) + " ms)");
  Check(watch.seen, "the progress dialog was on screen");
  Check(watch.done_shown, "its button turned to \"\\u5B8C\\u6210\" after the failure");
  Check(OwnTopWindows(true).empty(), "no window left on screen after the call");
  const std::string log = s.app + "ScaleAddress.ini";
  char value[64] = {};
  GetPrivateProfileStringA("TransLog", "DataType", "", value, sizeof value, log.c_str());
  Check(std::string(value) == "1207", "[TransLog] DataType=1207");
}

void CaseReceive(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(1101, 3));
  CheckEq(api.send("1", 1207, data.c_str(), 0), 0, "send of items 1101-1103 to scale 1");
  const std::string dest = s.app + "received.txt";
  CheckEq(api.recv(1, 1207, 1101, 1103, dest.c_str()), 0, "receive of items 1101-1103");
  bool bom = false;
  const std::vector<std::u16string> lines = ReceivedLines(ReadBytes(dest), &bom);
  Check(bom, "received file starts with the UTF-16LE byte-order mark");
  CheckEq(static_cast<long long>(lines.size()), 3, "received lines");
  for (int plu = 1101; plu <= 1103; ++plu)
    Check(HasLineFor(lines, plu), "a line for item " + std::to_string(plu));
  const std::u16string apple = u"苹果";
  bool name_back = !lines.empty();
  for (const std::u16string& line : lines)
    name_back = name_back && line.find(apple) != std::u16string::npos;
  Check(name_back, "every line carries the GBK item name back as UTF-16");
  if (!lines.empty()) std::printf("  first line: %s\n", Printable(lines[0]).c_str());
}

void CaseDeleteRange(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(2001, 4));
  CheckEq(api.send("1", 1207, data.c_str(), 0), 0, "send of items 2001-2004 to scale 1");
  CheckEq(api.remove("1", 1207, 2002, 2003), 0, "delete of items 2002-2003");
  const std::string dest = s.app + "left.txt";
  CheckEq(api.recv(1, 1207, 2001, 2004, dest.c_str()), 0, "receive of items 2001-2004");
  bool bom = false;
  const std::vector<std::u16string> lines = ReceivedLines(ReadBytes(dest), &bom);
  Check(HasLineFor(lines, 2001) && HasLineFor(lines, 2004), "items 2001 and 2004 are left");
  Check(!HasLineFor(lines, 2002) && !HasLineFor(lines, 2003), "items 2002 and 2003 are gone");
}

void CaseClock(const Api& api, const Setup&) {
  // Table 1238 needs no data file; the script reads the clock from the scale's dump.
  CheckEq(api.send("1", 1238, "", 0), 0, "clock set on scale 1");
}

void CaseStartCodes(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(3001, 1));
  const std::string missing = s.app + "missing.txt";
  const std::string dest = s.app + "never.txt";
  DialogWatch watch;
  watch.Start();
  CheckEq(api.send("1", 1207, data.c_str(), 2), -2, "send with DataFormat 2");
  CheckEq(api.send("1", 1207, missing.c_str(), 0), -3, "send of a missing file");
  CheckEq(api.recv(1, 4321, 0, 0, dest.c_str()), -3, "receive of table 4321");
  CheckEq(api.send("1", 4321, data.c_str(), 0), -4, "send of table 4321 as text");
  CheckEq(api.remove("1", 1216, 1, 5), -4, "delete of a range of table 1216");
  CheckEq(api.send("", 1207, data.c_str(), 0), -1, "send to an empty scale list");
  watch.Finish();
  Check(!watch.any_visible, "no window was shown for a refused start");
}

void CaseHidden(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(4001, 2));
  api.hide();
  DialogWatch watch;
  watch.Start();
  const int ok = api.send("1", 1207, data.c_str(), 0);
  const int failed = api.send("2", 1207, data.c_str(), 0);
  watch.Finish();
  api.show();
  CheckEq(ok, 0, "hidden send to scale 1");
  CheckEq(failed, -1, "hidden send to unreachable scale 2");
  CheckEq(ResultOf(s, 2), 4, "[2] RESULT of the hidden job");
  Check(!watch.any_visible, "no window of this process was visible during the jobs");
}

// The status text of grid row 1 (the list view's first item), read through
// the dialog's own thread.
std::u16string FirstRowStatus(HWND dialog) {
  HWND grid = FindWindowExW(dialog, nullptr, WC_LISTVIEWW, nullptr);
  if (grid == nullptr) return u"";
  wchar_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = 3;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(grid, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<const char16_t*>(text);
}

// Runs call while the operator thread waits for its dialog, presses Stop
// (300 ms after the dialog shows, or once row 1's status starts with
// stop_after when that is not empty), then presses "完成". Returns the
// call's result.
int StoppedCall(const std::function<int()>& call, const std::u16string& stop_after) {
  std::atomic<bool> pressed_stop{false}, pressed_done{false};
  std::thread operator_thread([&] {
    HWND dialog = WaitFor([] { return FindOwnWindow(kDialogTitle); }, 20000);
    if (dialog == nullptr) return;
    HWND stop = WaitFor([&] { return FindChild(dialog, kButtonClass, kStopCaption); }, 5000);
    if (stop == nullptr) return;
    if (stop_after.empty()) {
      Sleep(300);
    } else {
      WaitFor([&] { return FirstRowStatus(dialog).rfind(stop_after, 0) == 0 ? stop : nullptr; },
              20000);
    }
    Press(stop);
    pressed_stop = true;
    HWND done = WaitFor([&] { return FindChild(dialog, kButtonClass, kDoneCaption); }, 10000);
    if (done == nullptr) return;
    Press(done);
    pressed_done = true;
  });
  const DWORD start = GetTickCount();
  const int result = call();
  const DWORD took = GetTickCount() - start;
  operator_thread.join();
  Check(pressed_stop, "Stop found on the dialog and pressed");
  Check(pressed_done, "the button then read \"\\u5B8C\\u6210\" and was pressed");
  std::printf("  the stopped call took %lu ms\n", static_cast<unsigned long>(took));
  return result;
}

void CaseStop(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(5001, 15));  // three frames to each slow scale
  // The workers are connected and waiting on their first slow reply.
  const int result = StoppedCall([&] { return api.send("3,4", 1207, data.c_str(), 0); }, u"");
  CheckEq(result, 99, "result of the stopped job");
  for (int n = 3; n <= 4; ++n) {
    const int state = ResultOf(s, n);
    Check(state == 1 || state == 2,
          "[" + std::to_string(n) + "] RESULT is still running: " + std::to_string(state));
  }
}

// FreeLibrary right after a stopped call, as a host that is done with the
// DLL does: the worker still receiving from a slow scale keeps it loaded, and
// it goes once the worker has ended. A worker left in unloaded code would end
// this process instead. Two records and the end of the range, each answered
// 3 s late, keep the receive worker busy for several seconds after the call.
void CaseUnload(const Api& api, const Setup& s) {
  const std::string data = s.app + "items.txt";
  WriteBytes(data, ItemFile(6001, 2));
  // Each frame is stored as it arrives, whatever its late reply makes of the send.
  std::printf("  send of items 6001-6002 to slow scale 3: %d\n",
              api.send("3", 1207, data.c_str(), 0));
  const std::string dest = s.app + "received.txt";
  CheckEq(StoppedCall([&] { return api.recv(3, 1207, 6001, 6002, dest.c_str()); }, u"回收中"), 99,
          "result of the stopped receive");
  const DWORD returned = GetTickCount();
  FreeLibrary(api.dll);  // nothing of api is used after this
  // Informative only: how soon a stopped worker ends is not this case's matter.
  std::printf("  right after FreeLibrary the DLL was %s\n",
              GetModuleHandleW(L"Veltrax.dll") != nullptr
                  ? "still loaded, for the worker that was still running"
                  : "gone: the worker had already ended");
  while (GetModuleHandleW(L"Veltrax.dll") != nullptr && GetTickCount() - returned < 60000)
    Sleep(50);
  Check(GetModuleHandleW(L"Veltrax.dll") == nullptr,
        "the DLL was unloaded once its worker had ended (" +
            std::to_string(GetTickCount() - returned) + " ms after the call)");
}

// Answers the first message box with this caption: its text goes to *text, OK is pressed.
std::thread AnswerBox(const std::u16string& caption, std::u16string* text,
                      std::atomic<bool>* answered) {
  return std::thread([caption, text, answered] {
    HWND box = WaitFor([&] { return FindOwnWindow(caption); }, 15000);
    if (box == nullptr) return;
    for (const std::u16string& t : ChildTexts(box, u"Static")) {
      if (!t.empty()) *text = t;
    }
    HWND ok = GetDlgItem(box, IDOK);
    if (ok == nullptr) return;
    Press(ok);
    WaitFor([&] { return IsWindow(box) ? nullptr : box; }, 5000);
    *answered = true;
  });
}

void CaseTestCallFun(const Api& api, const Setup&) {
  std::u16string text;
  std::atomic<bool> answered{false};
  std::thread answer = AnswerBox(u"Function [TestCallFun] is only for test.   ", &text, &answered);
  const int result = api.test_call_fun(2147483647, 1, kGbkApple.c_str());
  answer.join();
  CheckEq(result, 0, "TestCallFun result");
  Check(answered, "its message box was found and answered with OK");
  const std::u16string want = u"a=2147483647,b=1,a+b=-2147483648,苹果";
  Check(text == want, "box text " + Printable(text) + " is " + Printable(want));
}

void CaseSendTest(const Api& api, const Setup& s) {
  const std::u16string caption = u"Function [SendDataToScale_Test] is only for test.   ";
  std::u16string first, second;
  std::atomic<bool> first_answered{false}, second_answered{false};
  std::thread answer([&] {
    std::thread one = AnswerBox(caption, &first, &first_answered);
    one.join();
    std::thread two = AnswerBox(caption, &second, &second_answered);
    two.join();
  });
  const int result = api.send_test("1", 1238, "", 0);
  answer.join();
  Check(first_answered && second_answered, "both boxes answered");
  const std::u16string want_first =
      u"ScaleNoList=1\r\nDataType=1238\r\nDataFileName=\r\nDataFormat=0";
  Check(first == want_first, "first box " + Printable(first));
  const std::u16string want_second = u"Current Path is:\r\n" + FromAnsi(s.app);
  Check(second == want_second, "second box " + Printable(second));
  CheckEq(result, 0, "SendDataToScale_Test then sets the clock");
}

// A process of this program started with the case "wait" (which sleeps) or
// "ended" (which returns at once); its identifier, and its handle in
// *process when asked for. 0 when it did not start.
DWORD StartSelf(const wchar_t* how, HANDLE* process) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" " + how;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return 0;
  }
  CloseHandle(info.hThread);
  if (process != nullptr) {
    *process = info.hProcess;
  } else {
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
  }
  return info.dwProcessId;
}

// A job start removes the frame files of processes that have ended, and no
// other file: neither a running process's, nor its own process's, nor one
// of another name.
void CaseOrphans(const Api& api, const Setup& s) {
  HANDLE waiting = nullptr;
  const DWORD live = StartSelf(L"wait", &waiting);
  const DWORD ended = StartSelf(L"ended", nullptr);
  Check(live != 0 && ended != 0, "two processes of this program started");
  const std::string tmp = s.app + "tmp\\";
  CreateDirectoryA(tmp.c_str(), nullptr);
  const auto frame = [&](DWORD process, int tick) {
    return tmp + "frame-" + std::to_string(process) + "-" + std::to_string(tick) + ".dat";
  };
  const std::string gone = frame(ended, 1);
  const std::string kept[] = {frame(live, 2), frame(GetCurrentProcessId(), 3), tmp + "123456.dat"};
  WriteBytes(gone, "frames");
  for (const std::string& f : kept) WriteBytes(f, "keep");
  CheckEq(api.send("1", 1238, "", 0), 0, "clock set on scale 1");
  Check(GetFileAttributesA(gone.c_str()) == INVALID_FILE_ATTRIBUTES,
        "the frame file of the ended process is gone");
  for (const std::string& f : kept) Check(ReadBytes(f) == "keep", "kept: " + f);
  if (waiting != nullptr) {
    TerminateProcess(waiting, 0);
    CloseHandle(waiting);
  }
}

struct Case {
  const char* name;
  void (*run)(const Api&, const Setup&);
};
const Case kCases[] = {
    {"send", CaseSendTwoScales}, {"receive", CaseReceive},         {"delete", CaseDeleteRange},
    {"clock", CaseClock},        {"start-codes", CaseStartCodes},  {"hidden", CaseHidden},
    {"stop", CaseStop},          {"testcallfun", CaseTestCallFun}, {"send-test", CaseSendTest},
    {"unload", CaseUnload},      {"orphans", CaseOrphans},
};

int Run(int argc, char** argv) {
  // The helper processes of the orphans case.
  if (argc == 2 && std::string(argv[1]) == "wait") {
    Sleep(60000);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "ended") return 0;
  if (argc != 7 && !(argc >= 2 && std::string(argv[1]) == "exports")) {
    std::fprintf(stderr,
                 "usage: wine_host CASE APP_FOLDER PORT_OK PORT_REFUSED PORT_SLOW_A PORT_SLOW_B\n");
    return 2;
  }
  const std::string name = argv[1];
  std::printf("code page %u\n", GetACP());
  Api api;
  if (!Load(api)) {
    std::printf("  FAIL Veltrax.dll did not load with its functions (error %lu)\n", GetLastError());
    return 1;
  }
  if (name == "exports") {
    CaseExports(api);
    return failures == 0 ? 0 : 1;
  }
  Setup s;
  s.app = std::string(argv[2]);
  if (s.app.back() != '\\') s.app += '\\';
  s.app += name + "\\";
  CreateDirectoryA(argv[2], nullptr);
  CreateDirectoryA(s.app.c_str(), nullptr);
  s.port_ok = std::atoi(argv[3]);
  s.port_refused = std::atoi(argv[4]);
  s.port_slow_a = std::atoi(argv[5]);
  s.port_slow_b = std::atoi(argv[6]);
  WriteAddresses(s);
  api.set_path(s.app.c_str());
  for (const Case& c : kCases) {
    if (name == c.name) {
      c.run(api, s);
      return failures == 0 ? 0 : 1;
    }
  }
  std::fprintf(stderr, "unknown case %s\n", name.c_str());
  return 2;
}

}  // namespace
}  // namespace wine_host

int main(int argc, char** argv) { return wine_host::Run(argc, argv); }
