#include "ui/qt/disk_free_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "res/volarik_version.h"
#include "survey/drive_scan.h"
#include "texts/shown_name.h"
#include "ui/column_fit.h"
#include "ui/main_window_layout.h"
#include "ui/main_window_rules.h"
#include "ui/qt/about_window.h"
#include "ui/qt/config_window.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/drive_table_model.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"

namespace {

QPushButton* NewButton(QWidget* parent, const char* caption) {
  // Enter presses the button that has the focus; the window's default
  // (Ende) only while no button has it.
  auto* button = new QPushButton(FromInterfaceText(caption), parent);
  button->setAutoDefault(true);
  return button;
}

// The caption with "&" before its first letter that no earlier caption took,
// "&&" for a caption's own "&".
QString WithMnemonic(const QString& caption, QString& taken) {
  QString marked = caption;
  marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
  for (qsizetype i = 0; i < marked.size(); ++i) {
    const QChar letter = marked[i].toLower();
    if (!letter.isLetterOrNumber() || taken.contains(letter)) continue;
    taken += letter;
    return marked.insert(i, QLatin1Char('&'));
  }
  return marked;
}

// The texts of a column that can be its widest: each text once, and of the
// figures only those of the most characters (their digits are as wide as
// each other, their comma narrower).
std::vector<QString> WidestCandidates(const std::vector<TableRecorder::Row>& rows, int column) {
  std::size_t longest = 0;
  for (const TableRecorder::Row& row : rows) longest = std::max(longest, row.cells[column].size());
  const bool figures = IsFigure(kColumns[column].fill);
  std::unordered_set<std::string_view> seen;
  std::vector<QString> candidates;
  for (const TableRecorder::Row& row : rows) {
    const std::string& text = row.cells[column];
    if ((figures && text.size() + 1 < longest) || !seen.insert(text).second) continue;
    candidates.push_back(ListText(text));
  }
  return candidates;
}

// The width each header needs: its text, and the sort indicator's room on
// the sorted column only (the header reserves it on every column).
ColumnWidthArray HeaderWidths(QHeaderView& header) {
  const bool sorted = header.isSortIndicatorShown();
  header.setSortIndicatorShown(false);
  ColumnWidthArray widths{};
  for (int column = 0; column < kColumnCount; ++column) {
    widths[column] = header.sectionSizeHint(column);
  }
  header.setSortIndicatorShown(sorted);
  if (const int column = header.sortIndicatorSection();
      sorted && column >= 0 && column < kColumnCount) {
    widths[column] = header.sectionSizeHint(column);
  }
  return widths;
}

}  // namespace

DiskFreeWindow::DiskFreeWindow(ProcessState& state, DriveQueries& drives, Registry& registry,
                               const std::function<void()>& beforeFirstText)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      driveRows_(table_),
      sums_(table_),
      state_(state),
      drives_(drives),
      registry_(registry) {
  setWindowTitle(FromInterfaceText(VOLARIK_CAPTION));
  setWindowIcon(ProgramIcon());
  driveList_ = new QTreeView(this);
  sumRow_ = new QTreeView(this);
  for (QTreeView* view : {driveList_, sumRow_}) {
    view->setRootIsDecorated(false);
    // A long mount point keeps its start and its end.
    view->setTextElideMode(Qt::ElideMiddle);
    view->setUniformRowHeights(true);
    view->header()->setSectionsMovable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0);
  }
  driveList_->setModel(&driveRows_);
  driveList_->setSelectionMode(QAbstractItemView::SingleSelection);
  driveList_->header()->setSectionsClickable(true);
  driveList_->viewport()->installEventFilter(this);
  // One row under the list's, in its columns, that scrolls sideways with it.
  sumRow_->setModel(&sums_);
  sumRow_->setHeaderHidden(true);
  sumRow_->setSelectionMode(QAbstractItemView::NoSelection);
  sumRow_->setFocusPolicy(Qt::NoFocus);
  sumRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sumRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(driveList_->header(), &QHeaderView::sectionResized, sumRow_,
          [this](int column, int, int width) { sumRow_->header()->resizeSection(column, width); });
  connect(driveList_->horizontalScrollBar(), &QScrollBar::valueChanged,
          sumRow_->horizontalScrollBar(), &QScrollBar::setValue);
  usageFrame_ = new UsageBarFrame(this);
  scanButton_ = NewButton(this, "");
  infoButton_ = NewButton(this, "Info");
  configButton_ = NewButton(this, "Config");
  exitButton_ = NewButton(this, "");
  captions_ = {QString(), infoButton_->text(), configButton_->text(), QString()};
  exitButton_->setDefault(true);
  statusText_ = new QLabel(this);
  statusText_->setAlignment(Qt::AlignRight | Qt::AlignTop);

  // The places follow from the font, measured from here.
  if (beforeFirstText) beforeFirstText();
  const DialogBaseUnits base = BaseUnitsOf(font());
  // Resizable from the template's size up: the list and the bar grow, the
  // buttons and the status keep to the bottom and the right.
  SizeDialog(*this, kMainWindowSize, base);
  templateSize_ = size();
  setMinimumSize(templateSize_);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);
  dpi_ = WidthDpiOfFont(base.x);
  const std::pair<QWidget*, DialogUnitsRect> places[] = {
      {driveList_, kDriveListPlace},       {usageFrame_, kUsageFramePlace},
      {scanButton_, kScanButtonPlace},     {infoButton_, kInfoButtonPlace},
      {configButton_, kConfigButtonPlace}, {exitButton_, kExitButtonPlace},
      {statusText_, kStatusTextPlace}};
  for (const auto& [child, place] : places) {
    PlaceInDialog(*child, place, base);
    templatePlaces_.emplace_back(child, child->geometry());
  }
  // The list's place in the template holds the sum row too.
  PlaceListAndSumRow(driveList_->geometry());

  connect(scanButton_, &QPushButton::clicked, this, [this] { RunDriveScan(); });
  connect(infoButton_, &QPushButton::clicked, this, [this] { ShowAboutBox(); });
  connect(configButton_, &QPushButton::clicked, this, [this] { OpenOptions(); });
  connect(exitButton_, &QPushButton::clicked, this, [this] { Exit(); });
  connect(driveList_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortByHeader(column); });
  connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
          [this] { RunDriveScan(); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
          [this] { Exit(); });
}

