#pragma once

#include <future>
#include <thread>

// The font configuration, which the toolkit would load at the window's
// first text (parsing its many files takes longer than the toolkit's own
// start), loaded on a thread of its own while the toolkit starts. Made once
// the user's folders are the ones the toolkit is to see: it reads them too.
class FontConfigurationAhead {
 public:
  // Returns once the loading has begun.
  FontConfigurationAhead();
  FontConfigurationAhead(const FontConfigurationAhead&) = delete;
  FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;
  ~FontConfigurationAhead() { Wait(); }

  // Returns once it is loaded: before the first text is measured, which
  // would otherwise load a second one beside it. One that has not loaded
  // within a scan's deadline waits on a folder whose file system does not
  // answer (a font folder the user's files name, or a link to one): the
  // system's configuration, without the user's folders, is loaded instead
  // and the toolkit takes that one; false then, and the first thread is
  // left to its lookup.
  bool Wait();

 private:
  std::thread loading_;
  std::future<void> loaded_;
  bool inTime_ = true;
};
