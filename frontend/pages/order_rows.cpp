#include "frontend/pages/order_rows.h"

#include <string_view>

#include "boot/context.h"
#include "boot/options/delete_option.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_options.h"
#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/special_items.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/legacy_bios.h"
#include "resources/string_ids.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;

constexpr uint32_t kBootDeleteListId = 9, kDriverDeleteListId = 25;
constexpr uint16_t kPcmciaType = 4;
constexpr size_t kBbsTypeAt = 4;  // the BBS node's device type
constexpr char16_t kUsbDescription[] = u"USB";
constexpr size_t kIndexBytes = 8;
constexpr char16_t kNumberPlaceholder[] = u"%d";

struct Option {
  std::u16string text;
  uint64_t value;
};

std::u16string Text(efi::HiiHandle package, efi::StringId id) {
  engine::PoolPtr<efi::Char16> text(engine::GetHiiString(package, id));
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text.get())) : std::u16string();
}

bool IsBootList(OptionListRows rows) {
  return rows == OptionListRows::BootOrder || rows == OptionListRows::BootDelete;
}

// The options a row of the list offers, in order.
std::vector<Option> OptionsOf(const SetupControlRecord& q, uint16_t element) {
  OptionListRows rows = OptionListRowsOf(q);
  std::vector<Option> options;
  if (rows == OptionListRows::Language) {
    boot::OrderOptionOpcodes built;
    if (efi::IsError(boot::BuildLanguageOptions(&q, &built))) return {};
    boot::ForEachOrderOption(built.span(), [&](const boot::OrderOption& option) {
      options.push_back({Text(engine::kOwnPackage, option.text), option.value});
    });
    return options;
  }
  auto package = reinterpret_cast<efi::HiiHandle>(uintptr_t(q.hii_handle));
  if (rows == OptionListRows::BbsOrder) {
    boot::OrderOptionOpcodes built;
    if (efi::IsError(boot::BuildBbsOrderOptions(&q, element, &built))) return {};
    boot::ForEachOrderOption(built.span(), [&](const boot::OrderOption& option) {
      options.push_back({Text(package, option.text), option.value});
    });
    return options;
  }
  bool deleting = rows == OptionListRows::BootDelete || rows == OptionListRows::DriverDelete;
  if (deleting) {
    // The question's own first option names no option to delete.
    engine::forms::OneOfOptions own;
    if (!efi::IsError(engine::forms::GetOneOfOptions(&q, &own)) && own.count && own.ids && own.values)
      options.push_back({Text(own.handle ? own.handle : package, own.ids[0]), own.values[0]});
    engine::forms::FreeOneOfOptions(&own);
    if (options.empty()) return options;
  }
  boot::OrderOptionOpcodes built;
  efi::Status status = IsBootList(rows) ? boot::BuildBootOrderOptions(&q, element, &built)
                                        : boot::BuildDriverOrderOptions(&q, element, &built);
  if (efi::IsError(status)) return {};
  size_t first = options.size();
  boot::ForEachOrderOption(built.span(), [&](const boot::OrderOption& option) {
    options.push_back({Text(package, option.text), option.value});
  });
  // A delete list offers no "Disabled".
  if (deleting && options.size() > first) options.pop_back();
  return options;
}

uint32_t OrderVariable(OptionListRows rows) {
  switch (rows) {
    case OptionListRows::Language:
      return engine::variable_id::kLanguage;
    case OptionListRows::BootOrder:
      return engine::variable_id::kBootOrder;
    case OptionListRows::BbsOrder:
      return engine::variable_id::kLegacyDevOrder;
    default:
      return engine::variable_id::kDriverOrder;
  }
}

// Where the element's u16 lies in the variable: its place in the order, or for a legacy device its place
// in the current group's index list inside the whole device order.
bool ElementOffset(OptionListRows rows, uint16_t element, uint32_t* offset) {
  uint32_t place = uint32_t(element) * sizeof(uint16_t);
  if (rows != OptionListRows::BbsOrder) {
    *offset = place;
    return true;
  }
  uint16_t shifted = 0;
  if (place > UINT16_MAX || !boot::BbsOrderStorageOffset(uint16_t(place), &shifted)) return false;
  *offset = shifted;
  return true;
}

