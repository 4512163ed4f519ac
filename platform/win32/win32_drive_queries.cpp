/*
 * Puts the questions about a drive to the system through a table of function pointers. AskDrives
 * hands the whole scan to AskDrivesWithin, whose workers each build an object of this class from
 * the same table and call the single queries on it. A query that fails returns false and leaves
 * its output as it was, so the scan keeps no value for it.
 */
#include "platform/win32/win32_drive_queries.h"

#include <memory>

#include "platform/win32/utf8_text.h"

namespace {

// Most share names fit at the first ask.
constexpr DWORD kFirstRemoteNameCapacity = 64;

}  // namespace

// A timeout and a failed wait both give false.
bool WaitOnly(HANDLE event, DWORD milliseconds) {
  return ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
}

DriveAnswerTable Win32DriveQueries::AskDrives(int firstDrive) {
  // The last answers go in as the earlier ones, so a drive still held by an old call keeps what it
  // showed before.
  lastAnswers_ = AskDrivesWithin(system_, firstDrive, lastAnswers_, wait_);
  return lastAnswers_;
}

// Access 0 asks for no right to read; FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be
// opened at all.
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
  // The pointer may be null; the older call below then gives the counts in clusters.
  if (system_.getDiskFreeSpaceEx != nullptr) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    if (!system_.getDiskFreeSpaceEx(root.c_str(), &available, &total, &free)) return false;
    // Takes what is available to the caller, which a quota can make less than the volume's free
    // space.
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
  wchar_t labelBuffer[MAX_PATH + 1] = {};
  wchar_t fileSystemBuffer[MAX_PATH + 1] = {};
  const wchar_t wideRoot[] = {static_cast<wchar_t>(root.at(0)), L':', L'\\', L'\0'};
  if (!system_.getVolumeInformation(wideRoot, labelBuffer, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                    fileSystemBuffer, MAX_PATH + 1)) {
    return false;
  }
  label = Utf8OfWide(labelBuffer);
  fileSystem = Utf8OfWide(fileSystemBuffer);
  return true;
}

bool Win32DriveQueries::DrivePathToUnc(const std::string& root, std::string& unc) {
  // The connection is looked up by device name, "Z:" without the backslash of the root.
  const wchar_t drive[] = {static_cast<wchar_t>(root.at(0)), L':', L'\0'};
  wchar_t first[kFirstRemoteNameCapacity];
  DWORD length = kFirstRemoteNameCapacity;
  DWORD result = system_.getConnection(drive, first, &length);
  // A longer name is asked again with the size the call gave.
  std::unique_ptr<wchar_t[]> longer;
  // The call has put the needed size into length; asking again makes sense only if that exceeds
  // the first buffer.
  if (result == ERROR_MORE_DATA && length > kFirstRemoteNameCapacity) {
    longer.reset(new wchar_t[length]);
    result = system_.getConnection(drive, longer.get(), &length);
  }
  if (result != NO_ERROR) return false;
  unc = Utf8OfWide(longer ? longer.get() : first);
  // The name comes without a closing backslash: "\\server\share" becomes "\\server\share\", the
  // form PathOnShare compares.
  unc += '\\';
  return true;
}
