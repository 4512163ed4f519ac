#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "fakes/fake_drive_queries.h"
#include "platform/linux/registry_file.h"
#include "platform/linux/settings_asking.h"
#include "shown_name_cases.h"
#include "survey/drive_scan.h"
#include "survey/table_recorder.h"
#include "ui/main_window_rules.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/disk_free_window.h"
#include "ui/qt/painting_wait.h"
#include "ui/usage_bar_layout.h"

namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// How long a case waits for what it expects before it gives up (ms): far
// more than it takes on a busy machine.
constexpr int kGiveUp = 30000;

// C: a fixed disk a quarter full, D: a share without a label.
FakeDriveQueries TwoDrives() {
  FakeDriveQueries drives;
  drives.drives['C'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 30000, 40000}, "SYSTEM");
  drives.drives['D'] =
      FakeDrive(kDriveRemote, ClusterCounts{8, 512, 20000, 40000}, "", "NFS", "\\\\nas\\music\\");
  return drives;
}

QString Cell(const QTreeView& view, int row, int column, int role = Qt::DisplayRole) {
  return view.model()->index(row, column).data(role).toString();
}

std::vector<std::string> HeaderTexts(const QTreeView& view) {
  std::vector<std::string> texts;
  for (int column = 0; column < kColumnCount; ++column) {
    texts.push_back(view.model()->headerData(column, Qt::Horizontal).toString().toStdString());
  }
  return texts;
}

std::vector<std::string> RowTexts(const QTreeView& view, int row) {
  std::vector<std::string> texts;
  for (int column = 0; column < kColumnCount; ++column) {
    texts.push_back(Cell(view, row, column).toStdString());
  }
  return texts;
}

// The list's rows, then the sum row under them.
std::vector<std::vector<std::string>> ShownRows(DiskFreeWindow& window) {
  std::vector<std::vector<std::string>> rows;
  for (QTreeView* view : {&window.DriveList(), &window.SumRow()}) {
    for (int row = 0; row < view->model()->rowCount(); ++row) rows.push_back(RowTexts(*view, row));
  }
  return rows;
}

// Runs `step` once the next modal dialog is open, then lets the test go on
// when the dialog that `open` started has closed.
void WithModalDialog(const std::function<void()>& open,
                     const std::function<void(QWidget& dialog)>& step) {
  bool stepped = false;
  std::function<void()> poll;
  poll = [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) {
      QTimer::singleShot(10, poll);
      return;
    }
    stepped = true;
    step(*dialog);
  };
  QTimer::singleShot(0, poll);
  open();
  EXPECT_TRUE(stepped);
}

// While it lives, closes every modal dialog that opens, and tells whether
// one did.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        closed_ = true;
        dialog->close();
      }
    });
    timer_.start(20);
  }
  bool Closed() const { return closed_; }

 private:
  QTimer timer_;
  bool closed_ = false;
};

template <typename Widget>
Widget& ChildWithText(QWidget& parent, const char* text) {
  for (Widget* child : parent.findChildren<Widget*>()) {
    if (child->text() == QString::fromUtf8(text)) return *child;
  }
  ADD_FAILURE() << "no control reads " << text;
  static Widget none;
  return none;
}

// Starts and shows the window, and returns once its first scan has ended.
void ShowAfterItsFirstScan(DiskFreeWindow& window) {
  bool scanned = false;
  window.OnScanFinished([&scanned] { scanned = true; });
  window.Start();
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&scanned] { return scanned; }, kGiveUp));
  window.OnScanFinished({});
}

class QtWindows : public testing::Test {
 protected:
  QTemporaryDir folder;
  std::string storePath = QDir(folder.path()).filePath("registry.reg").toStdString();
  RegistryFile registry{storePath};
  FakeDriveQueries drives = TwoDrives();
  ProcessState state;

  std::string StoreText() const {
    QFile file(QString::fromStdString(storePath));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  // A window after its first scan.
  std::unique_ptr<DiskFreeWindow> Started() {
    auto window = std::make_unique<DiskFreeWindow>(state, drives, registry);
    ShowAfterItsFirstScan(*window);
    return window;
  }
};

TEST_F(QtWindows, StartInGermanWithColumnsThatFitAndTheScansRows) {
  auto window = Started();
  EXPECT_EQ(window->windowTitle(), "Volarik 1.1b");
  EXPECT_EQ(window->ExitButton().text(), "E&nde");
  EXPECT_EQ(window->ScanButton().text(), "&Ermitteln");
  EXPECT_EQ(window->StatusText().text(), "ok");
  QTreeView& list = window->DriveList();
  EXPECT_THAT(HeaderTexts(list), ElementsAre("Name", "Format", "LW", "insg.", "belegt", "frei"));
  // Without custom widths the columns fit their contents and their headers:
  // no text is cut.
  const std::vector<std::vector<std::string>> shown = ShownRows(*window);
  for (int column = 0; column < kColumnCount; ++column) {
    const int width = list.header()->sectionSize(column);
    EXPECT_GE(width, list.header()->sectionSizeHint(column)) << column;
    for (const std::vector<std::string>& row : shown) {
      const QString text = QString::fromStdString(row[column]);
      EXPECT_GE(width, list.fontMetrics().horizontalAdvance(text)) << column << " " << row[column];
    }
  }
  // The sum row under the list, in its columns.
  EXPECT_EQ(window->SumRow().header()->sectionSize(3), list.header()->sectionSize(3));

  FakeDriveQueries same = TwoDrives();
  TableRecorder expected;
  UsageTotals totals;
  RunDriveScan(same, expected, AppSettings{}, totals);
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t row = 0; row < 3; ++row) {
    const auto& cells = expected.rows[row].cells;
    EXPECT_EQ(shown[row], std::vector<std::string>(cells.begin(), cells.end()));
  }
  EXPECT_EQ(list.model()->rowCount(), 2);
  EXPECT_THAT(shown[1], ElementsAre("music", "NFS", "D:", "156", "78", "78"));
  // The first start writes the six default widths.
  EXPECT_THAT(StoreText(), HasSubstr("\"spalte0\"=dword:0000005a\n"));
}

