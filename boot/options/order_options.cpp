#include "boot/options/order_options.h"

#include <cstring>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/options/legacy_order.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace boot {
namespace {

using engine::SetupControlRecord;
using engine::ifr::Op;

// The own string "Disabled", copied into the question's package.
constexpr efi::StringId kDisabledString = 6;
constexpr size_t kOptionText = 2, kOptionFlags = 4, kOptionValue = 6;
constexpr size_t kOpcodeHeader = 2;
constexpr uint8_t kLengthMask = 0x7F;
constexpr uint8_t kEndLength = 2;
constexpr size_t kMostValueBytes = 8;

enum class ListKind : uint8_t { Boot, Driver, Bbs };

// The remembered package of one list and the string id of each of its options there (kNoString: none yet).
struct TextSlots {
  efi::HiiHandle package = nullptr;
  engine::PoolPtr<efi::StringId> ids;
  size_t count = 0;
  efi::StringId disabled = engine::kNoString;
};
TextSlots boot_texts, driver_texts, bbs_texts;
bool hide_hidden = false;

TextSlots& SlotsOf(ListKind kind) {
  return kind == ListKind::Boot ? boot_texts : kind == ListKind::Driver ? driver_texts : bbs_texts;
}

void Remember(TextSlots& slots, efi::HiiHandle package) {
  if (slots.package == package) return;
  // Ids belong to their package: a new one starts with no ids.
  slots = TextSlots{};
  slots.package = package;
}

bool SameText(const efi::Char16* a, const efi::Char16* b) {
  size_t i = 0;
  for (; a[i] && a[i] == b[i]; i++) {
  }
  return a[i] == b[i];
}

const BootOptionList& ListOf(ListKind kind) {
  return kind == ListKind::Boot ? BootCtx().boot_options : BootCtx().driver_options;
}

const efi::Char16* NameOf(ListKind kind, const BootOptionEntry& entry) {
  if (kind == ListKind::Boot) return GetBootOptionName(entry);
  return entry.description;
}

efi::StringId OptionTextId(ListKind kind, efi::HiiHandle package, size_t index) {
  const BootOptionList& list = ListOf(kind);
  if (index >= list.count) return engine::kNoString;
  const efi::Char16* name = NameOf(kind, list.entries[index]);
  if (!name) name = u"";
  TextSlots& slots = SlotsOf(kind);
  if (package != slots.package) return engine::NewTokenAllLanguages(package, name);
  if (slots.count < list.count) {
    void* grown = engine::ResizePool(slots.ids.get(), slots.count * sizeof(efi::StringId),
                                     list.count * sizeof(efi::StringId));
    if (!grown) return engine::NewTokenAllLanguages(package, name);
    (void)slots.ids.release();  // freed by the resize
    slots.ids.reset(static_cast<efi::StringId*>(grown));
    for (size_t i = slots.count; i < list.count; i++) slots.ids.get()[i] = engine::kNoString;
    slots.count = list.count;
  }
  efi::StringId& slot = slots.ids.get()[index];
  // A remembered id is kept for as long as the package holds it; it follows the option's name. (A list
  // whose options moved since, after a deletion, finds the new names here too.)
  if (slot != engine::kNoString) {
    engine::PoolPtr<efi::Char16> shown(engine::GetHiiString(package, slot));
    if (shown && SameText(shown.get(), name)) return slot;
    bool complete = false;
    if (shown) engine::SetTokenAllLanguages(package, slot, name, &complete);
    if (complete) return slot;
  }
  slot = engine::NewTokenAllLanguages(package, name);
  return slot;
}

efi::StringId DisabledTextId(TextSlots& slots, efi::HiiHandle package) {
  if (slots.disabled != engine::kNoString) return slots.disabled;
  engine::PoolPtr<efi::Char16> text(engine::GetHiiString(engine::kOwnPackage, kDisabledString));
  if (!text) return engine::kNoString;
  slots.disabled = engine::NewTokenAllLanguages(package, text.get());
  return slots.disabled;
}

// The opcode at `at` of the bytes: at least its header, no longer than what is left; empty otherwise.
std::span<const uint8_t> OpcodeAt(std::span<const uint8_t> bytes, size_t at) {
  if (at + kOpcodeHeader > bytes.size()) return {};
  size_t length = bytes[at + 1] & kLengthMask;
  if (length < kOpcodeHeader || length > bytes.size() - at) return {};
  return bytes.subspan(at, length);
}

// The question's first ONE_OF_OPTION inside its scope in the package: the pattern of every built option. Read
// from the package, which outlives the control's copies, so that a build may replace the copy.
std::span<const uint8_t> TemplateOption(const SetupControlRecord* control) {
  const engine::forms::ParsedControl* parsed = engine::forms::Parsed(control);
  std::span<const uint8_t> question = engine::forms::QuestionOpcode(control);
  size_t at = 0;
  if (!parsed || !parsed->item || question.size() < kOpcodeHeader ||
      !(question[1] & engine::ifr::kScopeBit) || !engine::forms::QuestionPackageOffset(control, &at))
    return {};
  std::span<const uint8_t> package = parsed->item->Package();
  at += question.size();
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) return {};
    if (Op(op[0]) == Op::OneOfOption) return op;
    if (Op(op[0]) == Op::End) depth--;
    if (op[1] & engine::ifr::kScopeBit) depth++;
    at += op.size();
  }
  return {};
}