void DiskFreeWindow::Start() {
  unstoredLanguage_ = state_.settings.language;
  OpenMainWindow(*this, registry_, state_, dpi_);
  // A stored size larger than the screen shows as large as the screen
  // allows, and is kept until the user resizes.
  if (const auto stored = ReadWindowSize(registry_)) {
    resize(QSize(stored->width, stored->height).expandedTo(templateSize_));
  }
  storedSize_ = size();
  KeepOnScreen();
  // Said once the window is up, before the first scan, in the language it
  // could still read.
  QTimer::singleShot(0, this, [this] {
    if (!askerProblem_.empty()) {
      QMessageBox::warning(
          this, windowTitle(),
          FromInterfaceText(LookupText(InterfaceText::AskerNotStarted, state_.settings.language)) +
              QLatin1Char('\n') + FromSystemText(askerProblem_));
    }
    SayWhatWasNotKept(InterfaceText::SettingsNotReadOrStored, state_.settings.language);
  });
  // The window shows at once; the scan, bounded in time, follows.
  QTimer::singleShot(0, this, [this] { RunDriveScan(); });
}

void DiskFreeWindow::Exit() {
  if (scan_.Scanning()) return;
  SaveColumnWidthsAndWindowSize();
  accept();
}

void DiskFreeWindow::reject() {
  KeepWindowSize();
  QDialog::reject();
  if (scan_.Scanning() && closedDuringScan_) closedDuringScan_();
}

void DiskFreeWindow::KeepWindowSize() {
  const std::optional<WindowSize> resized = SizeToKeep();
  if (!resized) return;
  SaveWindowSize(registry_, *resized);
  SayWhatWasNotKept(InterfaceText::SettingsNotStored, state_.settings.language);
}

void DiskFreeWindow::KeepOnScreen() {
  const QScreen* display = screen();
  if (display == nullptr) return;
  const QRect available = display->availableGeometry();
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
  // Before the window system has framed the window: a title bar as the
  // style draws one.
  if (frame.isNull() && !isVisible()) {
    frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
  }
  const QSize room = available.size().shrunkBy(frame);
  if (width() > room.width() || height() > room.height()) {
    resize(size().boundedTo(room).expandedTo(templateSize_));
    fittedSize_ = size();
  }
  if (!isVisible()) return;
  QRect placed = frameGeometry();
  placed.moveRight(std::min(placed.right(), available.right()));
  placed.moveBottom(std::min(placed.bottom(), available.bottom()));
  placed.moveLeft(std::max(placed.left(), available.left()));
  placed.moveTop(std::max(placed.top(), available.top()));
  if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
}

std::optional<WindowSize> DiskFreeWindow::SizeToKeep() {
  if (size() == storedSize_ || size() == fittedSize_) return std::nullopt;
  storedSize_ = size();
  fittedSize_ = {};
  return WindowSize{width(), height()};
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
  ShowInSortOrder();
  MeasureCells();
  // The sum row's height is known once it holds the row.
  PlaceListAndSumRow(driveList_->geometry().united(sumRow_->geometry()));
  FitColumns();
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
  filledUnpainted_ = true;
  if (scanObserver_) scanObserver_();
}

