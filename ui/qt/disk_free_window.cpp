#include "ui/qt/disk_free_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "res/volarik_version.h"
#include "survey/drive_scan.h"
#include "ui/main_window_layout.h"
#include "ui/main_window_rules.h"
#include "ui/qt/about_window.h"
#include "ui/qt/config_window.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"

namespace {

// As in the Windows list, whose first column is always left-aligned.
Qt::Alignment CellAlignment(int column) {
  return ToQtAlignment(column == 0 ? ColumnAlignment::Left : kColumns[column].alignment,
                       Qt::AlignVCenter);
}

QPushButton* PlacedButton(QWidget* parent, const char* caption, const DialogUnitsRect& place,
                          DialogBaseUnits base) {
  // Enter presses the button that has the focus; the window's default
  // (Ende) only while no button has it.
  auto* button = new QPushButton(FromInterfaceText(caption), parent);
  button->setAutoDefault(true);
  PlaceInDialog(*button, place, base);
  return button;
}

// A name as the list shows it: the bidi embeddings, overrides and isolates
// it holds are shown as escapes ("\u202e"), so that no name reorders itself
// or its row.
QString ShownName(const std::string& text) {
  QString shown;
  for (const QChar character : FromSystemText(text)) {
    const char16_t code = character.unicode();
    if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) {
      shown += QStringLiteral("\\u%1").arg(static_cast<int>(code), 4, 16, QLatin1Char('0'));
    } else {
      shown += character;
    }
  }
  return shown;
}

}  // namespace

DiskFreeWindow::DiskFreeWindow(ProcessState& state, DriveQueries& drives, Registry& registry)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state),
      drives_(drives),
      registry_(registry) {
  setWindowTitle(FromInterfaceText(VOLARIK_CAPTION));
  setWindowIcon(ProgramIcon());
  const DialogBaseUnits base = BaseUnitsOf(font());
  // Resizable from the template's size up: the list and the bar grow, the
  // buttons and the status keep to the bottom and the right.
  SizeDialog(*this, kMainWindowSize, base);
  templateSize_ = size();
  setMinimumSize(templateSize_);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);
  dpi_ = WidthDpiOfFont(base.x);

  driveList_ = new QTreeWidget(this);
  driveList_->setRootIsDecorated(false);
  // A long mount point keeps its start and its end.
  driveList_->setTextElideMode(Qt::ElideMiddle);
  driveList_->setUniformRowHeights(true);
  driveList_->setSelectionMode(QAbstractItemView::SingleSelection);
  driveList_->setColumnCount(kColumnCount);
  driveList_->header()->setSectionsMovable(false);
  driveList_->header()->setStretchLastSection(false);
  driveList_->header()->setMinimumSectionSize(0);
  PlaceInDialog(*driveList_, kDriveListPlace, base);
  usageFrame_ = new UsageBarFrame(this);
  PlaceInDialog(*usageFrame_, kUsageFramePlace, base);
  scanButton_ = PlacedButton(this, "", kScanButtonPlace, base);
  infoButton_ = PlacedButton(this, "Info", kInfoButtonPlace, base);
  configButton_ = PlacedButton(this, "Config", kConfigButtonPlace, base);
  exitButton_ = PlacedButton(this, "", kExitButtonPlace, base);
  exitButton_->setDefault(true);
  statusText_ = new QLabel(this);
  statusText_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  PlaceInDialog(*statusText_, kStatusTextPlace, base);

  for (QWidget* child : {static_cast<QWidget*>(driveList_), static_cast<QWidget*>(usageFrame_),
                         static_cast<QWidget*>(scanButton_), static_cast<QWidget*>(infoButton_),
                         static_cast<QWidget*>(configButton_), static_cast<QWidget*>(exitButton_),
                         static_cast<QWidget*>(statusText_)}) {
    templatePlaces_.emplace_back(child, child->geometry());
  }

  connect(scanButton_, &QPushButton::clicked, this, [this] { RunDriveScan(); });
  connect(infoButton_, &QPushButton::clicked, this, [this] { ShowAboutBox(); });
  connect(configButton_, &QPushButton::clicked, this, [this] { OpenOptions(); });
  connect(exitButton_, &QPushButton::clicked, this, [this] { Exit(); });
}

