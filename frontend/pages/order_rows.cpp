#include "frontend/pages/order_rows.h"

#include <string_view>

#include "boot/context.h"
#include "boot/options/legacy_order.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "frontend/special_items.h"
#include "platform/byte_reader.h"
#include "platform/uefi/legacy_bios.h"
#include "resources/string_ids.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;

constexpr size_t kIndexBytes = 8;
constexpr uint16_t kPcmciaType = 4;
constexpr size_t kBbsTypeAt = 4;  // the BBS node's device type
constexpr char16_t kUsbDescription[] = u"USB";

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

std::vector<uint8_t> OptionListRowValue(const SetupControlRecord& q, uint16_t element) {
  std::vector<boot::OptionListRowOption> options = boot::OptionListRowOptions(q, element);
  size_t at = boot::OptionListRowIndex(q, element, options);
  return at == boot::kUnreadableOption ? std::vector<uint8_t>() : IndexBytes(at);
}

std::u16string OptionListRowText(const SetupControlRecord& q, uint16_t element) {
  std::vector<boot::OptionListRowOption> options = boot::OptionListRowOptions(q, element);
  size_t at = boot::OptionListRowIndex(q, element, options);
  return at < options.size() ? options[at].text : std::u16string();
}

std::unique_ptr<gui::Constraints> OptionListRowRange(const SetupControlRecord& q, uint16_t element) {
  auto range = std::make_unique<gui::Constraints>();
  range->kind = gui::ValueKind::OneOf;
  for (boot::OptionListRowOption& option : boot::OptionListRowOptions(q, element))
    range->options.push_back({std::move(option.text)});
  return range;
}

efi::Status CommitOptionListRow(const SetupControlRecord& q, uint16_t element,
                                std::span<const uint8_t> reported) {
  platform::ByteReader reader(reported);
  uint32_t index = reader.U32();
  if (!reader.ok()) return EFI_INVALID_PARAMETER;
  return boot::CommitOptionListChoice(q, element, index);
}

uint16_t LegacyGroupLinkCount(const SetupControlRecord& q) {
  return IsLegacyGroupLinkTemplate(q) ? boot::ListElementCount(q) : 0;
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
  return boot::PackageText(engine::kOwnPackage, efi::StringId(title));
}

}  // namespace frontend::pages
