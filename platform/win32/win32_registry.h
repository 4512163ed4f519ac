#pragma once

#include "settings/registry.h"

// Keys under HKEY_LOCAL_MACHINE wherever the settings key can be written
// there (an administrator, systems without user accounts). Where it cannot
// (a standard user since Vista), the same paths under HKEY_CURRENT_USER are
// read and written instead, and a value the user has not stored is read from
// HKEY_LOCAL_MACHINE. The choice is made at the first key asked for and
// holds for the whole process, so no set of values is split between the two.
// Both builds use the 64-bit view on 64-bit Windows, so that they share one
// key; a value that only the 32-bit view's key holds (an earlier 32-bit
// version's) is read until the program stores its own.
class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override;
  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override;
};
