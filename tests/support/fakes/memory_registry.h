/*
 * Keeps registry contents in nested maps, path to key and name to value. Opening a key hands out a
 * handle that refers to the stored entry, so a write through it shows at once in `keys`.
 */
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/registry.h"

// Keys and values in memory, with the exact bytes and types written.
class MemoryRegistry : public Registry {
 public:
  struct Value {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };
  struct Key {
    std::string keyClass;
    std::map<std::string, Value> values;
  };

  std::map<std::string, Key> keys;
  bool writable = true;
  // How often a key was opened for writing: one opening is one write.
  int openedForWriting = 0;

  // Makes the key if needed and leaves `openedForWriting` alone.
  void Seed(const std::string& path, const std::string& name, std::uint32_t type,
            const std::vector<std::uint8_t>& data) {
    keys[path].values[name] = {type, data};
  }

  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override {
    const auto found = keys.find(path);
    if (found == keys.end()) return nullptr;
    return std::make_unique<OpenKey>(found->second);
  }

  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override {
    // Counted before the refusal, so a failed opening counts too.
    ++openedForWriting;
    if (!writable) return nullptr;
    // A key already there keeps its class and values.
    const auto [found, created] = keys.try_emplace(path);
    if (created) found->second.keyClass = keyClass;
    return std::make_unique<OpenKey>(found->second);
  }

 private:
  class OpenKey : public RegistryKey {
   public:
    explicit OpenKey(Key& key) : key_(key) {}

    bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                    std::uint32_t& size) override {
      const auto found = key_.values.find(name);
      // With a capacity of 400, 401 bytes fail, leaving `buffer` and `size` untouched.
      if (found == key_.values.end() || found->second.data.size() > capacity) return false;
      const auto& data = found->second.data;
      // An empty vector's data() may be null, which memcpy must not get.
      if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
      size = static_cast<std::uint32_t>(data.size());
      return true;
    }

    bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                  std::uint32_t size) override {
      key_.values[name] = {type, std::vector<std::uint8_t>(data, data + size)};
      return true;
    }

   private:
    // Stays valid as other keys are added, since map elements do not move, but not past the
    // entry's removal.
    Key& key_;
  };
};
