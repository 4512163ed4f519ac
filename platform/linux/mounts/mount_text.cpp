#include "platform/linux/mounts/mount_text.h"

std::string DecodedMountText(std::string_view text) {
  // Most texts have none: copied whole.
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
        text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
      decoded += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                   (text[i + 3] - '0'));
      i += 3;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::string UnionLayer(std::string_view options) {
  std::string_view lower;
  std::string_view appended;
  for (std::size_t start = 0; start < options.size();) {
    std::size_t end = options.find(',', start);
    if (end == std::string_view::npos) end = options.size();
    const std::string_view option = options.substr(start, end - start);
    if (option.substr(0, 9) == "upperdir=") return DecodedMountText(option.substr(9));
    if (option.substr(0, 9) == "lowerdir=") lower = option.substr(9);
    // Layers given one by one, the top one first, are shown so: each named
    // whole, its colons its own.
    if (option.substr(0, 10) == "lowerdir+=" && appended.empty()) appended = option.substr(10);
    start = end + 1;
  }
  if (!appended.empty()) return DecodedMountText(appended);
  // The layers as they were given, backslashes and all (the kernel shows a
  // backslash too as "\134"): a colon ends the first, a backslash takes the
  // next character as it is.
  const std::string layers = DecodedMountText(lower);
  std::string first;
  for (std::size_t i = 0; i < layers.size() && layers[i] != ':'; ++i) {
    if (layers[i] == '\\' && i + 1 < layers.size()) ++i;
    first += layers[i];
  }
  return first;
}
