/*
 * Lays out the options dialog in dialog units of its own font and carries the options between the
 * registry and the check boxes. The constructor places the controls, widens them for every
 * language, then ticks the boxes from the stored options. A click on the English box only relabels
 * the dialog; the registry is written in accept().
 */
#include "ui/qt/config_window.h"

#include <QPushButton>
#include <algorithm>

#include "res/dialog_texts.h"
#include "settings/settings_store.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/qt_text.h"

ConfigWindow::ConfigWindow(Registry& registry, Language unstored, QWidget* parent)
    : QDialog(parent), registry_(registry) {
  setWindowTitle(FromInterfaceText(CONFIG_CAPTION));
  const DialogBaseUnits base = BaseUnitsOf(font());
  SizeDialog(*this, kConfigDialogSize, base);
  for (int box = 0; box < kOptionBoxCount; ++box) {
    boxes_[box] = new QCheckBox(this);
    PlaceInDialog(*boxes_[box], kOptionBoxPlaces[box], base);
  }
  auto* ok = new QPushButton(FromInterfaceText(OK_CAPTION), this);
  auto* cancel = new QPushButton(FromInterfaceText(CANCEL_CAPTION), this);
  PlaceInDialog(*ok, kConfigOkButton, base);
  PlaceInDialog(*cancel, kConfigCancelButton, base);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Must come before the labelling below, because it leaves the boxes in the last language it
  // measured.
  WidenForTheLabels();

  const OptionBoxStates stored = BoxStatesOf(ReadStoredOptions(registry_, unstored));
  for (int box = 0; box < kOptionBoxCount; ++box) boxes_[box]->setChecked(stored[box] == 1);
  LabelOptionBoxes(*this, LanguageOfEnglishBox(stored[static_cast<int>(OptionBox::English)]));
  // setChecked does not emit clicked, so filling the boxes above relabels nothing.
  connect(&Box(OptionBox::English), &QCheckBox::clicked, this, [this] {
    LabelOptionBoxes(*this, LanguageOfEnglishBox(Box(OptionBox::English).isChecked() ? 1 : 0));
  });
}

// A font wider than the template's keeps every label whole, in either
// language: the boxes grow to the longest, the dialog with them.
void ConfigWindow::WidenForTheLabels() {
  int widest = 0;
  for (int language = 0; language < kLanguageCount; ++language) {
    LabelOptionBoxes(*this, static_cast<Language>(language));
    for (QCheckBox* box : boxes_) widest = std::max(widest, box->sizeHint().width());
  }
  int right = width();
  for (QCheckBox* box : boxes_) {
    if (box->width() < widest) box->resize(widest, box->height());
    // The left margin is repeated on the right: a box at 10, 200 wide, needs a dialog 220 wide.
    right = std::max(right, box->x() + box->width() + box->x());
  }
  // SizeDialog fixed the size, so a plain resize could not widen the dialog.
  if (right > width()) setFixedWidth(right);
}

void ConfigWindow::SetOptionLabel(OptionBox box, const char* text) {
  Box(box).setText(FromInterfaceText(text));
}

void ConfigWindow::accept() {
  OptionBoxStates chosen{};
  for (int box = 0; box < kOptionBoxCount; ++box) chosen[box] = boxes_[box]->isChecked() ? 1 : 0;
  choice_ = OptionsOfBoxStates(chosen);
  StoreOptions(registry_, *choice_);
  // Last, since it ends exec(), after which the caller reads Choice().
  QDialog::accept();
}
