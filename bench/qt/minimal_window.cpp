// The floor Qt sets for the native window: a dialog with an empty six-column
// table and nothing else, built the same way as the program. It prints an
// empty line once it is shown, as the program's --print-filled does once its
// list has painted the first scan's rows.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal window"));
  auto* table = new QTreeWidget(&dialog);
  table->setColumnCount(6);
  table->setGeometry(10, 10, 330, 105);
  dialog.resize(370, 155);
  dialog.show();
  QTimer::singleShot(0, &dialog, [] {
    std::fputs("\n", stdout);
    std::fflush(stdout);
  });
  return dialog.exec();
}
