#pragma once

#include <QIcon>
#include <QPixmap>

#include "survey/drive_image.h"

// The program's pictures, from the same bitmaps as the Windows program's.
QIcon ProgramIcon();
QPixmap AboutPicture();
// One picture of the drive strip; white is transparent.
QIcon DrivePicture(DriveImage image);
