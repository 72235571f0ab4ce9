#include "boot/post/setup_pages.h"

#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "platform/uefi/base.h"

namespace boot {
namespace {

struct PageMatch {
  efi::Guid formset;
  uint16_t form_id;
};

constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kBoardTopFormset = efi::MakeGuid("941BC855-BF7E-4FCB-882F-7AEAD15C9D47");
constexpr uint16_t kTopLevel = 0;

// My Favorite, Main, Overclocking, Advanced, Hardware Monitor, Boot, Tool and Exit.
constexpr PageMatch kOwnTopLevel[] = {
    {kBoardFormset, 0x2713}, {kBoardFormset, 0x2714}, {kBoardFormset, 0x2719}, {kBoardFormset, 0x271A},
    {kBoardFormset, 0x271D}, {kBoardFormset, 0x271F}, {kBoardFormset, 0x2721}, {kBoardFormset, 0x2722},
};
// The board's top form, the legacy device priorities and the other top form set's first form.
constexpr PageMatch kNotTopItem[] = {
    {kBoardFormset, 0x2711},
    {kBoardFormset, 0x2723},
    {kBoardTopFormset, 0},
};

bool Matches(const engine::forms::ParseTables& tables, const engine::SetupPageRecord& page,
             const PageMatch& match) {
  return engine::forms::IsLiveHandle(page.hii_handle) && page.form_id == match.form_id &&
         page.formset_index < tables.class_count && tables.classes[page.formset_index].guid == match.formset;
}

}  // namespace

void AdjustSecureBootPages() {
  const engine::forms::ParseTables& tables = engine::forms::Tables();
  uint32_t lifted = 0, kept_out = 0;
  for (uint32_t p = 1; p < tables.page_count; p++) {
    if (!tables.pages[p]) continue;
    engine::SetupPageRecord& page = tables.pages[p]->record;
    // The page's own parent too: the rearrangement holds when a driver's update resolves the parents again.
    for (const PageMatch& match : kOwnTopLevel)
      if (Matches(tables, page, match)) page.parent_page = tables.pages[p]->own_parent = kTopLevel, lifted++;
    for (const PageMatch& match : kNotTopItem)
      if (Matches(tables, page, match)) {
        page.flags = (page.flags & ~engine::page_flag::kFormsetTop) | engine::page_flag::kNotTopLevel;
        kept_out++;
      }
  }
  engine::DebugLog("Setup: %d board pages made top-level, %d kept out of the top items\n", int(lifted),
                   int(kept_out));
}

uint64_t AdjustSecureBootPagesHook(void*, uint64_t) {
  AdjustSecureBootPages();
  return uint64_t(EFI_SUCCESS);
}

}  // namespace boot
