#include "platform/linux/mounts/stalled_folders.h"

#include <unistd.h>

#include <unordered_map>

#include "platform/linux/mounts/mount_survey.h"

namespace {

// The mounts a folder may lie on, each with the candidate it is asked as:
// the candidates, and the other visible mounts of a device whose candidate
// may stall (a bind of one of its folders elsewhere), which a lookup enters
// as it enters the candidate.
struct Places {
  Places(const MountTable& table, const std::vector<CandidateMount>& candidates)
      : mounts(candidates), candidateOf(candidates.size()) {
    std::unordered_map<dev_t, std::size_t> stalling;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      candidateOf[c] = c;
      if (candidates[c].mayStall && candidates[c].mount->device != 0) {
        stalling.emplace(candidates[c].mount->device, c);
      }
    }
    if (stalling.empty()) return;
    const std::vector<bool> visible = VisibleMounts(table);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto same = stalling.find(table[i].device);
      if (visible[i] && same != stalling.end() && &table[i] != candidates[same->second].mount) {
        mounts.push_back({&table[i], true});
        candidateOf.push_back(same->second);
      }
    }
  }

  // The candidate asked for one of `mounts`.
  std::size_t CandidateOf(const CandidateMount& mount) const {
    return candidateOf[static_cast<std::size_t>(&mount - mounts.data())];
  }

  std::vector<CandidateMount> mounts;
  std::vector<std::size_t> candidateOf;
};

// The mount of `places` a folder lies on as a lookup finds it: its links
// followed (and "//", "." and ".." taken as a lookup takes them) while they
// lie on mounts that cannot stall, where reading a link returns at once; the
// first part on one that may stall is that mount's, without a look there.
const CandidateMount* HolderOf(const Places& places, std::string rest) {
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
    const CandidateMount* holder = CandidateAbove(places.mounts, next + "/");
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
  return CandidateAbove(places.mounts, done + "/");
}

}  // namespace

void WatchFolders(const std::vector<std::string>& folders, const MountTable& table,
                  const std::vector<CandidateMount>& candidates,
                  const std::function<void(const std::vector<bool>& stalled)>& judged,
                  Asking& asking) {
  if (!judged) return;
  // For each folder, the place of its mount among the watched; SIZE_MAX for
  // one on no mount that may stall.
  std::vector<std::size_t> watchedAs(folders.size(), SIZE_MAX);
  const Places places(table, candidates);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const CandidateMount* holder = folders[f].empty() ? nullptr : HolderOf(places, folders[f]);
    if (holder == nullptr || !holder->mayStall) continue;
    const std::size_t index = places.CandidateOf(*holder);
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
