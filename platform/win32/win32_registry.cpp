#include "platform/win32/win32_registry.h"

#include <windows.h>

namespace {

class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;
  ~Win32RegistryKey() override { ::RegCloseKey(key_); }

  bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& size) override {
    DWORD length = capacity;
    if (::RegQueryValueExA(key_, name, nullptr, nullptr, buffer, &length) != ERROR_SUCCESS) {
      return false;
    }
    size = length;
    return true;
  }

  bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) override {
    return ::RegSetValueExA(key_, name, 0, type, data, size) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenForReading(const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(key);
}

std::unique_ptr<RegistryKey> Win32Registry::OpenForWriting(const char* path, const char* keyClass) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, const_cast<char*>(keyClass),
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(key);
}
