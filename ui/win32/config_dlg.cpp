#include "ui/win32/config_dlg.h"

#include "framework/data_exchange.h"
#include "res/resource.h"
#include "settings/interface_text.h"
#include "settings/settings_store.h"

namespace {

// The controls of the boxes, in the order of OptionBox.
constexpr int kBoxIds[] = {IDC_UNC_NAMES, IDC_FLOPPIES, IDC_ENGLISH, IDC_CUSTOM_WIDTHS};

}  // namespace

constexpr MessageEntry CConfigDlg::kMessageMap[] = {
    OnCommand<&CConfigDlg::OnEnglishClicked>(BN_CLICKED, IDC_ENGLISH),
};

CConfigDlg::CConfigDlg(Registry& registry, AppSettings& settings, CWnd* parent)
    : CDialog(IDD_CONFIG, parent), registry(registry), settings(settings) {}

MessageMap CConfigDlg::GetMessageMap() const { return kMessageMap; }

void CConfigDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Check(exchange, IDC_ENGLISH, checks.english);
  DDX_Check(exchange, IDC_FLOPPIES, checks.floppies);
  DDX_Check(exchange, IDC_UNC_NAMES, checks.uncNames);
  DDX_Check(exchange, IDC_CUSTOM_WIDTHS, checks.customWidths);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  checks = ReadStoredOptions(registry);
  LabelOptionBoxes(*this, checks.english);
  UpdateData(FALSE);
  return TRUE;
}

void CConfigDlg::OnEnglishClicked() {
  UpdateData(TRUE);
  LabelOptionBoxes(*this, checks.english);
}

void CConfigDlg::OnOK() {
  UpdateData(TRUE);
  StoreOptions(registry, checks, settings);
  CDialog::OnOK();
}

void CConfigDlg::SetOptionLabel(OptionBox box, const char* text) {
  ::SetWindowTextA(::GetDlgItem(m_hWnd, kBoxIds[static_cast<int>(box)]), text);
}
