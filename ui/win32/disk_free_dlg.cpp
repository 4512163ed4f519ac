/*
 * Binds the Win32 main window to the program's shared rules. The message map leads buttons, menu
 * and painting to the handlers, and several of these hand the work to free functions such as
 * OpenMainWindow and RunConfigCommand, passing the dialog itself so that they can act on it
 * through its small methods. Opening sets up the window and list and ends with a first scan.
 * Settings and totals live in the ProcessState given to the constructor, and scan_ keeps a second
 * scan, the options and the about box out while a scan runs.
 */
#include "ui/win32/disk_free_dlg.h"

#include "framework/data_exchange.h"
#include "framework/win_app.h"
#include "platform/win32/utf8_text.h"
#include "res/resource.h"
#include "survey/drive_scan.h"
#include "texts/interface_text.h"
#include "texts/shown_name.h"
#include "ui/main_window.h"
#include "ui/main_window_rules.h"
#include "ui/win32/about_dlg.h"
#include "ui/win32/config_dlg.h"
#include "ui/win32/usage_bar_painting.h"

constexpr MessageEntry CDiskFreeDlg::kMessageMap[] = {
    OnMessage<&CDiskFreeDlg::OnSysCommand>(WM_SYSCOMMAND),
    OnMessage<&CDiskFreeDlg::OnPaint>(WM_PAINT),
    OnMessage<&CDiskFreeDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    OnCommand<&CDiskFreeDlg::RunDriveScan>(BN_CLICKED, IDC_SCAN),
    OnCommand<&CDiskFreeDlg::ShowAboutBox>(BN_CLICKED, IDC_INFO),
    OnCommand<&CDiskFreeDlg::OpenOptions>(BN_CLICKED, IDC_CONFIG),
    OnMessage<&CDiskFreeDlg::OnLButtonUp>(WM_LBUTTONUP),
    OnNotify<&CDiskFreeDlg::OnClickDriveList>(NM_CLICK, IDC_DRIVE_LIST),
};

namespace {

// Every alignment other than centre and right is shown as left.
int ListFormat(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::Centre:
      return LVCFMT_CENTER;
    case ColumnAlignment::Right:
      return LVCFMT_RIGHT;
    default:
      return LVCFMT_LEFT;
  }
}

// Windows keeps the low four bits of a system command for itself: 0xF012 is compared as 0xF010. An
// entry of the program's own therefore needs an ID with those bits clear, or it would never match.
constexpr UINT kSystemCommandMask = 0xFFF0;

}  // namespace

// The icon comes from the application's instance, so the application object must exist before this
// dialog is made.
CDiskFreeDlg::CDiskFreeDlg(ProcessState& state, DriveQueries& drives, Registry& registry)
    : CDialog(IDD_MAIN),
      windowIcon_(::LoadIconA(AfxGetApp()->m_hInstance, MAKEINTRESOURCEA(IDI_MAIN))),
      state_(state),
      drives_(drives),
      registry_(registry) {}

CDiskFreeDlg::~CDiskFreeDlg() = default;

MessageMap CDiskFreeDlg::GetMessageMap() const { return kMessageMap; }

void CDiskFreeDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Control(exchange, IDOK, exitButton_);
  DDX_Control(exchange, IDC_SCAN, scanButton_);
  DDX_Control(exchange, IDC_CONFIG, configButton_);
  DDX_Control(exchange, IDC_DRIVE_LIST, driveList_);
  DDX_Text(exchange, IDC_STATUS, statusText_);
}

BOOL CDiskFreeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AppendAboutEntry();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowIcon_));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowIcon_));
  UpdateData(FALSE);

  // The screen's dots per inch, 96 at normal scaling. They are read before OpenMainWindow, which
  // takes them, and kept for the options command and the column widths to store.
  const HDC screen = ::GetDC(nullptr);
  dpi_ = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  OpenMainWindow(*this, registry_, state_, dpi_);
  // Each picture is 16 pixels wide and white is the mask colour. InsertRow uses the DriveImage
  // value as the index, so the strip must follow the order of that enum.
  driveImages_.Create(AfxGetApp()->m_hInstance, IDB_DRIVES, 16, 1, RGB(255, 255, 255));
  driveList_.SetImageList(driveImages_, LVSIL_NORMAL);
  driveList_.SetImageList(driveImages_, LVSIL_SMALL);
  // Last, since the rows it inserts refer to the images set just above.
  RunDriveScan();
  return TRUE;
}

void CDiskFreeDlg::AppendAboutEntry() {
  char entry[128] = {};
  // Without a text or a system menu nothing is appended, so the separator never stands there
  // alone.
  if (::LoadStringA(AfxGetApp()->m_hInstance, IDS_ABOUT_ENTRY, entry, sizeof(entry)) <= 0) return;
  // FALSE gives this window's own copy of the system menu, which may be changed without touching
  // other windows.
  const HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
  if (systemMenu == nullptr) return;
  ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUT, entry);
}

void CDiskFreeDlg::InsertColumn(int column, const char* header, const ColumnAlignments& alignments,
                                std::int32_t width) {
  driveList_.InsertColumn(column, header, ListFormat(alignments.windowsList), width);
}

