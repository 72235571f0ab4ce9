#include "frontend/pages/list_links.h"

#include "boot/options/boot_list.h"
#include "boot/options/load_option.h"
#include "boot/options/option_list_rows.h"
#include "boot/options/order_options.h"
#include "boot/password/hdd_security.h"
#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/special_controls.h"
#include "engine/health/driver_health.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/pages/order_rows.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/special_items.h"
#include "platform/byte_reader.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;
namespace function = engine::forms::special_function;

// The boot lists' counts: the options, and the items (a legacy option has one per device).
constexpr uint32_t kBootOptionCountId = 11, kBootItemCountId = 12;
// A list question on these variables (the deletion lists and their unused neighbours) lists hidden options
// too: a hidden option can still be deleted.
constexpr uint32_t kHiddenKeepingIds[] = {9, 10, 24, 25};
// The dynamic driver pages: a u16 count, then from byte 4 one entry per page.
constexpr size_t kDynamicPageEntriesAt = 4, kDynamicPageEntrySize = 12;
constexpr size_t kEntryPromptAt = 8, kEntryHelpAt = 10;

efi::HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<efi::HiiHandle>(uintptr_t(handle)); }

std::u16string Taken(efi::Char16* text) {
  engine::PoolPtr<efi::Char16> owned(text);
  return owned ? std::u16string(reinterpret_cast<const char16_t*>(owned.get())) : std::u16string();
}

const engine::SpecialControlRecord* ListRecordOf(const SetupControlRecord& q) {
  const engine::SpecialControlRecord* special = nullptr;
  if (engine::forms::GetSpecialControlIndex(q, &special) != engine::forms::kListTemplate || !special ||
      !(special->flags & engine::special_flag::kRunFunction))
    return nullptr;
  return special;
}

uint16_t TargetOf(const SetupControlRecord& q) {
  auto type = engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask);
  return type == engine::forms::ControlType::Ref ? q.ref_page : engine::forms::kNoPage;
}

// The elements of the list: the first u16 of the variable that the question's condition tests. The dynamic
// pages change under the session (the board's modules add them), so their list is read afresh first.
uint16_t ElementCount(const SetupControlRecord& q, uint32_t* variable) {
  if (!boot::GetControlOptions(&q, variable)) return 0;
  if (*variable == engine::variable_id::kDynamicPages) engine::ReloadCachedVariable(*variable);
  return boot::ListElementCount(q);
}

bool IsHiddenBootItem(size_t item) {
  boot::BootOptionEntry* entry = nullptr;
  size_t device = 0;
  return boot::ResolveBootListItem(item, boot::ItemOrder::BootOrder, &entry, &device) &&
         (entry->attributes & boot::load_option::kHidden);
}

// One row per boot item, named as the boot menu names it, in the boot order as the session holds it; the
// items that are out of the order are left out, and the hidden ones while the hide switch is on.
void AddBootItems(const SetupControlRecord& q, uint32_t variable, uint16_t count,
                  std::vector<ListLink>& out) {
  bool boot_list = variable == kBootOptionCountId || variable == kBootItemCountId;
  bool keeps_hidden = false;
  for (uint32_t id : kHiddenKeepingIds) keeps_hidden |= q.variable_id == id;
  for (uint16_t i = 0; i < count; i++) {
    if (boot_list && boot::IsBootListItemDisabled(i, boot::ItemOrder::BootOrder, false)) continue;
    if (boot_list && !keeps_hidden && boot::HideHiddenOptions() && IsHiddenBootItem(i)) continue;
    ListLink link{i, TargetOf(q)};
    if (const efi::Char16* name = boot::GetBootListItemName(i, boot::ItemOrder::BootOrder))
      link.prompt = reinterpret_cast<const char16_t*>(name);
    out.push_back(std::move(link));
  }
}

// One row per dynamic page, with the prompt and help of its own driver's package.
void AddDynamicPages(const SetupControlRecord& q, uint16_t count, std::vector<ListLink>& out) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> pages(
      static_cast<uint8_t*>(engine::GetVariableById(engine::variable_id::kDynamicPages, &size)));
  platform::ByteReader reader(pages.get(), size);
  uint16_t listed = reader.PeekAt<uint16_t>(0);
  for (uint16_t i = 0; i < count; i++) {
    ListLink link{i, TargetOf(q)};
    size_t at = kDynamicPageEntriesAt + size_t(i) * kDynamicPageEntrySize;
    if (i < listed && reader.Fits(at, kDynamicPageEntrySize)) {
      link.driver = reader.PeekAt<uint64_t>(at);
      link.prompt = PackageText(HandleOf(link.driver), reader.PeekAt<uint16_t>(at + kEntryPromptAt));
      link.help = PackageText(HandleOf(link.driver), reader.PeekAt<uint16_t>(at + kEntryHelpAt));
    }
    out.push_back(std::move(link));
  }
}