void DiskFreeWindow::Start() {
  OpenMainWindow(*this, registry_, state_, dpi_);
  // A stored size larger than the screen shows as large as the screen
  // allows, and is kept until the user resizes.
  if (const auto stored = ReadWindowSize(registry_)) {
    QSize shown(stored->width, stored->height);
    if (const QScreen* display = screen()) {
      shown = shown.boundedTo(display->availableGeometry().size());
    }
    resize(shown.expandedTo(templateSize_));
  }
  storedSize_ = size();
  // Said once the window is up, before the first scan, in the language it
  // could still read.
  QTimer::singleShot(0, this, [this] {
    SayWhatWasNotKept(InterfaceText::SettingsNotReadOrStored, state_.settings.language);
  });
  // The window shows at once; the scan, bounded in time, follows.
  QTimer::singleShot(0, this, [this] { RunDriveScan(); });
}

void DiskFreeWindow::Exit() {
  if (scan_.Scanning()) return;
  SaveColumnWidths();
  accept();
}

void DiskFreeWindow::SayWhatWasNotKept(InterfaceText lead, Language language) {
  const auto failure = registry_.TakeFailure();
  if (!failure) return;
  QMessageBox::warning(
      this, windowTitle(),
      FromInterfaceText(LookupText(lead, language)) + QLatin1Char('\n') + FromSystemText(*failure));
}

void DiskFreeWindow::RunDriveScan() {
  if (!scan_.Run([this] { ::RunDriveScan(drives_, *this, state_.settings, state_.totals); })) {
    return;
  }
  usageFrame_->ShowSums(state_.totals);
  // Without widths of the user's own, the columns fit what they show.
  if (state_.settings.customWidths != 1) {
    for (int column = 0; column < kColumnCount; ++column)
      driveList_->resizeColumnToContents(column);
  }
  // What the table cannot show is said beside the status.
  if (const int leftOut = drives_.LeftOut(); leftOut > 0) {
    statusText_->setText(statusText_->text() + QStringLiteral(" +%1").arg(leftOut));
    statusText_->setToolTip(FromInterfaceText(
        CountSentence(CountedText::LeftOutOfWindow, leftOut, state_.settings.language).c_str()));
  } else {
    statusText_->setToolTip({});
  }
  if (rescanPending_) {
    rescanPending_ = false;
    QTimer::singleShot(0, this, [this] { RunDriveScan(); });
  }
  if (scanObserver_) scanObserver_();
}

void DiskFreeWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int wider = width() - templateSize_.width();
  const int taller = height() - templateSize_.height();
  for (const auto& [child, place] : templatePlaces_) {
    QRect moved = place;
    if (child == driveList_) {
      moved.setSize(place.size() + QSize(wider, taller));
    } else if (child == usageFrame_) {
      moved.translate(wider, 0);
      moved.setHeight(place.height() + taller);
    } else if (child == statusText_) {
      moved.translate(wider, taller);
    } else {
      moved.translate(0, taller);
    }
    child->setGeometry(moved);
  }
}

void DiskFreeWindow::RescanSoon() {
  if (scan_.Scanning()) {
    rescanPending_ = true;
  } else {
    RunDriveScan();
  }
}

void DiskFreeWindow::ShowAboutBox() {
  if (scan_.Scanning()) return;
  AboutWindow about(this);
  about.exec();
}

void DiskFreeWindow::OpenOptions() {
  if (scan_.Scanning()) return;
  RunOptionsCommand(*this, state_.settings, dpi_);
}

void DiskFreeWindow::SetExitCaption(const char* text) {
  exitButton_->setText(FromInterfaceText(text));
}

