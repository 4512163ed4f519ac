#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum RegistryValueType : std::uint32_t {
  kRegistryString = 1,  // REG_SZ
  kRegistryDword = 4,   // REG_DWORD
};

// One open key of the settings store. Closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // Copies the value's data into `buffer` and sets `size` to its length.
  // Fails (writing nothing) when the value is missing or its data is longer
  // than `capacity`. The stored type is not reported.
  virtual bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                          std::uint32_t& size) = 0;
  virtual bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                        std::uint32_t size) = 0;
};

// The store of keys under the machine's settings root.
class Registry {
 public:
  virtual ~Registry() = default;

  // Null when the key does not exist or cannot be read.
  virtual std::unique_ptr<RegistryKey> OpenForReading(const char* path) = 0;
  // Opens the key, creating it and every missing key above it with the given
  // class; null when it cannot be opened for writing.
  virtual std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) = 0;

  // What the last reads or writes could not do, said once, for a store whose
  // failures the user must hear of; nothing otherwise.
  virtual std::optional<std::string> TakeFailure() { return std::nullopt; }
};
