#include "platform/win32/win32_drive_system.h"

#include <winnetwk.h>

namespace {

DWORD WINAPI ConnectionOfDrive(LPCSTR drive, LPSTR remoteName, LPDWORD length) {
  const HMODULE library = ::LoadLibraryA("mpr.dll");
  if (library == nullptr) return ERROR_NOT_SUPPORTED;
  const auto getConnection = reinterpret_cast<decltype(&::WNetGetConnectionA)>(
      reinterpret_cast<void*>(::GetProcAddress(library, "WNetGetConnectionA")));
  const DWORD result =
      getConnection != nullptr ? getConnection(drive, remoteName, length) : ERROR_NOT_SUPPORTED;
  ::FreeLibrary(library);
  return result;
}

}  // namespace

Win32DriveSystem RunningSystem() {
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  return {
      ::GetLogicalDrives,
      ::CreateFileA,
      ::CloseHandle,
      ::GetDriveTypeA,
      reinterpret_cast<decltype(Win32DriveSystem::getDiskFreeSpaceEx)>(
          reinterpret_cast<void*>(::GetProcAddress(kernel, "GetDiskFreeSpaceExA"))),
      ::GetDiskFreeSpaceA,
      ::GetVolumeInformationA,
      ConnectionOfDrive,
  };
}
