/*
 * Drives the program under test from outside, as a separate process. A Volarik object starts it,
 * finds its main window and ends it again; the clicks, cell reads and column queries in between
 * are window messages with a time limit. Where a message carries a pointer to a list or header
 * structure, the structure is placed in the program's own memory through RemoteBuffer. The
 * settings_key functions prepare and read the registry values around a run, and the last functions
 * copy what the screen shows.
 */
#include "automation.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <thread>

// Sends a message without hanging the test on a program that no longer answers. A timeout is
// reported as a test failure and gives zero. A window that vanished while handling the message, as
// a closing dialog does, is not a failure.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    std::chrono::milliseconds timeout) {
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL,
                            static_cast<UINT>(timeout.count()), &result) == 0 &&
      ::IsWindow(window)) {
    ADD_FAILURE() << "message 0x" << std::hex << message << " to window " << window
                  << " found no answer within " << std::dec << timeout.count() << " ms";
    return 0;
  }
  return static_cast<LRESULT>(result);
}

// Tests the condition before the time, so it is tried at least once even with a timeout of zero.
// With 50 ms and a quick condition it is tried at about 0, 20, 40 and 60 ms, and then given up. A
// slow condition can stretch the wait, as it is not interrupted.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Asks the window itself by message, which also works for controls of another process. At most 511
// characters fit.
std::string WindowText(HWND window) {
  char text[512] = {};
  SendBounded(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  return text;
}

// For a window of another process GetWindowText reads the caption the system has stored and sends
// no message, so it answers even while the program is busy, but it does not fetch a control's
// text.
std::string StoredWindowText(HWND window) {
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

std::string ClassName(HWND window) {
  char name[128] = {};
  ::GetClassNameA(window, name, sizeof(name));
  return name;
}

RECT RectInClient(HWND window, HWND client) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

namespace {

// Travels through EnumWindows as its LPARAM, since the callback is a plain function and can
// capture nothing.
struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // "#32770" is the system's window class for dialogs, message boxes included.
  if (owner == search->processId && ::IsWindowVisible(window) && ClassName(window) == "#32770") {
    search->found.push_back(window);
  }
  return TRUE;
}

}  // namespace

std::vector<HWND> DialogsOf(DWORD processId) {
  WindowSearch search{processId, {}};
  ::EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives null when no visible dialog with exactly this caption appears in time. If several match,
// the last one enumerated is taken.
HWND WaitForDialog(DWORD processId, const std::string& caption) {
  HWND dialog = nullptr;
  WaitUntil([&] {
    for (HWND window : DialogsOf(processId)) {
      if (WindowText(window) == caption) dialog = window;
    }
    return dialog != nullptr;
  });
  return dialog;
}

std::string MessageBoxText(HWND box) {
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The icon of a message box is a Static control as well, but has no text, so the first one
    // with a text is the message.
    if (ClassName(child) == "Static" && !WindowText(child).empty()) return WindowText(child);
  }
  return {};
}

// A block of memory inside the program's process. The system does not translate pointers in
// list-view and header messages between processes, so the control would look up a local address in
// its own memory. The structures are written with this client's layout, so both processes need the
// same pointer size.
class Volarik::RemoteBuffer {
 public:
  explicit RemoteBuffer(HANDLE process, SIZE_T size = 4096)
      : process_(process),
        address_(static_cast<char*>(
            ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE))) {}
  // A copy would release the same block a second time.
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  // MEM_RELEASE frees the whole allocation and requires a size of zero.
  ~RemoteBuffer() { ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

  // The address is valid in the program only: it may be put into a structure or a message, but not
  // dereferenced here.
  char* At(SIZE_T offset) const { return address_ + offset; }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  void Write(const void* data, SIZE_T size, SIZE_T offset = 0) const {
    ::WriteProcessMemory(process_, address_ + offset, data, size, nullptr);
  }
  void Read(void* data, SIZE_T size, SIZE_T offset = 0) const {
    ::ReadProcessMemory(process_, address_ + offset, data, size, nullptr);
  }
  std::string ReadText(SIZE_T offset) const {
    char text[256] = {};
    // One byte less than the array, so that its last zero always ends the text.
    Read(text, sizeof(text) - 1, offset);
    return text;
  }
  // A UTF-16 text, as UTF-8.
  std::string ReadWideText(SIZE_T offset) const {
    wchar_t text[256] = {};
    // Reads 510 of 512 bytes and so keeps the last character zero.
    Read(text, sizeof(text) - sizeof(wchar_t), offset);
    // Large enough: 255 UTF-16 units take at most 3 bytes each, 765 in all, and the terminator.
    char utf8[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
    return utf8;
  }

 private:
  HANDLE process_;
  char* address_;
};

namespace {

// The structure lies at the start of the buffer and its text from here on. Even as UTF-16, 255
// characters take 510 bytes and end at 1534, well within the 4096 allocated.
constexpr SIZE_T kTextOffset = 1024;
constexpr int kTextCapacity = 255;

struct MainWindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<MainWindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && ::IsWindowVisible(window) &&
      WindowText(window) == kMainCaption) {
    search->found = window;
    // Ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

Volarik::Volarik(const char* program, Wait wait) {
  // Quoted, so that a path with spaces stays one argument.
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  if (!::CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                        &startup, &process_)) {
    return;
  }
  if (wait == Wait::ForMainWindow) WaitForMainWindow();
}

bool Volarik::WaitForMainWindow(const std::function<void()>& meanwhile) {
  return WaitUntil([&] {
    // Runs before each look at the windows, so it is called at least once and perhaps many times.
    meanwhile();
    MainWindowSearch search{process_.dwProcessId, nullptr};
    ::EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
    // Overwritten on each attempt: after a timeout it is null.
    main_ = search.found;
    return main_ != nullptr;
  });
}

Volarik::~Volarik() {
  if (process_.hProcess == nullptr) return;
  // A wait of zero only asks whether the program still runs. Termination does not happen at once,
  // hence the second wait, which keeps its windows from being found by the next test. A program
  // ended this way does not run its closing code, so a test of what closing does must end it by
  // itself.
  if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, 5000);
  }
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
}

