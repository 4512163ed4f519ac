// The native window on Linux: the mounted file systems, the settings file
// the console report reads, the window of the Windows program.
#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include <unistd.h>

#include "platform/linux/locale_language.h"
#include "platform/linux/mounts/mount_asker.h"
#include "platform/linux/mounts/mount_drive_queries.h"
#include "platform/linux/registry_file.h"
#include "platform/linux/settings_asking.h"
#include "platform/linux/toolkit_home.h"
#include "ui/qt/disk_free_window.h"
#include "ui/qt/ended_children_watch.h"
#include "ui/qt/font_configuration_ahead.h"
#include "ui/qt/mount_table_watch.h"
#include "ui/qt/painting_wait.h"

namespace {

// Written at once, for a reader that waits for whole texts.
void WriteOut(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

// For tests that drive the program from outside: the header, every drive's
// row and the sum row, tab-separated, then an empty line, after each scan.
void PrintRows(DiskFreeWindow& window) {
  const QAbstractItemModel& drives = *window.DriveList().model();
  const QAbstractItemModel& sums = *window.SumRow().model();
  // One text for the whole table, written at once.
  QString text;
  const auto addLine = [&drives, &text](const QAbstractItemModel& rows, int row) {
    for (int column = 0; column < drives.columnCount(); ++column) {
      if (column > 0) text += QLatin1Char('\t');
      text += row < 0 ? drives.headerData(column, Qt::Horizontal).toString()
                      : rows.index(row, column).data().toString();
    }
    text += QLatin1Char('\n');
  };
  addLine(drives, -1);
  for (const QAbstractItemModel* rows : {&drives, &sums}) {
    for (int row = 0; row < rows->rowCount(); ++row) addLine(*rows, row);
  }
  text += QLatin1Char('\n');
  WriteOut(text);
}

// For the same tests: each message box's text as it shows, after a line
// "message box", then an empty line.
class MessagePrinter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (const auto* box = qobject_cast<QMessageBox*>(watched)) {
      WriteOut(QStringLiteral("message box\n") + box->text() + QStringLiteral("\n\n"));
    }
    return false;
  }
};

// Why the program that asks the mounts cannot start, with its path; empty
// when it can.
std::string AskerProblem() {
  const std::string asker = DefaultAskerProgram();
  if (::access(asker.c_str(), X_OK) == 0) return {};
  return asker + ": " + std::strerror(errno);
}

}  // namespace

int main(int argc, char** argv) {
  EndedChildrenWatch::BlockInEveryThread();
  // The first scan's survey runs while the toolkit starts; its asker reads
  // the settings file first, for the window's start.
  MountDriveQueries drives({}, RunWhilePainting);
  const std::string settingsPath = RegistryFile::DefaultPath();
  // The toolkit looks in the user's folders as it starts: each that does
  // not answer is a private one of this run for it, and the settings file
  // stays where it is (read by the asker alone, and then not at all).
  ToolkitHome toolkitHome;
  const MountDriveQueries::Ahead ahead =
      drives.SurveyAhead(settingsPath, RegistryFile::kLargest, toolkitHome.Folders());
  const std::shared_future<AskedFile> settingsAhead = ahead.file;
  toolkitHome.StandInFor(ahead.stalledFolders.get());
  if (!toolkitHome.Said().empty()) {
    std::fprintf(stderr, "volarik: %s\n", toolkitHome.Said().c_str());
  }
  // Loaded beside the toolkit's start, in the folders it is to see.
  FontConfigurationAhead fonts;
  QApplication application(argc, argv);
  const bool print = QApplication::arguments().contains(QStringLiteral("--print-rows"));
  // For timing a start to what the user sees, without the cost of a dump.
  const bool printFilled = QApplication::arguments().contains(QStringLiteral("--print-filled"));
  MessagePrinter messages;
  if (print) application.installEventFilter(&messages);
  ProcessState state;
  // What the store does not hold follows the user's locale.
  state.settings.language = LanguageOfEnvironment();
  // Read and written under the scan's deadline: a home folder on a server
  // that stopped answering costs the defaults, or settings not stored, said
  // in a message box, and never holds the window. The start takes the
  // survey's text, later reads an asker's of their own. Without the asker
  // that does it so, the file is read and written directly and the missing
  // asker is what the user is told.
  const std::string askerProblem = AskerProblem();
  const bool asker = askerProblem.empty();
  RegistryFile registry(settingsPath,
                        asker ? SettingsReaderWithinDeadline() : RegistryFile::TextReader(),
                        asker ? SettingsWriterWithinDeadline() : RegistryFile::Writer());
  if (asker) {
    registry.ReadAheadUntilWritten([settingsAhead] { return SettingsTextOf(settingsAhead.get()); });
  }
  DiskFreeWindow window(state, drives, registry, [&fonts] {
    if (!fonts.Wait()) {
      std::fprintf(stderr,
                   "volarik: the font configuration did not load in time (a folder it "
                   "names does not answer); the system's fonts are used\n");
    }
  });
  window.SayAskerNotStarted(askerProblem);
  // Closed while a scan waits for a mount: what the window keeps is
  // written, the askers end by themselves.
  window.OnClosedDuringScan([&toolkitHome] {
    toolkitHome.Remove();
    std::fflush(stdout);
    std::_Exit(0);
  });
  window.Start();
  // The list follows the system's mounts by itself.
  const MountTableWatch watch([&window] { window.RescanSoon(); });
  // An asker is reaped as soon as it ends, not at the next scan.
  const EndedChildrenWatch reaper(ReapEndedAskers);
  window.OnScanFinished([&window, print] {
    ReapEndedAskers();
    if (print) PrintRows(window);
  });
  if (printFilled) window.OnFilledListPainted([] { WriteOut(QStringLiteral("\n")); });
  window.show();
  window.exec();
  return 0;
}
