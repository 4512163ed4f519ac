#include "platform/win32/win32_drive_queries.h"

#include "platform/win32/painting_wait.h"

namespace {

// The UNC root text, closing backslash and terminator included, fits in
// this many characters, as the drive table's text buffer does.
constexpr DWORD kUncCapacity = 59;

// What the scan and the drives' threads share. The last of them to let go
// frees it, so a thread that answers after the deadline writes into memory
// of its own.
struct Gathering {
  explicit Gathering(const Win32DriveSystem& calls) : system(calls) {
    ::InitializeCriticalSection(&lock);
  }
  Gathering(const Gathering&) = delete;
  Gathering& operator=(const Gathering&) = delete;
  ~Gathering() {
    ::DeleteCriticalSection(&lock);
    ::CloseHandle(allAnswered);
  }

  const Win32DriveSystem system;
  CRITICAL_SECTION lock;
  HANDLE allAnswered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The scan's hold and one per running drive thread.
  LONG holders = 1;
  // The drive threads still asking, and one for the scan while it starts them.
  LONG asking = 1;
  DriveAnswerTable answers;
};

void LetGo(Gathering* gathering) {
  if (::InterlockedDecrement(&gathering->holders) == 0) delete gathering;
}

void FinishAsking(Gathering* gathering) {
  if (::InterlockedDecrement(&gathering->asking) == 0) ::SetEvent(gathering->allAnswered);
}

struct DriveJob {
  Gathering* gathering;
  int driveNumber;
};

DWORD WINAPI AskDriveOnItsThread(void* parameter) {
  const DriveJob job = *static_cast<DriveJob*>(parameter);
  delete static_cast<DriveJob*>(parameter);
  Gathering* gathering = job.gathering;
  Win32DriveQueries queries(gathering->system);
  DriveAnswers answers;
  AskDrive(queries, RootPath(job.driveNumber), answers, [&](const DriveAnswers& sofar) {
    ::EnterCriticalSection(&gathering->lock);
    gathering->answers[job.driveNumber - 1] = sofar;
    ::LeaveCriticalSection(&gathering->lock);
  });
  FinishAsking(gathering);
  LetGo(gathering);
  return 0;
}

}  // namespace

DriveAnswerTable Win32DriveQueries::AskDrives(int firstDrive) {
  // Letters that are not present cannot open; they need no thread.
  const DWORD present = system_.getLogicalDrives();
  auto* gathering = new Gathering(system_);
  for (int driveNumber = firstDrive; driveNumber <= kDriveCount; ++driveNumber) {
    if ((present & (1u << (driveNumber - 1))) == 0) continue;
    ::InterlockedIncrement(&gathering->holders);
    ::InterlockedIncrement(&gathering->asking);
    auto* job = new DriveJob{gathering, driveNumber};
    const HANDLE thread = ::CreateThread(nullptr, 0, AskDriveOnItsThread, job, 0, nullptr);
    if (thread != nullptr) {
      ::CloseHandle(thread);
    } else {
      // Without a thread the drive stays unanswered, as one past the deadline.
      delete job;
      FinishAsking(gathering);
      LetGo(gathering);
    }
  }
  FinishAsking(gathering);
  WaitWhilePainting(gathering->allAnswered, static_cast<DWORD>(kScanDeadline.count()));
  ::EnterCriticalSection(&gathering->lock);
  const DriveAnswerTable answers = gathering->answers;
  ::LeaveCriticalSection(&gathering->lock);
  LetGo(gathering);
  return answers;
}

bool Win32DriveQueries::RootOpens(const std::string& root) {
  // Opening the directory is what making the drive current does, without
  // changing the process's current directory.
  const HANDLE directory =
      system_.createFile(root.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return false;
  system_.closeHandle(directory);
  return true;
}

std::uint32_t Win32DriveQueries::DriveType(const std::string& root) {
  return system_.getDriveType(root.c_str());
}

bool Win32DriveQueries::FreeSpace(const std::string& root, ClusterCounts& counts) {
  if (system_.getDiskFreeSpaceEx != nullptr) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    if (!system_.getDiskFreeSpaceEx(root.c_str(), &available, &total, &free)) return false;
    counts = FoldIntoClusterCounts(1, total.QuadPart, available.QuadPart);
    return true;
  }
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD totalClusters = 0;
  if (!system_.getDiskFreeSpace(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                &totalClusters)) {
    return false;
  }
  counts = {sectorsPerCluster, bytesPerSector, freeClusters, totalClusters};
  return true;
}

bool Win32DriveQueries::VolumeInformation(const std::string& root, std::string& label,
                                          std::string& fileSystem) {
  // Buffers of the longest names the system gives, so no label fails the query.
  char labelBuffer[MAX_PATH + 1] = {};
  char fileSystemBuffer[MAX_PATH + 1] = {};
  if (!system_.getVolumeInformation(root.c_str(), labelBuffer, sizeof(labelBuffer), nullptr,
                                    nullptr, nullptr, fileSystemBuffer, sizeof(fileSystemBuffer))) {
    return false;
  }
  label = labelBuffer;
  fileSystem = fileSystemBuffer;
  return true;
}

bool Win32DriveQueries::DrivePathToUnc(const std::string& root, std::string& unc) {
  const std::string drive = root.substr(0, 2);
  char remoteName[kUncCapacity] = {};
  // One character stays free for the closing backslash.
  DWORD length = kUncCapacity - 1;
  if (system_.getConnection(drive.c_str(), remoteName, &length) != NO_ERROR) return false;
  unc.assign(remoteName).push_back('\\');
  return true;
}
