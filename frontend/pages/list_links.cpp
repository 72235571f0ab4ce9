#include "frontend/pages/list_links.h"

#include "boot/options/link_list_rows.h"
#include "engine/forms/special_controls.h"
#include "frontend/pages/order_rows.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/special_items.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;
namespace function = engine::forms::special_function;

efi::HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<efi::HiiHandle>(uintptr_t(handle)); }

const engine::SpecialControlRecord* ListRecordOf(const SetupControlRecord& q) {
  const engine::SpecialControlRecord* special = nullptr;
  if (engine::forms::GetSpecialControlIndex(q, &special) != engine::forms::kListTemplate || !special ||
      !(special->flags & engine::special_flag::kRunFunction))
    return nullptr;
  return special;
}

uint16_t TargetOf(const SetupControlRecord& q) {
  auto type = engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask);
  return type == engine::forms::ControlType::Ref ? q.ref_page : engine::forms::kNoPage;
}

// The top form of every other driver's form set: the form sets of this page's own driver are the tabs
// already. Each form listed here goes back to this page, wherever the parser hung it; so does the top form
// of a form set that its driver publishes again later in the session (it is parsed anew).
void AddFormsets(uint16_t own_page, std::vector<ListLink>& out) {
  const engine::forms::ParsedPage* own = engine::forms::Page(own_page);
  if (own) engine::forms::SetAddedFormsetParent(own_page);
  for (uint32_t p = 1; own && p < engine::forms::PageCount(); p++) {
    engine::forms::ParsedPage* top = engine::forms::Page(p);
    if (!top || !(top->record.flags & engine::page_flag::kFormsetTop) ||
        !engine::forms::IsLiveHandle(top->record.hii_handle) ||
        top->record.hii_handle == own->record.hii_handle)
      continue;
    efi::HiiHandle package = HandleOf(top->record.hii_handle);
    ListLink link{uint16_t(out.size()), uint16_t(p), PackageText(package, top->record.title_string)};
    if (link.prompt.empty()) continue;
    efi::StringId title = 0, help = 0;
    if (!efi::IsError(engine::forms::GetFormsetTitleHelp(package, &title, &help)))
      link.help = PackageText(package, help);
    top->record.parent_page = top->own_parent = own_page;
    out.push_back(std::move(link));
  }
}

}  // namespace

bool IsListLinkTemplate(const SetupControlRecord& q) {
  return IsFormsetListTemplate(q) || IsLegacyGroupLinkTemplate(q) || engine::forms::IsLinkListTemplate(q);
}

std::vector<ListLink> ListLinksOf(uint16_t own_page, const SetupControlRecord& q) {
  std::vector<ListLink> links;
  if (IsFormsetListTemplate(q)) {
    AddFormsets(own_page, links);
    return links;
  }
  if (IsLegacyGroupLinkTemplate(q)) {
    for (uint16_t g = 0, count = LegacyGroupLinkCount(q); g < count; g++)
      links.push_back({g, TargetOf(q), LegacyGroupLinkTitle(g)});
    return links;
  }
  for (boot::LinkListRow& row : boot::LinkListRowsOf(q))
    links.push_back({row.element, TargetOf(q), std::move(row.prompt), std::move(row.help), row.driver});
  return links;
}

bool ActivateListLink(const SetupControlRecord& q, uint16_t element, uint64_t driver, uint16_t* target) {
  const engine::SpecialControlRecord* special = ListRecordOf(q);
  if (!special) return false;
  if (boot::SendLinkListIndex(q, element, driver)) return false;
  bool done = ActivateSpecialElement(q, *special, element);
  // A controller that asks to be configured made its driver's form the question's target.
  if (special->function_code == function::kHealthController && target) *target = TargetOf(q);
  return done;
}

}  // namespace frontend::pages
