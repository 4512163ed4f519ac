#pragma once

#include "settings/registry.h"

// Keys under HKEY_LOCAL_MACHINE.
class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override;
  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override;
};
