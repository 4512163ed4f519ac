#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// What a FlatIndex finds a position by: a text, within a group (a mount's
// point among its parent's mounts; 0 where there are no groups).
struct IndexKey {
  std::int64_t group = 0;
  std::string_view text;
  bool operator==(const IndexKey&) const = default;
};

// Positions in a sequence the caller holds, by the key of each, in one
// open-addressed array of small slots: at thousands of mounts a hash map
// with a node per entry (or a map per group) costs several times as much to
// build. The keys stay in the sequence: each call is given `keyAt`, which
// gives the key at a position.
class FlatIndex {
 public:
  // Room for `count` positions: no more may be put in.
  explicit FlatIndex(std::size_t count = 0)
      : slots_(count == 0 ? 0 : std::bit_ceil(2 * count)), mask_(slots_.size() - 1) {}

  bool empty() const { return used_ == 0; }

  // Puts `position` in under `key`. Where an equal key is in already, its
  // position is returned, and replaced when `replace` says so; SIZE_MAX
  // otherwise.
  template <typename KeyAt>
  std::size_t Put(const IndexKey& key, std::size_t position, bool replace, const KeyAt& keyAt) {
    const std::uint32_t hash = HashOf(key);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.position == 0) {
        slot = {static_cast<std::uint32_t>(position + 1), hash};
        ++used_;
        return SIZE_MAX;
      }
      if (slot.hash == hash && keyAt(slot.position - 1) == key) {
        const std::size_t before = slot.position - 1;
        if (replace) slot.position = static_cast<std::uint32_t>(position + 1);
        return before;
      }
    }
  }

  // The position under `key`; SIZE_MAX for none.
  template <typename KeyAt>
  std::size_t Find(const IndexKey& key, const KeyAt& keyAt) const {
    if (slots_.empty()) return SIZE_MAX;
    const std::uint32_t hash = HashOf(key);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == 0) return SIZE_MAX;
      if (slot.hash == hash && keyAt(slot.position - 1) == key) return slot.position - 1;
    }
  }

 private:
  struct Slot {
    std::uint32_t position = 0;  // plus one; 0: empty
    std::uint32_t hash = 0;
  };

  static std::uint32_t HashOf(const IndexKey& key) {
    // A group alone (a device) is not sent through the texts' hash.
    const std::uint64_t hash = (key.text.empty() ? 0 : std::hash<std::string_view>{}(key.text)) ^
                               (static_cast<std::uint64_t>(key.group) * 0x9e3779b97f4a7c15ull);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};
