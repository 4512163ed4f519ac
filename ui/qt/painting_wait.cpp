#include "ui/qt/painting_wait.h"

#include <QEventLoop>
#include <thread>

void RunWhilePainting(const std::function<void()>& work) {
  QEventLoop waiting;
  std::thread worker([&] {
    work();
    // Queued: delivered by the loop below even when the work ends first.
    QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
  });
  waiting.exec();
  worker.join();
}
