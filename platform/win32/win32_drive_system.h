#pragma once

#include <windows.h>

// The system calls behind the drive queries, so that a test can stand in
// for the system.
struct Win32DriveSystem {
  DWORD(WINAPI* getLogicalDrives)();
  HANDLE(WINAPI* createFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* closeHandle)(HANDLE);
  UINT(WINAPI* getDriveType)(LPCSTR);
  // Null where the system has no exact byte counts: the cluster counts serve.
  BOOL(WINAPI* getDiskFreeSpaceEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  BOOL(WINAPI* getDiskFreeSpace)(LPCSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD);
  // The names in full: GetVolumeInformationW and WNetGetConnectionW (the A
  // calls turn every character outside the ANSI code page into "?").
  BOOL(WINAPI* getVolumeInformation)
  (LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD);
  DWORD(WINAPI* getConnection)(LPCWSTR, LPWSTR, LPDWORD);
};

// The running system's calls. GetDiskFreeSpaceExA is looked up at run time,
// and mpr.dll is loaded only when a connection is asked for: asking loads the
// network providers.
Win32DriveSystem RunningSystem();
