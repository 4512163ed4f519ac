#pragma once

// The kernel's mount table as a source of change notices: its descriptor
// signals an exceptional condition (POLLPRI) once a mount is added, removed
// or changed, and keeps signalling until the change is taken in.
class MountTableChanges {
 public:
  MountTableChanges();
  ~MountTableChanges();
  MountTableChanges(const MountTableChanges&) = delete;
  MountTableChanges& operator=(const MountTableChanges&) = delete;

  // The descriptor to wait on; negative where the table cannot be opened,
  // and then no change is ever signalled.
  int Descriptor() const { return table_; }
  // Reads the table to its end, which ends the signal until the next change.
  void TakeIn();

 private:
  int table_ = -1;
};
