/*
 * Loads the pictures from the program's Qt resources; the drive icons are cut from one strip, a
 * cell of 16 pixels for each DriveImage value in the order of the enum.
 */
#include "ui/qt/pictures.h"

#include <QBitmap>
#include <array>

namespace {

constexpr int kDrivePictureWidth = 16;
// Sum is taken as the highest value: one placed after it would index past the array's end.
constexpr int kDrivePictureCount = static_cast<int>(DriveImage::Sum) + 1;

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/volarik/volarik-16.png"));
  icon.addFile(QStringLiteral(":/volarik/volarik-32.png"));
  return icon;
}

QPixmap AboutPicture() { return QPixmap(QStringLiteral(":/volarik/about_disk.bmp")); }

// Made once: every row of every scan shares its picture's icon.
QIcon DrivePicture(DriveImage image) {
  static const std::array<QIcon, kDrivePictureCount> pictures = [] {
    QPixmap strip(QStringLiteral(":/volarik/drives.bmp"));
    // Masked before the cutting, so that every piece carries its part of the mask.
    strip.setMask(strip.createMaskFromColor(Qt::white));
    std::array<QIcon, kDrivePictureCount> icons;
    for (int picture = 0; picture < kDrivePictureCount; ++picture) {
      // Picture 2, for example, takes the strip's columns 32 to 47 at full height.
      icons[picture] =
          QIcon(strip.copy(picture * kDrivePictureWidth, 0, kDrivePictureWidth, strip.height()));
    }
    return icons;
  }();
  return pictures[static_cast<std::size_t>(image)];
}
