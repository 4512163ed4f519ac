#include "ui/qt/pictures.h"

#include <QBitmap>

namespace {

constexpr int kDrivePictureWidth = 16;

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/volarik/volarik-16.png"));
  icon.addFile(QStringLiteral(":/volarik/volarik-32.png"));
  return icon;
}

QPixmap AboutPicture() { return QPixmap(QStringLiteral(":/volarik/about_disk.bmp")); }

QIcon DrivePicture(DriveImage image) {
  static const QPixmap strip = [] {
    QPixmap pixmap(QStringLiteral(":/volarik/drives.bmp"));
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
    return pixmap;
  }();
  return QIcon(strip.copy(static_cast<int>(image) * kDrivePictureWidth, 0, kDrivePictureWidth,
                          strip.height()));
}
