#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

// Calls `ended` on the window's thread whenever a child process has ended
// (SIGCHLD), so that its owner can reap it at once. The signal is taken
// through a descriptor, never as an interruption: BlockInEveryThread must
// run before the process makes its first thread, and no call of any thread
// (a poll waiting for answers) is cut short by it.
class EndedChildrenWatch : public QObject {
 public:
  static void BlockInEveryThread();

  explicit EndedChildrenWatch(std::function<void()> ended);
  ~EndedChildrenWatch() override;
  EndedChildrenWatch(const EndedChildrenWatch&) = delete;
  EndedChildrenWatch& operator=(const EndedChildrenWatch&) = delete;

 private:
  std::function<void()> ended_;
  int descriptor_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};