void DiskFreeWindow::SetScanCaption(const char* text) {
  scanButton_->setText(FromInterfaceText(text));
}

void DiskFreeWindow::InsertColumn(int column, const char* header, ColumnAlignment,
                                  std::int32_t width) {
  driveList_->headerItem()->setText(column, FromInterfaceText(header));
  driveList_->headerItem()->setTextAlignment(column, CellAlignment(column));
  driveList_->header()->resizeSection(column, width);
}

void DiskFreeWindow::SetColumnHeader(int column, const char* text, ColumnAlignment) {
  driveList_->headerItem()->setText(column, FromInterfaceText(text));
}

void DiskFreeWindow::SetColumnWidth(int column, std::int32_t width) {
  driveList_->header()->resizeSection(column, width);
}

std::optional<StoredOptions> DiskFreeWindow::RunOptionsDialog() {
  ConfigWindow options(registry_, this);
  options.exec();
  // In the language just chosen.
  const std::optional<StoredOptions>& choice = options.Choice();
  SayWhatWasNotKept(InterfaceText::SettingsNotStored,
                    choice ? choice->language : state_.settings.language);
  return choice;
}

void DiskFreeWindow::Rescan() { RunDriveScan(); }

// The point is in the window's coordinates; the list reads it as its own.
void DiskFreeWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !scan_.Scanning()) {
    const QPoint inList = driveList_->viewport()->mapFrom(driveList_, event->position().toPoint());
    const QModelIndex index = driveList_->indexAt(inList);
    ReleaseLeftButton(*this, index.isValid() ? index.row() : -1);
  }
  QDialog::mouseReleaseEvent(event);
}

void DiskFreeWindow::ShowStatus(const char* text) {
  statusText_->setText(FromInterfaceText(text));
  // Seen before a scan that may take its full deadline.
  statusText_->repaint();
}

void DiskFreeWindow::SaveColumnWidths() {
  std::optional<WindowSize> resized;
  if (size() != storedSize_) {
    resized = WindowSize{width(), height()};
    storedSize_ = size();
  }
  ::SaveColumnWidths(registry_, *this, state_.settings, resized);
  SayWhatWasNotKept(InterfaceText::SettingsNotStored, state_.settings.language);
}

void DiskFreeWindow::DeleteAllRows() { driveList_->clear(); }

void DiskFreeWindow::InsertRow(int row, const std::string& name, DriveImage image) {
  auto* item = new QTreeWidgetItem;
  for (int column = 0; column < kColumnCount; ++column) {
    item->setTextAlignment(column, CellAlignment(column));
  }
  item->setText(0, ShownName(name));
  item->setIcon(0, DrivePicture(image));
  driveList_->insertTopLevelItem(row, item);
}

void DiskFreeWindow::SetCell(int row, int column, const std::string& text) {
  if (QTreeWidgetItem* item = driveList_->topLevelItem(row)) {
    item->setText(column, ShownName(text));
  }
}

void DiskFreeWindow::DriveOfRow(int row, const DriveIdentity& drive, const DriveAnswers& answers) {
  QTreeWidgetItem* item = driveList_->topLevelItem(row);
  if (item == nullptr) return;
  QString tip = ShownName(drive.name);
  if (!drive.source.empty()) tip += QLatin1Char('\n') + ShownName(drive.source);
  if (answers.volume) tip += QLatin1Char('\n') + ShownName(answers.volume->fileSystem);
  for (int column = 0; column < kColumnCount; ++column) item->setToolTip(column, tip);
}

void DiskFreeWindow::Beep() { QApplication::beep(); }

void DiskFreeWindow::ShowMessage(const char* text) {
  QMessageBox::information(this, QApplication::applicationName(), FromInterfaceText(text));
}

void DiskFreeWindow::RepaintWindow() {
  update();
  usageFrame_->update();
}

std::int32_t DiskFreeWindow::ColumnWidth(int column) const {
  return WidthToStore(driveList_->header()->sectionSize(column), dpi_);
}
