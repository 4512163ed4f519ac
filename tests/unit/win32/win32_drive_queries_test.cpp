#include "platform/win32/win32_drive_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

// Drives by letter as a stand-in for the system calls, and every call made.
struct FakeDrive {
  UINT type = DRIVE_FIXED;
  bool opens = true;
  ULONGLONG totalBytes = 400ull << 20;
  ULONGLONG availableBytes = 100ull << 20;
  // The free-space call waits for this event when there is one: a drive
  // whose server is gone.
  HANDLE blockFreeSpace = nullptr;
  const wchar_t* remoteName = nullptr;
  const wchar_t* label = L"LABEL";
  // Its type, free-space and volume calls return only once all three are
  // under way: a share that answers in full only when they are asked side
  // by side.
  bool answersTogether = false;
  // The call of this name waits for `block`: a share whose lookups hang.
  const char* blockedCall = nullptr;
  HANDLE block = nullptr;
  // Every call of this drive takes this long: a slow or busy machine.
  DWORD delay = 0;
};

// How long a case waits for what it expects before it gives up: far more
// than any scan waits.
constexpr DWORD kGiveUp = 20000;

std::mutex callsLock;
std::map<char, FakeDrive> fakeDrives;
std::vector<std::string> calls;
// The threads the calls were made on, and how many calls took as long as a
// stuck one (on a machine so busy that a thread waits that long to run).
std::set<DWORD> callers;
int callsAsLongAsStuck = 0;
// The calls under way of a drive that answers together, and whether all
// three are.
LONG togetherUnderWay = 0;
HANDLE allTogether = nullptr;

// Whether the last of the scan's waits (handed to the queries) ended with
// every call of the scan answered.
bool scanEndedAnswered = false;

bool RecordingWait(HANDLE event, DWORD milliseconds) {
  scanEndedAnswered = ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
  return scanEndedAnswered;
}

const FakeDrive* DriveAt(LPCSTR path) {
  const auto found = fakeDrives.find(path[0]);
  return found != fakeDrives.end() ? &found->second : nullptr;
}

void Record(const char* call, LPCSTR path) {
  {
    const std::lock_guard lock(callsLock);
    calls.push_back(std::string(call) + " " + path);
    callers.insert(::GetCurrentThreadId());
  }
  const FakeDrive* drive = DriveAt(path);
  if (drive == nullptr) return;
  if (drive->delay != 0) {
    const DWORD start = ::GetTickCount();
    ::Sleep(drive->delay);
    if (::GetTickCount() - start >= kStuckCall / 2) {
      const std::lock_guard lock(callsLock);
      ++callsAsLongAsStuck;
    }
  }
  const std::string name = call;
  if (drive->answersTogether && (name == "type" || name == "free space" || name == "volume")) {
    if (::InterlockedIncrement(&togetherUnderWay) == 3) ::SetEvent(allTogether);
    ::WaitForSingleObject(allTogether, kGiveUp);
  }
  if (drive->blockedCall != nullptr && std::string(call) == drive->blockedCall) {
    ::WaitForSingleObject(drive->block, INFINITE);
  }
}

DWORD WINAPI FakeLogicalDrives() {
  DWORD mask = 0;
  for (const auto& [letter, drive] : fakeDrives) mask |= 1u << (letter - 'A');
  return mask;
}

HANDLE WINAPI FakeCreateFile(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                             HANDLE) {
  Record("open", path);
  const FakeDrive* drive = DriveAt(path);
  return drive != nullptr && drive->opens ? reinterpret_cast<HANDLE>(1) : INVALID_HANDLE_VALUE;
}

BOOL WINAPI FakeCloseHandle(HANDLE) { return TRUE; }

UINT WINAPI FakeDriveType(LPCSTR path) {
  Record("type", path);
  return DriveAt(path)->type;
}

BOOL WINAPI FakeFreeSpaceEx(LPCSTR path, PULARGE_INTEGER available, PULARGE_INTEGER total,
                            PULARGE_INTEGER free) {
  Record("free space", path);
  const FakeDrive* drive = DriveAt(path);
  if (drive->blockFreeSpace != nullptr) ::WaitForSingleObject(drive->blockFreeSpace, INFINITE);
  available->QuadPart = drive->availableBytes;
  total->QuadPart = drive->totalBytes;
  free->QuadPart = drive->availableBytes;
  return TRUE;
}

