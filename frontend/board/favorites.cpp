#include "frontend/board/favorites.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace frontend::board {
namespace {

constexpr uint32_t kMyFavoriteAttributes = 7;  // non-volatile, boot service and runtime access
constexpr uint32_t kFlagAttributes = 3;        // non-volatile, boot service access
constexpr size_t kGrowth = 100;                // entries of room added at a time
constexpr uint16_t kRootForm = 10001, kNeverBuiltForm = 10005;
constexpr efi::Guid kFrontPageFormsetGuid = efi::MakeGuid("80E1202E-2697-4264-9CC9-80762C3E5863");
constexpr uint16_t kFrontPageForm = 1;
constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");

struct DefaultFavoriteRow {
  efi::StringId prompt;
  uint16_t form_id;
};
constexpr DefaultFavoriteRow kDefaultFavorites[] = {
    {1975, 10009}, {2021, 10009}, {1839, 10009}, {1843, 10009}, {1842, 10009}, {1846, 10009},
    {1849, 10009}, {1938, 10009}, {195, 10037},  {505, 10010},  {2886, 10010}, {38, 10015},
    {2338, 10015}, {36, 10089},   {1773, 10089}, {1218, 10015}};

efi::StringId PromptFromOpcode(const engine::SetupControlRecord& control) {
  return engine::forms::GetPromptToken(engine::forms::QuestionOpcode(&control));
}
PromptLookup g_prompt = nullptr;

FavoriteList g_favorites;

const efi::Guid* FormsetOf(const engine::SetupPageRecord& page) {
  const engine::forms::ParseTables& t = engine::forms::Tables();
  return page.formset_index < t.class_count ? &t.classes[page.formset_index].guid : nullptr;
}

bool SkippedDefaultPage(const engine::SetupPageRecord& page) {
  if (page.hii_handle == engine::kRemovedPageHandle || !page.control_count) return true;
  if (page.form_id == kNeverBuiltForm || page.form_id == kRootForm) return true;
  const efi::Guid* formset = FormsetOf(page);
  return formset && *formset == kFrontPageFormsetGuid && page.form_id == kFrontPageForm &&
         engine::Tables().start_page == 0;
}

}  // namespace

void FavoriteList::Release() {
  engine::FreePool(entries_);
  entries_ = nullptr;
  count_ = capacity_ = 0;
  loaded_ = changed = false;
  default_state = DefaultListState::kUndecided;
}

bool FavoriteList::Reserve(size_t wanted) {
  if (wanted <= capacity_) return true;
  size_t capacity = wanted + kGrowth;
  auto* grown = static_cast<FavoriteEntry*>(
      engine::ResizePool(entries_, capacity_ * sizeof(FavoriteEntry), capacity * sizeof(FavoriteEntry)));
  if (!grown) return false;
  entries_ = grown;
  capacity_ = capacity;
  return true;
}

bool FavoriteList::Load() {
  if (loaded_) return count_ != 0;
  loaded_ = true;
  changed = true;
  uint64_t size = 0;
  if (platform::Runtime().GetVariable(kMyFavoriteName, &kMyFavoriteGuid, nullptr, &size, nullptr) !=
      EFI_BUFFER_TOO_SMALL)
    return false;
  // The list is its whole entries: bytes past the last one are not read.
  if (size > (kMaxFavorites + 1) * sizeof(FavoriteEntry) - 1) return false;
  size_t count = size_t(size) / sizeof(FavoriteEntry);
  engine::PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(engine::PoolAlloc(size_t(size))));
  uint64_t read = size;
  uint32_t attributes = 0;
  // A list under other attributes, or one naming a question twice, is not one this program wrote.
  if (!bytes ||
      efi::IsError(platform::Runtime().GetVariable(kMyFavoriteName, &kMyFavoriteGuid, &attributes, &read,
                                                   bytes.get())) ||
      read != size || attributes != kMyFavoriteAttributes || !Reserve(count))
    return false;
  platform::ByteReader reader(bytes.get(), size_t(size));
  for (size_t i = 0; i < count; i++) {
    FavoriteEntry entry{};
    entry.sequence = reader.U16();
    entry.sub_number = reader.U16();
    entry.form_id = reader.U16();
    for (size_t j = 0; j < i; j++)
      if (entries_[j] == entry) return false;
    entries_[i] = entry;
  }
  count_ = count;
  return true;
}

bool FavoriteList::Contains(const FavoriteEntry& entry) const {
  for (size_t i = 0; i < count_; i++)
    if (entries_[i] == entry) return true;
  return false;
}