void DiskFreeWindow::MeasureCells() {
  widestCells_ = {};
  if (sums_.rowCount() == 0) return;
  const QFontMetrics metrics = driveList_->fontMetrics();
  for (int column = 0; column < kColumnCount; ++column) {
    // The mount column takes what the others leave, whatever it holds.
    if (column == ColumnIndex(Column::Drive)) continue;
    // The widest text's cell as the list sizes it: the text and what the
    // cell adds to it, the picture in the first column.
    int widest = 0;
    for (const QString& text : WidestCandidates(table_.rows, column)) {
      widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    const QModelIndex sum = sums_.index(0, column);
    const int around =
        sumRow_->sizeHintForIndex(sum).width() - metrics.horizontalAdvance(sum.data().toString());
    widestCells_[column] = widest + around;
  }
}

void DiskFreeWindow::FitColumns() {
  if (state_.settings.customWidths == 1) {
    driveList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return;
  }
  // The columns fill the list exactly: nothing to scroll to.
  driveList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const QFontMetrics metrics = driveList_->fontMetrics();
  ColumnWidthArray contents{};
  // No column narrower than its header; the mount column shows at least
  // the ends of a mount point. While the list is empty (during a scan), its
  // headers alone.
  if (!headerWidths_) headerWidths_ = HeaderWidths(*driveList_->header());
  ColumnWidthArray least = *headerWidths_;
  for (int column = 0; column < kColumnCount; ++column) {
    contents[column] =
        sums_.rowCount() == 0 ? least[column] : std::max(least[column], widestCells_[column]);
  }
  const int mount = ColumnIndex(Column::Drive);
  least[mount] = std::max(least[mount],
                          metrics.horizontalAdvance(QStringLiteral("/\u2026/")) +
                              2 * driveList_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
  const ColumnWidthArray fitted =
      FitColumnsToView(contents, driveList_->viewport()->width(), least);
  for (int column = 0; column < kColumnCount; ++column) {
    if (driveList_->header()->sectionSize(column) != fitted[column]) {
      driveList_->header()->resizeSection(column, fitted[column]);
    }
  }
}

void DiskFreeWindow::SortByHeader(int column) {
  if (scan_.Scanning()) return;
  const bool again = sortOrder_ && sortOrder_->column == column;
  sortOrder_ = SortOrder{column, again && !sortOrder_->descending};
  ShowInSortOrder();
  // The indicator's room goes to the sorted column.
  FitColumns();
}

void DiskFreeWindow::ShowInSortOrder() {
  QHeaderView& header = *driveList_->header();
  headerWidths_.reset();
  header.setSortIndicatorShown(sortOrder_.has_value());
  std::vector<int> order;
  if (!sortOrder_) {
    order.resize(table_.rows.size());
    std::iota(order.begin(), order.end(), 0);
  } else {
    header.setSortIndicator(sortOrder_->column,
                            sortOrder_->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    order = SortedRowOrder(table_, SortKeyOfColumn(static_cast<Column>(sortOrder_->column)),
                           sortOrder_->descending);
  }
  std::vector<int> sums;
  if (!order.empty() &&
      table_.rows[static_cast<std::size_t>(order.back())].image == DriveImage::Sum) {
    sums.push_back(order.back());
    order.pop_back();
  }
  driveRows_.Show(std::move(order));
  sums_.Show(std::move(sums));
}

void DiskFreeWindow::PlaceListAndSumRow(const QRect& room) {
  // Before the first scan, a row of text as tall as a drive picture.
  const int rowHeight = sums_.rowCount() > 0 ? sumRow_->sizeHintForRow(0)
                                             : std::max(sumRow_->fontMetrics().height(),
                                                        sumRow_->iconSize().height());
  const int height = std::min(room.height() / 2, rowHeight + 2 * sumRow_->frameWidth());
  driveList_->setGeometry(room.adjusted(0, 0, 0, -height));
  sumRow_->setGeometry(room.left(), room.bottom() + 1 - height, room.width(), height);
  FitSumRowToList();
}

void DiskFreeWindow::FitSumRowToList() {
  sumRow_->resize(driveList_->viewport()->width() + 2 * sumRow_->frameWidth(), sumRow_->height());
  sumRow_->horizontalScrollBar()->setValue(driveList_->horizontalScrollBar()->value());
}

void DiskFreeWindow::LabelButtons() {
  QString taken;
  QPushButton* const buttons[] = {scanButton_, infoButton_, configButton_, exitButton_};
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    buttons[i]->setText(WithMnemonic(captions_[i], taken));
  }
}

bool DiskFreeWindow::eventFilter(QObject* watched, QEvent* event) {
  // The list's visible width changes with the window and with its vertical
  // scroll bar.
  if (watched == driveList_->viewport() && event->type() == QEvent::Resize) {
    FitSumRowToList();
    FitColumns();
  }
  // Told once the painting is done: the call is queued behind it.
  if (watched == driveList_->viewport() && event->type() == QEvent::Paint && filledUnpainted_) {
    filledUnpainted_ = false;
    if (paintedObserver_) QTimer::singleShot(0, this, [this] { paintedObserver_(); });
  }
  return QDialog::eventFilter(watched, event);
}

void DiskFreeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once the window system has framed and placed the window.
  QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
}

void DiskFreeWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int wider = width() - templateSize_.width();
  const int taller = height() - templateSize_.height();
  for (const auto& [child, place] : templatePlaces_) {
    QRect moved = place;
    if (child == driveList_) {
      moved.setSize(place.size() + QSize(wider, taller));
      PlaceListAndSumRow(moved);
      continue;
    }
    if (child == usageFrame_) {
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
  RunConfigCommand(*this, state_.settings, dpi_);
  // The command gives the columns their default widths; without widths of
  // the user's own they fit their contents again, as at the start.
  FitColumns();
}

void DiskFreeWindow::SetExitCaption(const char* text) {
  captions_.back() = FromInterfaceText(text);
  LabelButtons();
}

void DiskFreeWindow::SetScanCaption(const char* text) {
  captions_.front() = FromInterfaceText(text);
  LabelButtons();
}

void DiskFreeWindow::InsertColumn(int column, const char* header, const ColumnAlignments&,
                                  std::int32_t width) {
  driveRows_.SetHeader(column, FromInterfaceText(header));
  headerWidths_.reset();
  driveList_->header()->resizeSection(column, width);
}

void DiskFreeWindow::SetColumnHeader(int column, const char* text, const ColumnAlignments&) {
  driveRows_.SetHeader(column, FromInterfaceText(text));
  headerWidths_.reset();
}

void DiskFreeWindow::SetColumnWidth(int column, std::int32_t width) {
  driveList_->header()->resizeSection(column, width);
}

std::optional<StoredOptions> DiskFreeWindow::RunConfigDialog() {
  ConfigWindow options(registry_, unstoredLanguage_, this);
  options.exec();
  // In the language just chosen.
  const std::optional<StoredOptions>& choice = options.Choice();
  SayWhatWasNotKept(InterfaceText::SettingsNotStored,
                    choice ? choice->language : state_.settings.language);
  return choice;
}

void DiskFreeWindow::Rescan() { RunDriveScan(); }

// The window sees only releases outside its controls: over none of the
// list's rows.
void DiskFreeWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !scan_.Scanning()) {
    const QPoint inList = driveList_->viewport()->mapFrom(this, event->position().toPoint());
    const QModelIndex index = driveList_->viewport()->rect().contains(inList)
                                  ? driveList_->indexAt(inList)
                                  : QModelIndex();
    ReleaseLeftButton(*this, index.isValid() ? index.row() : -1);
  }
  QDialog::mouseReleaseEvent(event);
}

