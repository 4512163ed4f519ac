#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/registry_rewrite.h"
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
  // A larger file is no settings file: it is reported, never replaced.
  static constexpr long kLargestMiB = 16;
  static constexpr long kLargest = kLargestMiB << 20;
  // Why a file that is there was not read.
  static std::string Unreadable();

  // The text of the file for reading, "" when there is none; or nothing,
  // with the reason it could not be read.
  struct Text {
    std::optional<std::string> text;
    std::string failure;
  };
  using TextReader = std::function<Text(const std::string& path)>;

  // Rewrites the file with values set in a section, as RewriteRegistryFile
  // does: nothing, or why the file was left as it was.
  using Writer = std::function<std::optional<std::string>(
      const std::string& path, const std::string& section, const RegistryValues& values)>;

  // Reads with `reader` and writes with `writer` (under a deadline, where the
  // file may sit on a file system that stops answering); by default
  // directly.
  explicit RegistryFile(std::string path, TextReader reader = {}, Writer writer = {});

  // Until the file is next written, reads take the text `readAhead` gives
  // (asked for once, at the first read) instead of reading the file: a text
  // read beside the program's start stands for the file during the start.
  void ReadAheadUntilWritten(std::function<Text()> readAhead);

  // $XDG_CONFIG_HOME/volarik/registry.reg, or ~/.config/volarik/registry.reg.
  static std::string DefaultPath();

  std::unique_ptr<RegistryKey> OpenForReading(const char* path) override;
  std::unique_ptr<RegistryKey> OpenForWriting(const char* path, const char* keyClass) override;

  // The last failure since the last call, with the file's path and the
  // reason ("…/registry.reg: No space left on device"); nothing when all
  // went well.
  std::optional<std::string> TakeFailure() override;

  // Called with the temporary file's descriptor once half of the new text is
  // written, before the rest, by the direct writer: where tests stop a write
  // half-way.
  std::function<void(int descriptor)> onHalfWritten;

 private:
  std::string path_;
  TextReader reader_;
  Writer writer_;
  std::function<Text()> readAhead_;
  std::optional<Text> textReadAhead_;
  std::shared_ptr<std::optional<std::string>> failure_;
};