TEST_F(QtWindows, StartInEnglishWithTheStoredWidths) {
  auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  ASSERT_TRUE(key);
  key->SetValue("sprache", 1, reinterpret_cast<const std::uint8_t*>("englisch\0\0"), 11);
  key->SetValue("spaltenbreite", 1, reinterpret_cast<const std::uint8_t*>("ein\0\0\0\0\0\0\0\0"),
                11);
  const std::uint8_t wide[4] = {200, 0, 0, 0};
  key->SetValue("spalte0", 4, wide, 4);
  key.reset();

  auto window = Started();
  EXPECT_EQ(window->ExitButton().text(), "&Exit");
  EXPECT_EQ(window->ScanButton().text(), "&New");
  EXPECT_THAT(HeaderTexts(window->DriveList()),
              ElementsAre("Name", "Format", "Dr", "total", "used", "free"));
  const int dpi = WidthDpiOfFont(BaseUnitsOf(window->font()).x);
  EXPECT_EQ(window->DriveList().header()->sectionSize(0), (200 * dpi + 48) / 96);
}

// The language the window starts with (on Linux the locale's) holds while
// none is stored, in the window and in the Config dialog; a stored one wins.
TEST_F(QtWindows, TheStartingLanguageHoldsUntilOneIsStored) {
  state.settings.language = Language::English;
  auto window = Started();
  EXPECT_EQ(window->ExitButton().text(), "&Exit");
  WithModalDialog([&] { window->ConfigButton().click(); },
                  [](QWidget& dialog) {
                    EXPECT_TRUE(ChildWithText<QCheckBox>(dialog, "english").isChecked());
                    ChildWithText<QPushButton>(dialog, "Cancel").click();
                  });
  window.reset();

  auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  key->SetValue("sprache", 1, reinterpret_cast<const std::uint8_t*>("deutsch\0\0\0"), 11);
  key.reset();
  state = ProcessState{};
  state.settings.language = Language::English;
  window = Started();
  EXPECT_EQ(window->ExitButton().text(), "E&nde");
}

TEST_F(QtWindows, OptionsRelabelOnEnglishAndOkStoresAllFour) {
  auto window = Started();
  WithModalDialog([&] { window->ConfigButton().click(); },
                  [](QWidget& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Volarik - config");
                    // Whole labels in the desktop's font, inside the dialog.
                    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                      EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
                      EXPECT_LE(box->geometry().right(), dialog.width());
                    }
                    QCheckBox& english = ChildWithText<QCheckBox>(dialog, "Englisch");
                    ChildWithText<QCheckBox>(dialog, "UNC Namen für Netzlaufwerke");
                    english.click();
                    ChildWithText<QCheckBox>(dialog, "UNC names for network drives").click();
                    ChildWithText<QCheckBox>(dialog, "check for floppies");
                    ChildWithText<QPushButton>(dialog, "OK").click();
                  });
  const std::string after = StoreText();
  EXPECT_THAT(after, HasSubstr("\"sprache\"=hex(1):65,6e,67,6c,69,73,63,68,00,00,00\n"));
  EXPECT_THAT(after, HasSubstr("\"netznamen\"=hex(1):65,69,6e,00,00,00,00,00,00,00,00\n"));
  EXPECT_THAT(after, HasSubstr("\"floppies\"=hex(1):61,75,73,00,00,00,00,00,00,00,00\n"));
  EXPECT_THAT(after, HasSubstr("\"spaltenbreite\"=hex(1):61,75,73,00,00,00,00,00,00,00,00\n"));
  // Relabelled, and scanned again for the UNC names.
  EXPECT_EQ(window->ExitButton().text(), "&Exit");
  EXPECT_EQ(HeaderTexts(window->DriveList())[2], "Dr");
  EXPECT_EQ(Cell(window->DriveList(), 1, 2), "\\\\nas\\music\\");
}

// Starts the window with `closer` taking every message box's text into
// `messages` and closing the box; returns after the first scan and the first
// message.
void StartTakingMessages(DiskFreeWindow& window, QTimer& closer,
                         std::vector<std::string>& messages) {
  QObject::connect(&closer, &QTimer::timeout, [&messages] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      messages.push_back(box->text().toStdString());
      box->accept();
    }
  });
  closer.start(10);
  bool scanned = false;
  window.OnScanFinished([&scanned] { scanned = true; });
  window.Start();
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return scanned && !messages.empty(); }, kGiveUp));
  window.OnScanFinished({});
}

// A store that cannot be written is said, with its path and reason, at the
// start and after OK; the chosen options hold while the window runs.
TEST_F(QtWindows, ASettingsFileThatCannotBeWrittenIsSaidAndTheOptionsHold) {
  RegistryFile nowhere("/proc/volarik/registry.reg");
  DiskFreeWindow window(state, drives, nowhere);
  std::vector<std::string> messages;
  QTimer closer;
  StartTakingMessages(window, closer, messages);
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages.front(), HasSubstr("/proc/volarik/registry.reg: "));
  messages.clear();

  // The Config dialog, then the message box after its OK.
  bool optionsSeen = false;
  QTimer options;
  QObject::connect(&options, &QTimer::timeout, [&optionsSeen] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || optionsSeen || qobject_cast<QMessageBox*>(dialog) != nullptr) return;
    optionsSeen = true;
    ChildWithText<QCheckBox>(*dialog, "Englisch").click();
    ChildWithText<QPushButton>(*dialog, "OK").click();
  });
  options.start(10);
  window.ConfigButton().click();
  options.stop();
  closer.stop();
  EXPECT_TRUE(optionsSeen);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages.front(), AllOf(HasSubstr("The settings could not be stored:"),
                                      HasSubstr("/proc/volarik/registry.reg: ")));
  EXPECT_EQ(window.ExitButton().text(), "&Exit");
}

// The askers this process started that have not ended.
int StuckAskersOfThisProcess() {
  int stuck = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(stat.readAll());
    const QStringList after = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
    stuck += text.contains(QStringLiteral("(volarik-asker)")) && after.size() > 1 &&
             after[0] != QStringLiteral("Z") && after[1].toInt() == ::getpid();
  }
  return stuck;
}