void DiskFreeWindow::ShowStatus(const char* text) {
  statusText_->setText(FromInterfaceText(text));
  // Seen before a scan that may take its full deadline.
  statusText_->repaint();
}

void DiskFreeWindow::SaveColumnWidthsAndWindowSize() {
  ::SaveColumnWidthsAndWindowSize(registry_, *this, state_.settings, SizeToKeep());
  SayWhatWasNotKept(InterfaceText::SettingsNotStored, state_.settings.language);
}

// The lists show nothing of the table while the scan makes it.
void DiskFreeWindow::DeleteAllRows() {
  filledUnpainted_ = false;
  driveRows_.Show({});
  sums_.Show({});
  table_.DeleteAllRows();
}

void DiskFreeWindow::InsertRow(int row, const std::string& name, DriveImage image) {
  if (row < 0 || static_cast<std::size_t>(row) > table_.rows.size()) return;
  table_.InsertRow(row, name, image);
}

void DiskFreeWindow::SetCell(int row, int column, const std::string& text) {
  if (row < 0 || static_cast<std::size_t>(row) >= table_.rows.size()) return;
  table_.SetCell(row, column, text);
}

void DiskFreeWindow::SetDriveOfRow(int row, DriveIdentity drive, DriveAnswers answers) {
  if (row < 0 || static_cast<std::size_t>(row) >= table_.rows.size()) return;
  table_.SetDriveOfRow(row, std::move(drive), std::move(answers));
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
