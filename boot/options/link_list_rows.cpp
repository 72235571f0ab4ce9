#include "boot/options/link_list_rows.h"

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
#include "platform/byte_reader.h"

namespace boot {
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

// The elements of the list: the first u16 of the variable that the question's condition tests. The dynamic
// pages change under the session (the board's modules add them), so their list is read afresh first.
uint16_t ElementCount(const SetupControlRecord& q, uint32_t* variable) {
  if (!GetControlOptions(&q, variable)) return 0;
  if (*variable == engine::variable_id::kDynamicPages) engine::ReloadCachedVariable(*variable);
  return ListElementCount(q);
}

bool IsHiddenBootItem(size_t item) {
  BootOptionEntry* entry = nullptr;
  size_t device = 0;
  return ResolveBootListItem(item, ItemOrder::BootOrder, &entry, &device) &&
         (entry->attributes & load_option::kHidden);
}

// One row per boot item, named as the boot menu names it, in the boot order as the session holds it; the
// items that are out of the order are left out, and the hidden ones while the hide switch is on.
void AddBootItems(const SetupControlRecord& q, uint32_t variable, uint16_t count,
                  std::vector<LinkListRow>& out) {
  bool boot_list = variable == kBootOptionCountId || variable == kBootItemCountId;
  bool keeps_hidden = false;
  for (uint32_t id : kHiddenKeepingIds) keeps_hidden |= q.variable_id == id;
  for (uint16_t i = 0; i < count; i++) {
    if (boot_list && IsBootListItemDisabled(i, ItemOrder::BootOrder, false)) continue;
    if (boot_list && !keeps_hidden && HideHiddenOptions() && IsHiddenBootItem(i)) continue;
    LinkListRow link{i};
    if (const efi::Char16* name = GetBootListItemName(i, ItemOrder::BootOrder))
      link.prompt = reinterpret_cast<const char16_t*>(name);
    out.push_back(std::move(link));
  }
}

// One row per dynamic page, with the prompt and help of its own driver's package.
void AddDynamicPages(uint16_t count, std::vector<LinkListRow>& out) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> pages(
      static_cast<uint8_t*>(engine::GetVariableById(engine::variable_id::kDynamicPages, &size)));
  platform::ByteReader reader(pages.get(), size);
  uint16_t listed = reader.PeekAt<uint16_t>(0);
  for (uint16_t i = 0; i < count; i++) {
    LinkListRow link{i};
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
void AddSecurityDrives(uint16_t count, std::vector<LinkListRow>& out) {
  for (uint16_t i = 0; i < count; i++) {
    LinkListRow link{i};
    if (uint16_t label = UpdateHddSecurityVariable(i)) {
      RefreshHddSecurityItem();
      link.prompt = PackageText(engine::kOwnPackage, label);
    }
    out.push_back(std::move(link));
  }
}

void AddHealthLines(uint32_t code, uint16_t count, std::vector<LinkListRow>& out) {
  for (uint16_t i = 0; i < count; i++) {
    LinkListRow link{i};
    link.prompt =
        Taken(code == function::kHealthDriver ? engine::GetHealthDriverLine(i)
                                              : engine::GetHealthControllerLine(engine::HealthNodeAt(i)));
    out.push_back(std::move(link));
  }
}

}  // namespace

std::vector<LinkListRow> LinkListRowsOf(const SetupControlRecord& q) {
  std::vector<LinkListRow> rows;
  const engine::SpecialControlRecord* special = nullptr;
  if (!engine::forms::IsLinkListTemplate(q) ||
      engine::forms::GetSpecialControlIndex(q, &special) != engine::forms::kListTemplate || !special)
    return rows;
  uint32_t variable = 0;
  uint16_t count = ElementCount(q, &variable);
  switch (special->function_code) {
    case function::kBootListItem:
      AddBootItems(q, variable, count, rows);
      break;
    case function::kSendIndex:
      AddDynamicPages(count, rows);
      break;
    case function::kHddSecurityDrive:
      AddSecurityDrives(count, rows);
      break;
    default:
      AddHealthLines(special->function_code, count, rows);
      break;
  }
  return rows;
}

bool SendLinkListIndex(const SetupControlRecord& q, uint16_t element, uint64_t driver) {
  const engine::SpecialControlRecord* special = nullptr;
  (void)engine::forms::GetSpecialControlIndex(q, &special);
  if (!special || special->function_code != function::kSendIndex) return false;
  efi::Status status =
      engine::forms::SendChangedCallback(HandleOf(driver ? driver : q.hii_handle), q.question_id, element);
  engine::DebugLog("Setup: dynamic page %d chosen: %r\n", int(element), status);
  return true;
}

}  // namespace boot