void PutOption(uint8_t* to, std::span<const uint8_t> pattern, efi::StringId text, uint8_t flags,
               uint64_t value) {
  std::memcpy(to, pattern.data(), pattern.size());
  std::memcpy(to + kOptionText, &text, sizeof(text));
  to[kOptionFlags] = flags;
  size_t width = pattern.size() - kOptionValue;
  if (width > kMostValueBytes) width = kMostValueBytes;
  for (size_t i = 0; i < width; i++) to[kOptionValue + i] = uint8_t(value >> (8 * i));
}

// The question's own opcode in the control's copy, with room for `count` options from the pattern and the
// closing END after it.
efi::Status Assemble(const SetupControlRecord* control, std::span<const uint8_t> question,
                     std::span<const uint8_t> pattern, size_t count, uint8_t** at) {
  // Each option has the room of one entry; a longer pattern would not fit.
  if (pattern.size() > engine::forms::kClonedOptionRoom) return EFI_INVALID_PARAMETER;
  *at = engine::forms::CloneControlOpcodes(count, control);
  if (!*at) return EFI_OUT_OF_RESOURCES;
  *at += question.size();
  return EFI_SUCCESS;
}

void Close(const SetupControlRecord* control, std::span<const uint8_t> pattern, uint8_t* at,
           OrderOptionOpcodes* out) {
  at[0] = uint8_t(Op::End);
  at[1] = uint8_t(kEndLength | (pattern[1] & engine::ifr::kScopeBit));
  at += kEndLength;
  std::span<const uint8_t> copy = engine::forms::ControlOpcodeCopy(control);
  const engine::forms::ParsedControl* parsed = engine::forms::Parsed(control);
  out->bytes = copy.data() + parsed->copy_question;
  out->size = size_t(at - out->bytes);
}

efi::Status Build(ListKind kind, const SetupControlRecord* control, uint16_t default_index,
                  OrderOptionOpcodes* out) {
  if (!out) return EFI_INVALID_PARAMETER;
  *out = OrderOptionOpcodes{};
  std::span<const uint8_t> question = engine::forms::QuestionOpcode(control);
  std::span<const uint8_t> pattern = TemplateOption(control);
  if (question.empty() || Op(question[0]) != Op::OneOf || pattern.size() < kOptionValue + sizeof(uint16_t))
    return EFI_INVALID_PARAMETER;
  auto package = reinterpret_cast<efi::HiiHandle>(uintptr_t(control->hii_handle));
  BootOptionEntry* group = nullptr;
  size_t entries = 0;
  if (kind == ListKind::Bbs) {
    group = CurrentLegacyGroup();
    if (!group || !group->legacy_devices) return EFI_NOT_FOUND;
    entries = group->legacy_device_count;
  } else {
    entries = ListOf(kind).count;
  }
  TextSlots& slots = SlotsOf(kind);
  Remember(slots, package);

  uint8_t* at = nullptr;
  size_t question_size = question.size();
  EFI_TRY(Assemble(control, question, pattern, entries + 1, &at));
  // The new copy replaced the one `question` may have named: the question is read from the copy again.
  question = {at - question_size, question_size};
  if (kind == ListKind::Bbs) {
    // The copy is made from the pristine opcode each time, so that building again does not move it twice.
    platform::ByteReader reader(question);
    uint16_t shifted = 0;
    if (!reader.Fits(engine::forms::question::kVarStoreInfo, sizeof(uint16_t)) ||
        !BbsOrderStorageOffset(reader.PeekAt<uint16_t>(engine::forms::question::kVarStoreInfo), &shifted))
      return EFI_INVALID_PARAMETER;
    std::memcpy(at - question.size() + engine::forms::question::kVarStoreInfo, &shifted, sizeof(shifted));
  }
  for (size_t i = 0; i < entries; i++) {
    uint8_t flags = i == default_index ? kOrderOptionDefault : kOrderOptionPlain;
    if (kind == ListKind::Bbs) {
      const LegacyDeviceEntry& device = group->legacy_devices[i];
      // A device's name is registered anew at each expansion; its number is its place in the BBS table.
      efi::StringId text = engine::NewTokenAllLanguages(package, device.name);
      PutOption(at, pattern, text, flags, device.bbs_index);
    } else {
      const BootOptionEntry& entry = ListOf(kind).entries[i];
      if (hide_hidden && (entry.attributes & load_option::kHidden)) continue;
      efi::StringId text =
          kind == ListKind::Boot ? GetBootOptionTextId(package, i) : GetDriverOptionTextId(package, i);
      PutOption(at, pattern, text, flags, entry.number);
    }
    at += pattern.size();
  }
  uint16_t disabled = kind == ListKind::Driver ? DisabledDriverOptionNumber() : DisabledBootOptionNumber();
  PutOption(at, pattern, DisabledTextId(slots, package), kOrderOptionPlain, disabled);
  at += pattern.size();
  Close(control, pattern, at, out);
  return EFI_SUCCESS;
}

}  // namespace