bool Volarik::WaitForExit(std::chrono::milliseconds timeout) {
  return ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) ==
         WAIT_OBJECT_0;
}

// Meaningful once WaitForExit has returned true; a running process answers STILL_ACTIVE, 259.
DWORD Volarik::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

// Returns after the button's handler has finished, or at the time limit, so the effects can be
// checked right away. A handler that opens a modal box needs PostClick.
void Volarik::Click(int id) const { SendBounded(Item(id), BM_CLICK, 0, 0); }

// Posts the command a button would send to its parent and returns at once. The button itself is
// not involved, so this works even while it is disabled.
void Volarik::PostClick(int id) const {
  ::PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

std::vector<std::vector<std::string>> Volarik::Rows() const {
  RemoteBuffer buffer(process_.hProcess);
  const int count = static_cast<int>(SendBounded(List(), LVM_GETITEMCOUNT, 0, 0));
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < count; ++row) {
    std::vector<std::string> cells;
    // Read as UTF-16: the cells hold the system's names in full.
    for (int column = 0; column < 6; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(buffer.At(kTextOffset));
      item.cchTextMax = kTextCapacity;
      buffer.Write(&item, sizeof(item));
      // Clears the text of the cell before, which would otherwise be taken for this one if the
      // list wrote nothing.
      const wchar_t none = L'\0';
      buffer.Write(&none, sizeof(none), kTextOffset);
      SendBounded(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), buffer.Address());
      cells.push_back(buffer.ReadWideText(kTextOffset));
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<int> Volarik::Pictures() const {
  RemoteBuffer buffer(process_.hProcess);
  const int count = static_cast<int>(SendBounded(List(), LVM_GETITEMCOUNT, 0, 0));
  std::vector<int> pictures;
  for (int row = 0; row < count; ++row) {
    LVITEMA item{};
    // LVM_GETITEM takes the row from the structure, not from wParam, and fills in only what the
    // mask asks for.
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    buffer.Write(&item, sizeof(item));
    SendBounded(List(), LVM_GETITEMA, 0, buffer.Address());
    // The list wrote its answer into the program's copy, so it has to be fetched back.
    buffer.Read(&item, sizeof(item));
    pictures.push_back(item.iImage);
  }
  return pictures;
}

namespace {

HWND HeaderOf(HWND list) { return reinterpret_cast<HWND>(SendBounded(list, LVM_GETHEADER, 0, 0)); }

}  // namespace

std::vector<std::string> Volarik::Headers() const {
  RemoteBuffer buffer(process_.hProcess);
  const HWND header = HeaderOf(List());
  const int count = static_cast<int>(SendBounded(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<std::string> headers;
  for (int column = 0; column < count; ++column) {
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer.At(kTextOffset);
    item.cchTextMax = kTextCapacity;
    buffer.Write(&item, sizeof(item));
    SendBounded(header, HDM_GETITEMA, static_cast<WPARAM>(column), buffer.Address());
    headers.push_back(buffer.ReadText(kTextOffset));
  }
  return headers;
}

std::vector<int> Volarik::HeaderFormats() const {
  RemoteBuffer buffer(process_.hProcess);
  const HWND header = HeaderOf(List());
  const int count = static_cast<int>(SendBounded(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<int> formats;
  for (int column = 0; column < count; ++column) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    buffer.Write(&item, sizeof(item));
    SendBounded(header, HDM_GETITEMA, static_cast<WPARAM>(column), buffer.Address());
    buffer.Read(&item, sizeof(item));
    // The format also holds flags such as HDF_STRING. A right-aligned text column has 0x4001, of
    // which the mask leaves 1, HDF_RIGHT.
    formats.push_back(item.fmt & HDF_JUSTIFYMASK);
  }
  return formats;
}

int Volarik::ColumnWidth(int column) const {
  return static_cast<int>(SendBounded(List(), LVM_GETCOLUMNWIDTH, column, 0));
}

void Volarik::SetColumnWidth(int column, int width) const {
  SendBounded(List(), LVM_SETCOLUMNWIDTH, column, width);
}

void Volarik::SetCellText(int row, int column, const std::string& text) const {
  RemoteBuffer buffer(process_.hProcess);
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer.At(kTextOffset);
  buffer.Write(&item, sizeof(item));
  // The added byte is the terminator. The buffer has 3072 bytes from this offset, so a text may
  // have up to 3071. The row must exist already, because this message changes items and does not
  // insert them.
  buffer.Write(text.c_str(), text.size() + 1, kTextOffset);
  SendBounded(List(), LVM_SETITEMTEXTA, static_cast<WPARAM>(row), buffer.Address());
}

RECT Volarik::ItemRect(int row) const {
  RemoteBuffer buffer(process_.hProcess);
  RECT rect{};
  // The message reads from `left` which part of the item is wanted, then overwrites the whole
  // rectangle with the answer, in the list's client coordinates.
  rect.left = LVIR_BOUNDS;
  buffer.Write(&rect, sizeof(rect));
  SendBounded(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), buffer.Address());
  buffer.Read(&rect, sizeof(rect));
  return rect;
}

namespace settings_key {

namespace {

constexpr const char* kVendorKey = "SOFTWARE\\Merrow Software";
// The program's view of the registry, whichever build this client is.
constexpr REGSAM kView = KEY_WOW64_64KEY;

// Replaces only the key's access list. Opening with WRITE_DAC alone matters: a key's owner is
// granted that right even where the list allows nothing but reading, so a locked key can be opened
// up again. False when the key does not exist.
bool SetSecurity(const char* path, const char* sddl) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, WRITE_DAC | kView, &key) != ERROR_SUCCESS) {
    return false;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool done = false;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
    done = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
  }
  ::RegCloseKey(key);
  return done;
}

void SetValue(const char* name, DWORD type, const void* data, DWORD size, REGSAM view = kView) {
  HKEY key = nullptr;
  ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                    &key, nullptr);
  ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}

}  // namespace

void Clear() {
  // Undoes MakeReadOnly first by granting everyone full access; on a locked key the opening for
  // deletion below would be refused.
  for (const char* path : {kVendorKey, kSettingsKey}) SetSecurity(path, "D:(A;;KA;;;WD)");
  // Both views, since the setters can write to either. The vendor key itself stays and only its
  // subkey goes.
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY vendor = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, KEY_ALL_ACCESS | view, &vendor) ==
        ERROR_SUCCESS) {
      ::RegDeleteTreeA(vendor, "Volarik");
      ::RegCloseKey(vendor);
    }
  }
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
}

