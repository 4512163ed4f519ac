/*
 * Turns SIGCHLD into a call from the Qt event loop: the blocked signal stays pending, which makes
 * the descriptor readable, and the notifier then empties it and runs the callback.
 */
#include "ui/qt/ended_children_watch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t ChildSignal() {
  sigset_t childSignal;
  ::sigemptyset(&childSignal);
  ::sigaddset(&childSignal, SIGCHLD);
  return childSignal;
}

}  // namespace

void EndedChildrenWatch::BlockInEveryThread() {
  // A thread inherits the mask of the one that makes it, so a single call before the first thread
  // covers the later ones.
  const sigset_t childSignal = ChildSignal();
  ::pthread_sigmask(SIG_BLOCK, &childSignal, nullptr);
}

EndedChildrenWatch::EndedChildrenWatch(std::function<void()> ended) : ended_(std::move(ended)) {
  const sigset_t childSignal = ChildSignal();
  descriptor_ = ::signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
  if (descriptor_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    // Signals of several children may come as one: the owner reaps them all.
    signalfd_siginfo information;
    // The descriptor does not block, so the read fails once nothing is pending and ends the loop.
    // Anything left unread would set the notifier off again.
    while (::read(descriptor_, &information, sizeof(information)) == sizeof(information)) {
    }
    ended_();
  });
}

EndedChildrenWatch::~EndedChildrenWatch() {
  // The notifier goes first, so that it never watches a descriptor already closed.
  notifier_.reset();
  if (descriptor_ >= 0) ::close(descriptor_);
}
