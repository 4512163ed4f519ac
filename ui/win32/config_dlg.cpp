#include "ui/win32/config_dlg.h"

#include "framework/data_exchange.h"
#include "res/resource.h"
#include "settings/interface_text.h"
#include "settings/settings_store.h"
#include "ui/process_state.h"

constexpr MessageEntry CConfigDlg::kMessageMap[] = {
    OnCommand<&CConfigDlg::OnEnglishClicked>(BN_CLICKED, IDC_ENGLISH),
};

CConfigDlg::CConfigDlg(CWnd* parent) : CDialog(IDD_CONFIG, parent) {}

MessageMap CConfigDlg::GetMessageMap() const { return kMessageMap; }

void CConfigDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Control(exchange, IDC_CUSTOM_WIDTHS, customWidthsBox);
  DDX_Control(exchange, IDC_UNC_NAMES, uncNamesBox);
  DDX_Control(exchange, IDC_FLOPPIES, floppiesBox);
  DDX_Control(exchange, IDC_ENGLISH, englishBox);
  DDX_Check(exchange, IDC_ENGLISH, englishCheck);
  DDX_Check(exchange, IDC_FLOPPIES, floppiesCheck);
  DDX_Check(exchange, IDC_UNC_NAMES, uncNamesCheck);
  DDX_Check(exchange, IDC_CUSTOM_WIDTHS, customWidthsCheck);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const StoredOptions stored = ReadStoredOptions(registry);
  englishCheck = stored.english;
  floppiesCheck = stored.floppies;
  uncNamesCheck = stored.uncNames;
  customWidthsCheck = stored.customWidths;
  // The template carries the German labels.
  if (englishCheck == 1) LabelOptionBoxes(1);
  UpdateData(FALSE);
  return TRUE;
}

void CConfigDlg::OnEnglishClicked() {
  UpdateData(TRUE);
  LabelOptionBoxes(englishCheck);
}

void CConfigDlg::OnOK() {
  UpdateData(TRUE);
  StoreOptions(registry, {englishCheck, floppiesCheck, uncNamesCheck, customWidthsCheck},
               appSettings);
  CDialog::OnOK();
}

void CConfigDlg::LabelOptionBoxes(std::int32_t english) {
  englishBox.SetWindowText(LookupText(InterfaceText::OptionEnglish, english));
  floppiesBox.SetWindowText(LookupText(InterfaceText::OptionFloppies, english));
  uncNamesBox.SetWindowText(LookupText(InterfaceText::OptionUncNames, english));
  customWidthsBox.SetWindowText(LookupText(InterfaceText::OptionCustomWidths, english));
}
