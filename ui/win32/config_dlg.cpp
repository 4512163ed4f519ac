/*
 * Runs the options dialog on a set of box states kept between the controls and the store. Opening
 * fills the states from the stored options, a click on the English box relabels the boxes at once,
 * and only OK writes to the store. UpdateData(TRUE) fetches the states from the controls and
 * UpdateData(FALSE) sends them there, so a handler fetches before it reads them.
 */
#include "ui/win32/config_dlg.h"

#include "framework/data_exchange.h"
#include "res/resource.h"
#include "settings/settings_store.h"
#include "texts/interface_text.h"

namespace {

// The controls of the boxes, in the order of OptionBox.
constexpr int kBoxIds[] = {IDC_UNC_NAMES, IDC_FLOPPIES, IDC_ENGLISH, IDC_CUSTOM_WIDTHS};

}  // namespace

constexpr MessageEntry CConfigDlg::kMessageMap[] = {
    OnCommand<&CConfigDlg::OnEnglishClicked>(BN_CLICKED, IDC_ENGLISH),
};

CConfigDlg::CConfigDlg(Registry& registry, CWnd* parent)
    : CDialog(IDD_CONFIG, parent), registry_(registry) {}

MessageMap CConfigDlg::GetMessageMap() const { return kMessageMap; }

void CConfigDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Check(exchange, IDC_ENGLISH, StateOf(checks_, OptionBox::English));
  DDX_Check(exchange, IDC_FLOPPIES, StateOf(checks_, OptionBox::Floppies));
  DDX_Check(exchange, IDC_UNC_NAMES, StateOf(checks_, OptionBox::UncNames));
  DDX_Check(exchange, IDC_CUSTOM_WIDTHS, StateOf(checks_, OptionBox::CustomWidths));
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  checks_ = BoxStatesOf(ReadStoredOptions(registry_));
  // The label language depends on the English box, so the stored states must be read first.
  LabelOptionBoxes(*this, LanguageOfEnglishBox(StateOf(checks_, OptionBox::English)));
  // The states have just been replaced, and the boxes show them only after this transfer.
  UpdateData(FALSE);
  return TRUE;
}

void CConfigDlg::OnEnglishClicked() {
  // The click has changed only the control; without this the labels would follow the state before
  // it. Nothing is stored here, so Cancel still drops the change.
  UpdateData(TRUE);
  LabelOptionBoxes(*this, LanguageOfEnglishBox(StateOf(checks_, OptionBox::English)));
}

void CConfigDlg::OnOK() {
  UpdateData(TRUE);
  // Set before the base class ends the dialog, so that Choice() is filled when DoModal returns.
  choice_ = OptionsOfBoxStates(checks_);
  StoreOptions(registry_, *choice_);
  CDialog::OnOK();
}

void CConfigDlg::SetOptionLabel(OptionBox box, const char* text) {
  SetTextOf(GetDlgItem(kBoxIds[static_cast<int>(box)]), text);
}
