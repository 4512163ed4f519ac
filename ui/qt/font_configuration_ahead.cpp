#include "ui/qt/font_configuration_ahead.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <memory>

// The toolkit takes the loaded configuration as the current one.
FontConfigurationAhead::FontConfigurationAhead() {
  // Held by the thread too: the wait below may end before the thread has
  // left the promise.
  auto started = std::make_shared<std::promise<void>>();
  std::future<void> running = started->get_future();
  loading_ = std::thread([started] {
    started->set_value();
    FcInit();
  });
  // Made while the toolkit loads its libraries, a thread would start only
  // once they are loaded.
  running.wait();
}

void FontConfigurationAhead::Wait() {
  if (loading_.joinable()) loading_.join();
}