const engine::SpecialControlRecord* GetControlOptions(const SetupControlRecord* control,
                                                      uint32_t* variable_id) {
  if (!control || !variable_id) return nullptr;
  *variable_id = engine::forms::FindConditionVariable(*control);
  const engine::SpecialControlRecord* record = nullptr;
  if (engine::forms::FindSpecialControl(*control, variable_id, &record).empty()) return nullptr;
  return record;
}

bool BbsOrderStorageOffset(uint16_t offset, uint16_t* shifted) {
  const BootOptionEntry* group = CurrentLegacyGroup();
  if (!group || !shifted) return false;
  uint64_t moved = uint64_t(offset) + group->legacy_group_offset + kLegacyGroupHeader;
  if (moved > UINT16_MAX) return false;
  *shifted = uint16_t(moved);
  return true;
}

efi::Status BuildLanguageOptions(const SetupControlRecord* control, OrderOptionOpcodes* out) {
  if (!out) return EFI_INVALID_PARAMETER;
  *out = OrderOptionOpcodes{};
  std::span<const uint8_t> question = engine::forms::QuestionOpcode(control);
  std::span<const uint8_t> pattern = TemplateOption(control);
  if (question.empty() || Op(question[0]) != Op::OneOf || pattern.size() < kOptionValue + sizeof(uint16_t))
    return EFI_INVALID_PARAMETER;
  const engine::LanguageList& languages = engine::Languages();
  if (!languages.records || !languages.count) return EFI_NOT_FOUND;
  uint8_t* at = nullptr;
  EFI_TRY(Assemble(control, question, pattern, languages.count, &at));
  for (size_t i = 0; i < languages.count; i++) {
    PutOption(at, pattern, languages.records[i].name_id, kOrderOptionPlain, i);
    at += pattern.size();
  }
  Close(control, pattern, at, out);
  return EFI_SUCCESS;
}

efi::Status BuildBootOrderOptions(const SetupControlRecord* control, uint16_t default_index,
                                  OrderOptionOpcodes* out) {
  return Build(ListKind::Boot, control, default_index, out);
}

efi::Status BuildDriverOrderOptions(const SetupControlRecord* control, uint16_t default_index,
                                    OrderOptionOpcodes* out) {
  return Build(ListKind::Driver, control, default_index, out);
}

efi::Status BuildBbsOrderOptions(const SetupControlRecord* control, uint16_t default_index,
                                 OrderOptionOpcodes* out) {
  return Build(ListKind::Bbs, control, default_index, out);
}

bool GetTemplateOption(const SetupControlRecord* control, OrderOption* option) {
  size_t at = 0;
  return NextOrderOption(TemplateOption(control), &at, option);
}

efi::StringId GetBootOptionTextId(efi::HiiHandle package, size_t index) {
  return OptionTextId(ListKind::Boot, package, index);
}

efi::StringId GetDriverOptionTextId(efi::HiiHandle package, size_t index) {
  return OptionTextId(ListKind::Driver, package, index);
}

bool NextOrderOption(std::span<const uint8_t> opcodes, size_t* at, OrderOption* option) {
  for (;;) {
    std::span<const uint8_t> op = OpcodeAt(opcodes, *at);
    if (op.empty()) return false;
    *at += op.size();
    // The question's own opcode comes first; the END closes the list.
    if (Op(op[0]) == Op::End) return false;
    if (Op(op[0]) != Op::OneOfOption || op.size() < kOptionValue + sizeof(uint16_t)) continue;
    platform::ByteReader reader(op);
    option->text = reader.PeekAt<uint16_t>(kOptionText);
    option->flags = reader.PeekAt<uint8_t>(kOptionFlags);
    uint64_t value = 0;
    for (size_t i = kOptionValue; i < op.size() && i < kOptionValue + kMostValueBytes; i++)
      value |= uint64_t(op[i]) << (8 * (i - kOptionValue));
    option->value = value;
    return true;
  }
}

void SetHideHiddenOptions(bool hide) { hide_hidden = hide; }
bool HideHiddenOptions() { return hide_hidden; }

void ForgetOrderOptionTexts() {
  boot_texts = TextSlots{};
  driver_texts = TextSlots{};
  bbs_texts = TextSlots{};
}

}  // namespace boot