// A window over a store whose file system does not answer, written (and
// read, with a reader) by the asker under the deadline: at the start, after
// OK and on Exit the window says that the settings' file system does not
// answer and goes on, and Exit still closes it. The first call's asker holds
// the file's claim: the later ones leave it to that one, and make no call of
// their own.
void ExpectEveryStoreSaidAndTheWindowGoesOn(ProcessState& state, DriveQueries& drives,
                                            RegistryFile& store, const std::string& path) {
  DiskFreeWindow window(state, drives, store);
  std::vector<std::string> messages;
  QTimer closer;
  const std::string said = "The settings could not be stored:\n" + path +
                           ": its file system does not answer; the settings are not stored";
  StartTakingMessages(window, closer, messages);
  EXPECT_THAT(messages, Each(HasSubstr(path + ": its file system does not answer")));
  messages.clear();
  WithModalDialog([&] { window.ConfigButton().click(); },
                  [](QWidget& dialog) {
                    ChildWithText<QCheckBox>(dialog, "Englisch").click();
                    ChildWithText<QPushButton>(dialog, "OK").click();
                  });
  EXPECT_THAT(messages, ElementsAre(said));
  EXPECT_EQ(window.ExitButton().text(), "&Exit");
  messages.clear();
  window.resize(window.size() + QSize(31, 17));
  window.ExitButton().click();
  EXPECT_THAT(messages, ElementsAre(said));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(StuckAskersOfThisProcess(), 1);
}

// A store whose rewrite does not end (its lock held, as by a writer stuck on
// a server that stopped answering) is left untouched; once the lock is
// given up, the rewrite left to the asker ends.
TEST_F(QtWindows, ASettingsWriteThatDoesNotEndIsSaidAndTheWindowGoesOn) {
  auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  key->SetValue("sprache", 1, reinterpret_cast<const std::uint8_t*>("deutsch\0\0\0\0"), 11);
  key.reset();
  const std::string before = StoreText();
  const int lock = ::open((storePath + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  RegistryFile asked(storePath, {}, SettingsWriterWithinDeadline(VOLARIK_ASKER));
  ExpectEveryStoreSaidAndTheWindowGoesOn(state, drives, asked, storePath);
  EXPECT_EQ(StoreText(), before);
  ::close(lock);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StoreText() != before; }, kGiveUp));
}

// A home folder on a server that stopped answering every request, lookups
// included: the folder named by VOLARIK_DEAD_HOME, where the case of the
// window on a dead server (dead-home-case) runs this one, disabled
// elsewhere. Nothing of it is looked at from here.
TEST_F(QtWindows, DISABLED_AHomeOnADeadServerIsSaidAndTheWindowGoesOn) {
  const char* home = std::getenv("VOLARIK_DEAD_HOME");
  ASSERT_NE(home, nullptr) << "run by dead-home-case, over a dead server";
  const std::string path = std::string(home) + "/.config/volarik/registry.reg";
  RegistryFile asked(path, SettingsReaderWithinDeadline(VOLARIK_ASKER),
                     SettingsWriterWithinDeadline(VOLARIK_ASKER));
  ExpectEveryStoreSaidAndTheWindowGoesOn(state, drives, asked, path);
}

// A missing asker is said by its path, once, and the settings stay usable.
TEST_F(QtWindows, AnAskerThatCannotStartIsSaidByItsPath) {
  for (const Language language : {Language::German, Language::English}) {
    state = ProcessState{};
    state.settings.language = language;
    DiskFreeWindow window(state, drives, registry);
    window.SayAskerNotStarted("/opt/volarik/volarik-asker: No such file or directory");
    std::vector<std::string> messages;
    QTimer closer;
    StartTakingMessages(window, closer, messages);
    QTest::qWait(50);
    EXPECT_THAT(messages,
                ElementsAre(std::string(language == Language::German
                                            ? "Das Programm, das die Laufwerke abfragt, startet "
                                              "nicht:"
                                            : "The program that asks the drives does not start:") +
                            "\n/opt/volarik/volarik-asker: No such file or directory"));
  }
}

TEST_F(QtWindows, OptionsCancelStoresNothing) {
  auto window = Started();
  const std::string before = StoreText();
  WithModalDialog([&] { window->ConfigButton().click(); },
                  [](QWidget& dialog) {
                    ChildWithText<QCheckBox>(dialog, "Englisch").click();
                    ChildWithText<QPushButton>(dialog, "Cancel").click();
                  });
  EXPECT_EQ(StoreText(), before);
  EXPECT_EQ(window->ExitButton().text(), "E&nde");
}

struct EndingCase {
  const char* name;
  std::function<void(DiskFreeWindow&)> end;
  bool storesWidths;
};

std::string Dword(int value) {
  return QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0')).toStdString();
}

// Every way of closing keeps the window's size; Exit and Ctrl+Q, which end
// as Exit does, keep the widths too.
TEST_F(QtWindows, EveryWayOfClosingKeepsTheSizeAndExitTheWidths) {
  const EndingCase cases[] = {
      {"Exit", [](DiskFreeWindow& window) { window.ExitButton().click(); }, true},
      {"Ctrl+Q",
       [](DiskFreeWindow& window) { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); },
       true},
      {"Escape", [](DiskFreeWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); }, false},
      {"close box", [](DiskFreeWindow& window) { window.close(); }, false},
  };
  for (const EndingCase& c : cases) {
    std::remove(storePath.c_str());
    auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
    key->SetValue("spaltenbreite", 1, reinterpret_cast<const std::uint8_t*>("ein\0\0\0\0\0\0\0\0"),
                  11);
    key.reset();
    auto window = Started();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kGiveUp));
    const int dpi = WidthDpiOfFont(BaseUnitsOf(window->font()).x);
    window->DriveList().header()->resizeSection(1, (77 * dpi + 48) / 96);
    const QSize resized = window->size() + QSize(31, 17);
    window->resize(resized);
    c.end(*window);
    EXPECT_FALSE(window->isVisible()) << c.name;
    EXPECT_THAT(StoreText(), AllOf(HasSubstr("\"fensterbreite\"=" + Dword(resized.width()) + "\n"),
                                   HasSubstr("\"fensterhoehe\"=" + Dword(resized.height()) + "\n")))
        << c.name;
    const std::string widths = "\"spalte1\"=dword:0000004d\n";
    if (c.storesWidths) {
      EXPECT_THAT(StoreText(), HasSubstr(widths)) << c.name;
    } else {
      EXPECT_THAT(StoreText(), Not(HasSubstr(widths))) << c.name;
    }
  }
}

