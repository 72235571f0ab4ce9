/*
 * Looks a page up by number and copies out its title and parent, so the caller holds no pointer
 * into the engine's tables.
 */
#include "frontend/page_rows.h"

#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "platform/system.h"

namespace frontend {
namespace {

std::u16string HiiText(uint64_t handle, uint16_t id) {
  if (!id) return {};
  efi::Char16* text = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(handle), id);
  if (!text) return {};
  // Copied before the pool buffer is freed below.
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return copy;
}

}  // namespace

bool PageInfo(uint16_t page_number, std::u16string& title, uint16_t& parent) {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  // On this path `title` and `parent` keep whatever the caller had in them.
  if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle)) return false;
  title = HiiText(page->record.hii_handle, page->record.title_string);
  parent = page->record.parent_page;
  return true;
}

}  // namespace frontend
