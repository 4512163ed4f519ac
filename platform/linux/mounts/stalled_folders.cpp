#include "platform/linux/mounts/stalled_folders.h"

#include <unistd.h>

#include "platform/linux/mounts/mount_survey.h"

namespace {

// The candidate a folder lies on as a lookup finds it: its path's links
// followed (and "//", "." and ".." taken as a lookup takes them) while they
// lie on mounts that cannot stall, where reading a link returns at once; the
// first part on one that may stall is that mount's, without a look there.
const CandidateMount* HolderOf(const std::vector<CandidateMount>& candidates, std::string rest) {
  std::string done;  // the part followed, without its last "/"
  int links = 0;
  for (;;) {
    const std::size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) break;
    const std::size_t end = rest.find('/', start);
    const std::string part = rest.substr(start, end - start);
    rest.erase(0, end);
    if (part == ".") continue;
    if (part == "..") {
      done.erase(done.empty() ? 0 : done.rfind('/'));
      continue;
    }
    const std::string next = done + "/" + part;
    const CandidateMount* holder = CandidateAbove(candidates, next + "/");
    if (holder != nullptr && holder->mayStall) return holder;
    char target[4096];
    const ssize_t size = ::readlink(next.c_str(), target, sizeof(target));
    // As the kernel, giving up after 40 links.
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof(target) || ++links > 40) {
      done = next;
      continue;
    }
    if (target[0] == '/') done.clear();
    rest = std::string(target, static_cast<std::size_t>(size)) + "/" + rest;
  }
  return CandidateAbove(candidates, done + "/");
}

}  // namespace

void WatchFolders(const std::vector<std::string>& folders,
                  const std::vector<CandidateMount>& candidates,
                  const std::function<void(const std::vector<bool>& stalled)>& judged,
                  Asking& asking) {
  if (!judged) return;
  // For each folder, the place of its mount among the watched; SIZE_MAX for
  // one on no mount that may stall.
  std::vector<std::size_t> watchedAs(folders.size(), SIZE_MAX);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const CandidateMount* holder = folders[f].empty() ? nullptr : HolderOf(candidates, folders[f]);
    if (holder == nullptr || !holder->mayStall) continue;
    const auto index = static_cast<std::size_t>(holder - candidates.data());
    std::size_t place = 0;
    while (place < asking.watched.size() && asking.watched[place] != index) ++place;
    if (place == asking.watched.size()) asking.watched.push_back(index);
    watchedAs[f] = place;
  }
  if (asking.watched.empty()) {
    judged(std::vector<bool>(folders.size(), false));
    return;
  }
  asking.watchedTaken = [watchedAs, judged](const std::vector<MountAnswer>& answers, bool asked) {
    std::vector<bool> stalled(watchedAs.size(), false);
    for (std::size_t f = 0; f < watchedAs.size() && asked; ++f) {
      stalled[f] = watchedAs[f] != SIZE_MAX &&
                   answers[watchedAs[f]].outcome == MountAnswer::Outcome::NoAnswer;
    }
    judged(stalled);
  };
}