// A stored size larger than the screen shows the whole window on the
// screen, and stays stored while the user does not resize.
TEST_F(QtWindows, AStoredSizeLargerThanTheScreenIsFittedToIt) {
  auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  const std::uint8_t wide[4] = {0x88, 0x13, 0, 0};  // 5000
  const std::uint8_t tall[4] = {0xA0, 0x0F, 0, 0};  // 4000
  key->SetValue("fensterbreite", 4, wide, 4);
  key->SetValue("fensterhoehe", 4, tall, 4);
  key.reset();
  auto window = Started();
  QTest::qWait(50);
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  for (QWidget* control : {static_cast<QWidget*>(&window->ExitButton()),
                           static_cast<QWidget*>(&window->StatusText())}) {
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(available.contains(onScreen));
  }
  window->ExitButton().click();
  EXPECT_THAT(StoreText(), HasSubstr("\"fensterbreite\"=dword:00001388\n"));
}

TEST_F(QtWindows, InfoOpensTheAboutBox) {
  auto window = Started();
  WithModalDialog([&] { window->InfoButton().click(); },
                  [](QWidget& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Info");
                    ChildWithText<QLabel>(dialog, "Version 1.11");
                    ChildWithText<QLabel>(dialog, "Drive space for Linux");
                    for (QLabel* label : dialog.findChildren<QLabel*>()) {
                      EXPECT_FALSE(label->text().contains(QStringLiteral("Windows")))
                          << label->text().toStdString();
                    }
                    ChildWithText<QLabel>(dialog, "Darf ohne Einschränkung weitergegeben werden.");
                    auto* picture = dialog.findChild<QLabel*>("picture");
                    ASSERT_NE(picture, nullptr);
                    EXPECT_EQ(picture->pixmap().size(), QSize(67, 66));
                    ChildWithText<QPushButton>(dialog, "OK").click();
                  });
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A release of the left button on the window's margins, between and below
// its controls, opens nothing.
TEST_F(QtWindows, AClickOnTheMarginsOpensNothing) {
  auto window = Started();
  const QRect list = window->DriveList().geometry().united(window->SumRow().geometry());
  const QRect scan = window->ScanButton().geometry();
  const QRect info = window->InfoButton().geometry();
  const QPoint margins[] = {
      {2, 2},
      {list.left() + 2, list.top() - 2},
      {list.left() + 4, list.bottom() + 3},
      {(scan.right() + info.left()) / 2, scan.center().y()},
      {scan.left() + 2, window->height() - 2},
  };
  const ModalCloser closer;
  for (const QPoint& point : margins) {
    ASSERT_EQ(window->childAt(point), nullptr) << point.x() << "," << point.y();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, point);
  }
  QTest::qWait(100);
  EXPECT_FALSE(closer.Closed());
}

// Green above red inside the frame, the red part used / total of the bar's
// height as the sum row gives them; the frame's border neither.
TEST_F(QtWindows, TheBarSplitsAsTheSumRowSays) {
  auto window = Started();
  const std::int64_t total = Cell(window->SumRow(), 0, 3).toLongLong();
  const std::int64_t used = Cell(window->SumRow(), 0, 4).toLongLong();
  ASSERT_GT(total, 0);
  const QImage picture = window->grab().toImage();
  const QRect inside = window->UsageFrame().contentsRect().translated(window->UsageFrame().pos());
  const int redRows = static_cast<int>(inside.height() * used / total);
  ASSERT_GT(redRows, 0);
  ASSERT_LT(redRows, inside.height());
  const QColor green(0, 255, 0), red(255, 0, 0);
  for (int x = inside.left(); x <= inside.right(); ++x) {
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      const QColor expected = y <= inside.bottom() - redRows ? green : red;
      ASSERT_EQ(picture.pixelColor(x, y), expected) << x << "," << y;
    }
  }
  const QColor border = picture.pixelColor(inside.left() - 1, inside.top());
  EXPECT_NE(border, green);
  EXPECT_NE(border, red);
}

// Enter presses the button that has the focus, and Ende only while no
// other button has it.
TEST_F(QtWindows, EnterPressesTheFocusedButton) {
  struct Case {
    const char* name;
    QPushButton& (DiskFreeWindow::*button)();
    bool opensADialog;
    bool ends;
  };
  const Case cases[] = {{"Ermitteln", &DiskFreeWindow::ScanButton, false, false},
                        {"Info", &DiskFreeWindow::InfoButton, true, false},
                        {"Config", &DiskFreeWindow::ConfigButton, true, false},
                        {"Ende", &DiskFreeWindow::ExitButton, false, true}};
  for (const Case& c : cases) {
    auto window = Started();
    const std::size_t queriesBefore = drives.queries.size();
    QPushButton& button = (*window.*c.button)();
    button.setFocus();
    const ModalCloser closer;
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(closer.Closed(), c.opensADialog) << c.name;
    EXPECT_EQ(window->isVisible(), !c.ends) << c.name;
    EXPECT_EQ(drives.queries.size() > queriesBefore, std::string(c.name) == "Ermitteln") << c.name;
  }
}

