#pragma once

#include <QDialog>

// Picture, version, description and where to get the program; OK closes it.
class AboutWindow : public QDialog {
 public:
  explicit AboutWindow(QWidget* parent);
};
