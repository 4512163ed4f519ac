#include "ui/qt/font_configuration_ahead.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "survey/drive_answers.h"

// The toolkit takes the loaded configuration as the current one.
FontConfigurationAhead::FontConfigurationAhead() {
  // Held by the thread too: the waits below may end before the thread has
  // left the promises.
  auto started = std::make_shared<std::promise<void>>();
  auto loaded = std::make_shared<std::promise<void>>();
  std::future<void> running = started->get_future();
  loaded_ = loaded->get_future();
  loading_ = std::thread([started, loaded] {
    started->set_value();
    FcInit();
    loaded->set_value();
  });
  // Made while the toolkit loads its libraries, a thread would start only
  // once they are loaded.
  running.wait();
}

bool FontConfigurationAhead::Wait() {
  if (!loading_.joinable()) return inTime_;
  if (loaded_.wait_for(kScanDeadline) == std::future_status::ready) {
    loading_.join();
    return inTime_;
  }
  // Its lookup returns only once the server answers again, if ever; the
  // process may end before.
  loading_.detach();
  inTime_ = false;
  FcConfigEnableHome(FcFalse);
  // Current from now on: the thread's, should it ever load, is dropped.
  if (FcConfig* system = FcInitLoadConfigAndFonts()) {
    FcConfigSetCurrent(system);
    FcConfigDestroy(system);
  }
  return inTime_;
}
