/*
 * Binds the table of drive calls to the running system: six entries are plain imports, while the
 * other two are found by name at run time, so that the program still starts where they are
 * missing.
 */
#include "platform/win32/win32_drive_system.h"

#include <winnetwk.h>

#include "survey/drive_type.h"

// The scan reads the system's drive-type answers as its own codes.
static_assert(kDriveUnknown == DRIVE_UNKNOWN && kDriveNoRootDir == DRIVE_NO_ROOT_DIR &&
              kDriveRemovable == DRIVE_REMOVABLE && kDriveFixed == DRIVE_FIXED &&
              kDriveRemote == DRIVE_REMOTE && kDriveCdRom == DRIVE_CDROM &&
              kDriveRamDisk == DRIVE_RAMDISK);

namespace {

// The library stays loaded once a network drive has asked for it.
DWORD WINAPI ConnectionOfDrive(LPCWSTR drive, LPWSTR remoteName, LPDWORD length) {
  const auto getConnection = reinterpret_cast<decltype(&::WNetGetConnectionW)>(
      reinterpret_cast<void*>(::GetProcAddress(::LoadLibraryA("mpr.dll"), "WNetGetConnectionW")));
  return getConnection != nullptr ? getConnection(drive, remoteName, length) : ERROR_NOT_SUPPORTED;
}

}  // namespace

Win32DriveSystem RunningSystem() {
  // Every Win32 process has kernel32.dll loaded, so this handle is borrowed and needs no release.
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  // The entries meet the struct's fields by position, so their order must follow the declaration.
  return {
      ::GetLogicalDrives,
      ::CreateFileA,
      ::CloseHandle,
      ::GetDriveTypeA,
      reinterpret_cast<decltype(Win32DriveSystem::getDiskFreeSpaceEx)>(
          reinterpret_cast<void*>(::GetProcAddress(kernel, "GetDiskFreeSpaceExA"))),
      ::GetDiskFreeSpaceA,
      ::GetVolumeInformationW,
      ConnectionOfDrive,
  };
}
