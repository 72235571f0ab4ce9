// The rows of a link list on a setup page, as both setup screens show them: a link or an action that stands
// for one row per element of the boot items, the dynamic driver pages, the drives with security, the health
// drivers or their controllers (engine::forms::IsLinkListTemplate). Each row shows its element's own name,
// and its activation hands the element's index to the list's special function.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace boot {

struct LinkListRow {
  uint16_t element = 0;   // the index that the list's function receives
  std::u16string prompt;  // empty: the question's own
  std::u16string help;    // empty: the question's own
  uint64_t driver = 0;    // a dynamic page's package, whose driver hears of the choice
};

// The rows the question stands for now; empty for a question that is no such list. The boot items follow
// the boot order as the session holds it, without those out of the order, and without the hidden ones while
// hidden options are left out.
std::vector<LinkListRow> LinkListRowsOf(const engine::SetupControlRecord& question);

// The dynamic pages' function: when the question lists the dynamic pages, the driver of the chosen page (the
// question's own when the page names none) hears the element's index, and the answer is true; the row's page
// opens then. False, and nothing sent, for any other list.
bool SendLinkListIndex(const engine::SetupControlRecord& question, uint16_t element, uint64_t driver);

}  // namespace boot
