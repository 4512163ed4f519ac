/*
 * Places a path by string work alone, with no file system call: the path is made absolute, then
 * matched against the table's mount points.
 */
#include "platform/linux/mounts/path_mounts.h"

#include <cstdint>

std::string AbsolutePathText(const std::string& path, const std::string& workingDirectory) {
  const std::string whole = !path.empty() && path[0] == '/' ? path : workingDirectory + "/" + path;
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= whole.size();) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(start, end - start);
    if (part == "..") {
      // Above the root ".." changes nothing: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string absolute;
  for (const std::string& part : parts) absolute += "/" + part;
  return absolute.empty() ? "/" : absolute;
}

std::size_t MountOfPathText(const MountTable& table, const std::vector<bool>& visible,
                            const std::string& absolutePath) {
  std::size_t best = SIZE_MAX;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string& target = table[i].target;
    // The slash after the prefix is required: "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab".
    const bool holds = target == "/" || absolutePath == target ||
                       (absolutePath.compare(0, target.size(), target) == 0 &&
                        absolutePath.size() > target.size() && absolutePath[target.size()] == '/');
    if (!visible[i] || !holds) continue;
    // On equal lengths the later entry replaces the earlier one, so of two mounts on one directory
    // the last listed wins.
    if (best == SIZE_MAX || target.size() >= table[best].target.size()) best = i;
  }
  return best;
}