void CDiskFreeDlg::OnOK() {
  // Saved before the base class closes the dialog, while the window and its columns can still be
  // measured.
  SaveColumnWidthsAndWindowSize();
  CDialog::OnOK();
}

void CDiskFreeDlg::RunDriveScan() {
  // The opening, the button and Rescan all come through here, so a request during a scan is
  // dropped whichever way it arrives. The leading :: picks the free function; the bare name would
  // mean this method.
  scan_.Run([this] { ::RunDriveScan(drives_, *this, state_.settings, state_.totals); });
}

void CDiskFreeDlg::ShowAboutBox() {
  // The button and the system menu entry both lead here, so this one test covers them.
  if (scan_.Scanning()) return;
  CAboutDlg about;
  about.DoModal();
}

void CDiskFreeDlg::OnSysCommand(UINT command, LPARAM) {
  if ((command & kSystemCommandMask) == IDM_ABOUT) {
    ShowAboutBox();
  } else {
    // Moving, sizing and closing by the system menu are system commands too and work only if they
    // are passed on.
    Default();
  }
}

void CDiskFreeDlg::OpenOptions() {
  if (scan_.Scanning()) return;
  RunConfigCommand(*this, state_.settings, dpi_);
}

void CDiskFreeDlg::SetExitCaption(const char* text) { exitButton_.SetWindowText(text); }

void CDiskFreeDlg::SetScanCaption(const char* text) { scanButton_.SetWindowText(text); }

void CDiskFreeDlg::SetColumnHeader(int column, const char* text,
                                   const ColumnAlignments& alignments) {
  driveList_.SetColumnText(column, text, ListFormat(alignments.windowsList));
}

void CDiskFreeDlg::SetColumnWidth(int column, std::int32_t width) {
  driveList_.SetColumnWidth(column, width);
}

std::optional<StoredOptions> CDiskFreeDlg::RunConfigDialog() {
  // The choice stays empty after Cancel, so the caller can tell that from an OK that left the
  // options as they were.
  CConfigDlg options(registry_);
  options.DoModal();
  return options.Choice();
}

void CDiskFreeDlg::Rescan() { RunDriveScan(); }

void CDiskFreeDlg::OnPaint() {
  if (IsIconic()) {
    PaintMinimised();
  } else {
    // Made in this branch only, as PaintMinimised makes its own: the first BeginPaint clears the
    // region to paint, and a second would find nothing left.
    CPaintDC dc(this);
    PaintUsageBar(m_hWnd, dc, state_.totals);
    Default();
  }
}

void CDiskFreeDlg::PaintMinimised() {
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Centres the icon, with an odd remainder rounded up: a client width of 100 and an icon of 32
  // give (100 - 32 + 1) / 2 = 34.
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(dc.GetSafeHdc(), x, y, windowIcon_);
}

HICON CDiskFreeDlg::OnQueryDragIcon() { return windowIcon_; }

// The point is in the window's client coordinates; the list reads it as its
// own.
void CDiskFreeDlg::OnLButtonUp(UINT, POINT point) {
  ReleaseLeftButton(*this, driveList_.HitTest(point));
  Default();
}

// A result of 0 lets the list go on with its own handling of the click.
void CDiskFreeDlg::OnClickDriveList(NMHDR*, LRESULT* result) { *result = 0; }

void CDiskFreeDlg::ShowStatus(const char* text) {
  // The text reaches the control through the DDX_Text line of DoDataExchange, so the member is set
  // before the transfer.
  statusText_ = text;
  UpdateData(FALSE);
}

void CDiskFreeDlg::SaveColumnWidthsAndWindowSize() {
  ::SaveColumnWidthsAndWindowSize(registry_, *this, state_.settings);
}

void CDiskFreeDlg::DeleteAllRows() { driveList_.DeleteAllItems(); }

// The cells hold the system's names (UTF-8 from the drive queries) and
// figures, shown escaped as in the report.
namespace {
WideText ListText(const std::string& text) { return WideText(ShownName(text, NameView::List)); }
}  // namespace

void CDiskFreeDlg::InsertRow(int row, const std::string& name, DriveImage image) {
  // The converted text is a temporary that lives until the end of this statement, long enough for
  // the call but not for a pointer kept after it.
  driveList_.InsertItem(row, ListText(name).c_str(), static_cast<int>(image));
}

void CDiskFreeDlg::SetCell(int row, int column, const std::string& text) {
  driveList_.SetItemText(row, column, ListText(text).c_str());
}

void CDiskFreeDlg::ShowMessage(const char* text) { MessageBox(text); }

void CDiskFreeDlg::Beep() { ::MessageBeep(0xFFFFFFFF); }

// A null rectangle takes in the whole client area, and TRUE has the background erased before the
// next painting.
void CDiskFreeDlg::RepaintWindow() { InvalidateRect(nullptr, TRUE); }

std::int32_t CDiskFreeDlg::ColumnWidth(int column) const {
  // The list's pixels pass through WidthToStore with the dpi, so the result need not equal the
  // width last given to SetColumnWidth.
  return WidthToStore(driveList_.GetColumnWidth(column), dpi_);
}
