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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "fakes/fake_drive_queries.h"
#include "platform/linux/registry_file.h"
#include "survey/drive_scan.h"
#include "survey/table_recorder.h"
#include "ui/main_window_rules.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/disk_free_window.h"
#include "ui/qt/painting_wait.h"
#include "ui/usage_bar_layout.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// C: a fixed disk a quarter full, D: a share without a label.
FakeDriveQueries TwoDrives() {
  FakeDriveQueries drives;
  drives.drives['C'] = FakeDrive(kDriveFixed, ClusterCounts{8, 512, 30000, 40000}, "SYSTEM");
  drives.drives['D'] =
      FakeDrive(kDriveRemote, ClusterCounts{8, 512, 20000, 40000}, "", "NFS", "\\\\nas\\music\\");
  return drives;
}

std::vector<std::string> RowTexts(const QTreeWidgetItem& item) {
  std::vector<std::string> texts;
  for (int column = 0; column < kColumnCount; ++column) {
    texts.push_back(item.text(column).toStdString());
  }
  return texts;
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
    bool scanned = false;
    window->OnScanFinished([&scanned] { scanned = true; });
    window->Start();
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&scanned] { return scanned; }));
    window->OnScanFinished({});
    return window;
  }
};

TEST_F(QtWindows, StartInGermanWithColumnsThatFitAndTheScansRows) {
  auto window = Started();
  EXPECT_EQ(window->windowTitle(), "Volarik 1.1b");
  EXPECT_EQ(window->ExitButton().text(), "Ende");
  EXPECT_EQ(window->ScanButton().text(), "Ermitteln");
  EXPECT_EQ(window->StatusText().text(), "ok");
  QTreeWidget& list = window->DriveList();
  EXPECT_THAT(RowTexts(*list.headerItem()),
              ElementsAre("Name", "Format", "LW", "insg.", "belegt", "frei"));
  // Without custom widths the columns fit their contents: no text is cut.
  for (int column = 0; column < kColumnCount; ++column) {
    const int width = list.header()->sectionSize(column);
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      const QString text = list.topLevelItem(row)->text(column);
      EXPECT_GE(width, list.fontMetrics().horizontalAdvance(text)) << column << " " << row;
    }
  }

  FakeDriveQueries same = TwoDrives();
  TableRecorder expected;
  UsageTotals totals;
  RunDriveScan(same, expected, AppSettings{}, totals);
  ASSERT_EQ(list.topLevelItemCount(), 3);
  for (int row = 0; row < 3; ++row) {
    const auto& cells = expected.rows[static_cast<std::size_t>(row)].cells;
    EXPECT_EQ(RowTexts(*list.topLevelItem(row)),
              std::vector<std::string>(cells.begin(), cells.end()));
  }
  EXPECT_THAT(RowTexts(*list.topLevelItem(1)),
              ElementsAre("music", "NFS", "D:", "156", "78", "78"));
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
  EXPECT_EQ(window->ExitButton().text(), "Exit");
  EXPECT_EQ(window->ScanButton().text(), "New");
  EXPECT_THAT(RowTexts(*window->DriveList().headerItem()),
              ElementsAre("Name", "Format", "Dr", "total", "used", "free"));
  const int dpi = WidthDpiOfFont(BaseUnitsOf(window->font()).x);
  EXPECT_EQ(window->DriveList().header()->sectionSize(0), (200 * dpi + 48) / 96);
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
  EXPECT_EQ(window->ExitButton().text(), "Exit");
  EXPECT_EQ(window->DriveList().headerItem()->text(2), "Dr");
  EXPECT_EQ(window->DriveList().topLevelItem(1)->text(2), "\\\\nas\\music\\");
}

// A store that cannot be written is said, with its path and reason, at the
// start and after OK; the chosen options hold while the window runs.
TEST_F(QtWindows, ASettingsFileThatCannotBeWrittenIsSaidAndTheOptionsHold) {
  RegistryFile nowhere("/proc/volarik/registry.reg");
  DiskFreeWindow window(state, drives, nowhere);
  std::vector<std::string> messages;
  QTimer closer;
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return scanned && !messages.empty(); }));
  EXPECT_THAT(messages.front(), HasSubstr("/proc/volarik/registry.reg: "));
  messages.clear();

  // The options dialog, then the message box after its OK.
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
  EXPECT_EQ(window.ExitButton().text(), "Exit");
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
  EXPECT_EQ(window->ExitButton().text(), "Ende");
}

struct EndingCase {
  const char* name;
  std::function<void(DiskFreeWindow&)> end;
  bool stores;
};

TEST_F(QtWindows, ExitStoresTheWidthsAndEscapeAndTheCloseBoxDoNot) {
  const EndingCase cases[] = {
      {"Exit", [](DiskFreeWindow& window) { window.ExitButton().click(); }, true},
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
    const int dpi = WidthDpiOfFont(BaseUnitsOf(window->font()).x);
    window->DriveList().header()->resizeSection(1, (77 * dpi + 48) / 96);
    c.end(*window);
    EXPECT_FALSE(window->isVisible()) << c.name;
    const std::string stored = "\"spalte1\"=dword:0000004d\n";
    if (c.stores) {
      EXPECT_THAT(StoreText(), HasSubstr(stored)) << c.name;
    } else {
      EXPECT_THAT(StoreText(), Not(HasSubstr(stored))) << c.name;
    }
  }
}

