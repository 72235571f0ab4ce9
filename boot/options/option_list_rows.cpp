#include "boot/options/option_list_rows.h"

#include "boot/options/delete_option.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_options.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"

namespace boot {
namespace {

using engine::SetupControlRecord;

constexpr uint32_t kBootDeleteListId = 9, kDriverDeleteListId = 25;
constexpr char16_t kNumberPlaceholder[] = u"%d";

bool IsBootList(OptionListRows rows) {
  return rows == OptionListRows::BootOrder || rows == OptionListRows::BootDelete;
}

bool IsDeleteList(OptionListRows rows) {
  return rows == OptionListRows::BootDelete || rows == OptionListRows::DriverDelete;
}

efi::HiiHandle PackageOf(const SetupControlRecord& q) {
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(q.hii_handle));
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
  if (place > UINT16_MAX || !BbsOrderStorageOffset(uint16_t(place), &shifted)) return false;
  *offset = shifted;
  return true;
}

}  // namespace

uint16_t ListElementCount(const SetupControlRecord& q) {
  uint32_t variable = 0;
  uint16_t count = 0;
  if (!GetControlOptions(&q, &variable) ||
      efi::IsError(engine::GetCachedVariableBytes(variable, 0, sizeof(count), &count, false)))
    return 0;
  return count;
}

OptionListRows OptionListRowsOf(const SetupControlRecord& q) {
  if (q.variable_id == engine::variable_id::kLanguage &&
      engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask) ==
          engine::forms::ControlType::OneOf)
    return OptionListRows::Language;
  if (!engine::forms::IsOptionListTemplate(q)) return OptionListRows::None;
  const engine::SpecialControlRecord* special = nullptr;
  (void)engine::forms::GetSpecialControlIndex(q, &special);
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
  uint16_t count = ListElementCount(q);
  if (IsDeleteList(rows)) return count ? 1 : 0;
  return count;
}

std::u16string OptionListRowPrompt(const SetupControlRecord& q, uint16_t element) {
  engine::PoolPtr<efi::Char16> format(engine::GetHiiString(PackageOf(q), q.prompt_string));
  std::u16string text = format ? reinterpret_cast<const char16_t*>(format.get()) : u" ";
  size_t at = text.find(kNumberPlaceholder);
  if (at != std::u16string::npos) {
    std::string number = std::to_string(unsigned(element) + 1);
    text.replace(at, std::size(kNumberPlaceholder) - 1, std::u16string(number.begin(), number.end()));
  }
  return text;
}

std::vector<OptionListRowOption> OptionListRowOptions(const SetupControlRecord& q, uint16_t element) {
  OptionListRows rows = OptionListRowsOf(q);
  std::vector<OptionListRowOption> options;
  if (rows == OptionListRows::None) return options;
  if (rows == OptionListRows::Language) {
    OrderOptionOpcodes built;
    if (efi::IsError(BuildLanguageOptions(&q, &built))) return {};
    ForEachOrderOption(built.span(), [&](const OrderOption& option) {
      options.push_back(
          {PackageText(engine::kOwnPackage, option.text), option.text, engine::kOwnPackage, option.value});
    });
    return options;
  }
  efi::HiiHandle package = PackageOf(q);
  if (rows == OptionListRows::BbsOrder) {
    OrderOptionOpcodes built;
    if (efi::IsError(BuildBbsOrderOptions(&q, element, &built))) return {};
    ForEachOrderOption(built.span(), [&](const OrderOption& option) {
      options.push_back({PackageText(package, option.text), option.text, package, option.value});
    });
    return options;
  }
  bool deleting = IsDeleteList(rows);
  if (deleting) {
    // The question's own first option names no option to delete.
    OrderOption own{};
    if (!GetTemplateOption(&q, &own)) return options;
    options.push_back({PackageText(package, own.text), own.text, package, own.value});
  }
  OrderOptionOpcodes built;
  efi::Status status = IsBootList(rows) ? BuildBootOrderOptions(&q, element, &built)
                                        : BuildDriverOrderOptions(&q, element, &built);
  if (efi::IsError(status)) return {};
  size_t first = options.size();
  ForEachOrderOption(built.span(), [&](const OrderOption& option) {
    options.push_back({PackageText(package, option.text), option.text, package, option.value});
  });
  // A delete list offers no "Disabled".
  if (deleting && options.size() > first) options.pop_back();
  return options;
}

size_t OptionListRowIndex(const SetupControlRecord& q, uint16_t element,
                          const std::vector<OptionListRowOption>& options) {
  OptionListRows rows = OptionListRowsOf(q);
  if (rows == OptionListRows::None || IsDeleteList(rows)) return 0;
  uint16_t number = 0;
  uint32_t offset = 0;
  if (!ElementOffset(rows, element, &offset) ||
      efi::IsError(
          engine::GetCachedVariableBytes(OrderVariable(rows), offset, sizeof(number), &number, false)))
    return kUnreadableOption;
  for (size_t i = 0; i < options.size(); i++)
    if (options[i].value == number) return i;
  return 0;
}

efi::Status CommitOptionListChoice(const SetupControlRecord& q, uint16_t element, uint32_t index) {
  OptionListRows rows = OptionListRowsOf(q);
  std::vector<OptionListRowOption> options = OptionListRowOptions(q, element);
  if (rows == OptionListRows::None || index >= options.size()) return EFI_INVALID_PARAMETER;
  auto number = uint16_t(options[index].value);
  switch (rows) {
    case OptionListRows::BootDelete:
      return index ? DeleteBootOption(number) : EFI_SUCCESS;
    case OptionListRows::DriverDelete:
      return index ? DeleteDriverOption(number) : EFI_SUCCESS;
    default: {
      // The cache turns the one position into the whole new order.
      uint32_t offset = 0;
      if (!ElementOffset(rows, element, &offset)) return EFI_NOT_FOUND;
      return engine::SetCachedVariableBytes(OrderVariable(rows), offset, sizeof(number), &number);
    }
  }
}

std::u16string PackageText(efi::HiiHandle package, efi::StringId id) {
  if (id == 0) return {};  // no string has id 0
  engine::PoolPtr<efi::Char16> text(engine::GetHiiString(package, id));
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text.get())) : std::u16string();
}

}  // namespace boot
