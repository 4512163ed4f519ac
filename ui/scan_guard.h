#pragma once

// Input reaches a window while its scan runs (the asking waits with the
// window painted, the scan's message boxes take input): a command that
// arrives then is dropped, and a scan never starts inside another.
class ScanGuard {
 public:
  bool Scanning() const { return scanning_; }

  // Runs `scan` unless one is running; tells whether it ran.
  template <typename Scan>
  bool Run(Scan&& scan) {
    if (scanning_) return false;
    scanning_ = true;
    scan();
    scanning_ = false;
    return true;
  }

 private:
  bool scanning_ = false;
};
