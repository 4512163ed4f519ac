// The floor Qt sets for the native window: a dialog with an empty six-column
// table and nothing else, built the same way as the program. It prints an
// empty line once its table has painted, as the program's --print-filled
// does once its list has painted the first scan's rows: both are timed to
// what the user sees.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Prints the line after the table's first painting.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || painted_) return false;
    painted_ = true;
    QTimer::singleShot(0, this, [] {
      std::fputs("\n", stdout);
      std::fflush(stdout);
    });
    return false;
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal window"));
  auto* table = new QTreeWidget(&dialog);
  table->setColumnCount(6);
  table->setGeometry(10, 10, 330, 105);
  FirstPaint firstPaint;
  table->viewport()->installEventFilter(&firstPaint);
  dialog.resize(370, 155);
  dialog.show();
  return dialog.exec();
}