// The first u16 of the variable that the list question's condition tests: the number of its elements.
uint16_t ElementCount(const SetupControlRecord& q) {
  uint32_t variable = 0;
  uint16_t count = 0;
  if (!boot::GetControlOptions(&q, &variable) ||
      efi::IsError(engine::GetCachedVariableBytes(variable, 0, sizeof(count), &count, false)))
    return 0;
  return count;
}

// The legacy option of link `element`: the element-th legacy option of the option list.
const boot::BootOptionEntry* LegacyGroupOption(uint16_t element) {
  const boot::BootOptionList& list = boot::BootCtx().boot_options;
  for (size_t i = 0, n = element; i < list.count; i++)
    if (boot::IsBbsOption(list.entries[i]) && n-- == 0) return &list.entries[i];
  return nullptr;
}

std::vector<uint8_t> IndexBytes(uint64_t index) {
  std::vector<uint8_t> bytes(kIndexBytes);
  for (size_t i = 0; i < kIndexBytes; i++) bytes[i] = uint8_t(index >> (8 * i));
  return bytes;
}

}  // namespace

OptionListRows OptionListRowsOf(const SetupControlRecord& q) {
  if (q.variable_id == engine::variable_id::kLanguage &&
      engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask) ==
          engine::forms::ControlType::OneOf)
    return OptionListRows::Language;
  if (!engine::forms::IsOptionListTemplate(q)) return OptionListRows::None;
  const engine::SpecialControlRecord* special = nullptr;
  (void)GetSpecialControlIndex(q, &special);
  if (special->function_code == engine::forms::special_function::kLegacyGroup)
    return q.variable_id == engine::variable_id::kLegacyDevOrder ? OptionListRows::BbsOrder
                                                                 : OptionListRows::None;
  if (special->function_code == engine::forms::special_function::kBootListItem) {
    if (q.variable_id == engine::variable_id::kBootOrder) return OptionListRows::BootOrder;
    if (q.variable_id == kBootDeleteListId) return OptionListRows::BootDelete;
  }
  if (special->function_code == engine::forms::special_function::kDriverListItem) {
    if (q.variable_id == engine::variable_id::kDriverOrder) return OptionListRows::DriverOrder;
    if (q.variable_id == kDriverDeleteListId) return OptionListRows::DriverDelete;
  }
  return OptionListRows::None;
}

uint16_t OptionListRowCount(const SetupControlRecord& q) {
  OptionListRows rows = OptionListRowsOf(q);
  if (rows == OptionListRows::None) return 0;
  if (rows == OptionListRows::Language) return 1;
  uint16_t count = ElementCount(q);
  if (rows == OptionListRows::BootDelete || rows == OptionListRows::DriverDelete) return count ? 1 : 0;
  return count;
}

std::u16string OptionListRowPrompt(const SetupControlRecord& q, uint16_t element) {
  engine::PoolPtr<efi::Char16> format(
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(q.hii_handle)), q.prompt_string));
  std::u16string text = format ? reinterpret_cast<const char16_t*>(format.get()) : u" ";
  size_t at = text.find(kNumberPlaceholder);
  if (at != std::u16string::npos) {
    std::string number = std::to_string(unsigned(element) + 1);
    text.replace(at, std::size(kNumberPlaceholder) - 1, std::u16string(number.begin(), number.end()));
  }
  return text;
}

std::vector<uint8_t> OptionListRowValue(const SetupControlRecord& q, uint16_t element) {
  OptionListRows rows = OptionListRowsOf(q);
  if (rows == OptionListRows::BootDelete || rows == OptionListRows::DriverDelete) return IndexBytes(0);
  uint16_t number = 0;
  uint32_t offset = 0;
  if (!ElementOffset(rows, element, &offset) ||
      efi::IsError(
          engine::GetCachedVariableBytes(OrderVariable(rows), offset, sizeof(number), &number, false)))
    return {};
  std::vector<Option> options = OptionsOf(q, element);
  for (size_t i = 0; i < options.size(); i++)
    if (options[i].value == number) return IndexBytes(i);
  return IndexBytes(0);
}

