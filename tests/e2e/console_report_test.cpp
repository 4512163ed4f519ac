#include <map>
#include <sstream>

#include "program_test.h"
#include "res/resource.h"

namespace {

constexpr const char* kReportPath = "C:\\volarik\\volarik-report.exe";

struct ReportRun {
  DWORD status = 0;
  std::string output;
};

constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The report's standard output, when it is not the file of its errors: none,
// or a handle the case opened, which the run closes.
struct StandardOutput {
  HANDLE handle = nullptr;
  static StandardOutput None() { return {INVALID_HANDLE_VALUE}; }
};

// The report run as a program without a console, with its output in a file
// or where `standardOutput` says (its errors still in the file). A run that
// cannot be started or does not end in time fails the case with the
// reason, never passes for an empty report.
// A file of its own for each run, shared with anyone: the system may close
// the ended program's handles a moment after it reports the end.
ReportRun RunReport(const std::string& arguments, StandardOutput standardOutput = {}) {
  static int runs = 0;
  const std::string outputPath = "C:\\volarik\\report-output-" + std::to_string(++runs) + ".txt";
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE output = ::CreateFileA(outputPath.c_str(), GENERIC_WRITE, kShared, &inherited,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(output, INVALID_HANDLE_VALUE) << outputPath << ": error " << ::GetLastError();
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = standardOutput.handle != nullptr ? standardOutput.handle : output;
  startup.hStdError = output;
  std::string commandLine = std::string("\"") + kReportPath + "\" " + arguments;
  PROCESS_INFORMATION process{};
  ReportRun run;
  if (::CreateProcessA(kReportPath, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, "C:\\", &startup, &process)) {
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 20000);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << arguments << ": the report did not end";
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << arguments << ": the report did not start, error " << ::GetLastError();
    run.status = STILL_ACTIVE;
  }
  ::CloseHandle(output);
  if (standardOutput.handle != nullptr && standardOutput.handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(standardOutput.handle);
  }
  const HANDLE input = ::CreateFileA(outputPath.c_str(), GENERIC_READ, kShared, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(input, INVALID_HANDLE_VALUE) << outputPath << ": error " << ::GetLastError();
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    run.output.append(buffer, read);
  }
  ::CloseHandle(input);
  ::DeleteFileA(outputPath.c_str());
  // The report writes Windows' line ends to a file.
  std::string text;
  for (char c : run.output) {
    if (c != '\r') text += c;
  }
  run.output = text;
  return run;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> all;
  for (std::string word; words >> word;) all.push_back(word);
  return all;
}

std::vector<std::vector<std::string>> WordsOfLines(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::vector<std::string>> all;
  for (std::string line; std::getline(lines, line);) all.push_back(Words(line));
  return all;
}

class ConsoleReport : public ProgramTest {};

// The report of the Windows build shows the window's rows and sums for the
// same drives.
TEST_F(ConsoleReport, ShowsTheWindowsFiguresOfTheSameDrives) {
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  Volarik program;
  ASSERT_TRUE(program.Started());
  const std::vector<std::vector<std::string>> shown = ScanTable(program, kListedLetters).shown;
  const ReportRun report = RunReport("--english");
  EXPECT_EQ(report.status, 0u);
  const auto lines = WordsOfLines(report.output);
  ASSERT_GE(lines.size(), shown.size() + 3) << report.output;
  EXPECT_EQ(lines[0], (std::vector<std::string>{"Name", "Format", "Dr", "total", "used", "free"}));
  for (std::size_t row = 0; row < shown.size(); ++row) {
    std::vector<std::string> expected;
    for (const std::string& cell : shown[row]) {
      for (const std::string& word : Words(cell)) expected.push_back(word);
    }
    EXPECT_EQ(lines[row + 1], expected) << row;
  }
  EXPECT_NE(report.output.find("used ["), std::string::npos);
}

TEST_F(ConsoleReport, AnswersItsOptionsAsOnLinux) {
  const ReportRun version = RunReport("--version");
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.output, std::string("volarik-report ") + VOLARIK_VERSION_TEXT + "\n");
  const ReportRun wrong = RunReport("--colour");
  EXPECT_EQ(wrong.status, 2u);
  EXPECT_EQ(wrong.output, "volarik-report: unknown option '--colour' (see --help)\n");
  const ReportRun json = RunReport("--json");
  EXPECT_EQ(json.status, 0u);
  EXPECT_NE(json.output.find("\"mountPoint\": \"D:\""), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("\"totalBytes\": "), std::string::npos);
}

