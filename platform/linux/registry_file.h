#pragma once

#include <functional>
#include <string>

#include "settings/registry.h"

// The settings store where there is no registry: one text file in the
// format of REGEDIT4, which a Windows registry can import, holding each
// value's type and exact bytes:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Merrow Software\Volarik]
//   "sprache"=hex(1):64,65,75,74,73,63,68,00,00,00,00
//   "spalte0"=dword:0000005a
//
// Every write takes a lock, reads the file afresh, changes its one value and
// replaces the file through a temporary file and a rename, so two running
// copies lose none of each other's values and a write that dies leaves the
// old file whole. Lines it cannot read are kept as they are and read as
// missing values.
class RegistryFile : public Registry {
 public:
  explicit RegistryFile(std::string path);

  // $XDG_CONFIG_HOME/volarik/registry.reg, or ~/.config/volarik/registry.reg.
  static std::string DefaultPath();

  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override;
  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override;

  // Called with the temporary file's descriptor once half of the new text is
  // written, before the rest: where tests stop a write half-way.
  std::function<void(int descriptor)> onHalfWritten;

 private:
  std::string path_;
};
