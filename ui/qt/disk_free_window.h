#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "settings/settings_store.h"
#include "survey/drive_queries.h"
#include "survey/row_order.h"
#include "survey/scan_host.h"
#include "survey/table_recorder.h"
#include "texts/interface_text.h"
#include "ui/main_window.h"
#include "ui/process_state.h"
#include "ui/qt/drive_table_model.h"
#include "ui/qt/usage_bar_frame.h"
#include "ui/scan_guard.h"

// The main window: the drive table, the four buttons, the status text and
// the usage bar. It is the scan's host and the source of the stored widths.
// Without widths of the user's own the figures are always in view; the sum
// row stays in view under the list, whatever the number of rows; a click on
// a header sorts the drives, a second one reverses them.
class DiskFreeWindow : public QDialog,
                       public ScanHost,
                       public ColumnWidthSource,
                       public DiskFreeView {
 public:
  // `beforeFirstText` is called before the window measures its first text,
  // once its pictures and controls are made.
  DiskFreeWindow(ProcessState& state, DriveQueries& drives, Registry& registry,
                 const std::function<void()>& beforeFirstText = {});

  // Said once the window is up: the program that asks the drives cannot
  // start (its path and why), so that no drive can be measured.
  void SayAskerNotStarted(std::string problem) { askerProblem_ = std::move(problem); }
  // Loads the settings and runs the first scan once the window shows; the
  // language the settings hold then stands where the store holds none.
  void Start();
  // Scans again, at once or once the scan under way has ended: for changes
  // of the system's drives, which the user did not ask for.
  void RescanSoon();
  // Called after every scan, with the table filled.
  void OnScanFinished(std::function<void()> observer) { scanObserver_ = std::move(observer); }
  // Called after every scan once the list has painted the scan's rows (what
  // the user sees), after the painting.
  void OnFilledListPainted(std::function<void()> observer) {
    paintedObserver_ = std::move(observer);
  }
  // Called when the window closes while a scan waits for its drives, with
  // the settings kept: the asking holds the window's thread until its
  // deadline, so the program ends from here rather than after it.
  void OnClosedDuringScan(std::function<void()> end) { closedDuringScan_ = std::move(end); }

  // The drives' rows, and the sum row under them, column by column.
  QTreeView& DriveList() { return *driveList_; }
  QTreeView& SumRow() { return *sumRow_; }
  QPushButton& ScanButton() { return *scanButton_; }
  QPushButton& InfoButton() { return *infoButton_; }
  QPushButton& ConfigButton() { return *configButton_; }
  QPushButton& ExitButton() { return *exitButton_; }
  QLabel& StatusText() { return *statusText_; }
  UsageBarFrame& UsageFrame() { return *usageFrame_; }

  // ScanHost
  void ShowStatus(const char* text) override;
  void SaveColumnWidthsAndWindowSize() override;
  void DeleteAllRows() override;
  void ExpectRows(std::size_t rows) override { table_.ExpectRows(rows); }
  void InsertRow(int row, const std::string& name, DriveImage image) override;
  void SetCell(int row, int column, const std::string& text) override;
  void ShowMessage(const char* text) override;
  void RepaintWindow() override;
  // A tooltip on each row: the whole mount point, its source and its file
  // system.
  void SetDriveOfRow(int row, DriveIdentity drive, DriveAnswers answers) override;

  // The left button's view.
  void Beep();

  // ColumnWidthSource
  std::int32_t ColumnWidth(int column) const override;

  // DiskFreeView
  void SetExitCaption(const char* text) override;
  void SetScanCaption(const char* text) override;
  void InsertColumn(int column, const char* header, const ColumnAlignments& alignments,
                    std::int32_t width) override;
  void SetColumnHeader(int column, const char* text, const ColumnAlignments& alignments) override;
  void SetColumnWidth(int column, std::int32_t width) override;
  std::optional<StoredOptions> RunConfigDialog() override;
  void Rescan() override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape and the close box: the window's size is kept, as with Exit.
  void reject() override;

 private:
  struct SortOrder {
    int column = 0;
    bool descending = false;
  };

  void RunDriveScan();
  // Without custom widths: the columns fit their contents, the mount column
  // takes what the others leave of the list's width.
  void FitColumns();
  // The widest cell of each column, which only a scan changes: measured once
  // a scan, not at every change of the list's width.
  void MeasureCells();
  void SortByHeader(int column);
  // Shows the table's drives in the order chosen, the sum row under them.
  void ShowInSortOrder();
  // The list and the sum row in the room the template gives the list.
  void PlaceListAndSumRow(const QRect& room);
  // The sum row as wide as the list's visible part, for them to scroll alike.
  void FitSumRowToList();
  // The four captions with an Alt+letter each.
  void LabelButtons();
  // The whole window inside the screen's available area.
  void KeepOnScreen();
  // The size to store: none while it is the stored one, or the one the
  // screen made of it.
  std::optional<WindowSize> SizeToKeep();
  void KeepWindowSize();
  void ShowAboutBox();
  void OpenOptions();
  void Exit();
  // Says in a message box what the settings file could not do, if anything.
  void SayWhatWasNotKept(InterfaceText lead, Language language);

  QTreeView* driveList_;
  QTreeView* sumRow_;
  UsageBarFrame* usageFrame_;
  QPushButton* scanButton_;
  QPushButton* infoButton_;
  QPushButton* configButton_;
  QPushButton* exitButton_;
  QLabel* statusText_;
  // The buttons' captions without their Alt+letters, in the order the
  // letters are chosen: scan, info, config, exit.
  std::array<QString, 4> captions_;
  // The table as the scan made it, in its own order, which sorting reads
  // and the two models show.
  TableRecorder table_;
  DriveTableModel driveRows_;
  DriveTableModel sums_;
  std::optional<SortOrder> sortOrder_;
  // Of each column but the mount column, its widest cell as the list sizes
  // it; by MeasureCells.
  ColumnWidthArray widestCells_{};
  // The widths the headers need, kept until their texts or the sort
  // indicator change.
  std::optional<ColumnWidthArray> headerWidths_;
  std::function<void()> scanObserver_;
  std::function<void()> paintedObserver_;
  // A scan has filled the list, which has not painted it since.
  bool filledUnpainted_ = false;
  std::string askerProblem_;
  std::function<void()> closedDuringScan_;
  // Every command but Escape and the close box is dropped during a scan.
  ScanGuard scan_;
  bool rescanPending_ = false;
  // The window's size and its controls' places in the template, which a
  // larger window grows from.
  QSize templateSize_;
  // The size the store holds, which a save writes again only when it changed.
  QSize storedSize_;
  QSize fittedSize_;
  Language unstoredLanguage_ = Language::German;
  std::vector<std::pair<QWidget*, QRect>> templatePlaces_;
  // The resolution the kept widths are shown at, from the window's font.
  int dpi_ = kWidthDpi;
  ProcessState& state_;
  DriveQueries& drives_;
  Registry& registry_;
};