// The letters of a report's rows, and its lines of errors, from a run whose
// output holds both.
struct RowsAndErrors {
  std::vector<std::string> letters;
  std::string errors;
};

RowsAndErrors LettersOfRows(const std::string& output) {
  RowsAndErrors shown;
  std::istringstream lines(output);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("volarik-report: ", 0) == 0) {
      shown.errors += line + "\n";
    } else if (!inTable) {
      inTable = line.rfind("Name", 0) == 0;
    } else if (line.empty()) {
      break;
    } else {
      for (const std::string& word : Words(line)) {
        if (word.size() == 2 && word[1] == ':' && word[0] >= 'A' && word[0] <= 'Z') {
          shown.letters.push_back(word);
        }
      }
    }
  }
  return shown;
}

// Paths show the drives that hold them, each once and in letter order; a
// path that cannot be reached is said with its reason and the others are
// still shown; types keep and leave out file systems and drive kinds. (The
// report runs in C:\.)
TEST_F(ConsoleReport, ShowsTheDrivesOfItsPathsAndTypes) {
  struct Case {
    std::string arguments;
    std::vector<std::string> letters;
    std::string errors;
    DWORD status;
  };
  const Case cases[] = {
      {"G:\\ D:\\ d:\\", {"D:", "G:"}, "", 0},
      {"volarik C:\\volarik\\..", {"C:"}, "", 0},
      {"D:\\nowhere G:\\", {"G:"}, "volarik-report: D:\\nowhere: No such file or directory\n", 1},
      {"Z:\\", {}, "volarik-report: Z:\\: No such file or directory\n", 1},
      {"-t cdrom C:\\ D:\\ F:\\", {"F:"}, "", 0},
      {"-x fixed -x CDROM C:\\ D:\\ F:\\ N:\\", {"N:"}, "", 0},
      {"--type=network,cdrom C:\\ D:\\ F:\\ N:\\", {"F:", "N:"}, "", 0},
      {"-t fixed --sort=drive G:\\ D:\\ F:\\", {"D:", "G:"}, "", 0},
      {"-t nothing-of-the-kind", {}, "volarik-report: no file system to show\n", 1},
      {"-t 'NTFS' D:\\",
       {},
       "volarik-report: ''NTFS'' is no type: a type is a word such as ext4, tmpfs, NTFS or network "
       "(see --help)\n",
       2},
      {"--sort=size",
       {},
       "volarik-report: unknown sort key 'size': one of name, type, drive, total, used, free, "
       "usage (see --help)\n",
       2},
  };
  for (const Case& each : cases) {
    const ReportRun run = RunReport("--english " + each.arguments);
    const RowsAndErrors shown = LettersOfRows(run.output);
    EXPECT_EQ(run.status, each.status) << each.arguments << "\n" << run.output;
    EXPECT_EQ(shown.letters, each.letters) << each.arguments << "\n" << run.output;
    EXPECT_EQ(shown.errors, each.errors) << each.arguments;
  }
  // The file system of D: as the table shows it, in any case.
  const ReportRun json = RunReport("--json D:\\");
  const std::size_t format = json.output.find("\"fileSystem\": \"");
  ASSERT_NE(format, std::string::npos) << json.output;
  const std::size_t start = format + 15;
  std::string fileSystem = json.output.substr(start, json.output.find('"', start) - start);
  for (char& c : fileSystem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const ReportRun typed = RunReport("--english --type=" + fileSystem + " D:\\");
  EXPECT_EQ(LettersOfRows(typed.output).letters, (std::vector<std::string>{"D:"})) << typed.output;
  const ReportRun excluded = RunReport("--english -x " + fileSystem + " D:\\");
  EXPECT_EQ(excluded.status, 1u) << excluded.output;
  EXPECT_EQ(LettersOfRows(excluded.output).letters, std::vector<std::string>{}) << excluded.output;
}

// A path on a share shows the network drive connected to that share, in
// any case (H: is \\archiv\daten while its folder is there).
TEST_F(ConsoleReport, AShareShowsItsNetworkDrive) {
  ::CreateDirectoryA("C:\\volarik\\unc", nullptr);
  ::CreateDirectoryA("C:\\volarik\\unc\\short", nullptr);
  const ReportRun run = RunReport("--english \\\\archiv\\daten\\ \\\\ARCHIV\\Daten D:\\");
  ::RemoveDirectoryA("C:\\volarik\\unc\\short");
  const RowsAndErrors shown = LettersOfRows(run.output);
  EXPECT_EQ(shown.letters, (std::vector<std::string>{"D:", "H:"})) << run.output;
  EXPECT_EQ(run.status, 0u) << run.output;
}

// With UNC names a network drive's column is its share, every backslash
// doubled in the table as in every name there, exact in the JSON; the help
// shows the share in the table's form.
TEST_F(ConsoleReport, TheHelpShowsAShareAsTheTableDoes) {
  ::CreateDirectoryA("C:\\volarik\\unc", nullptr);
  ::CreateDirectoryA("C:\\volarik\\unc\\short", nullptr);
  const ReportRun table = RunReport("--english --unc H:\\");
  const ReportRun json = RunReport("--json --unc H:\\");
  ::RemoveDirectoryA("C:\\volarik\\unc\\short");
  const std::string doubled = "\\\\\\\\archiv\\\\daten\\\\";
  EXPECT_THAT(Words(table.output), testing::Contains(doubled)) << table.output;
  // A JSON string doubles the backslashes too: it reads back as \\archiv\daten\.
  EXPECT_NE(json.output.find(": \"" + doubled + "\""), std::string::npos) << json.output;

  const std::string help = RunReport("--help").output;
  const std::string example = "volarik-report --unc";
  const std::size_t line = help.find("\n  " + example + " ");
  ASSERT_NE(line, std::string::npos) << help;
  const std::vector<std::string> words =
      Words(help.substr(line + 1, help.find('\n', line + 1) - line - 1));
  ASSERT_FALSE(words.empty());
  // The example's share, named as the drive's, is the table's cell.
  std::string shown = words.back();
  for (const auto& [from, to] : {std::pair{"server", "archiv"}, std::pair{"share", "daten"}}) {
    const std::size_t at = shown.find(from);
    ASSERT_NE(at, std::string::npos) << shown;
    shown.replace(at, std::string(from).size(), to);
  }
  EXPECT_EQ(shown, doubled);
}

// An inheritable handle of a file, opened with `access`.
HANDLE OpenForTheReport(const char* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file =
      ::CreateFileA(path, access, kShared, &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path << ": error " << ::GetLastError();
  return file;
}

// Without a standard output, or with one that cannot be written (a file
// open for reading only: every write fails; a pipe whose reader has gone),
// the report says so where it can and fails.
TEST_F(ConsoleReport, AnOutputThatCannotBeWrittenIsAnError) {
  const ReportRun none = RunReport("--version", StandardOutput::None());
  EXPECT_EQ(none.status, 1u);
  EXPECT_EQ(none.output, "volarik-report: write error: Bad file descriptor\n");

  const char* readOnly = "C:\\volarik\\read-only-output.txt";
  ::CloseHandle(OpenForTheReport(readOnly, GENERIC_WRITE, CREATE_ALWAYS));
  const ReportRun refused =
      RunReport("--english", {OpenForTheReport(readOnly, GENERIC_READ, OPEN_EXISTING)});
  EXPECT_EQ(refused.status, 1u);
  EXPECT_EQ(refused.output, "volarik-report: write error: Bad file descriptor\n");
  ::DeleteFileA(readOnly);

  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, &inherited, 0)) << "error " << ::GetLastError();
  ::CloseHandle(reader);
  const ReportRun unread = RunReport("--english", {writer});
  EXPECT_EQ(unread.status, 1u);
  EXPECT_EQ(unread.output, "volarik-report: write error: Broken pipe\n");
}

