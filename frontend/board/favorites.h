// My Favorite: the user's own list of setup questions from any form, kept in "MyFav" as {sequence number,
// sub-number, form id} entries. The list is loaded once per boot, lives until the machine resets, and
// reaches NVRAM only through the Save & reset dialog; "CheckFavDelAll" is written at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"

namespace frontend::board {

inline constexpr efi::Guid kMyFavoriteGuid = efi::MakeGuid("4034591C-48EA-4CDC-864F-E7CB61CFD0F2");
inline constexpr char16_t kMyFavoriteName[] = u"MyFav";
inline constexpr char16_t kDeleteAllFlagName[] = u"CheckFavDelAll";
// A stored list longer than this is not a list this program wrote.
inline constexpr size_t kMaxFavorites = 2048;

struct FavoriteEntry {
  uint16_t sequence;
  uint16_t sub_number;
  uint16_t form_id;
  bool operator==(const FavoriteEntry&) const = default;
};
static_assert(sizeof(FavoriteEntry) == 6);

// Whether this boot started a new default list, or found "MyFav" already there.
enum class DefaultListState : uint8_t { kUndecided = 0, kNewList = 1, kStored = 2 };

class FavoriteList {
 public:
  // The list lives until the machine resets: nothing frees it at a session's end.
  FavoriteList() = default;
  ~FavoriteList() = default;
  FavoriteList(const FavoriteList&) = delete;
  FavoriteList& operator=(const FavoriteList&) = delete;

  // Reads "MyFav" once: a variable whose size is no whole number of entries, or too long, is ignored as a
  // whole (and counts as missing). True when a stored list was taken.
  bool Load();
  bool loaded() const { return loaded_; }
  // Adds at the end unless the entry is there already; false when it was there or memory ran out.
  bool Add(const FavoriteEntry& entry);
  bool Remove(const FavoriteEntry& entry);
  bool Contains(const FavoriteEntry& entry) const;
  void Clear();
  // Frees the buffer and forgets what was loaded (a new boot, host tests).
  void Release();
  size_t count() const { return count_; }
  const FavoriteEntry& at(size_t i) const { return entries_[i]; }
  // The list as "MyFav" (an empty list deletes the variable).
  efi::Status Save() const;

  bool changed = false;  // set by every change, cleared when the My Favorite tab is rebuilt
  DefaultListState default_state = DefaultListState::kUndecided;

 private:
  bool Reserve(size_t wanted);
  FavoriteEntry* entries_ = nullptr;
  size_t count_ = 0, capacity_ = 0;
  bool loaded_ = false;
};

// The one list of this boot.
FavoriteList& Favorites();

// A question that stands for a whole list (the boot order's positions, the other drivers' form sets): it has
// no value of its own, so it is never a favourite, in the defaults, the tree map or the My Favorite tab.
bool IsListQuestion(const engine::SetupControlRecord& control);

// A question's favourite entry: its numbers and its page's form id.
FavoriteEntry FavoriteOf(const engine::SetupControlRecord& control);

// "CheckFavDelAll": 1 after Delete All, 0 after an addition or Recover Default.
void WriteDeleteAllFlag(uint8_t value);
// Whether this boot's session start builds the default list first (the flag 0 or missing).
bool DefaultListWanted();

// Adds the built-in default favourites that exist on the board's forms, in page and control order. With
// `recover` set it runs even when a stored list was found. Entries already in the list are not repeated.
void BuildDefaultMyFavorite(bool recover);

// Adds a question (Setup Tree Map) and writes the flag 0; a question that is there already changes nothing
// but the flag.
void AddMyFavorite(const engine::SetupControlRecord& control);
// Delete All: the flag 1 and an empty list. Recover Default: the defaults again and the flag 0.
void DeleteAllFavorites();
void RecoverDefaultFavorites();

// Where a favourite's question is now: the page of the entry's form in the board's form set and the control
// there with the entry's numbers. False when the form or the question is gone (the entry stays in the list).
struct FavoriteQuestion {
  uint16_t page;
  uint32_t position;  // among the page's controls
  const engine::SetupControlRecord* control;
};
bool FindFavoriteQuestion(const FavoriteEntry& entry, FavoriteQuestion* found);

// The prompt of a question (tests replace the lookup through the parsed opcode).
using PromptLookup = efi::StringId (*)(const engine::SetupControlRecord& control);
void BindPromptLookup(PromptLookup lookup);
efi::StringId PromptOf(const engine::SetupControlRecord& control);

}  // namespace frontend::board
