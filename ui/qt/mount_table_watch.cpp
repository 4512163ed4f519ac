#include "ui/qt/mount_table_watch.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kQuietMilliseconds = 300;
constexpr int kLongestMilliseconds = 2000;

}  // namespace

MountTableWatch::MountTableWatch(std::function<void()> changed) : changed_(std::move(changed)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMilliseconds);
  longest_.setSingleShot(true);
  longest_.setInterval(kLongestMilliseconds);
  connect(&quiet_, &QTimer::timeout, this, [this] { Settled(); });
  connect(&longest_, &QTimer::timeout, this, [this] { Settled(); });
  // The table signals a change as an exceptional condition (POLLPRI) until
  // it is read again.
  table_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (table_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(table_, QSocketNotifier::Exception);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Noticed(); });
}

MountTableWatch::~MountTableWatch() {
  notifier_.reset();
  if (table_ >= 0) ::close(table_);
}

void MountTableWatch::Noticed() {
  // Read to its end, which takes the change in.
  char buffer[65536];
  ::lseek(table_, 0, SEEK_SET);
  while (::read(table_, buffer, sizeof(buffer)) > 0) {
  }
  quiet_.start();
  if (!longest_.isActive()) longest_.start();
}

void MountTableWatch::Settled() {
  quiet_.stop();
  longest_.stop();
  changed_();
}