BOOL WINAPI FakeFreeClusters(LPCSTR path, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                             LPDWORD freeClusters, LPDWORD totalClusters) {
  Record("free clusters", path);
  const FakeDrive* drive = DriveAt(path);
  *sectorsPerCluster = 8;
  *bytesPerSector = 512;
  *freeClusters = static_cast<DWORD>(drive->availableBytes / 4096);
  *totalClusters = static_cast<DWORD>(drive->totalBytes / 4096);
  return TRUE;
}

// The drive's root or letter in the calls' wide form, for the record.
std::string Narrow(LPCWSTR path) {
  std::string narrow;
  for (; *path != L'\0'; ++path) narrow += static_cast<char>(*path);
  return narrow;
}

BOOL WINAPI FakeVolume(LPCWSTR path, LPWSTR label, DWORD labelSize, LPDWORD, LPDWORD, LPDWORD,
                       LPWSTR fileSystem, DWORD fileSystemSize) {
  Record("volume", Narrow(path).c_str());
  lstrcpynW(label, DriveAt(Narrow(path).c_str())->label, static_cast<int>(labelSize));
  lstrcpynW(fileSystem, L"NTFS", static_cast<int>(fileSystemSize));
  return TRUE;
}

DWORD WINAPI FakeConnection(LPCWSTR drive, LPWSTR remoteName, LPDWORD length) {
  Record("connection", Narrow(drive).c_str());
  const FakeDrive* fake = DriveAt(Narrow(drive).c_str());
  if (fake->remoteName == nullptr) return ERROR_NOT_CONNECTED;
  const auto needed = static_cast<DWORD>(lstrlenW(fake->remoteName) + 1);
  if (needed > *length) {
    *length = needed;
    return ERROR_MORE_DATA;
  }
  lstrcpyW(remoteName, fake->remoteName);
  return NO_ERROR;
}

constexpr Win32DriveSystem kFakeSystem = {
    FakeLogicalDrives, FakeCreateFile,   FakeCloseHandle, FakeDriveType,
    FakeFreeSpaceEx,   FakeFreeClusters, FakeVolume,      FakeConnection,
};

class Win32Drives : public testing::Test {
 protected:
  void SetUp() override {
    fakeDrives.clear();
    calls.clear();
    callers.clear();
    togetherUnderWay = 0;
    allTogether = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override { ::CloseHandle(allTogether); }
  // Scans until `answered` holds of a scan's answers (the calls that were
  // stuck have returned, so the drives are asked again); false when it
  // does not within kGiveUp.
  static bool ScanUntil(Win32DriveQueries& queries,
                        const std::function<bool(const DriveAnswerTable&)>& answered) {
    const DWORD start = ::GetTickCount();
    while (!answered(queries.AskDrives(3))) {
      if (::GetTickCount() - start > kGiveUp) return false;
      ::Sleep(20);
    }
    return true;
  }
  static bool AnswersAgain(Win32DriveQueries& queries, char letter) {
    return ScanUntil(queries, [letter](const DriveAnswerTable& answers) {
      return answers[letter - 'A'].counts.has_value();
    });
  }
  // Lets the stuck calls return: each of `letters` is then asked again and
  // answers.
  void ReleaseAndExpectAnswersAgain(Win32DriveQueries& queries, HANDLE release,
                                    std::initializer_list<char> letters) {
    ::SetEvent(release);
    for (const char letter : letters) fakeDrives[letter].blockFreeSpace = nullptr;
    for (const char letter : letters) EXPECT_TRUE(AnswersAgain(queries, letter)) << letter;
    ::CloseHandle(release);
  }
  std::vector<std::string> CallsOf(char letter) {
    const std::lock_guard lock(callsLock);
    std::vector<std::string> of;
    for (const std::string& call : calls) {
      if (call.find(std::string{letter, ':'}) != std::string::npos) of.push_back(call);
    }
    return of;
  }
  Win32DriveSystem system = kFakeSystem;
};

TEST_F(Win32Drives, AsksEachDriveEachThingOnceAndLocalDrivesNeverForAConnection) {
  fakeDrives['C'] = {};
  fakeDrives['N'] = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, nullptr, L"\\\\server\\share"};
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  // After the root, the calls run side by side, in any order.
  using testing::UnorderedElementsAre;
  EXPECT_THAT(CallsOf('C'),
              UnorderedElementsAre("open C:\\", "type C:\\", "free space C:\\", "volume C:\\"));
  EXPECT_EQ(CallsOf('C').front(), "open C:\\");
  EXPECT_THAT(CallsOf('N'), UnorderedElementsAre("open N:\\", "type N:\\", "free space N:\\",
                                                 "volume N:\\", "connection N:"));
  EXPECT_EQ(CallsOf('N').front(), "open N:\\");
  EXPECT_EQ(answers['N' - 'A'].unc, "\\\\server\\share\\");
  EXPECT_FALSE(answers['C' - 'A'].unc);
}

