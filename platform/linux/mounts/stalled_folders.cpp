/*
 * Turns folders into a list of mounts to watch, and the answers for those mounts back into one
 * flag per folder.
 */
#include "platform/linux/mounts/stalled_folders.h"

void WatchFolders(const std::vector<std::string>& folders, const LookupHolders& holders,
                  const std::function<void(const std::vector<bool>& stalled)>& judged,
                  Asking& asking) {
  if (!judged) return;
  // For each folder, the place of its mount among the watched; SIZE_MAX for
  // one on no mount that may stall.
  std::vector<std::size_t> watchedAs(folders.size(), SIZE_MAX);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const std::size_t index =
        folders[f].empty() ? SIZE_MAX
                           : holders.Of(folders[f], LookupHolders::Links::Followed).candidate;
    if (index == SIZE_MAX || !holders.Candidate(index).mayStall) continue;
    std::size_t place = 0;
    while (place < asking.watched.size() && asking.watched[place] != index) ++place;
    // Folders on one mount share its place: from an empty list, mounts 4, 7, 4 give watched {4, 7}
    // and places 0, 1, 0.
    if (place == asking.watched.size()) asking.watched.push_back(index);
    watchedAs[f] = place;
  }
  if (asking.watched.empty()) {
    judged(std::vector<bool>(folders.size(), false));
    return;
  }
  // Captured by copy, since the callback is stored in `asking` and can outlive this call.
  asking.watchedTaken = [watchedAs, judged](const std::vector<MountAnswer>& answers, bool asked) {
    std::vector<bool> stalled(watchedAs.size(), false);
    // With `asked` false the loop does not run, so `answers` is never indexed.
    for (std::size_t f = 0; f < watchedAs.size() && asked; ++f) {
      stalled[f] = watchedAs[f] != SIZE_MAX &&
                   answers[watchedAs[f]].outcome == MountAnswer::Outcome::NoAnswer;
    }
    judged(stalled);
  };
}