std::u16string OptionListRowText(const SetupControlRecord& q, uint16_t element) {
  std::vector<uint8_t> index = OptionListRowValue(q, element);
  std::vector<Option> options = OptionsOf(q, element);
  uint64_t at = platform::ByteReader(index).U64();
  return at < options.size() ? options[at].text : std::u16string();
}

std::unique_ptr<gui::Constraints> OptionListRowRange(const SetupControlRecord& q, uint16_t element) {
  auto range = std::make_unique<gui::Constraints>();
  range->kind = gui::ValueKind::OneOf;
  for (Option& option : OptionsOf(q, element)) range->options.push_back({std::move(option.text)});
  return range;
}

efi::Status CommitOptionListRow(const SetupControlRecord& q, uint16_t element,
                                std::span<const uint8_t> reported) {
  OptionListRows rows = OptionListRowsOf(q);
  platform::ByteReader reader(reported);
  uint32_t index = reader.U32();
  std::vector<Option> options = OptionsOf(q, element);
  if (rows == OptionListRows::None || !reader.ok() || index >= options.size()) return EFI_INVALID_PARAMETER;
  auto number = uint16_t(options[index].value);
  switch (rows) {
    case OptionListRows::BootDelete:
      return index ? boot::DeleteBootOption(number) : EFI_SUCCESS;
    case OptionListRows::DriverDelete:
      return index ? boot::DeleteDriverOption(number) : EFI_SUCCESS;
    default: {
      // The cache turns the one position into the whole new order.
      uint32_t offset = 0;
      if (!ElementOffset(rows, element, &offset)) return EFI_NOT_FOUND;
      return engine::SetCachedVariableBytes(OrderVariable(rows), offset, sizeof(number), &number);
    }
  }
}

uint16_t LegacyGroupLinkCount(const SetupControlRecord& q) {
  return IsLegacyGroupLinkTemplate(q) ? ElementCount(q) : 0;
}

std::u16string LegacyGroupLinkTitle(uint16_t element) {
  const boot::BootOptionEntry* option = LegacyGroupOption(element);
  uint16_t type = 0;
  if (option && option->file_path_size >= kBbsTypeAt + sizeof(type))
    type = platform::ByteReader(option->file_path, option->file_path_size).PeekAt<uint16_t>(kBbsTypeAt);
  StringId title = StringId::BbsUnknownPriorities;
  switch (type) {
    case efi::bbs_type::kFloppy:
      title = StringId::BbsFloppyPriorities;
      break;
    case efi::bbs_type::kHardDisk:
      // A USB stick that the Legacy BIOS boots as a hard disk carries the description "USB".
      title = option->description &&
                      std::u16string_view(reinterpret_cast<const char16_t*>(option->description)) ==
                          kUsbDescription
                  ? StringId::BbsUsbPriorities
                  : StringId::BbsHardDrivePriorities;
      break;
    case efi::bbs_type::kCdRom:
      title = StringId::BbsCdRomPriorities;
      break;
    case kPcmciaType:
      title = StringId::BbsPcmciaPriorities;
      break;
    case efi::bbs_type::kUsb:
      title = StringId::BbsUsbPriorities;
      break;
    case efi::bbs_type::kEmbeddedNetwork:
      title = StringId::BbsNetworkPriorities;
      break;
    case efi::bbs_type::kBev:
      title = StringId::BbsBevPriorities;
      break;
    default:
      break;
  }
  return Text(engine::kOwnPackage, efi::StringId(title));
}

void ChooseLegacyGroupLink(uint16_t element) {
  if (!LegacyGroupOption(element)) return;
  boot::SelectLegacyGroup(element);
  uint16_t devices = boot::CurrentLegacyDeviceCount();
  efi::Ignore(
      engine::SetCachedVariableBytes(engine::variable_id::kLegacyGroupCount, 0, sizeof(devices), &devices));
}

}  // namespace frontend::pages