TEST_F(Win32Drives, AsksOnlyPresentLettersFromTheFirstDriveOn) {
  fakeDrives['A'] = {DRIVE_REMOVABLE};
  fakeDrives['E'] = {};
  fakeDrives['E'].opens = false;
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  EXPECT_THAT(calls, ElementsAre("open E:\\"));
  EXPECT_FALSE(answers['A' - 'A'].rootOpens);
  EXPECT_FALSE(answers['E' - 'A'].rootOpens);
}

TEST_F(Win32Drives, ExactBytesAvailableToTheUserBeyond32BitClusterCounts) {
  constexpr ULONGLONG kTiB = 1ull << 40;
  fakeDrives['D'] = {DRIVE_FIXED, true, 100 * kTiB, 30 * kTiB};
  Win32DriveQueries queries(system);
  const ClusterCounts counts = *queries.AskDrives(3)['D' - 'A'].counts;
  const DriveFigures figures = ComputeDriveFigures(counts);
  EXPECT_EQ(FigureText(figures.total), "104857600");
  EXPECT_EQ(FigureText(figures.used), "73400320");
  EXPECT_EQ(FigureText(figures.free), "31457280");
}

TEST_F(Win32Drives, ClusterCountsWhereTheSystemHasNoByteCounts) {
  system.getDiskFreeSpaceEx = nullptr;
  fakeDrives['C'] = {};
  Win32DriveQueries queries(system);
  const ClusterCounts counts = *queries.AskDrives(3)['C' - 'A'].counts;
  EXPECT_EQ(counts.sectorsPerCluster, 8u);
  EXPECT_EQ(counts.bytesPerSector, 512u);
  EXPECT_EQ(counts.totalClusters, 102400u);
  EXPECT_THAT(CallsOf('C'), testing::Contains("free clusters C:\\"));
}

// Every share name comes whole, whatever its length: one that does not fit
// the first ask is asked again with the size the call gives.
TEST_F(Win32Drives, ARemoteNameOfAnyLengthComesWhole) {
  const std::vector<std::wstring> names = {
      L"\\\\server\\s", L"\\\\server\\" + std::wstring(54, L's'),
      L"\\\\server\\" + std::wstring(55, L's'), L"\\\\server\\" + std::wstring(400, L's')};
  for (std::size_t i = 0; i < names.size(); ++i) {
    fakeDrives[static_cast<char>('N' + i)] = {DRIVE_REMOTE, true,    1ull << 30,
                                              1ull << 29,   nullptr, names[i].c_str()};
  }
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string expected(names[i].begin(), names[i].end());
    EXPECT_EQ(answers['N' - 'A' + i].unc, expected + "\\") << names[i].size();
  }
}

TEST_F(Win32Drives, ADriveThatDoesNotAnswerIsLeftBehindAtTheDeadline) {
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  fakeDrives['C'] = {};
  fakeDrives['N'] = {DRIVE_REMOTE};
  fakeDrives['N'].blockFreeSpace = release;
  fakeDrives['P'] = {DRIVE_REMOTE};
  fakeDrives['P'].blockFreeSpace = release;
  Win32DriveQueries queries(system, RecordingWait);
  const DriveAnswerTable answers = queries.AskDrives(3);

  // The scan ended at its deadline with both dead drives asked: side by
  // side, since neither call returns before the release.
  EXPECT_FALSE(scanEndedAnswered);
  EXPECT_THAT(CallsOf('N'), testing::Contains("free space N:\\"));
  EXPECT_THAT(CallsOf('P'), testing::Contains("free space P:\\"));
  EXPECT_TRUE(answers['C' - 'A'].counts);
  EXPECT_TRUE(answers['C' - 'A'].volume);
  for (char letter : {'N', 'P'}) {
    const DriveAnswers& dead = answers[letter - 'A'];
    EXPECT_TRUE(dead.rootOpens);
    EXPECT_EQ(dead.type, static_cast<std::uint32_t>(DRIVE_REMOTE));
    EXPECT_FALSE(dead.counts);
    EXPECT_TRUE(dead.volume);  // asked beside the free space, not after it
  }

  // Answering late, the threads write only into what they hold themselves,
  // and once they have, the drives are asked again.
  ReleaseAndExpectAnswersAgain(queries, release, {'N', 'P'});
}

