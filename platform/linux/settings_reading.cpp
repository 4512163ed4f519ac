/*
 * Reads the settings file through an asker process under the scan's deadline, so that a file
 * system that does not answer cannot hang the caller. The reader fills an Asking with the path,
 * the size limit and the mount's claim, and SettingsTextOf turns the outcome into a text or a
 * reason.
 */
#include "platform/linux/settings_reading.h"

#include <cstring>

#include "platform/linux/mounts/mount_claim.h"
#include "platform/linux/mounts/mount_survey.h"
#include "survey/drive_queries.h"

RegistryFile::Text SettingsTextOf(const AskedFile& file) {
  RegistryFile::Text read;
  switch (file.outcome) {
    case AskedFile::Outcome::Read:
      read.text = file.text;
      break;
    case AskedFile::Outcome::Missing:
      // A missing file is an empty store, not a failure: the text is set, so the caller does not
      // report it.
      read.text = std::string();
      break;
    case AskedFile::Outcome::Unreadable:
      read.failure = file.error == EFBIG || file.error == EINVAL ? RegistryFile::Unreadable()
                                                                 : std::strerror(file.error);
      break;
    case AskedFile::Outcome::NoAnswer:
      // `read.text` stays unset here, which is how the caller knows to report `failure`.
      read.failure = file.error != 0
                         ? std::string("no asker could read it (") + std::strerror(file.error) +
                               "); the default settings are used"
                         : "its file system does not answer; the default settings "
                           "are used";
      break;
  }
  return read;
}

RegistryFile::TextReader SettingsReaderWithinDeadline() {
  return [](const std::string& path) {
    Asking asking;
    asking.file = path;
    asking.largestFile = RegistryFile::kLargest;
    // Claimed as the report's read of it is, so that the two leave one
    // asker between them where the file's file system does not answer.
    if (const auto table = ReadMountTable()) {
      // The claim comes from the mount table; where that cannot be read, the defaults of Asking
      // stand and the read still goes ahead.
      const FileClaim claim = FileClaimOf(CandidateMounts(*table), path);
      asking.fileClaimKey = claim.key;
      asking.fileMayStall = claim.mayStall;
    }
    AskerOptions options;
    options.program = DefaultAskerProgram();
    options.claims = kClaimSpace;
    options.timeout = kScanDeadline;
    AskedMounts asked = AskMountsWithin(asking, options);
    // A problem with the asking itself comes first, since `asked.file` is then not consulted.
    if (!asked.problem.empty()) {
      RegistryFile::Text failed;
      failed.failure = asked.problem;
      return failed;
    }
    return SettingsTextOf(asked.file);
  };
}