// One row per drive with security, under the drive's label; the drive setup shows is the last one read.
void AddSecurityDrives(const SetupControlRecord& q, uint16_t count, std::vector<ListLink>& out) {
  for (uint16_t i = 0; i < count; i++) {
    ListLink link{i, TargetOf(q)};
    if (uint16_t label = boot::UpdateHddSecurityVariable(i)) {
      boot::RefreshHddSecurityItem();
      link.prompt = PackageText(engine::kOwnPackage, label);
    }
    out.push_back(std::move(link));
  }
}

void AddHealthLines(const SetupControlRecord& q, uint32_t code, uint16_t count, std::vector<ListLink>& out) {
  for (uint16_t i = 0; i < count; i++) {
    ListLink link{i, TargetOf(q)};
    link.prompt =
        Taken(code == function::kHealthDriver ? engine::GetHealthDriverLine(i)
                                              : engine::GetHealthControllerLine(engine::HealthNodeAt(i)));
    out.push_back(std::move(link));
  }
}

// The top form of every other driver's form set: the form sets of this page's own driver are the tabs
// already. Each form listed here goes back to this page, wherever the parser hung it.
void AddFormsets(uint16_t own_page, std::vector<ListLink>& out) {
  const engine::forms::ParsedPage* own = engine::forms::Page(own_page);
  for (uint32_t p = 1; own && p < engine::forms::PageCount(); p++) {
    engine::forms::ParsedPage* top = engine::forms::Page(p);
    if (!top || !(top->record.flags & engine::page_flag::kFormsetTop) ||
        !engine::forms::IsLiveHandle(top->record.hii_handle) ||
        top->record.hii_handle == own->record.hii_handle)
      continue;
    efi::HiiHandle package = HandleOf(top->record.hii_handle);
    ListLink link{uint16_t(out.size()), uint16_t(p), PackageText(package, top->record.title_string)};
    if (link.prompt.empty()) continue;
    efi::StringId title = 0, help = 0;
    if (!efi::IsError(engine::forms::GetFormsetTitleHelp(package, &title, &help)))
      link.help = PackageText(package, help);
    top->record.parent_page = own_page;
    out.push_back(std::move(link));
  }
}

}  // namespace

bool IsListLinkTemplate(const SetupControlRecord& q) {
  return IsFormsetListTemplate(q) || IsLegacyGroupLinkTemplate(q) || engine::forms::IsLinkListTemplate(q);
}

std::vector<ListLink> ListLinksOf(uint16_t own_page, const SetupControlRecord& q) {
  std::vector<ListLink> links;
  if (IsFormsetListTemplate(q)) {
    AddFormsets(own_page, links);
    return links;
  }
  if (IsLegacyGroupLinkTemplate(q)) {
    for (uint16_t g = 0, count = LegacyGroupLinkCount(q); g < count; g++)
      links.push_back({g, TargetOf(q), LegacyGroupLinkTitle(g)});
    return links;
  }
  const engine::SpecialControlRecord* special = ListRecordOf(q);
  if (!special || !engine::forms::IsLinkListTemplate(q)) return links;
  uint32_t variable = 0;
  uint16_t count = ElementCount(q, &variable);
  switch (special->function_code) {
    case function::kBootListItem:
      AddBootItems(q, variable, count, links);
      break;
    case function::kSendIndex:
      AddDynamicPages(q, count, links);
      break;
    case function::kHddSecurityDrive:
      AddSecurityDrives(q, count, links);
      break;
    default:
      AddHealthLines(q, special->function_code, count, links);
      break;
  }
  return links;
}

bool ActivateListLink(const SetupControlRecord& q, uint16_t element, uint64_t driver) {
  const engine::SpecialControlRecord* special = ListRecordOf(q);
  if (!special) return false;
  if (special->function_code == function::kSendIndex) {
    // The driver of the chosen page hears its index (the question's own driver when the page names none);
    // the row's page opens then.
    efi::Status status =
        engine::forms::SendChangedCallback(HandleOf(driver ? driver : q.hii_handle), q.question_id, element);
    engine::DebugLog("Setup: dynamic page %d chosen: %r\n", int(element), status);
    return false;
  }
  return ActivateSpecialElement(q, *special, element);
}

}  // namespace frontend::pages