// Asking on a thread of its own that, while `held`, lasts until the case
// lets it go (or a generous bound passes), as with a mount that does not
// answer.
class SlowDrives : public FakeDriveQueries {
 public:
  int scans = 0;
  std::atomic<bool> held = false;
  DriveAnswerTable AskDrives(int firstDrive) override {
    ++scans;
    RunWhilePainting([this] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGiveUp);
      while (held && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    return FakeDriveQueries::AskDrives(firstDrive);
  }
};

// During a scan clicks and keys are dropped, not queued for later, and
// Escape still closes the window at once.
TEST_F(QtWindows, DuringAScanInputIsDroppedAndEscapeClosesAtOnce) {
  SlowDrives slow;
  slow.drives = drives.drives;
  DiskFreeWindow window(state, slow, registry);
  ShowAfterItsFirstScan(window);
  const ModalCloser closer;
  bool hiddenDuringTheScan = false;
  bool endedDuringTheScan = false;
  window.OnClosedDuringScan([&] { endedDuringTheScan = true; });
  // The input comes while the scan is held, which ends only after it.
  slow.held = true;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < 5; ++i) QTest::mouseClick(&window.ScanButton(), Qt::LeftButton);
    window.InfoButton().setFocus();
    QTest::keyClick(&window.InfoButton(), Qt::Key_Return);
    QTest::mouseClick(&window.ConfigButton(), Qt::LeftButton);
    QTest::mouseClick(&window.ExitButton(), Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    hiddenDuringTheScan = !window.isVisible();
    slow.held = false;
  });
  window.ScanButton().click();
  QTest::qWait(100);
  EXPECT_TRUE(hiddenDuringTheScan);
  EXPECT_TRUE(endedDuringTheScan);
  EXPECT_EQ(slow.scans, 2);
  EXPECT_FALSE(closer.Closed());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_THAT(StoreText(), Not(HasSubstr("\"spalte0\"=dword:0000005b")));
}

// A larger window gives the list and the bar the room; the buttons keep to
// the bottom, the bar and the status to the right.
TEST_F(QtWindows, GrowsTheListAndTheBarWithTheWindow) {
  auto window = Started();
  const QRect list = window->DriveList().geometry();
  const QRect bar = window->UsageFrame().geometry();
  const QRect exit = window->ExitButton().geometry();
  window->resize(window->size() + QSize(200, 100));
  EXPECT_EQ(window->DriveList().geometry(), list.adjusted(0, 0, 200, 100));
  EXPECT_EQ(window->UsageFrame().geometry(), bar.adjusted(200, 0, 200, 100));
  EXPECT_EQ(window->ExitButton().geometry(), exit.translated(0, 100));
  window->resize(window->size() - QSize(400, 200));
  EXPECT_EQ(window->DriveList().geometry(), list);  // no smaller than the template
}

// The size is stored with Exit, beside the options, and the next start
// takes it; a window left at its size writes nothing of it.
TEST_F(QtWindows, TheNextStartTakesTheSizeOfTheLastExit) {
  auto window = Started();
  const QSize templateSize = window->size();
  const int listWidth = window->DriveList().width();
  window->ExitButton().click();
  EXPECT_THAT(StoreText(), Not(HasSubstr("fenster")));

  window = Started();
  window->resize(templateSize + QSize(211, 97));
  window->ExitButton().click();
  const auto hex = [](int value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
  };
  EXPECT_THAT(
      StoreText(),
      AllOf(HasSubstr("\"fensterbreite\"=dword:" + hex(templateSize.width() + 211).toStdString()),
            HasSubstr("\"fensterhoehe\"=dword:" + hex(templateSize.height() + 97).toStdString())));

  window = Started();
  EXPECT_EQ(window->size(), templateSize + QSize(211, 97));
  EXPECT_EQ(window->DriveList().width(), listWidth + 211);
}

// Drives the table cannot all show, one of them named with a
// right-to-left override.
class CrowdedDrives : public FakeDriveQueries {
 public:
  int LeftOut() const override { return 976; }
  std::string DriveSource(const std::string&) override { return "/dev/sdb1"; }
};

// The status says how many are left out, and a bidi control in a name is
// shown as escapes, so that "rlo-\u202egpj.exe" cannot read "rlo-exe.jpg".
TEST_F(QtWindows, SaysWhatIsLeftOutAndShowsBidiControlsEscaped) {
  CrowdedDrives crowded;
  crowded.drives['C'] =
      FakeDrive(kDriveFixed, ClusterCounts{8, 512, 30000, 40000}, "rlo-\xE2\x80\xAEgpj.exe");
  DiskFreeWindow window(state, crowded, registry);
  ShowAfterItsFirstScan(window);
  EXPECT_EQ(window.StatusText().text(), "ok +976");
  EXPECT_EQ(window.StatusText().toolTip(), "976 weitere Dateisysteme nicht gezeigt");
  EXPECT_EQ(Cell(window.DriveList(), 0, 0), "rlo-\\342\\200\\256gpj.exe");
  EXPECT_EQ(Cell(window.DriveList(), 0, 2, Qt::ToolTipRole), "C:\n/dev/sdb1\nNTFS");
}

// A mount point of 115 characters beside figures of 100 TiB.
class LongMountDrives : public FakeDriveQueries {
 public:
  static std::string LongMount() { return "/srv/" + std::string(100, 'a') + "/tail-end"; }
  std::string DriveName(std::string root) override {
    return root[0] == 'C' ? LongMount() : FakeDriveQueries::DriveName(std::move(root));
  }
};

// Every figure cell of the list's rows and of the sum row lies whole
// inside its view's visible part, its text uncut; the sum row inside the
// window.
void ExpectFiguresInView(DiskFreeWindow& window, const char* when) {
  for (QTreeView* view : {&window.DriveList(), &window.SumRow()}) {
    const QRect viewport = view->viewport()->rect();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      for (int column = kFirstFigureColumn; column < kColumnCount; ++column) {
        const QModelIndex index = view->model()->index(row, column);
        const QRect cell = view->visualRect(index);
        // The list's rows in width (it scrolls to them in height), the sum
        // row whole.
        EXPECT_TRUE(cell.left() >= viewport.left() && cell.right() <= viewport.right())
            << when << " row " << row << " column " << column;
        if (view == &window.SumRow()) {
          EXPECT_TRUE(viewport.contains(cell)) << when << " sum column " << column;
        }
        EXPECT_GE(cell.width(), view->fontMetrics().horizontalAdvance(index.data().toString()))
            << when << " row " << row << " column " << column;
      }
    }
  }
  QTreeView& sums = window.SumRow();
  ASSERT_EQ(sums.model()->rowCount(), 1) << when;
  for (int column = 0; column < kColumnCount; ++column) {
    const QRect cell = sums.visualRect(sums.model()->index(0, column));
    const QRect inWindow(sums.viewport()->mapTo(&window, cell.topLeft()), cell.size());
    EXPECT_TRUE(window.rect().contains(inWindow)) << when << " sum column " << column;
  }
  EXPECT_TRUE(sums.isVisible()) << when;
}

