// Form-level submit and discard: a page and every page its REF questions lead to.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

struct SetupControlRecord;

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
bool IsVisitedPage(uint32_t page);
efi::Status AddVisitedPage(uint32_t page);
void ClearVisitedPages();

}  // namespace engine
