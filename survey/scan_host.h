#pragma once

#include <cstddef>
#include <string>

#include "survey/drive_answers.h"
#include "survey/drive_image.h"

struct DriveIdentity {
  std::string name;
  std::string source;
};

// The window that shows a scan: its status text, its drive table with the
// columns of the column table (it copies every text it is given) and its
// message box.
class ScanHost {
 public:
  virtual ~ScanHost() = default;

  virtual void ShowStatus(const char* text) = 0;
  // Stores the table's current column widths when the user keeps his own,
  // and the window's size where the user can change it.
  virtual void SaveColumnWidthsAndWindowSize() = 0;
  virtual void DeleteAllRows() = 0;
  // The number of rows the scan is about to insert, for a host that can make
  // room for them at once.
  virtual void ExpectRows(std::size_t /*rows*/) {}
  virtual void InsertRow(int row, const std::string& name, DriveImage image) = 0;
  virtual void SetCell(int row, int column, const std::string& text) = 0;
  // Waits until the user has closed the box.
  virtual void ShowMessage(const char* text) = 0;
  virtual void RepaintWindow() = 0;
  // What the drive of a row answered, with the name the system knows it by
  // and its source, once its cells are set; for hosts that show more than
  // the table (the console report's JSON, the native window's tooltips).
  // Handed over: a host that keeps them takes them without a copy.
  virtual void SetDriveOfRow(int /*row*/, DriveIdentity /*drive*/, DriveAnswers /*answers*/) {}
};
