// The drive survey on the console: the table of the program's window, its
// sum row and the used share of all drives, for the mounts of this system.
#include <malloc.h>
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

// Free heap memory goes back to the system where there is more of it than
// the C library itself keeps at the heap's top (its trim threshold, 128 KiB):
// a trim of less, at a few mounts, costs more than it gives back, in the
// trim and in the faults that take its pages in again.
constexpr std::size_t kWorthReturning = 128 * 1024;

void ReturnFreeMemory() {
  if (::mallinfo2().fordblks > kWorthReturning) ::malloc_trim(0);
}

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
    // What the asking needed for a while (the answers, the maps of the
    // mounts kept) goes back to the system before the drives are listed.
    ReturnFreeMemory();
    if (!drives_->Problem().empty()) {
      std::fprintf(stderr, "volarik-report: %s\n", drives_->Problem().c_str());
    }
    store_.emplace(storePath_,
                   [file = drives_->File()](const std::string&) { return SettingsTextOf(file); });
    for (const MountSurvey::PathError& error : drives_->PathErrors()) {
      pathFailures_.push_back({error.path, std::strerror(error.error)});
    }
    unreadable_ = drives_->Selection().unreadable;
    asked_ = drives_->AskerStarted();
    if (!drives_->MountTableRead()) {
      std::fprintf(stderr, "volarik-report: cannot read the mount table (/proc/self/mountinfo)\n");
      return nullptr;
    }
    return &*drives_;
  }
  // The mount table and every mount's answers go before the rows are made.
  // Their pages go back to the system at once: the rows' own large blocks
  // are new mappings, which would not take the room they leave.
  void ReleaseDrives() override {
    drives_.reset();
    ReturnFreeMemory();
  }
  std::vector<PathFailure> PathFailures() override { return pathFailures_; }
  int Unreadable() const override { return unreadable_; }
  bool DrivesAsked() const override { return asked_; }
  // Read by the survey: Drives() comes first.
  Registry& Store() override { return *store_; }
  Language UnstoredLanguage() const override { return LanguageOfEnvironment(); }
  bool OutputShowsColour() override { return ::isatty(STDOUT_FILENO) == 1; }

 private:
  std::string storePath_ = RegistryFile::DefaultPath();
  std::optional<MountSurvey> drives_;
  std::optional<RegistryFile> store_;
  // Of the survey, kept beyond it.
  std::vector<PathFailure> pathFailures_;
  int unreadable_ = 0;
  bool asked_ = true;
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