// V: is a tmpfs drive of 700 KiB while these cases run.
class ReportOnAFullDisk : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (::GetFileAttributesA("C:\\volarik\\tmpfs-available") == INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "no tmpfs drive of 700 KiB: mounting it needs root";
    }
  }
  void TearDown() override {
    for (const char* file : {kFiller, kOutput}) ::DeleteFileA(file);
    ProgramTest::TearDown();
  }
  static constexpr const char* kFiller = "V:\\filler";
  static constexpr const char* kOutput = "V:\\report.txt";
};

// The disk fills up in the middle of the report: the first write takes what
// room is left, the next finds none, and the report names that reason.
TEST_F(ReportOnAFullDisk, AShortWriteSaysNoSpaceIsLeft) {
  // Full to the last page, then one page freed and all but 100 bytes of it
  // taken by the output's start.
  constexpr DWORD kPage = 4096;
  const HANDLE filler = OpenForTheReport(kFiller, GENERIC_WRITE, CREATE_ALWAYS);
  const std::string page(kPage, 'x');
  DWORD written = kPage;
  LONG pages = 0;
  while (::WriteFile(filler, page.data(), kPage, &written, nullptr) && written == kPage) ++pages;
  ASSERT_GT(pages, 1);
  ::SetFilePointer(filler, (pages - 1) * static_cast<LONG>(kPage), nullptr, FILE_BEGIN);
  ASSERT_TRUE(::SetEndOfFile(filler));
  ::CloseHandle(filler);
  const HANDLE output = OpenForTheReport(kOutput, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_TRUE(::WriteFile(output, page.data(), kPage - 100, &written, nullptr));

  const ReportRun run = RunReport("--json", {output});
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.output, "volarik-report: write error: No space left on device\n");
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ASSERT_TRUE(::GetFileAttributesExA(kOutput, GetFileExInfoStandard, &attributes));
  EXPECT_EQ(attributes.nFileSizeLow, kPage) << "the room that was left is used";
}

