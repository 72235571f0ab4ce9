// Form-level submit and discard: a page and every page its REF questions lead to.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace engine {

struct VisitedPages {
  uint32_t* pages = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

// Writes the page's question values from the cache to storage; stops at the first failed write.
efi::Status SubmitPageTree(uint32_t page);
// Puts the stored values of the page's questions back into the cache.
efi::Status DiscardPageTree(uint32_t page);
// The pages of the running session's parse, else the pre-built pages; a page without a live formset has
// no controls to give (EFI_NOT_FOUND).
uint32_t GetPageCount();
efi::Status GetPageControl(uint32_t page, uint32_t position, SetupControlRecord** control);
efi::Status GetPageControlCount(uint32_t page, uint32_t* count);
// Calls fn(record) for each question (a control with an opcode) of every page with a live formset, in
// page and row order.
template <class Fn>
void ForEachPageQuestion(Fn&& fn) {
  for (uint32_t p = 0; p < GetPageCount(); p++) {
    uint32_t count = 0;
    if (GetPageControlCount(p, &count) != EFI_SUCCESS) continue;
    for (uint32_t c = 0; c < count; c++) {
      SetupControlRecord* control = nullptr;
      if (GetPageControl(p, c, &control) == EFI_SUCCESS && control->opcode) fn(*control);
    }
  }
}
bool IsVisitedPage(uint32_t page);
efi::Status AddVisitedPage(uint32_t page);
void ClearVisitedPages();

}  // namespace engine
