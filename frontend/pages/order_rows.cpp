#include "frontend/pages/order_rows.h"

#include "platform/byte_reader.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;

constexpr size_t kIndexBytes = 8;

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

}  // namespace frontend::pages