// The session labels A:, G: and N: outside every ANSI code page (with the
// drives of fixed sizes), and B: with every kind of invisible mark:
// zero-width space, left-to-right and right-to-left marks, line and
// paragraph separators, byte-order mark, right-to-left override and a C1
// control, then an emoji. The case gives B: a disk.
class SessionNames : public ProgramTest {
 protected:
  static constexpr const char* kFolder = "C:\\volarik\\floppy-b";
  void SetUp() override {
    ProgramTest::SetUp();
    settings_key::SetString("floppies", kEin);
    ASSERT_TRUE(::CreateDirectoryA(kFolder, nullptr));
  }
  void TearDown() override {
    ::RemoveDirectoryA(kFolder);
    ProgramTest::TearDown();
  }
};

// The name shown beside each drive letter: the first cell of a list's row,
// or the first word of a table's line, that holds the letter.
std::map<std::string, std::string> NamesByLetter(
    const std::vector<std::vector<std::string>>& rows) {
  std::map<std::string, std::string> names;
  for (const auto& row : rows) {
    for (const std::string& text : row) {
      if (text.size() == 2 && text[1] == ':' && text[0] >= 'A' && text[0] <= 'Z') {
        names.emplace(text, row.front());
      }
    }
  }
  return names;
}

// Each name is shown in full in the window's list and the report's table,
// its invisible marks escaped alike (so that the override cannot reverse the
// row), and exact in the JSON.
TEST_F(SessionNames, ShowInTheListAndTheTableAsTheyAreAndExactInTheJson) {
  struct Case {
    const char* drive;
    const char* shown;  // in the list and the table
    const char* exact;  // in the JSON
    bool fixedSizes;    // labelled only with the drives of fixed sizes
  };
  const char* groesse =
      "Gr\xC3\xB6\xC3\x9F"
      "e";
  const char* daten = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5";
  const char* datenPlatte = "\xE6\x95\xB0\xE6\x8D\xAE\xE7\x9B\x98";
  const Case cases[] = {
      {"A:", groesse, groesse, true},
      {"B:",
       "a\\342\\200\\213b\\342\\200\\216c\\342\\200\\217d\\342\\200\\250e\\342\\200\\251"
       "f\\357\\273\\277g\\342\\200\\256h\\302\\205i\xF0\x9F\x98\x80",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8E"
       "c\xE2\x80\x8F"
       "d\xE2\x80\xA8"
       "e\xE2\x80\xA9"
       "f\xEF\xBB\xBFg\xE2\x80\xAEh\xC2\x85i\xF0\x9F\x98\x80",
       false},
      {"G:", daten, daten, true},
      {"N:", datenPlatte, datenPlatte, true},
  };
  Volarik program;
  ASSERT_TRUE(program.Started());
  const std::map<std::string, std::string> inTheList = NamesByLetter(program.Rows());
  const ReportRun table = RunReport("--english");
  EXPECT_EQ(table.status, 0u);
  const std::map<std::string, std::string> inTheTable = NamesByLetter(WordsOfLines(table.output));
  const ReportRun json = RunReport("--json");
  EXPECT_EQ(json.status, 0u);
  for (const Case& c : cases) {
    if (c.fixedSizes && !DrivesOfFixedSizes()) continue;
    const auto listed = inTheList.find(c.drive);
    ASSERT_NE(listed, inTheList.end()) << c.drive;
    EXPECT_EQ(listed->second, c.shown) << c.drive;
    const auto tabled = inTheTable.find(c.drive);
    ASSERT_NE(tabled, inTheTable.end()) << c.drive << "\n" << table.output;
    EXPECT_EQ(tabled->second, c.shown) << c.drive;
    EXPECT_NE(json.output.find(std::string("\"name\": \"") + c.exact + "\""), std::string::npos)
        << c.drive << "\n"
        << json.output;
  }
}