// At 1× and with a font twice as large, at the window's least size and
// larger, and after OK in the Config dialog: the figures and the sums stay
// in view, the long mount point is shortened and its tooltip keeps it whole.
TEST_F(QtWindows, ALongMountPointLeavesEveryFigureInView) {
  const QFont original = QApplication::font();
  for (const int scale : {1, 2}) {
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * scale);
    QApplication::setFont(font);
    LongMountDrives longMount;
    longMount.drives['C'] =
        FakeDrive(kDriveFixed, FoldIntoClusterCounts(4096, 26843545600ull, 0), "SYSTEM-LABEL");
    longMount.drives['D'] = drives.drives['D'];
    DiskFreeWindow window(state, longMount, registry);
    ShowAfterItsFirstScan(window);
    QTreeView& list = window.DriveList();
    ASSERT_EQ(Cell(list, 0, 2).toStdString(), LongMountDrives::LongMount());
    EXPECT_EQ(Cell(list, 0, 2, Qt::ToolTipRole).split(QLatin1Char('\n')).front().toStdString(),
              LongMountDrives::LongMount());
    ExpectFiguresInView(window, scale == 1 ? "1x" : "2x");
    EXPECT_LT(list.header()->sectionSize(2),
              list.fontMetrics().horizontalAdvance(Cell(list, 0, 2)));
    window.resize(window.size() + QSize(150, 40));
    ExpectFiguresInView(window, "wider");

    WithModalDialog([&] { window.ConfigButton().click(); },
                    [](QWidget& dialog) {
                      ChildWithText<QCheckBox>(dialog, "Englisch").click();
                      ChildWithText<QPushButton>(dialog, "OK").click();
                    });
    ExpectFiguresInView(window, "after OK");
    // The name column too fits its contents again.
    EXPECT_GE(list.header()->sectionSize(0),
              list.fontMetrics().horizontalAdvance(Cell(list, 0, 0)));
    std::remove(storePath.c_str());
    state = ProcessState{};
  }
  QApplication::setFont(original);
}

// The mount points of the rows as shown, the sum row's empty one last.
std::vector<std::string> ShownDrives(DiskFreeWindow& window) {
  std::vector<std::string> drives;
  for (const std::vector<std::string>& row : ShownRows(window)) drives.push_back(row[2]);
  return drives;
}

void ClickHeader(QTreeView& list, int column) {
  QHeaderView& header = *list.header();
  const QPoint centre(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                      header.height() / 2);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

// Sixty mounts, more than the list shows at once, of growing sizes.
class SixtyMounts : public FakeDriveQueries {
 public:
  std::vector<ListedDrive> ListDrives(int) override {
    std::vector<ListedDrive> listed;
    for (std::uint32_t mount = 1; mount <= 60; ++mount) {
      DriveAnswers answers;
      answers.rootOpens = true;
      answers.type = kDriveFixed;
      answers.counts = ClusterCounts{8, 512, 1000 * mount, 4000 * mount};
      answers.volume = VolumeTexts{"data" + std::to_string(mount), "ext4"};
      listed.push_back({"/mnt/m" + std::to_string(mount), answers});
    }
    return listed;
  }
  std::string DriveName(std::string root) override { return root; }
};

// With more rows than the list shows, the sum row stays in view under it,
// in the list's columns, at 1x and 2x: at either end of the list, sorted
// either way, and with widths of the user's own scrolled sideways with it.
TEST_F(QtWindows, TheSumRowStaysInViewWithSixtyMounts) {
  SixtyMounts same;
  TableRecorder expected;
  UsageTotals totals;
  RunDriveScan(same, expected, AppSettings{}, totals);
  const std::vector<std::string> sums(expected.rows.back().cells.begin(),
                                      expected.rows.back().cells.end());
  struct Case {
    int scale;
    bool ownWidths;
  };
  const QFont original = QApplication::font();
  for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}}) {
    const std::string name = std::to_string(c.scale) + (c.ownWidths ? "x own widths" : "x");
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * c.scale);
    QApplication::setFont(font);
    std::remove(storePath.c_str());
    if (c.ownWidths) {
      auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
      key->SetValue("spaltenbreite", 1,
                    reinterpret_cast<const std::uint8_t*>("ein\0\0\0\0\0\0\0\0"), 11);
      const std::uint8_t wide[4] = {0x84, 0x03, 0, 0};  // 900
      key->SetValue("spalte0", 4, wide, 4);
    }
    state = ProcessState{};
    SixtyMounts many;
    DiskFreeWindow window(state, many, registry);
    ShowAfterItsFirstScan(window);
    QTreeView& list = window.DriveList();
    ASSERT_EQ(list.model()->rowCount(), 60) << name;
    EXPECT_TRUE(list.verticalScrollBar()->isVisible()) << name;
    EXPECT_EQ(list.horizontalScrollBar()->isVisible(), c.ownWidths) << name;
    const std::function<void()> steps[] = {
        [] {},
        [&list] { list.scrollToBottom(); },
        [&list] { ClickHeader(list, 3); },
        [&list] { ClickHeader(list, 3); },
        [&list] { list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum()); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
      steps[step]();
      QApplication::processEvents();
      const std::string when = name + " step " + std::to_string(step);
      EXPECT_EQ(RowTexts(window.SumRow(), 0), sums) << when;
      if (!c.ownWidths) ExpectFiguresInView(window, when.c_str());
      EXPECT_TRUE(window.SumRow().isVisible()) << when;
      EXPECT_GE(window.SumRow().geometry().top(), list.geometry().bottom()) << when;
      EXPECT_LE(window.SumRow().geometry().bottom(), window.UsageFrame().geometry().bottom())
          << when;
      // Each sum under its column, wherever the list is scrolled to.
      const int top = list.indexAt(QPoint(1, 1)).row();
      for (int column = 0; column < kColumnCount; ++column) {
        const QRect cell = list.visualRect(list.model()->index(top, column));
        const QRect sum = window.SumRow().visualRect(window.SumRow().model()->index(0, column));
        EXPECT_EQ(list.viewport()->mapTo(&window, cell.topLeft()).x(),
                  window.SumRow().viewport()->mapTo(&window, sum.topLeft()).x())
            << when << " column " << column;
        EXPECT_EQ(cell.width(), sum.width()) << when << " column " << column;
      }
    }
  }
  std::remove(storePath.c_str());
  QApplication::setFont(original);
}

