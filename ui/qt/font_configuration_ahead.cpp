#include "ui/qt/font_configuration_ahead.h"

#include <fontconfig/fontconfig.h>

// The toolkit takes the loaded configuration as the current one.
FontConfigurationAhead::FontConfigurationAhead() : loading_([] { FcInit(); }) {}

void FontConfigurationAhead::Wait() {
  if (loading_.joinable()) loading_.join();
}
