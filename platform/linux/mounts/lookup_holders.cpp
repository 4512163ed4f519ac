/*
 * Walks a path one part at a time to tell which candidate mount its lookup lands on. The
 * constructor builds the places to search, the candidates and then visible binds of stalling
 * devices, with a parallel list leading each back to its candidate. The walk checks those places
 * before it reads a part as a link, so it stops short of a mount marked as one that may stall.
 */
#include "platform/linux/mounts/lookup_holders.h"

#include <unistd.h>

#include <unordered_map>

#include "platform/linux/mounts/mount_survey.h"

LookupHolders::LookupHolders(const MountTable& table, const std::vector<CandidateMount>& candidates)
    : places_(candidates), candidateOf_(candidates.size()) {
  std::unordered_map<dev_t, std::size_t> stalling;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    candidateOf_[c] = c;
    // Device 0 tells no two mounts apart, so it must not make binds of them.
    if (candidates[c].mayStall && candidates[c].mount->device != 0) {
      stalling.emplace(candidates[c].mount->device, c);
    }
  }
  const auto bindOfStalling = [&](const MountEntry& mount) {
    const auto same = stalling.find(mount.device);
    // Compared by address, so the candidates must point into this same table.
    return same != stalling.end() && &mount != candidates[same->second].mount;
  };
  bool binds = false;
  for (std::size_t i = 0; i < table.size() && !binds && !stalling.empty(); ++i) {
    binds = bindOfStalling(table[i]);
  }
  // Which mounts are visible is worked out only where such a bind is listed.
  if (!binds) return;
  const std::vector<bool> visible = VisibleMounts(table);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (visible[i] && bindOfStalling(table[i])) {
      places_.push_back({&table[i], true});
      candidateOf_.push_back(stalling.at(table[i].device));
    }
  }
}

std::size_t LookupHolders::CandidateOf(const CandidateMount& place) const {
  // Pointer arithmetic: `place` must be the element in `places_` itself, not a copy.
  return candidateOf_[static_cast<std::size_t>(&place - places_.data())];
}

LookupHolders::Reached LookupHolders::Of(const std::string& path, Links links) const {
  std::string rest = path;
  std::string done;  // the part followed, without its last "/"
  int linksFollowed = 0;
  for (;;) {
    const std::size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) break;
    const std::size_t end = rest.find('/', start);
    const std::string part = rest.substr(start, end - start);
    // After the last part `end` is npos, which empties `rest` and ends the walk.
    rest.erase(0, end);
    if (part == ".") continue;
    if (part == "..") {
      done.erase(done.empty() ? 0 : done.rfind('/'));
      continue;
    }
    std::string next = done;
    next += '/';
    next += part;
    const CandidateMount* holder = CandidateAbove(places_, next + "/");
    if (holder != nullptr && holder->mayStall) return {CandidateOf(*holder), {}};
    char target[4096];
    const ssize_t size =
        links == Links::Followed ? ::readlink(next.c_str(), target, sizeof(target)) : 0;
    // Not a link, unreadable, or perhaps cut short by the buffer: taken as a plain part.
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof(target)) {
      done = next;
      continue;
    }
    // As the kernel, whose lookup fails at the 41st link: a look past it
    // would follow it again, perhaps onto a mount that may stall.
    if (++linksFollowed > 40) return {SIZE_MAX, next + rest};
    // A relative target continues from the link's folder, as `done` still lacks the link: /a/b to
    // "../c" with "/d" left gives "../c//d", and so /c/d.
    if (target[0] == '/') done.clear();
    rest.insert(0, 1, '/');
    rest.insert(0, target, static_cast<std::size_t>(size));
  }
  const CandidateMount* holder = CandidateAbove(places_, done + "/");
  return {holder != nullptr ? CandidateOf(*holder) : SIZE_MAX, done.empty() ? "/" : done};
}
