/*
 * Builds a one-node page tree from a static table and attaches or detaches its widgets on request,
 * with one flag so that a repeated call does nothing and destruction hides the page.
 */
#include "frontend/blank_page.h"

#include "frontend/screens/popup_sets.h"
#include "frontend/tree/layout_table.h"

namespace frontend {
namespace {

constexpr uint32_t kBlankPageSet = 0x1100;
constexpr LayoutRow kBlankPageRows[] = {{nullptr, 0, 0, LayoutType::Page, 0, 1, kBlankPageSet}};
constexpr auto kBlankPageSets = [] {
  SetTable<8> t;
  style::AddBox(t, kBlankPageSet, 0, 0, kDesignWidth, style::kPopupRootHeight);
  t.Add(Attr(kBlankPageSet, gui::attribute::kBackground, style::kBackdropColour)).Add(EndSet(kBlankPageSet));
  t.Add(kEndOfSets);
  return t;
}();
uint32_t NoItemType(uint32_t) { return 0; }

}  // namespace

CBlankPage::CBlankPage(TreeHost& host)
    : host_(host),
      page_(BuildLayoutTree(kBlankPageRows, kBlankPageSets.sets(), host.geometry, &NoItemType)) {}

CBlankPage::~CBlankPage() { Hide(); }

void CBlankPage::Show() {
  // Without a GUI the flag stays false, so a later call can still show the page.
  if (!page_ || shown_ || !host_.gui) return;
  ShowTree(host_, *page_);
  shown_ = true;
}

void CBlankPage::Hide() {
  if (!page_ || !shown_) return;
  DetachTreeWidgets(*page_);
  shown_ = false;
}

}  // namespace frontend
