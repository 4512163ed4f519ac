#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/linux/mounts/drive_selection.h"

// Which candidate a lookup of a path reaches, found as the lookup finds it:
// its links followed (and "//", "." and ".." taken as a lookup takes them)
// while they lie on mounts that cannot stall, where reading a link returns
// at once; the first part on one that may stall is that mount's, without a
// look there. One for a survey, asked for its folders and its file alike, so
// that every path the survey is given is placed by the same walk.
class LookupHolders {
 public:
  LookupHolders(const MountTable& table, const std::vector<CandidateMount>& candidates);
  LookupHolders(const LookupHolders&) = delete;
  LookupHolders& operator=(const LookupHolders&) = delete;

  struct Reached {
    // The index of the candidate asked for it; SIZE_MAX for none.
    std::size_t candidate = SIZE_MAX;
    // The whole path as followed, where it reaches no mount that may stall;
    // empty where it does.
    std::string followed;
  };
  // A path ending in "/" lies on a mount whose mount point it names.
  Reached Of(const std::string& path) const;

  // The candidate of this index (Reached::candidate).
  const CandidateMount& Candidate(std::size_t index) const { return places_[index]; }

 private:
  // The candidate asked for one of `places_`.
  std::size_t CandidateOf(const CandidateMount& place) const;

  // The candidates, first and in their order, and the other visible mounts
  // of a device whose candidate may stall (a bind of one of its folders
  // elsewhere), which a lookup enters as it enters the candidate; each with
  // the candidate asked for it.
  std::vector<CandidateMount> places_;
  std::vector<std::size_t> candidateOf_;
};
