#include "ui/win32/config_dlg.h"

#include "framework/data_exchange.h"
#include "res/resource.h"
#include "settings/interface_text.h"
#include "settings/settings_store.h"

constexpr MessageEntry CConfigDlg::kMessageMap[] = {
    OnCommand<&CConfigDlg::OnEnglishClicked>(BN_CLICKED, IDC_ENGLISH),
};

CConfigDlg::CConfigDlg(Registry& registry, AppSettings& settings, CWnd* parent)
    : CDialog(IDD_CONFIG, parent), registry(registry), settings(settings) {}

MessageMap CConfigDlg::GetMessageMap() const { return kMessageMap; }

void CConfigDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Control(exchange, IDC_CUSTOM_WIDTHS, customWidthsBox);
  DDX_Control(exchange, IDC_UNC_NAMES, uncNamesBox);
  DDX_Control(exchange, IDC_FLOPPIES, floppiesBox);
  DDX_Control(exchange, IDC_ENGLISH, englishBox);
  DDX_Check(exchange, IDC_ENGLISH, checks.english);
  DDX_Check(exchange, IDC_FLOPPIES, checks.floppies);
  DDX_Check(exchange, IDC_UNC_NAMES, checks.uncNames);
  DDX_Check(exchange, IDC_CUSTOM_WIDTHS, checks.customWidths);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  checks = ReadStoredOptions(registry);
  // The template carries the German labels.
  if (checks.english == 1) LabelOptionBoxes(1);
  UpdateData(FALSE);
  return TRUE;
}

void CConfigDlg::OnEnglishClicked() {
  UpdateData(TRUE);
  LabelOptionBoxes(checks.english);
}

void CConfigDlg::OnOK() {
  UpdateData(TRUE);
  StoreOptions(registry, checks, settings);
  CDialog::OnOK();
}

void CConfigDlg::LabelOptionBoxes(std::int32_t english) {
  englishBox.SetWindowText(LookupText(InterfaceText::OptionEnglish, english));
  floppiesBox.SetWindowText(LookupText(InterfaceText::OptionFloppies, english));
  uncNamesBox.SetWindowText(LookupText(InterfaceText::OptionUncNames, english));
  customWidthsBox.SetWindowText(LookupText(InterfaceText::OptionCustomWidths, english));
}