// A click on a header sorts by its column, figures as numbers, a second
// click reverses; the sum row stays last, and the order holds for the next
// scans.
TEST_F(QtWindows, AHeaderClickSortsAndTheOrderLastsOverScans) {
  drives.drives.clear();
  drives.drives['C'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 100, 40000}, "zeta", "ext4");
  drives.drives['D'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 0, 9000}, "Alpha", "xfs");
  drives.drives['E'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 5000, 100000}, "beta", "btrfs");
  auto window = Started();
  QTreeView& list = window->DriveList();
  ASSERT_THAT(ShownDrives(*window), ElementsAre("C:", "D:", "E:", ""));
  const int formatWidth = list.header()->sectionSize(1);
  // 9000 before 40000 before 100000 clusters: numbers, not texts.
  ClickHeader(list, 3);
  EXPECT_THAT(ShownDrives(*window), ElementsAre("D:", "C:", "E:", ""));
  // The sort indicator's room is the sorted column's alone.
  EXPECT_EQ(list.header()->sectionSize(1), formatWidth);
  EXPECT_GE(list.header()->sectionSize(3), list.header()->sectionSizeHint(3));
  ClickHeader(list, 3);
  EXPECT_THAT(ShownDrives(*window), ElementsAre("E:", "C:", "D:", ""));
  ClickHeader(list, 0);
  EXPECT_THAT(ShownDrives(*window), ElementsAre("D:", "E:", "C:", ""));
  EXPECT_EQ(list.header()->sortIndicatorSection(), 0);
  EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);

  // F5 scans again, in the order chosen; a drive that comes finds its place.
  drives.drives['F'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 1, 2}, "Delta", "vfat");
  const std::size_t before = drives.queries.size();
  bool scanned = false;
  window->OnScanFinished([&scanned] { scanned = true; });
  QTest::keyClick(window.get(), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&scanned] { return scanned; }, kGiveUp));
  EXPECT_GT(drives.queries.size(), before);
  EXPECT_THAT(ShownDrives(*window), ElementsAre("D:", "E:", "F:", "C:", ""));
  // The left-button rule counts rows as shown.
  EXPECT_EQ(Cell(list, 0, 0), "Alpha");
}

// Every header sorts both ways by its own column: drives that tie keep
// their table order in both directions, a drive without figures comes after
// those with figures either way, the sum row stays last.
TEST_F(QtWindows, EveryHeaderSortsBothWaysTiesInTableOrder) {
  drives.drives.clear();
  // C and D tie in every column but the drive's; G's file system ties C's
  // but for its case; E has no figures, E and F no name.
  drives.drives['C'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 100, 40000}, "same", "ext4");
  drives.drives['D'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 100, 40000}, "same", "ext4");
  drives.drives['E'] = FakeDrive(kDriveFixed, std::nullopt, "", "");
  drives.drives['F'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 90000, 100000}, "", "xfs");
  drives.drives['G'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 8000, 9000}, "Alpha", "EXT4");
  auto window = Started();
  QTreeView& list = window->DriveList();
  struct Case {
    int column;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
  };
  const Case cases[] = {
      {0, {"E:", "F:", "G:", "C:", "D:", ""}, {"C:", "D:", "G:", "E:", "F:", ""}},
      {1, {"E:", "G:", "C:", "D:", "F:", ""}, {"F:", "C:", "D:", "G:", "E:", ""}},
      {2, {"C:", "D:", "E:", "F:", "G:", ""}, {"G:", "F:", "E:", "D:", "C:", ""}},
      {3, {"G:", "C:", "D:", "F:", "E:", ""}, {"F:", "C:", "D:", "G:", "E:", ""}},
      {4, {"G:", "F:", "C:", "D:", "E:", ""}, {"C:", "D:", "F:", "G:", "E:", ""}},
      {5, {"C:", "D:", "G:", "F:", "E:", ""}, {"F:", "G:", "C:", "D:", "E:", ""}},
  };
  for (const Case& sorted : cases) {
    ClickHeader(list, sorted.column);
    EXPECT_EQ(ShownDrives(*window), sorted.ascending) << sorted.column;
    ClickHeader(list, sorted.column);
    EXPECT_EQ(ShownDrives(*window), sorted.descending) << sorted.column;
  }
}

// Counts the paints of a list that show rows.
class PaintsWithRows : public QObject {
 public:
  explicit PaintsWithRows(QTreeView& list) : list_(list) {
    list.viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && list_.model()->rowCount() > 0) ++count;
    return false;
  }
  int count = 0;

 private:
  QTreeView& list_;
};

// A scan's list is told of once the list has painted its rows, then only
// again after the next scan, once painted: never while nothing shows them.
TEST_F(QtWindows, TheFilledListIsToldOnceItHasPaintedTheRows) {
  DiskFreeWindow window(state, drives, registry);
  QTreeView& list = window.DriveList();
  const PaintsWithRows paints(list);
  std::vector<int> toldAfterPaints;
  std::vector<std::string> toldRows;
  window.OnFilledListPainted([&] {
    toldAfterPaints.push_back(paints.count);
    toldRows.push_back(Cell(list, list.model()->rowCount() - 1, 2).toStdString());
  });
  ShowAfterItsFirstScan(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toldAfterPaints.empty(); }, kGiveUp));
  EXPECT_GE(toldAfterPaints[0], 1);
  EXPECT_EQ(toldRows[0], "D:");

  // A scan whose rows the list cannot paint yet is not told of.
  drives.drives['E'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 1, 2}, "NEW", "vfat");
  list.viewport()->setUpdatesEnabled(false);
  const int paintsBefore = paints.count;
  window.Rescan();
  ASSERT_EQ(list.model()->rowCount(), 3);
  QTest::qWait(200);
  EXPECT_EQ(toldAfterPaints.size(), 1u);
  list.viewport()->setUpdatesEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return toldAfterPaints.size() > 1; }, kGiveUp));
  EXPECT_GT(toldAfterPaints[1], paintsBefore);
  EXPECT_EQ(toldRows[1], "E:");
  QTest::qWait(200);
  EXPECT_EQ(toldAfterPaints.size(), 2u);
}

