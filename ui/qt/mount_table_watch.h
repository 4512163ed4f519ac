#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/linux/mounts/mount_table_changes.h"

// Calls `changed` once the kernel's mount table has changed and stood still
// a moment: a burst of mounts (a storm of a hundred in a second) costs one
// call, and one that never ends one call every two seconds.
class MountTableWatch : public QObject {
 public:
  explicit MountTableWatch(std::function<void()> changed);
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

 private:
  void Noticed();
  void Settled();

  std::function<void()> changed_;
  MountTableChanges table_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer quiet_;    // restarted by every change
  QTimer longest_;  // started by the first change of a burst
};
