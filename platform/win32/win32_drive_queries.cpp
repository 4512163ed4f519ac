#include "platform/win32/win32_drive_queries.h"

#include <direct.h>
#include <windows.h>
#include <winnetwk.h>

namespace {

// The UNC root text, closing backslash and terminator included, fits in
// this many characters, as the drive table's text buffer does.
constexpr DWORD kUncCapacity = 59;

}  // namespace

bool Win32DriveQueries::ChangeDrive(int driveNumber) { return _chdrive(driveNumber) == 0; }

std::uint32_t Win32DriveQueries::CurrentDriveType() { return ::GetDriveTypeA(nullptr); }

bool Win32DriveQueries::FreeSpace(const std::string& root, ClusterCounts& counts) {
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD totalClusters = 0;
  if (!::GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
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
  DWORD maximumComponentLength = 0;
  DWORD fileSystemFlags = 0;
  if (!::GetVolumeInformationA(root.c_str(), labelBuffer, sizeof(labelBuffer), nullptr,
                               &maximumComponentLength, &fileSystemFlags, fileSystemBuffer,
                               sizeof(fileSystemBuffer))) {
    return false;
  }
  label = labelBuffer;
  fileSystem = fileSystemBuffer;
  return true;
}

bool Win32DriveQueries::DrivePathToUnc(const std::string& root, std::string& unc) {
  // Only a network drive has a connection; asking for one loads the network
  // providers, so local drives are not asked, and the library comes in only
  // when the first network drive does.
  if (::GetDriveTypeA(root.c_str()) != DRIVE_REMOTE) return false;
  const HMODULE library = ::LoadLibraryA("mpr.dll");
  const auto getConnection = reinterpret_cast<decltype(&::WNetGetConnectionA)>(
      reinterpret_cast<void*>(::GetProcAddress(library, "WNetGetConnectionA")));
  const std::string drive = root.substr(0, 2);
  char remoteName[kUncCapacity] = {};
  // One character stays free for the closing backslash.
  DWORD length = kUncCapacity - 1;
  const bool connected =
      getConnection != nullptr && getConnection(drive.c_str(), remoteName, &length) == NO_ERROR;
  if (library != nullptr) ::FreeLibrary(library);
  if (!connected) return false;
  unc = std::string(remoteName) + '\\';
  return true;
}

std::string Win32DriveQueries::CurrentDirectory() {
  const DWORD length = ::GetCurrentDirectoryA(0, nullptr);
  if (length == 0) return {};
  std::string directory(length, '\0');
  directory.resize(::GetCurrentDirectoryA(length, directory.data()));
  return directory;
}

void Win32DriveQueries::RestoreCurrentDirectory(const std::string& directory) {
  if (!directory.empty()) ::SetCurrentDirectoryA(directory.c_str());
}