// A drive still blocked from an earlier scan is not asked again: a hundred
// rescans with a dead share make no new call of it and wait for nothing
// (each ends with all it asked answered), and it shows as the first scan
// left it. Once it answers, it is asked again.
TEST_F(Win32Drives, ADriveStillBlockedIsNotAskedAgain) {
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  fakeDrives['C'] = {};
  fakeDrives['N'] = {DRIVE_REMOTE};
  fakeDrives['N'].blockFreeSpace = release;
  Win32DriveQueries queries(system, RecordingWait);
  const DriveAnswers first = queries.AskDrives(3)['N' - 'A'];
  for (int scan = 0; scan < 100; ++scan) {
    scanEndedAnswered = false;
    const DriveAnswerTable again = queries.AskDrives(3);
    EXPECT_TRUE(scanEndedAnswered) << scan;
    EXPECT_TRUE(again['C' - 'A'].counts) << scan;
    EXPECT_EQ(again['N' - 'A'].rootOpens, first.rootOpens) << scan;
    EXPECT_FALSE(again['N' - 'A'].counts) << scan;
  }
  const auto asked = CallsOf('N');
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "free space N:\\"), 1);

  ReleaseAndExpectAnswersAgain(queries, release, {'N'});
}

// A drive whose call is stuck keeps its row, whichever call it is: it is
// there without figures, in that scan and in those that follow while the
// call stays stuck; the drives beside it answer in full.
TEST_F(Win32Drives, ADriveWithAStuckCallIsThereButNotAnsweringWhicheverCallItIs) {
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const std::vector<std::string> stuckCalls = {"open", "type", "free space", "volume",
                                               "connection"};
  fakeDrives['C'] = {};
  for (std::size_t i = 0; i < stuckCalls.size(); ++i) {
    FakeDrive& drive = fakeDrives[static_cast<char>('N' + i)];
    drive = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, nullptr, L"\\\\server\\share"};
    drive.blockedCall = stuckCalls[i].c_str();
    drive.block = release;
  }
  Win32DriveQueries queries(system);
  for (int scan = 0; scan < 3; ++scan) {
    const DriveAnswerTable answers = queries.AskDrives(3);
    EXPECT_TRUE(answers['C' - 'A'].counts) << scan;
    for (std::size_t i = 0; i < stuckCalls.size(); ++i) {
      const DriveAnswers& stuck = answers['N' - 'A' + i];
      EXPECT_TRUE(stuck.rootOpens) << stuckCalls[i] << ", scan " << scan;
      EXPECT_FALSE(stuck.counts) << stuckCalls[i] << ", scan " << scan;
    }
  }

  ::SetEvent(release);
  EXPECT_TRUE(ScanUntil(queries, [&](const DriveAnswerTable& answers) {
    for (std::size_t i = 0; i < stuckCalls.size(); ++i) {
      if (!answers['N' - 'A' + i].counts) return false;
    }
    return true;
  }));
  ::CloseHandle(release);
}

// Dead shares ahead of a drive keep none of its calls waiting: with one
// worker for the five drives, two shares whose type and free-space calls
// both hang, lettered before a healthy drive, leave that drive answering in
// full at the first scan.
TEST_F(Win32Drives, DeadSharesLetteredBeforeADriveKeepNoneOfItsCallsWaiting) {
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  fakeDrives['C'] = {};
  for (const char letter : {'M', 'N'}) {
    FakeDrive& dead = fakeDrives[letter];
    dead = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, release, L"\\\\gone\\share"};
    dead.blockedCall = "type";
    dead.block = release;
  }
  fakeDrives['X'] = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, nullptr, L"\\\\up\\share"};
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  EXPECT_TRUE(answers['C' - 'A'].counts);
  EXPECT_TRUE(answers['X' - 'A'].counts);
  EXPECT_TRUE(answers['X' - 'A'].volume);
  EXPECT_EQ(answers['X' - 'A'].unc, "\\\\up\\share\\");
  EXPECT_FALSE(answers['M' - 'A'].counts);
  EXPECT_FALSE(answers['N' - 'A'].counts);
  ReleaseAndExpectAnswersAgain(queries, release, {'M', 'N'});
}

