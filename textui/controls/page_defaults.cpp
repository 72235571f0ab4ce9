#include "textui/controls/page_defaults.h"

#include <cstring>

#include "engine/forms/forms.h"
#include "engine/vars/cache.h"

namespace textui {
namespace {

// The store's value among the control's per-store defaults: a 16-bit store id, then the value at the
// default width, after the manufacturing and standard values.
const uint8_t* StoreValue(engine::SetupControlRecord& control, uint16_t default_id) {
  size_t width = control.default_width;
  const uint8_t* entry = control.values() + 2 * width;
  for (uint32_t i = 0; i < control.default_store_count; i++, entry += sizeof(uint16_t) + width) {
    uint16_t id = 0;
    std::memcpy(&id, entry, sizeof(id));
    if (id == default_id) return entry + sizeof(uint16_t);
  }
  return nullptr;
}

}  // namespace

efi::Status LoadPageDefaultsById(const engine::SetupControlRecord& control, uint16_t default_id) {
  // The button puts back its whole form set: the board's reset button stands on a page of actions, with
  // the questions it resets on the pages beside it.
  if (!engine::forms::IsLiveHandle(control.hii_handle)) return EFI_UNSUPPORTED;
  efi::Status status = EFI_SUCCESS;
  bool found = false;
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || page->record.hii_handle != control.hii_handle) continue;
    found = true;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      engine::SetupControlRecord* c = page->controls[i];
      if (!c || c->variable_id == engine::forms::kNoVariable || !c->default_width) continue;
      uint16_t offset = engine::forms::GetQuestionOffset(c);
      if (offset == engine::forms::kNoQuestionOffset) continue;
      uint16_t width = engine::forms::GetControlValueWidth(c);
      if (!width || width > c->default_width) width = c->default_width;
      // The store's default: an expression, a DEFAULT of that store, or the option or check-box flag that
      // marks it. A one-of or check box carries its defaults on its flags alone.
      uint8_t computed[sizeof(uint64_t)] = {};
      uint64_t flagged = 0;
      const uint8_t* value = StoreValue(*c, default_id);
      if ((c->flags & engine::control_flag::kExpressionDefault) && value) {
        uint16_t got = engine::forms::EvaluateDefaultValue(c, computed, sizeof computed);
        value = got ? computed : nullptr;
        if (got && got < width) width = got;
      } else if (!value && engine::forms::GetFlaggedDefault(c, default_id, &flagged)) {
        std::memcpy(computed, &flagged, sizeof flagged);  // little-endian: the low bytes come first
        value = computed;
        if (width > sizeof computed) width = sizeof computed;
      }
      if (!value) continue;
      status = engine::SetCachedVariableBytes(c->variable_id, offset, width, value);
    }
  }
  return found ? status : EFI_UNSUPPORTED;
}

}  // namespace textui