void SetStringIn32BitView(const char* name, const std::string& bytes) {
  SetValue(name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()), KEY_WOW64_32KEY);
}

void SetDwordIn32BitView(const char* name, std::uint32_t value) {
  SetValue(name, REG_DWORD, &value, sizeof(value), KEY_WOW64_32KEY);
}

// Creates the settings key first, so that there is one to lock. "P" shuts out inherited entries,
// which leaves reading as the only right granted. True only when both keys are locked; Clear lifts
// it.
bool MakeReadOnly() {
  HKEY key = nullptr;
  ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS | kView,
                    nullptr, &key, nullptr);
  ::RegCloseKey(key);
  return SetSecurity(kSettingsKey, "D:P(A;;KR;;;WD)") && SetSecurity(kVendorKey, "D:P(A;;KR;;;WD)");
}

// Stores exactly the bytes given. No terminator is added, so a test that wants one has to include
// it in `bytes`.
void SetString(const char* name, const std::string& bytes) {
  SetValue(name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void SetDword(const char* name, std::uint32_t value) {
  SetValue(name, REG_DWORD, &value, sizeof(value));
}

// A missing key or value comes back with `exists` unset, and so does a value of more than 1024
// bytes. The bytes are raw: a string keeps its stored terminator, and the number 5 reads as 05 00
// 00 00.
Value Read(const char* name, HKEY root, REGSAM view) {
  Value value;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, kSettingsKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return value;
  char data[1024] = {};
  DWORD size = sizeof(data);
  if (::RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) ==
      ERROR_SUCCESS) {
    value.exists = true;
    value.bytes.assign(data, size);
  }
  ::RegCloseKey(key);
  return value;
}

std::vector<std::string> ValueNames(HKEY root) {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, kSettingsKey, 0, KEY_READ | kView, &key) != ERROR_SUCCESS) {
    return names;
  }
  for (DWORD index = 0;; ++index) {
    char name[256] = {};
    // Set anew in each round, because the call replaces it with the length of the name it found.
    DWORD length = sizeof(name);
    if (::RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(name);
  }
  ::RegCloseKey(key);
  return names;
}

