// SPDX-License-Identifier: MIT
#include "node/break_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace YAML {
namespace detail {

namespace {

// Stores each cell's break offsets as a run in one shared array, found through entries sorted by
// cell, with a presence bit that answers first. Both keep and copy get their room from place,
// which reuses a cell's old run or appends a new one. Runs given up are only counted in unused
// until compact squeezes them out, so pointers into the array last only until the next change.
constexpr std::size_t MaxOffsets = std::numeric_limits<std::uint32_t>::max();

}  // namespace

break_store::entry* break_store::slot(std::uint32_t cell) {
  // A load asks for the last cell, or one past it.
  if (!entries.empty() && entries.back().cell == cell) return &entries.back();
  const auto it = std::lower_bound(
      entries.begin(), entries.end(), cell,
      [](const entry& e, std::uint32_t c) { return e.cell < c; });
  return it != entries.end() && it->cell == cell ? &*it : nullptr;
}

// Cell 70, for example, is bit 6 of word 1. The bit must change together with the entry, since
// drop uses what slot returns without a null check once has says yes.
void break_store::set_present(std::uint32_t cell, bool on) {
  if (cell / 64 >= present.size()) return;
  const std::uint64_t bit = std::uint64_t(1) << (cell % 64);
  present[cell / 64] = on ? present[cell / 64] | bit : present[cell / 64] & ~bit;
}

scalar_breaks break_store::find(std::uint32_t cell) const {
  if (!has(cell)) return scalar_breaks();
  const entry* e = const_cast<break_store*>(this)->slot(cell);
  if (!e) return scalar_breaks();
  return scalar_breaks(offsets.data() + e->begin, e->count);
}

std::uint32_t* break_store::place(std::uint32_t cell, std::size_t count) {
  if (cell / 64 >= present.size()) return nullptr;
  entry* e = has(cell) ? slot(cell) : nullptr;
  if (e && e->count >= count) {
    // The old room serves, its tail left over.
    unused += e->count - count;
    e->count = static_cast<std::uint32_t>(count);
    return offsets.data() + e->begin;
  }
  // The old run is too short, so it is given up whole; with a count of 0, compact copies nothing
  // for it.
  if (e) {
    unused += e->count;
    e->count = 0;
  }
  // With 200 offsets, 101 unused ones trigger this and 100 do not. Compacting moves runs but not
  // entries, so e stays valid.
  if (unused > 64 && unused > offsets.size() / 2) compact();
  if (offsets.size() + count > MaxOffsets) {
    if (e) drop(cell);
    return nullptr;
  }
  const std::uint32_t begin = static_cast<std::uint32_t>(offsets.size());
  offsets.resize(offsets.size() + count);
  if (!e) {
    set_present(cell, true);
    if (entries.empty() || entries.back().cell < cell) {
      entries.push_back({cell, begin, 0});
      e = &entries.back();
    } else {
      // A cell filled out of order goes in at its sorted place, which the binary search in slot
      // relies on.
      const auto it = std::lower_bound(
          entries.begin(), entries.end(), cell,
          [](const entry& x, std::uint32_t c) { return x.cell < c; });
      e = &*entries.insert(it, entry{cell, begin, 0});
    }
  }
  e->begin = begin;
  e->count = static_cast<std::uint32_t>(count);
  return offsets.data() + begin;
}

bool break_store::keep(std::uint32_t cell, const std::size_t* from,
                       std::size_t count) {
  std::uint32_t* to = count > 0 ? place(cell, count) : nullptr;
  for (std::size_t i = 0; to && i < count; ++i) {
    // The Joined flag is taken off before the range check and put back as the flag of the 32-bit
    // form.
    const std::size_t at = from[i] & ~ScalarForm::Joined;
    if (at >= scalar_breaks::Limit) to = nullptr;
    else
      to[i] = static_cast<std::uint32_t>(at) |
              (at != from[i] ? scalar_breaks::Joined : 0u);
  }
  // An offset at or over Limit ends the loop early, so the partly written entry is removed here.
  if (!to) {
    drop(cell);
    return false;
  }
  return true;
}

bool break_store::copy(std::uint32_t cell, const scalar_breaks& from) {
  if (from.empty()) {
    drop(cell);
    return false;
  }
  const std::uint32_t* source = from.data();
  std::vector<std::uint32_t> own;
  if (source >= offsets.data() && source < offsets.data() + offsets.size()) {
    // Making room may move the arrays the source lies in.
    own.assign(source, source + from.size());
    source = own.data();
  }
  std::uint32_t* to = place(cell, from.size());
  if (!to) return false;
  std::memmove(to, source, from.size() * sizeof(std::uint32_t));
  return true;
}

void break_store::drop(std::uint32_t cell) {
  if (!has(cell)) return;
  entry* e = slot(cell);
  unused += e->count;
  entries.erase(entries.begin() + (e - entries.data()));
  set_present(cell, false);
  // With no entries left, all offsets are dead and can go without compacting.
  if (entries.empty()) {
    offsets.clear();
    unused = 0;
  }
}

void break_store::compact() {
  std::vector<std::uint32_t> kept;
  kept.reserve(offsets.size() - unused);
  for (entry& e : entries) {
    const std::uint32_t begin = static_cast<std::uint32_t>(kept.size());
    kept.insert(kept.end(), offsets.begin() + e.begin,
                offsets.begin() + e.begin + e.count);
    e.begin = begin;
  }
  offsets.swap(kept);
  unused = 0;
}

void break_store::shrink() {
  if (unused > 0) compact();
  entries.shrink_to_fit();
  offsets.shrink_to_fit();

}

}  // namespace detail
}  // namespace YAML
