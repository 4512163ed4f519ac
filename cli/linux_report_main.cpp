// The drive survey on the console: the table of the program's window, its
// sum row and the used share of all drives, for the mounts of this system.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/report_command.h"
#include "platform/linux/locale_language.h"
#include "platform/linux/mounts/mount_survey.h"
#include "platform/linux/registry_file.h"
#include "platform/linux/settings_asking.h"

namespace {

// The survey asks the mounts and reads the settings file at once, under one
// deadline.
class LinuxReport : public ReportPlatform {
 public:
  DriveQueries* Drives(const std::vector<std::string>& paths) override {
    MountSurvey::Options options;
    // The report has one thread, always: its asker is a copy of it.
    options.forkAsker = true;
    options.paths = paths;
    options.file = storePath_;
    options.largestFile = RegistryFile::kLargest;
    drives_.emplace(std::move(options));
    if (!drives_->Problem().empty()) {
      std::fprintf(stderr, "volarik-report: %s\n", drives_->Problem().c_str());
    }
    store_.emplace(storePath_,
                   [file = drives_->File()](const std::string&) { return SettingsTextOf(file); });
    if (!drives_->MountTableRead()) {
      std::fprintf(stderr, "volarik-report: cannot read the mount table (/proc/self/mountinfo)\n");
      return nullptr;
    }
    return &*drives_;
  }
  std::vector<PathFailure> PathFailures() override {
    std::vector<PathFailure> failures;
    if (!drives_) return failures;
    for (const MountSurvey::PathError& error : drives_->PathErrors()) {
      failures.push_back({error.path, std::strerror(error.error)});
    }
    return failures;
  }
  int Unreadable() const override { return drives_ ? drives_->Selection().unreadable : 0; }
  bool DrivesAsked() const override { return !drives_ || drives_->AskerStarted(); }
  // Read by the survey: Drives() comes first.
  Registry& Store() override { return *store_; }
  Language UnstoredLanguage() const override { return LanguageOfEnvironment(); }
  bool OutputShowsColour() override { return ::isatty(STDOUT_FILENO) == 1; }

 private:
  std::string storePath_ = RegistryFile::DefaultPath();
  std::optional<MountSurvey> drives_;
  std::optional<RegistryFile> store_;
};

}  // namespace

int main(int argc, char** argv) {
  // Never destroyed: the exit frees what it holds at once, where its
  // destructors would free thousands of mounts' texts one by one.
  static LinuxReport* const platform = new LinuxReport;
  const int status = RunReportCommand(argc, argv, *platform);
  // The asker is taken down while the table is printed, and reaped here.
  AwaitEndingAskers();
  return status;
}
