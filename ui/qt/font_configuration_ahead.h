#pragma once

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
  // would otherwise load a second one beside it.
  void Wait();

 private:
  std::thread loading_;
};
