#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/linux/mounts/drive_selection.h"

// Which candidate a lookup of a path reaches, found as the lookup finds it
// ("//", "." and ".." taken as a lookup takes them, and where asked its
// links followed while they lie on mounts not known to stall); the first
// part on one that may stall is that mount's, without a look there. One for
// a survey, asked for its folders and its file alike.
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
  // A path ending in "/" lies on a mount whose mount point it names. Links
  // are read in this process, where a mount not known to stall may still not
  // answer (a dead disk's file system, an automount point): only for a caller
  // that would look there itself anyway.
  enum class Links { Followed, NotRead };
  Reached Of(const std::string& path, Links links) const;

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
