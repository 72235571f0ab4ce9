// The questions that the settings text lists, walked over the setup's pages in page and control order.
#include "engine/core/format.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/board/oc_profile.h"

namespace frontend::board {
namespace {

constexpr efi::Guid kBoardFormsetGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
// Forms whose questions the text never lists.
constexpr uint16_t kExcludedForms[] = {10082, 10005, 10081, 10038, 10025, 10022, 10023,
                                       10024, 10258, 10274, 10026, 10027, 10494};
// The numeric opcode's flags follow its question header; these bits ask for hexadecimal display.
constexpr size_t kNumericFlagsOffset = 13;
constexpr uint8_t kDisplayMask = 0x30, kDisplayHex = 0x20;
constexpr size_t kValueChars = 100, kMaxValueBytes = 8, kMaxStringBytes = 2 * kValueChars;
constexpr efi::StringId kNoOptionText = 0xFFFF;

// The parsed pages are the ones the session shows: the prebuilt tables may still hold pages that a driver
// has since removed or changed, and their control offsets point into a blob the parser no longer keeps.
bool ListedPage(const engine::SetupPageRecord& page) {
  if (!engine::PageHasHandle(page) || !page.form_id || (page.flags & engine::page_flag::kFormsetTop))
    return false;
  const engine::forms::ParseTables& tables = engine::forms::Tables();
  if (page.formset_index >= tables.class_count ||
      !(tables.classes[page.formset_index].guid == kBoardFormsetGuid))
    return false;
  for (uint16_t id : kExcludedForms)
    if (page.form_id == id) return false;
  return true;
}

// Only setting questions, and none that lives in a store of secrets.
bool ListedControl(const engine::SetupControlRecord& c) {
  auto type = engine::forms::ControlType(c.control_type & engine::forms::kControlTypeMask);
  bool kind = type == engine::forms::ControlType::OneOf || type == engine::forms::ControlType::CheckBox ||
              type == engine::forms::ControlType::BoardCheckBox ||
              type == engine::forms::ControlType::Numeric || type == engine::forms::ControlType::String;
  if (!kind || c.variable_id == engine::variable_id::kPasswords ||
      c.variable_id == engine::variable_id::kHddSecurity)
    return false;
  engine::forms::Access access = engine::forms::EvaluateControlAccess(&c);
  if (access != engine::forms::Access::Normal && access != engine::forms::Access::GrayedOut) return false;
  // A question that stands for a board action or a list (boot items, drives) holds no setting of its own.
  const engine::SpecialControlRecord* special = nullptr;
  return engine::forms::GetSpecialControlIndex(c, &special) == engine::forms::kNotSpecial;
}

uint64_t CachedValue(const engine::SetupControlRecord& c, uint16_t width) {
  uint8_t bytes[kMaxValueBytes] = {};
  uint16_t offset = engine::forms::GetQuestionOffset(&c);
  if (offset == engine::forms::kNoQuestionOffset || width > kMaxValueBytes ||
      efi::IsError(engine::GetCachedVariableBytes(c.variable_id, offset, width, bytes, false)))
    return 0;
  uint64_t v = 0;
  for (size_t i = 0; i < width; i++) v |= uint64_t(bytes[i]) << (8 * i);
  return v;
}

// The value text of a listed question; false when it has none (options that cannot be read).
bool ValueText(const engine::SetupControlRecord& c, char16_t* out) {
  out[0] = 0;
  auto type = engine::forms::ControlType(c.control_type & engine::forms::kControlTypeMask);
  uint16_t width = engine::forms::GetControlValueWidth(&c);
  if (type == engine::forms::ControlType::Numeric) {
    std::span<const uint8_t> op = engine::forms::QuestionOpcode(&c);
    bool hex = op.size() > kNumericFlagsOffset && (op[kNumericFlagsOffset] & kDisplayMask) == kDisplayHex;
    engine::FormatWideSized(out, kValueChars, hex ? u"%lx" : u"%ld", CachedValue(c, width));
    return true;
  }
  if (type == engine::forms::ControlType::String) {
    uint8_t bytes[kMaxStringBytes] = {};
    size_t n = width & ~size_t(1);
    if (n > kMaxStringBytes - 2) n = kMaxStringBytes - 2;
    uint16_t offset = engine::forms::GetQuestionOffset(&c);
    if (offset != engine::forms::kNoQuestionOffset)
      efi::Ignore(engine::GetCachedVariableBytes(c.variable_id, offset, uint32_t(n), bytes, false));
    for (size_t i = 0; i + 1 < n && i / 2 + 1 < kValueChars; i += 2) {
      out[i / 2] = char16_t(bytes[i] | bytes[i + 1] << 8);
      out[i / 2 + 1] = 0;
      if (!out[i / 2]) break;
    }
    return true;
  }
  engine::forms::OneOfOptions options;
  if (efi::IsError(engine::forms::GetOneOfOptions(&c, &options)) || !options.count) {
    engine::forms::FreeOneOfOptions(&options);
    return false;
  }
  uint32_t chosen = CurrentOptionIndex(c, {options.values, options.count});
  if (options.ids[chosen] != kNoOptionText) {
    engine::PoolPtr<efi::Char16> text(engine::GetHiiString(options.handle, options.ids[chosen]));
    if (text) engine::FormatWideSized(out, kValueChars, u"%s", text.get());
  }
  engine::forms::FreeOneOfOptions(&options);
  return true;
}

}  // namespace

uint32_t CurrentOptionIndex(const engine::SetupControlRecord& question, std::span<const uint64_t> values) {
  uint64_t value = CachedValue(question, engine::forms::GetControlValueWidth(&question));
  for (size_t i = 0; i < values.size(); i++)
    if (values[i] == value) return uint32_t(i);
  return 0;
}

bool BuildChangedSettingsText(SettingsText* text) {
  uint32_t pages = engine::forms::PageCount();
  for (uint32_t p = 0; p < pages; p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls || !ListedPage(page->record)) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      const engine::SetupControlRecord* c = page->controls[i];
      if (!c || !ListedControl(*c)) continue;
      char16_t value[kValueChars];
      if (!ValueText(*c, value)) continue;
      efi::StringId prompt_id = engine::forms::GetPromptToken(engine::forms::QuestionOpcode(c));
      engine::PoolPtr<efi::Char16> prompt(
          engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(c->hii_handle)), prompt_id));
      if (!text->AddLine(prompt ? prompt.get() : u"", value)) return false;
    }
  }
  return text->line_count() != 0;
}

}  // namespace frontend::board
