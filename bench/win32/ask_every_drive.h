#pragma once

// What the drive survey asks of each drive, asked once each, one drive after
// the other on the calling thread: the least a program that shows the drives
// can do. mpr.dll is loaded at the first network drive, as the survey does.
#include <windows.h>

#include <winnetwk.h>

struct DriveOnce {
  char letter;
  UINT type;
  ULARGE_INTEGER total;
  ULARGE_INTEGER available;
  wchar_t label[MAX_PATH + 1];
  wchar_t fileSystem[MAX_PATH + 1];
  wchar_t share[MAX_PATH + 1];
};

// Calls `each(const DriveOnce&)` for every drive from C: on whose root opens.
template <typename Each>
void AskEveryDriveOnce(Each&& each) {
  decltype(&WNetGetConnectionW) getConnection = nullptr;
  const DWORD present = GetLogicalDrives();
  for (int drive = 2; drive < 26; ++drive) {
    if ((present & (1u << drive)) == 0) continue;
    DriveOnce answers{};
    answers.letter = static_cast<char>('A' + drive);
    const char root[] = {answers.letter, ':', '\\', '\0'};
    const HANDLE directory =
        CreateFileA(root, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) continue;
    CloseHandle(directory);
    answers.type = GetDriveTypeA(root);
    ULARGE_INTEGER free{};
    GetDiskFreeSpaceExA(root, &answers.available, &answers.total, &free);
    const wchar_t wideRoot[] = {static_cast<wchar_t>(answers.letter), L':', L'\\', L'\0'};
    GetVolumeInformationW(wideRoot, answers.label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                          answers.fileSystem, MAX_PATH + 1);
    if (answers.type == DRIVE_REMOTE) {
      if (getConnection == nullptr) {
        getConnection = reinterpret_cast<decltype(&WNetGetConnectionW)>(
            reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("mpr.dll"), "WNetGetConnectionW")));
      }
      DWORD length = MAX_PATH + 1;
      const wchar_t letter[] = {wideRoot[0], L':', L'\0'};
      if (getConnection != nullptr) getConnection(letter, answers.share, &length);
    }
    each(answers);
  }
}
