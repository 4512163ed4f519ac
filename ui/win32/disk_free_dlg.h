#pragma once

#include <windows.h>

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/settings_store.h"
#include "survey/drive_queries.h"
#include "survey/scan_host.h"
#include "ui/main_window.h"
#include "ui/process_state.h"
#include "ui/scan_guard.h"

// The main window: the drive table, the four buttons, the status text and
// the usage bar. It is the scan's host and the source of the stored widths.
class CDiskFreeDlg : public CDialog,
                     public ScanHost,
                     public ColumnWidthSource,
                     public DiskFreeView {
 public:
  CDiskFreeDlg(ProcessState& state, DriveQueries& drives, Registry& registry);
  // Out of line: the program's one definition of the destructor and its
  // thunks, which link-time optimisation would otherwise see twice.
  ~CDiskFreeDlg() override;

  MessageMap GetMessageMap() const override;
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // ScanHost
  void ShowStatus(const char* text) override;
  void SaveColumnWidthsAndWindowSize() override;
  void DeleteAllRows() override;
  void InsertRow(int row, const std::string& name, DriveImage image) override;
  void SetCell(int row, int column, const std::string& text) override;
  void ShowMessage(const char* text) override;
  void RepaintWindow() override;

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

 private:
  static const MessageEntry kMessageMap[];

  void RunDriveScan();
  void ShowAboutBox();
  void OpenOptions();
  void OnSysCommand(UINT command, LPARAM position);
  void OnPaint();
  HICON OnQueryDragIcon();
  void OnLButtonUp(UINT flags, POINT point);
  void OnClickDriveList(NMHDR* notification, LRESULT* result);

  void AppendAboutEntry();
  void PaintMinimised();

  CImageList driveImages_;
  CButton exitButton_;
  CButton scanButton_;
  CButton configButton_;
  CListCtrl driveList_;
  std::string statusText_;
  ScanGuard scan_;
  // The system's pixels per inch: the list shows the kept widths scaled to it.
  int dpi_ = kWidthDpi;
  HICON windowIcon_;
  ProcessState& state_;
  DriveQueries& drives_;
  Registry& registry_;
};
