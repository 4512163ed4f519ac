#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <string>
#include <utility>

namespace {

// Both builds keep their settings in one view of the registry: the 64-bit
// one on 64-bit Windows (32-bit Windows has only one and ignores the flag).
constexpr REGSAM kSharedView = KEY_WOW64_64KEY;

// The user's key first, if any; then the machine's; then the one an earlier
// 32-bit version left in the 32-bit view. A value is read from the first key
// that holds it, so each value the earlier version stored counts until the
// program stores its own, at every start.
class Win32RegistryKey : public RegistryKey {
 public:
  Win32RegistryKey(HKEY user, HKEY machine, HKEY earlier)
      : user_(user), machine_(machine), earlier_(earlier) {}
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;
  ~Win32RegistryKey() override {
    for (HKEY key : {user_, machine_, earlier_}) {
      if (key != nullptr) ::RegCloseKey(key);
    }
  }

  bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& size) override {
    for (HKEY key : {user_, machine_, earlier_}) {
      if (key == nullptr) continue;
      DWORD length = capacity;
      const LONG result = ::RegQueryValueExA(key, name, nullptr, nullptr, buffer, &length);
      // A value held but unreadable (too long) is this key's answer too.
      if (result == ERROR_FILE_NOT_FOUND) continue;
      if (result != ERROR_SUCCESS) return false;
      size = length;
      return true;
    }
    return false;
  }

  bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) override {
    const HKEY key = user_ != nullptr ? user_ : machine_;
    return ::RegSetValueExA(key, name, 0, type, data, size) == ERROR_SUCCESS;
  }

 private:
  HKEY user_;
  HKEY machine_;
  HKEY earlier_;
};

enum class SettingsRoot { Undecided, Machine, User };
SettingsRoot settingsRoot = SettingsRoot::Undecided;

// Asked without creating anything: the key can be opened with the access the
// writer asks for, or the nearest key above it that exists lets keys be
// created under it.
bool MachineKeyWritable(const char* path) {
  std::string key = path;
  REGSAM access = KEY_ALL_ACCESS;
  for (;;) {
    HKEY handle = nullptr;
    const LONG result =
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, access | kSharedView, &handle);
    if (result == ERROR_SUCCESS) {
      ::RegCloseKey(handle);
      return true;
    }
    const std::size_t backslash = key.rfind('\\');
    if (result != ERROR_FILE_NOT_FOUND || backslash == std::string::npos) return false;
    key.resize(backslash);
    access = KEY_CREATE_SUB_KEY;
  }
}

SettingsRoot RootFor(const char* path) {
  if (settingsRoot == SettingsRoot::Undecided) {
    settingsRoot = MachineKeyWritable(path) ? SettingsRoot::Machine : SettingsRoot::User;
  }
  return settingsRoot;
}

HKEY OpenKey(HKEY root, const char* path, REGSAM view = kSharedView) {
  HKEY key = nullptr;
  return ::RegOpenKeyExA(root, path, 0, KEY_READ | view, &key) == ERROR_SUCCESS ? key : nullptr;
}

HKEY CreateKey(HKEY root, const char* path, const char* keyClass) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  return ::RegCreateKeyExA(root, path, 0, const_cast<char*>(keyClass), REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS | kSharedView, nullptr, &key,
                           &disposition) == ERROR_SUCCESS
             ? key
             : nullptr;
}

// The machine's key in the shared view, and the 32-bit view's (on 32-bit
// Windows the same key again, which adds nothing).
std::pair<HKEY, HKEY> MachineKeys(const char* path) {
  return {OpenKey(HKEY_LOCAL_MACHINE, path), OpenKey(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY)};
}

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenForReading(const char* path) {
  const HKEY user =
      RootFor(path) == SettingsRoot::User ? OpenKey(HKEY_CURRENT_USER, path) : nullptr;
  const auto [machine, earlier] = MachineKeys(path);
  if (user == nullptr && machine == nullptr && earlier == nullptr) return nullptr;
  return std::make_unique<Win32RegistryKey>(user, machine, earlier);
}

std::unique_ptr<RegistryKey> Win32Registry::OpenForWriting(const char* path, const char* keyClass) {
  if (RootFor(path) == SettingsRoot::Machine) {
    // The 32-bit view's values stay readable where the shared key has none.
    const auto [existing, earlier] = MachineKeys(path);
    if (existing != nullptr) ::RegCloseKey(existing);
    const HKEY machine = CreateKey(HKEY_LOCAL_MACHINE, path, keyClass);
    if (machine == nullptr) {
      if (earlier != nullptr) ::RegCloseKey(earlier);
      return nullptr;
    }
    return std::make_unique<Win32RegistryKey>(nullptr, machine, earlier);
  }
  const HKEY user = CreateKey(HKEY_CURRENT_USER, path, keyClass);
  if (user == nullptr) return nullptr;
  const auto [machine, earlier] = MachineKeys(path);
  return std::make_unique<Win32RegistryKey>(user, machine, earlier);
}
