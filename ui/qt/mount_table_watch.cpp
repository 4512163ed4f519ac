/*
 * Gathers bursts of mount changes into single calls with two one-shot timers. Each change restarts
 * the short one, while the long one runs on from the first change; whichever ends first stops both
 * and makes the call.
 */
#include "ui/qt/mount_table_watch.h"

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
  if (table_.Descriptor() < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(table_.Descriptor(), QSocketNotifier::Exception);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Noticed(); });
}

void MountTableWatch::Noticed() {
  table_.TakeIn();
  quiet_.start();
  // Changes every 100 ms would put the quiet timer off for ever; this one is not restarted and
  // still ends 2000 ms after the first change.
  if (!longest_.isActive()) longest_.start();
}

void MountTableWatch::Settled() {
  quiet_.stop();
  longest_.stop();
  changed_();
}
