#include "frontend/start.h"

#include "engine/core/hooks.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "platform/system.h"

namespace frontend {
namespace {

// The root page stands for the whole form set list; it is never a tab of its own.
inline constexpr uint16_t kRootPage = 0;
inline constexpr uint16_t kTopLevel = 0;

std::u16string DecimalText(uint32_t value) {
  std::u16string digits;
  do digits.insert(digits.begin(), char16_t(u'0' + value % 10));
  while (value /= 10);
  return digits;
}

// The page's title in the current language; a form set without strings shows its form id.
std::u16string PageTitle(const engine::SetupPageRecord& page) {
  efi::Char16* text =
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(page.hii_handle), page.title_string);
  if (!text) return u"Form " + DecimalText(page.form_id);
  std::u16string title(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return title;
}

}  // namespace

efi::Status GuiStart(StartPlan& plan) {
  plan = {};
  const engine::SetupTables& tables = engine::Tables();
  if (!tables.blob) return EFI_NOT_READY;
  engine::RunHook(engine::HookId::SetupStart);
  engine::RunHook(engine::HookId::SetupStartLate);
  for (uint32_t i = 0; i < tables.pages.Count(); i++) {
    const engine::SetupPageRecord* page = tables.pages.At(i);
    if (!page || page->page_index == kRootPage || page->parent_page != kTopLevel) continue;
    if (!engine::PageHasHandle(*page)) continue;
    if (page->page_index == tables.start_page) plan.first_tab = plan.tabs.size();
    plan.tabs.push_back({PageTitle(*page), page->page_index});
  }
  return plan.tabs.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

}  // namespace frontend
