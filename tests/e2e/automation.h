#pragma once

#include <windows.h>

#include "res/volarik_version.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Drives the program from outside, as a user or an assistive tool would:
// windows by caption and class, controls by id, texts read across processes.

inline constexpr const char* kProgramPath = "C:\\volarik\\volarik.exe";
inline constexpr const char* kMainCaption = VOLARIK_CAPTION;
inline constexpr const char* kSettingsKey = "SOFTWARE\\Merrow Software\\Volarik";
inline constexpr std::chrono::milliseconds kTimeout{20000};

// Polls until `condition` holds or the timeout passes; the condition's last answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);

// A message to a window of the program, answered within `timeout`: a case
// whose message meets a busy or blocked program (a message box that stays
// open) fails within seconds and names the message, instead of waiting for
// good. 0 then.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

std::string WindowText(HWND window);
// The text the system keeps for a window of another process, read without
// a message, so it answers while the program's thread is busy.
std::string StoredWindowText(HWND window);
std::string ClassName(HWND window);
// A window's rectangle in its parent's (or, top-level, the owner's) client coordinates.
RECT RectInClient(HWND window, HWND client);

// The program's top-level dialog windows ("#32770") with this caption, or with any caption.
std::vector<HWND> DialogsOf(DWORD processId);
HWND WaitForDialog(DWORD processId, const std::string& caption);
// The text of a message box: its static control's text.
std::string MessageBoxText(HWND box);

class Volarik {
 public:
  enum class Wait { ForMainWindow, No };
  explicit Volarik(const char* program = kProgramPath, Wait wait = Wait::ForMainWindow);
  Volarik(const Volarik&) = delete;
  Volarik& operator=(const Volarik&) = delete;
  // Ends the process if a case left it running.
  ~Volarik();

  bool Started() const { return main_ != nullptr; }
  // Until the main window shows; false when it does not within the timeout.
  // `meanwhile` runs at every look.
  bool WaitForMainWindow(const std::function<void()>& meanwhile = [] {});
  HWND Main() const { return main_; }
  HWND Item(int id) const { return ::GetDlgItem(main_, id); }
  HWND List() const { return Item(1007); }
  DWORD ProcessId() const { return process_.dwProcessId; }
  bool WaitForExit(std::chrono::milliseconds timeout = kTimeout);
  DWORD ExitCode() const;

  // A click that returns when the handler has run (no dialog must open).
  void Click(int id) const;
  // A click that returns at once, for buttons that open a modal dialog.
  void PostClick(int id) const;

  // The list's cells, read as UTF-16 and given as UTF-8.
  std::vector<std::vector<std::string>> Rows() const;
  std::vector<int> Pictures() const;
  std::vector<std::string> Headers() const;
  std::vector<int> HeaderFormats() const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width) const;
  void SetCellText(int row, int column, const std::string& text) const;
  RECT ItemRect(int row) const;

 private:
  // A buffer inside the program, for messages that carry pointers.
  class RemoteBuffer;

  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

// The settings key as the program sees it: of HKEY_LOCAL_MACHINE unless
// another root is named, in the registry's 64-bit view (both builds share
// it). Clear empties both roots' keys, in both views.
namespace settings_key {
void Clear();
void SetString(const char* name, const std::string& bytes);
// A value where an earlier 32-bit version kept it: the machine's 32-bit view.
void SetStringIn32BitView(const char* name, const std::string& bytes);
void SetDwordIn32BitView(const char* name, std::uint32_t value);
void SetDword(const char* name, std::uint32_t value);
struct Value {
  bool exists = false;
  DWORD type = 0;
  std::string bytes;
  bool operator==(const Value&) const = default;
};
Value Read(const char* name, HKEY root = HKEY_LOCAL_MACHINE, REGSAM view = KEY_WOW64_64KEY);
std::vector<std::string> ValueNames(HKEY root = HKEY_LOCAL_MACHINE);
// Every value's name and data.
std::vector<std::pair<std::string, Value>> Values(HKEY root = HKEY_LOCAL_MACHINE);
// Makes the machine's key and the one above it readable only, as they are
// for a standard user; Clear makes them writable again.
bool MakeReadOnly();
}  // namespace settings_key

// The screen as the X display shows it.
COLORREF ScreenPixel(int x, int y);
// The pixels of a window as the screen shows it, row by row, in one copy.
std::vector<std::uint32_t> ScreenPixelsOf(HWND window);
inline constexpr const char* kScreenshotFolder = "C:\\screenshots";
// Saves a picture of a window as the screen shows it, under kScreenshotFolder.
bool SaveScreenshot(HWND window, const std::string& name);