bool FavoriteList::Add(const FavoriteEntry& entry) {
  if (Contains(entry) || count_ >= kMaxFavorites || !Reserve(count_ + 1)) return false;
  entries_[count_++] = entry;
  changed = true;
  return true;
}

bool FavoriteList::Remove(const FavoriteEntry& entry) {
  for (size_t i = 0; i < count_; i++) {
    if (!(entries_[i] == entry)) continue;
    std::memmove(&entries_[i], &entries_[i + 1], (count_ - i - 1) * sizeof(FavoriteEntry));
    count_--;
    changed = true;
    return true;
  }
  return false;
}

void FavoriteList::Clear() {
  if (count_) changed = true;
  count_ = 0;
}

efi::Status FavoriteList::Save() const {
  return platform::Runtime().SetVariable(kMyFavoriteName, &kMyFavoriteGuid, kMyFavoriteAttributes,
                                         count_ * sizeof(FavoriteEntry), count_ ? entries_ : nullptr);
}

FavoriteList& Favorites() { return g_favorites; }

void BindPromptLookup(PromptLookup lookup) { g_prompt = lookup; }
efi::StringId PromptOf(const engine::SetupControlRecord& control) {
  return g_prompt ? g_prompt(control) : PromptFromOpcode(control);
}

bool IsListQuestion(const engine::SetupControlRecord& control) {
  const engine::SpecialControlRecord* special = nullptr;
  return engine::forms::GetSpecialControlIndex(control, &special) == engine::forms::kListTemplate;
}

FavoriteEntry FavoriteOf(const engine::SetupControlRecord& control) {
  const engine::forms::ParsedPage* page = engine::forms::Page(control.page_index);
  return {control.sequence_number, control.sub_number, page ? page->record.form_id : uint16_t(0)};
}

void WriteDeleteAllFlag(uint8_t value) {
  efi::Ignore(
      platform::Runtime().SetVariable(kDeleteAllFlagName, &kMyFavoriteGuid, kFlagAttributes, 1, &value));
}

bool DefaultListWanted() {
  uint8_t flag = 0;
  uint64_t size = 1;
  efi::Status status =
      platform::Runtime().GetVariable(kDeleteAllFlagName, &kMyFavoriteGuid, nullptr, &size, &flag);
  return efi::IsError(status) || size != 1 || flag == 0;
}

void BuildDefaultMyFavorite(bool recover) {
  FavoriteList& list = g_favorites;
  if (!recover) {
    if (list.default_state == DefaultListState::kUndecided)
      list.default_state = list.Load() ? DefaultListState::kStored : DefaultListState::kNewList;
    if (list.default_state == DefaultListState::kStored) return;
  }
  for (uint32_t p = 0; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls || SkippedDefaultPage(page->record)) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      const engine::SetupControlRecord* c = page->controls[i];
      if (!c || IsListQuestion(*c)) continue;
      efi::StringId prompt = PromptOf(*c);
      for (const DefaultFavoriteRow& row : kDefaultFavorites) {
        if (row.form_id != page->record.form_id || row.prompt != prompt) continue;
        list.Add({c->sequence_number, c->sub_number, page->record.form_id});
        break;
      }
    }
  }
}

void AddMyFavorite(const engine::SetupControlRecord& control) {
  g_favorites.Add(FavoriteOf(control));
  WriteDeleteAllFlag(0);
}

void DeleteAllFavorites() {
  WriteDeleteAllFlag(1);
  g_favorites.Clear();
}

void RecoverDefaultFavorites() {
  DeleteAllFavorites();
  BuildDefaultMyFavorite(true);
  g_favorites.changed = true;
  WriteDeleteAllFlag(0);
}

bool FindFavoriteQuestion(const FavoriteEntry& entry, FavoriteQuestion* found) {
  uint32_t count = engine::forms::PageCount();
  for (uint32_t p = 1; p < count; p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls || page->record.form_id != entry.form_id ||
        !engine::PageHasHandle(page->record))
      continue;
    const efi::Guid* formset = FormsetOf(page->record);
    if (!formset || !(*formset == kBoardFormset)) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      const engine::SetupControlRecord* c = page->controls[i];
      if (!c || c->sequence_number != entry.sequence || c->sub_number != entry.sub_number) continue;
      // A list question stored by another program names no row here.
      if (IsListQuestion(*c)) return false;
      *found = {uint16_t(p), i, c};
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace frontend::board
