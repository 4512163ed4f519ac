#include "ui/qt/about_window.h"

#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "ui/about_box.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"

namespace {

// The template names the Windows versions the program was first made for;
// here the box says what it is on the system it runs on.
constexpr const char* kLinuxDescription = "Drive space for Linux";

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(FromInterfaceText(ABOUT_CAPTION));
  const DialogBaseUnits base = BaseUnitsOf(font());
  SizeDialog(*this, kAboutBoxSize, base);
  for (const AboutBoxText& item : kAboutBoxTexts) {
    const bool description = std::strcmp(item.text, ABOUT_DESCRIPTION) == 0;
    auto* label = new QLabel(FromInterfaceText(description ? kLinuxDescription : item.text), this);
    label->setWordWrap(true);
    label->setAlignment(ToQtAlignment(item.alignment, Qt::AlignTop));
    if (item.framed) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    PlaceInDialog(*label, item.place, base);
  }
  // The picture keeps its own size, as a bitmap control does.
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("picture"));
  picture->setPixmap(AboutPicture());
  picture->setFrameStyle(QFrame::Box | QFrame::Plain);
  const PixelRect place = DialogUnitsToPixels(kAboutPicture, base);
  picture->move(place.left, place.top);
  picture->adjustSize();
  auto* ok = new QPushButton(FromInterfaceText(OK_CAPTION), this);
  PlaceInDialog(*ok, kAboutOkButton, base);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