// Shares whose roots hang keep no other drive waiting: with one worker for
// the six drives, four roots that never open, lettered between C: and a
// local Z:, leave both answering in full at the first scan, and the four
// there but not answering.
TEST_F(Win32Drives, HungRootsKeepNoOtherDriveWaiting) {
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  fakeDrives['C'] = {};
  for (const char letter : {'H', 'I', 'J', 'K'}) {
    FakeDrive& hung = fakeDrives[letter];
    hung = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, nullptr, L"\\\\gone\\share"};
    hung.blockedCall = "open";
    hung.block = release;
  }
  fakeDrives['Z'] = {};
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  for (const char letter : {'C', 'Z'}) {
    EXPECT_TRUE(answers[letter - 'A'].counts) << letter;
    EXPECT_TRUE(answers[letter - 'A'].volume) << letter;
  }
  for (const char letter : {'H', 'I', 'J', 'K'}) {
    EXPECT_TRUE(answers[letter - 'A'].rootOpens) << letter;
    EXPECT_FALSE(answers[letter - 'A'].counts) << letter;
  }
  ReleaseAndExpectAnswersAgain(queries, release, {'H', 'I', 'J', 'K'});
}

// The workers are decided by the drives asked, not by how long they take:
// 24 local drives are asked by three workers, one for every eight, whether
// their calls take 5 ms or five times as long; only a call that holds its
// worker as long as a stuck one brings another. (The calls take long enough
// for the workers to overlap, so that no thread number is used twice.)
TEST_F(Win32Drives, TheWorkersAreDecidedByTheDrivesAskedNotByTheirSpeed) {
  for (const DWORD delay : {5, 25}) {
    for (char letter = 'C'; letter <= 'Z'; ++letter) fakeDrives[letter].delay = delay;
    {
      const std::lock_guard lock(callsLock);
      callers.clear();
      callsAsLongAsStuck = 0;
    }
    Win32DriveQueries queries(system);
    const DriveAnswerTable answers = queries.AskDrives(3);
    EXPECT_TRUE(answers['Z' - 'A'].counts) << delay;
    const std::lock_guard lock(callsLock);
    EXPECT_LE(callers.size(), 3u + callsAsLongAsStuck) << "calls taking " << delay << " ms";
  }
}

// A share whose calls answer only when they are asked side by side answers
// in full: after its root, its calls run beside each other instead of one
// after the other.
TEST_F(Win32Drives, ADriveWhoseCallsAnswerOnlySideBySideAnswersInFull) {
  fakeDrives['C'] = {};
  fakeDrives['S'] = {DRIVE_REMOTE, true, 1ull << 30, 1ull << 29, nullptr, L"\\\\slow\\share"};
  fakeDrives['S'].answersTogether = true;
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  EXPECT_TRUE(answers['S' - 'A'].counts);
  EXPECT_TRUE(answers['S' - 'A'].volume);
  EXPECT_EQ(answers['S' - 'A'].unc, "\\\\slow\\share\\");
  EXPECT_TRUE(answers['C' - 'A'].counts);
}

// Names outside any ANSI code page come through whole, as UTF-8: labels and
// shares alike.
TEST_F(Win32Drives, NamesComeInFullUnicode) {
  fakeDrives['D'] = {};
  fakeDrives['D'].label = L"\x0414\x0430\x043D\x043D\x044B\x0435";  // Данные
  fakeDrives['N'] = {DRIVE_REMOTE, true,    1ull << 30,
                     1ull << 29,   nullptr, L"\\\\server\\\x6570\x636E"};  // 数据
  fakeDrives['N'].label =
      L"Gr\x00F6\x00DF"
      L"e";
  Win32DriveQueries queries(system);
  const DriveAnswerTable answers = queries.AskDrives(3);
  EXPECT_EQ(answers['D' - 'A'].volume->label, "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5");
  EXPECT_EQ(answers['N' - 'A'].volume->label,
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(answers['N' - 'A'].unc, "\\\\server\\\xE6\x95\xB0\xE6\x8D\xAE\\");
}

}  // namespace
