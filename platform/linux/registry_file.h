#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings/registry.h"

// The settings store where there is no registry: one registry export
// (registry_document.h) that a Windows registry can import, holding each
// value's type and exact bytes.
//
// The values set through one key are written when it closes, together: the
// write takes a lock, reads the file afresh, changes those values and
// replaces the file through a temporary file and a rename, so two running
// copies lose none of each other's values, and a write that fails or dies
// leaves the old file whole. What a read or a write could not do is kept
// for TakeFailure.
class RegistryFile : public Registry {
 public:
  explicit RegistryFile(std::string path);

  // $XDG_CONFIG_HOME/volarik/registry.reg, or ~/.config/volarik/registry.reg.
  static std::string DefaultPath();

  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override;
  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override;

  // The last failure since the last call, with the file's path and the
  // reason ("…/registry.reg: No space left on device"); nothing when all
  // went well.
  std::optional<std::string> TakeFailure() override;

  // Called with the temporary file's descriptor once half of the new text is
  // written, before the rest: where tests stop a write half-way.
  std::function<void(int descriptor)> onHalfWritten;

 private:
  std::string path_;
  std::shared_ptr<std::optional<std::string>> failure_;
};
