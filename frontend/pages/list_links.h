// The link rows of a list question on a form page: a link or an action that stands for one row per element
// of a list (the other drivers' form sets, the legacy groups, the boot items, the dynamic driver pages, the
// drives with security, the health drivers and their controllers). Each row shows its element's own name
// and, when activated, runs the list's special function with its element's index; a row whose function
// leaves something to see opens its page after it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"

namespace frontend::pages {

struct ListLink {
  uint16_t element = 0;                      // the index that the list's function receives
  uint16_t target = engine::forms::kNoPage;  // the page the row opens; kNoPage: its function is all
  std::u16string prompt;                     // empty: the question's own
  std::u16string help;                       // empty: the question's own
  uint64_t driver = 0;                       // a dynamic page's package, whose driver hears of the choice
};

// Whether the question stands for link rows.
bool IsListLinkTemplate(const engine::SetupControlRecord& question);
// The rows the question stands for now, on page `own_page`; empty for a question that is no such list.
// The other drivers' form sets listed here go back to `own_page`.
std::vector<ListLink> ListLinksOf(uint16_t own_page, const engine::SetupControlRecord& question);
// Runs what a row of the list does with its element (boots the item, tells the driver, chooses the legacy
// group, the drive or the health driver); true when that was all, false when the row's page opens next.
// `*target` becomes the page a health controller's function chose (its driver's configuration form).
bool ActivateListLink(const engine::SetupControlRecord& question, uint16_t element, uint64_t driver,
                      uint16_t* target);

}  // namespace frontend::pages