std::vector<std::pair<std::string, Value>> Values(HKEY root) {
  std::vector<std::pair<std::string, Value>> values;
  for (const std::string& name : ValueNames(root))
    values.emplace_back(name, Read(name.c_str(), root));
  return values;
}

}  // namespace settings_key

COLORREF ScreenPixel(int x, int y) {
  const HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

namespace {

// `info` describes the layout of `pixels`, so the two can be written to a bitmap file as they are.
struct ScreenCopy {
  BITMAPINFOHEADER info{};
  std::vector<char> pixels;
};

// The window's rectangle of the screen, as 24-bit rows from the bottom up.
ScreenCopy CopyOfScreen(HWND window) {
  // Copied from the screen, not from the window, so whatever covers the window is in the picture
  // too.
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  // The bitmap has to be out of the device context again before GetDIBits reads it, so the
  // previous object is kept to be put back.
  const HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, previous);

  ScreenCopy copy;
  copy.info.biSize = sizeof(copy.info);
  copy.info.biWidth = width;
  copy.info.biHeight = height;
  copy.info.biPlanes = 1;
  copy.info.biBitCount = 24;
  // Bitmap rows are padded to a multiple of four bytes: a width of 66 gives 198 bytes and a stride
  // of 200.
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  copy.info.biSizeImage = stride * static_cast<DWORD>(height);
  copy.pixels.resize(copy.info.biSizeImage);
  ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), copy.pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&copy.info), DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return copy;
}

}  // namespace

// Gives the pixels row by row from the bottom, without padding. In a window 10 wide and 5 high the
// top left pixel is therefore at index 40.
std::vector<std::uint32_t> ScreenPixelsOf(HWND window) {
  const ScreenCopy copy = CopyOfScreen(window);
  const int width = copy.info.biWidth;
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<std::uint32_t> pixels;
  for (int row = 0; row < copy.info.biHeight; ++row) {
    const char* line = copy.pixels.data() + row * stride;
    for (int x = 0; x < width; ++x) {
      const auto* bgr = reinterpret_cast<const unsigned char*>(line + x * 3);
      // The bytes lie in the order blue, green, red; RGB turns them into the form ScreenPixel
      // returns, so the two can be compared.
      pixels.push_back(RGB(bgr[2], bgr[1], bgr[0]));
    }
  }
  return pixels;
}

bool SaveScreenshot(HWND window, const std::string& name) {
  ScreenCopy copy = CopyOfScreen(window);

  // A bitmap file in the prefix; the session turns it into a PNG when it ends.
  ::CreateDirectoryA(kScreenshotFolder, nullptr);
  const std::string path = std::string(kScreenshotFolder) + "\\" + name + ".bmp";
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BITMAPFILEHEADER header{};
  // Stored low byte first, this is "BM", the mark of a bitmap file.
  header.bfType = 0x4D42;
  // The pixels follow both headers, 14 and 40 bytes, and so begin at 54.
  header.bfOffBits = sizeof(header) + sizeof(copy.info);
  header.bfSize = header.bfOffBits + copy.info.biSizeImage;
  DWORD written = 0;
  // Stops at the first write that fails; the file is closed in either case.
  bool ok = ::WriteFile(file, &header, sizeof(header), &written, nullptr) &&
            ::WriteFile(file, &copy.info, sizeof(copy.info), &written, nullptr) &&
            ::WriteFile(file, copy.pixels.data(), copy.info.biSizeImage, &written, nullptr);
  ::CloseHandle(file);
  return ok;
}