// Terminal cells of the session's names: two for each character from
// U+1000 on (their CJK and emoji characters), one for any other.
std::size_t CellsOf(const std::string& text) {
  std::size_t cells = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) cells += byte >= 0xE1 ? 2 : 1;
  }
  return cells;
}

// Each row of the table lines up with the header whatever its label: Latin,
// Cyrillic and CJK (with drives of fixed sizes) and B:'s emoji. Its file
// system starts under "Format", and its last figure ends under "free".
TEST_F(SessionNames, EveryRowOfTheTableLinesUpWithTheHeader) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const auto rows = program.Rows();
  const ReportRun table = RunReport("--english");
  EXPECT_EQ(table.status, 0u);
  std::istringstream lines(table.output);
  std::string header;
  std::getline(lines, header);
  const std::size_t formatAt = header.find("Format");
  ASSERT_NE(formatAt, std::string::npos) << table.output;
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << table.output;
    const std::string& name = rows[row][0];
    ASSERT_EQ(line.compare(0, name.size(), name), 0) << line;
    const std::size_t spaces = line.find_first_not_of(' ', name.size()) - name.size();
    EXPECT_EQ(CellsOf(name) + spaces, formatAt) << line;
    EXPECT_EQ(line.compare(name.size() + spaces, rows[row][1].size(), rows[row][1]), 0) << line;
    EXPECT_EQ(CellsOf(line), CellsOf(header)) << line;
  }
}

// The report carries the window's manifest and icon, and a version record
// of its own name with the program's version.
TEST_F(ConsoleReport, CarriesItsVersionRecordIconAndManifest) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(kReportPath, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(::GetFileVersionInfoA(kReportPath, 0, size, record.data()));
  const auto text = [&](const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040704b0\\") + name;
    if (!::VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
      return std::string();
    }
    return std::string(value);
  };
  EXPECT_EQ(text("OriginalFilename"), "volarik-report.exe");
  EXPECT_EQ(text("InternalName"), "volarik-report");
  EXPECT_EQ(text("FileVersion"), VOLARIK_VERSION_TEXT);
  EXPECT_EQ(text("ProductName"), "Volarik");

  const HMODULE image = ::LoadLibraryExA(kReportPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(::FindResourceA(image, MAKEINTRESOURCEA(1), RT_MANIFEST), nullptr);
  EXPECT_NE(::FindResourceA(image, MAKEINTRESOURCEA(IDI_MAIN), RT_GROUP_ICON), nullptr);
  ::FreeLibrary(image);
}

}  // namespace
