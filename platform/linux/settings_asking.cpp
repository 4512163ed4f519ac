/*
 * Has a separate asker process read or rewrite the settings file, and waits for it no longer than
 * the scan's deadline. The reader and the writer made here both go through AskAboutFile, and
 * differ in whether a rewrite request is passed along. The outcome then becomes either the text or
 * a reason that RegistryFile keeps for TakeFailure.
 */
#include "platform/linux/settings_asking.h"

#include <cstring>

#include "platform/linux/mounts/mount_claim.h"
#include "platform/linux/mounts/mount_survey.h"
#include "survey/drive_queries.h"

namespace {

// The file read, or rewritten as `rewrite` asks, by the asker `asker`.
// Claimed as the report's read of it is, so that all of them leave one
// asker between them where the file's file system does not answer.
AskedMounts AskAboutFile(const std::string& path, std::string rewrite, std::string asker) {
  // An empty `rewrite` is a plain read: the reader passes none, while the writer passes the values
  // as a small registry export.
  Asking asking;
  asking.file = path;
  asking.largestFile = RegistryFile::kLargest;
  asking.rewrite = std::move(rewrite);
  // Without a mount table the claim fields keep their defaults, and the file is asked about all
  // the same.
  if (const auto table = ReadMountTable()) {
    const std::vector<CandidateMount> candidates = CandidateMounts(*table);
    const FileClaim claim = FileClaimOf(LookupHolders(*table, candidates), path);
    asking.fileClaimKey = claim.key;
    asking.fileMayStall = claim.mayStall;
  }
  AskerOptions options;
  options.program = std::move(asker);
  options.claims = kClaimSpace;
  options.timeout = kScanDeadline;
  return AskMountsWithin(asking, options);
}

}  // namespace

RegistryFile::Text SettingsTextOf(const AskedFile& file) {
  RegistryFile::Text read;
  switch (file.outcome) {
    case AskedFile::Outcome::Read:
      read.text = file.text;
      break;
    case AskedFile::Outcome::Missing:
      // An empty text, not an absent one: OpenForReading then finds no section and returns no key,
      // but records no failure.
      read.text = std::string();
      break;
    case AskedFile::Outcome::Unreadable:
      // These two errors get the store's own wording, which names the size limit; the others get
      // the system's.
      read.failure = file.error == EFBIG || file.error == EINVAL ? RegistryFile::Unreadable()
                                                                 : std::strerror(file.error);
      break;
    case AskedFile::Outcome::NoAnswer:
      // An error here means that no asker could do the reading; zero means that one was asked and
      // the file system kept silent.
      read.failure = file.error != 0
                         ? std::string("no asker could read it (") + std::strerror(file.error) +
                               "); the default settings are used"
                         : "its file system does not answer; the default settings "
                           "are used";
      break;
  }
  return read;
}

// The asker's path is moved into the reader, which can outlive this call.
RegistryFile::TextReader SettingsReaderWithinDeadline(std::string asker) {
  return [asker = std::move(asker)](const std::string& path) {
    const AskedMounts asked = AskAboutFile(path, {}, asker);
    if (!asked.problem.empty()) {
      RegistryFile::Text failed;
      failed.failure = asked.problem;
      return failed;
    }
    return SettingsTextOf(asked.file);
  };
}

RegistryFile::Writer SettingsWriterWithinDeadline(std::string asker) {
  return [asker = std::move(asker)](const std::string& path, const std::string& section,
                                    const RegistryValues& values) -> std::optional<std::string> {
    const AskedMounts asked = AskAboutFile(path, RewriteRequest(section, values), asker);
    if (!asked.problem.empty()) return asked.problem;
    // The asker says what became of the rewrite as the file's text.
    if (asked.file.outcome != AskedFile::Outcome::Read) {
      return "its file system does not answer; the settings are not stored";
    }
    // RewriteAsRequested returns an empty string on success, so any text here is the reason the
    // file was left as it was.
    if (asked.file.text.empty()) return std::nullopt;
    return asked.file.text;
  };
}