// The call before the window's first text finds its controls made and not
// yet placed; they are placed after it as without it.
TEST_F(QtWindows, TheCallBeforeTheFirstTextFindsTheControlsMadeAndNotYetPlaced) {
  int calls = 0;
  std::vector<QRect> placesThen;
  DiskFreeWindow window(state, drives, registry, [&] {
    ++calls;
    for (QWidget* made : QApplication::topLevelWidgets()) {
      for (const QPushButton* button : made->findChildren<QPushButton*>()) {
        placesThen.push_back(button->geometry());
      }
    }
  });
  DiskFreeWindow without(state, drives, registry);
  EXPECT_EQ(calls, 1);
  const QPushButton* const buttons[] = {&window.ScanButton(), &window.InfoButton(),
                                        &window.ConfigButton(), &window.ExitButton()};
  const QPushButton* const others[] = {&without.ScanButton(), &without.InfoButton(),
                                       &without.ConfigButton(), &without.ExitButton()};
  ASSERT_EQ(placesThen.size(), std::size(buttons));
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    EXPECT_NE(placesThen[i], buttons[i]->geometry()) << i;
    EXPECT_EQ(buttons[i]->geometry(), others[i]->geometry()) << i;
  }
  EXPECT_EQ(window.DriveList().geometry(), without.DriveList().geometry());
  EXPECT_EQ(window.SumRow().geometry(), without.SumRow().geometry());
  EXPECT_EQ(window.size(), without.size());
}

// Alt and a letter of each caption presses its button: German and English.
TEST_F(QtWindows, AltAndACaptionsLetterPressesItsButton) {
  struct Case {
    Qt::Key key;
    bool opensADialog;
    bool scans;
    bool ends;
  };
  const Case cases[] = {{Qt::Key_E, false, true, false},
                        {Qt::Key_I, true, false, false},
                        {Qt::Key_C, true, false, false},
                        {Qt::Key_N, false, false, true}};
  for (const Case& c : cases) {
    auto window = Started();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kGiveUp));
    const std::size_t before = drives.queries.size();
    const ModalCloser closer;
    QTest::keyClick(window.get(), c.key, Qt::AltModifier);
    // The button's click comes after its animation, and what it does after
    // that: whichever of the outcomes comes first, bound for a busy machine.
    (void)QTest::qWaitFor(
        [&] { return closer.Closed() || drives.queries.size() > before || !window->isVisible(); },
        kGiveUp);
    const char letter = static_cast<char>(c.key);
    EXPECT_EQ(closer.Closed(), c.opensADialog) << letter;
    EXPECT_EQ(drives.queries.size() > before, c.scans) << letter;
    EXPECT_EQ(window->isVisible(), !c.ends) << letter;
  }
}

// The rows of every scan share the pictures made once, and a thousand scans
// keep the memory of ten.
TEST_F(QtWindows, ScansMakeNoNewPicturesAndKeepTheMemoryFlat) {
  auto window = Started();
  const auto picture = [&window] {
    return qvariant_cast<QIcon>(window->DriveList().model()->index(0, 0).data(Qt::DecorationRole))
        .cacheKey();
  };
  const qint64 first = picture();
  const auto resident = [] {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) return std::int64_t{0};
    const std::int64_t pages =
        QString::fromLatin1(status.readAll()).split(QLatin1Char(' ')).value(1).toLongLong();
    return pages * std::int64_t{::sysconf(_SC_PAGESIZE)};
  };
  [[maybe_unused]] std::int64_t afterTen = 0;
  for (int scan = 1; scan <= 1000; ++scan) {
    // The fake's own record of the queries would grow.
    drives.queries.clear();
    window->ScanButton().click();
    if (scan == 10) afterTen = resident();
  }
  EXPECT_EQ(picture(), first);
#if !defined(__SANITIZE_ADDRESS__)
  // The address sanitizer holds freed memory back for a while, so only a
  // build without it shows what the window itself keeps.
  EXPECT_LE(resident() - afterTen, 1 << 20);
#endif
}

// Labels and file systems show in the list as in the report: every
// control and invisible mark escaped, every letter as it is.
TEST_F(QtWindows, ShowsNamesEscapedAsTheReportDoes) {
  FakeDriveQueries named;
  char letter = 'C';
  for (const auto& [name, shown] : kShownNameCases) {
    named.drives[letter++] =
        FakeDrive(kDriveFixed, ClusterCounts{8, 512, 30000, 40000}, name, name);
  }
  DiskFreeWindow window(state, named, registry);
  ShowAfterItsFirstScan(window);
  const std::vector<std::vector<std::string>> rows = ShownRows(window);
  ASSERT_EQ(rows.size(), kShownNameCases.size() + 1);
  for (std::size_t row = 0; row < kShownNameCases.size(); ++row) {
    const std::string shown = kShownNameCases[row].second;
    EXPECT_EQ(rows[row][0], shown) << kShownNameCases[row].first;
    EXPECT_EQ(rows[row][1], shown) << kShownNameCases[row].first;
  }
}

// The window's own events go on while the drives are asked: here the work
// waits for a timer of the window's thread, which fires only if they do.
TEST(RunWhilePainting, KeepsTheWindowsEventsGoingUntilTheWorkIsDone) {
  std::atomic<bool> timerFired = false;
  bool workDone = false;
  QTimer::singleShot(10, [&timerFired] { timerFired = true; });
  RunWhilePainting([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGiveUp);
    while (!timerFired && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    workDone = true;
  });
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(workDone);
}

}  // namespace
