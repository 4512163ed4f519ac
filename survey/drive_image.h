/*
 * Turns a drive's type code into its row's picture; the scan calls it only for drives whose size
 * query answered.
 */
#pragma once

#include <cstdint>

#include "survey/drive_type.h"

// Picture index of a table row in the image strip of drive pictures.
enum class DriveImage : int {
  Removable = 0,
  Fixed = 1,
  CdRom = 2,
  Network = 3,
  RamDisk = 4,
  Unrecognised = 5,
  NoRootDir = 6,
  // No drive type maps here; the scan passes it for the sum row.
  Sum = 7,
};

constexpr DriveImage DriveImageForType(std::uint32_t driveType) {
  switch (driveType) {
    case kDriveRemovable:
      return DriveImage::Removable;
    case kDriveFixed:
      return DriveImage::Fixed;
    case kDriveCdRom:
      return DriveImage::CdRom;
    case kDriveRemote:
      return DriveImage::Network;
    case kDriveRamDisk:
      return DriveImage::RamDisk;
    case kDriveNoRootDir:
      return DriveImage::NoRootDir;
    // Also catches kDriveUnknown, which DriveAnswers starts with.
    default:
      return DriveImage::Unrecognised;
  }
}