TEST_F(QtWindows, InfoOpensTheAboutBox) {
  auto window = Started();
  WithModalDialog([&] { window->InfoButton().click(); },
                  [](QWidget& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Info");
                    ChildWithText<QLabel>(dialog, "Version 1.11");
                    ChildWithText<QLabel>(dialog, "Darf ohne Einschränkung weitergegeben werden.");
                    auto* picture = dialog.findChild<QLabel*>("picture");
                    ASSERT_NE(picture, nullptr);
                    EXPECT_EQ(picture->pixmap().size(), QSize(67, 66));
                    ChildWithText<QPushButton>(dialog, "OK").click();
                  });
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A release of the left button on the window itself: its point, read as the
// list's, lies on row 0; below the rows it lies on none.
TEST_F(QtWindows, TheLeftButtonOnTheFirstRowShowsItsNumber) {
  auto window = Started();
  QTreeWidget& list = window->DriveList();
  const QPoint onRowZero =
      list.viewport()->mapTo(&list, list.visualItemRect(list.topLevelItem(0)).center());
  WithModalDialog([&] { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, onRowZero); },
                  [](QWidget& box) {
                    EXPECT_EQ(box.windowTitle(), QApplication::applicationName());
                    ChildWithText<QLabel>(box, "0");
                    box.close();
                  });
}

// Green above red inside the frame, the red part used / total of the bar's
// height as the sum row gives them; the frame's border neither.
TEST_F(QtWindows, TheBarSplitsAsTheSumRowSays) {
  auto window = Started();
  QTreeWidget& list = window->DriveList();
  const QTreeWidgetItem& sums = *list.topLevelItem(list.topLevelItemCount() - 1);
  const std::int64_t total = sums.text(3).toLongLong();
  const std::int64_t used = sums.text(4).toLongLong();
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

// Asking that takes a while on a thread of its own, as with a mount that
// does not answer.
class SlowDrives : public FakeDriveQueries {
 public:
  int scans = 0;
  DriveAnswerTable AskDrives(int firstDrive) override {
    ++scans;
    RunWhilePainting([] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
    return FakeDriveQueries::AskDrives(firstDrive);
  }
};

// During a scan clicks and keys are dropped, not queued for later, and
// Escape still closes the window at once.
TEST_F(QtWindows, DuringAScanInputIsDroppedAndEscapeClosesAtOnce) {
  SlowDrives slow;
  slow.drives = drives.drives;
  DiskFreeWindow window(state, slow, registry);
  bool scanned = false;
  window.OnScanFinished([&scanned] { scanned = true; });
  window.Start();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&scanned] { return scanned; }));
  const ModalCloser closer;
  bool hiddenDuringTheScan = false;
  QTimer::singleShot(50, [&] {
    for (int i = 0; i < 5; ++i) QTest::mouseClick(&window.ScanButton(), Qt::LeftButton);
    window.InfoButton().setFocus();
    QTest::keyClick(&window.InfoButton(), Qt::Key_Return);
    QTest::mouseClick(&window.ConfigButton(), Qt::LeftButton);
    QTest::mouseClick(&window.ExitButton(), Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    hiddenDuringTheScan = !window.isVisible();
  });
  window.ScanButton().click();
  QTest::qWait(100);
  EXPECT_TRUE(hiddenDuringTheScan);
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
// shown as an escape, so that "rlo-\u202egpj.exe" cannot read "rlo-exe.jpg".
TEST_F(QtWindows, SaysWhatIsLeftOutAndShowsBidiControlsEscaped) {
  CrowdedDrives crowded;
  crowded.drives['C'] =
      FakeDrive(kDriveFixed, ClusterCounts{8, 512, 30000, 40000}, "rlo-\xE2\x80\xAEgpj.exe");
  DiskFreeWindow window(state, crowded, registry);
  bool scanned = false;
  window.OnScanFinished([&scanned] { scanned = true; });
  window.Start();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&scanned] { return scanned; }));
  EXPECT_EQ(window.StatusText().text(), "ok +976");
  EXPECT_EQ(window.StatusText().toolTip(), "976 weitere Dateisysteme nicht gezeigt");
  EXPECT_EQ(window.DriveList().topLevelItem(0)->text(0), "rlo-\\u202egpj.exe");
  EXPECT_EQ(window.DriveList().topLevelItem(0)->toolTip(2), "C:\n/dev/sdb1\nNTFS");
}

// The window's own events go on while the drives are asked: here the work
// waits for a timer of the window's thread, which fires only if they do.
TEST(RunWhilePainting, KeepsTheWindowsEventsGoingUntilTheWorkIsDone) {
  std::atomic<bool> timerFired = false;
  bool workDone = false;
  QTimer::singleShot(10, [&timerFired] { timerFired = true; });
  RunWhilePainting([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!timerFired && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    workDone = true;
  });
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(workDone);
}

}  // namespace
