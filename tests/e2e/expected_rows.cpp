/*
 * Works out, apart from the program, the rows its drive table should show for a list of drive
 * letters, with a row of sums at the end. Byte counts are cut to kilobytes, then to whole
 * megabytes, and figures under one megabyte become thousandths written as text. ScanTable pairs
 * these rows with the ones the program shows after a scan.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "program_test.h"

namespace {

// The bytes available to the user and the total, as GetDiskFreeSpaceExA
// gives them.
struct Counts {
  ULONGLONG available = 0, total = 0;
};

Counts CountsOf(char letter) {
  const char root[] = {letter, ':', '\\', '\0'};
  ULARGE_INTEGER available{}, total{}, free{};
  ::GetDiskFreeSpaceExA(root, &available, &total, &free);
  return {available.QuadPart, total.QuadPart};
}

// Thousandths of a megabyte: "0,ddd" above zero, else plain decimal.
std::string ThousandthsText(std::int64_t thousandths) {
  if (thousandths <= 0) return std::to_string(thousandths);
  // Adding 1000 keeps the leading zeros: 7 becomes "1007" and, without its first digit, "0,007".
  // This holds up to 999.
  std::string digits = std::to_string(1000 + thousandths);
  return "0," + digits.substr(1);
}

std::string SizeText(std::uint64_t kilobytes) {
  if (kilobytes >= 1024) return std::to_string(kilobytes / 1024);
  return ThousandthsText(static_cast<std::int64_t>(kilobytes * 1000 / 1024));
}

}  // namespace

std::vector<std::vector<std::string>> ExpectedRows(const std::string& letters) {
  std::vector<std::vector<std::string>> rows;
  std::int64_t sums[3] = {0, 0, 0};
  for (char letter : letters) {
    const wchar_t wideRoot[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    wchar_t wideLabel[MAX_PATH + 1] = {};
    wchar_t wideFileSystem[MAX_PATH + 1] = {};
    ::GetVolumeInformationW(wideRoot, wideLabel, MAX_PATH + 1, nullptr, nullptr, nullptr,
                            wideFileSystem, MAX_PATH + 1);
    // Room for four bytes per UTF-16 unit; UTF-8 needs at most three.
    char label[4 * MAX_PATH + 1] = {};
    char fileSystem[4 * MAX_PATH + 1] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, wideLabel, -1, label, sizeof(label), nullptr, nullptr);
    ::WideCharToMultiByte(CP_UTF8, 0, wideFileSystem, -1, fileSystem, sizeof(fileSystem), nullptr,
                          nullptr);
    const Counts counts = CountsOf(letter);
    const std::uint64_t totalKB = counts.total >> 10;
    const std::uint64_t freeKB = counts.available >> 10;
    const auto totalMB = static_cast<std::int64_t>(totalKB / 1024);
    const auto freeMB = static_cast<std::int64_t>(freeKB / 1024);
    // Each side is rounded down before the subtraction: 2048 KB total and 1025 KB free give 2 - 1
    // = 1, though 1023 KB are used.
    const std::int64_t usedMB = totalMB - freeMB;
    const std::string used = usedMB != 0 ? std::to_string(usedMB)
                                         : ThousandthsText((static_cast<std::int64_t>(totalKB) -
                                                            static_cast<std::int64_t>(freeKB)) *
                                                           1000 / 1024);
    rows.push_back(
        {label, fileSystem, std::string{letter, ':'}, SizeText(totalKB), used, SizeText(freeKB)});
    sums[0] += totalKB >= 1024 ? totalMB : 0;
    // A used figure shown in thousandths adds 0 here, as only whole megabytes are summed.
    sums[1] += usedMB;
    sums[2] += freeKB >= 1024 ? freeMB : 0;
  }
  rows.push_back(
      {" ", " ", "", std::to_string(sums[0]), std::to_string(sums[1]), std::to_string(sums[2])});
  return rows;
}

TableAndDrives ScanTable(const Volarik& program, const std::string& letters) {
  program.Click(kScan);
  // Braces evaluate left to right, so the shown rows are read before the system is asked for its
  // counts.
  return {program.Rows(), ExpectedRows(letters)};
}

bool DrivesOfFixedSizes() {
  return ::GetFileAttributesA("C:\\volarik\\fixed-drives") != INVALID_FILE_ATTRIBUTES;
}
