#include "engine/browser/page_tree.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "platform/variable_write.h"

namespace engine {
namespace {

constexpr uint16_t kTypeMask = 0x0FFF, kRefType = 1, kRefTypeAlternate = 30, kNoPage = 0xFFFF;
constexpr size_t kVisitedGrowth = 50;

VisitedPages& Visited() { return Ctx().browser.visited; }

bool IsRef(const SetupControlRecord& control) {
  uint16_t type = control.control_type & kTypeMask;
  return type == kRefType || type == kRefTypeAlternate;
}

// The question's place in its variable, when it has one that lies inside `size` bytes.
bool QuestionSpan(const SetupControlRecord& control, size_t size, uint32_t* offset, uint32_t* width) {
  const SaveServices& hooks = SaveHooks();
  if (!hooks.question_width || !hooks.question_offset) return false;
  *width = hooks.question_width(control);
  *offset = hooks.question_offset(control);
  return *width && *offset < kNoQuestionOffset && size_t(*offset) + *width <= size;
}

enum class Walk { Submit, Discard };

efi::Status WalkPage(uint32_t page_index, Walk walk) {
  EFI_TRY(AddVisitedPage(page_index));
  uint32_t count = 0;
  EFI_TRY(GetPageControlCount(page_index, &count));
  for (uint32_t i = 0; i < count; i++) {
    SetupControlRecord* control = nullptr;
    EFI_TRY(GetPageControl(page_index, i, &control));
    if (IsRef(*control)) {
      if (control->ref_page != kNoPage && !IsVisitedPage(control->ref_page))
        EFI_TRY(WalkPage(control->ref_page, walk));
      continue;
    }
    uint32_t id = control->variable_id;
    SetupVariableRecord* v = GetVariableRecord(id);
    if (!control->opcode || !v || IsCachedInOtherForm(id)) continue;
    size_t size = 0;
    auto* stored = static_cast<uint8_t*>(GetVariableById(id, &size));
    uint32_t offset = 0, width = 0;
    if (!stored || !QuestionSpan(*control, size, &offset, &width)) {
      FreePool(stored);
      continue;
    }
    efi::Status status = EFI_SUCCESS;
    if (walk == Walk::Discard) {
      status = SetCachedVariableBytesQuiet(id, offset, width, stored + offset);
    } else if (!(v->flags & variable_flag::kNeverWritten)) {
      status = GetCachedVariableBytes(id, offset, width, stored + offset, false);
      if (!efi::IsError(status)) {
        if (IsNvramVariable(id))
          status = platform::WriteVariableAs(v->name, v->guid, v->attributes, size, stored);
        else
          status = SetVariableById(id, stored, size);
      }
    }
    FreePool(stored);
    EFI_TRY(status);
  }
  return EFI_SUCCESS;
}

}  // namespace

// A running session's parsed tables, else the pre-built ones of the blob.
uint32_t GetPageCount() {
  if (forms::Page(0)) return forms::PageCount();
  return Tables().pages.Count();
}

efi::Status GetPageControlCount(uint32_t page, uint32_t* count) {
  const SetupPageRecord* record = nullptr;
  if (forms::Page(0)) {
    const forms::ParsedPage* parsed = forms::Page(page);
    if (!parsed) return EFI_INVALID_PARAMETER;
    record = &parsed->record;
  } else {
    const SetupTables& t = Tables();
    if (!t.pages.list) return EFI_NOT_READY;
    record = t.pages.At(page);
    if (!record) return EFI_INVALID_PARAMETER;
  }
  if (!PageHasHandle(*record)) return EFI_NOT_FOUND;
  *count = record->control_count;
  return EFI_SUCCESS;
}

efi::Status GetPageControl(uint32_t page, uint32_t position, SetupControlRecord** control) {
  uint32_t count = 0;
  EFI_TRY(GetPageControlCount(page, &count));
  if (position >= count) return EFI_INVALID_PARAMETER;
  if (forms::Page(0)) {
    *control = forms::Page(page)->controls[position];
    return EFI_SUCCESS;
  }
  SetupPageRecord* record = Tables().pages.At(page);
  *control = reinterpret_cast<SetupControlRecord*>(Tables().control_table + record->controls()[position]);
  return EFI_SUCCESS;
}

bool IsVisitedPage(uint32_t page) {
  const VisitedPages& v = Visited();
  for (size_t i = 0; i < v.count; i++)
    if (v.pages[i] == page) return true;
  return false;
}

efi::Status AddVisitedPage(uint32_t page) {
  VisitedPages& v = Visited();
  if (v.count == v.capacity) {
    size_t bigger = v.capacity + kVisitedGrowth;
    void* grown = ResizePool(v.pages, v.capacity * sizeof(uint32_t), bigger * sizeof(uint32_t));
    if (!grown) return EFI_OUT_OF_RESOURCES;
    v.pages = static_cast<uint32_t*>(grown);
    v.capacity = bigger;
  }
  v.pages[v.count++] = page;
  return EFI_SUCCESS;
}

void ClearVisitedPages() {
  VisitedPages& v = Visited();
  efi::Ignore(FreePoolAndClear(&v.pages));
  v.count = v.capacity = 0;
}

efi::Status SubmitPageTree(uint32_t page) { return WalkPage(page, Walk::Submit); }
efi::Status DiscardPageTree(uint32_t page) { return WalkPage(page, Walk::Discard); }

}  // namespace engine
