#include "textui/screen/page_tab_bar.h"

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/actions.h"
#include "textui/colours.h"

namespace textui {
namespace {

// Colour-set entries of hook 21.
constexpr size_t kCurrentForeground = 3, kCurrentBackground = 4, kBarForeground = 14, kBarBackground = 15;
constexpr uint16_t kBarMargin = 2, kTabPadding = 2, kEllipsis = 3;
constexpr efi::Char16 kLeftTriangle = 0x25C4, kRightTriangle = 0x25BA;
constexpr size_t kLineCapacity = 128;
constexpr uint32_t kMaxDepth = 32;

struct SessionTabs {
  uint16_t pages[kMaxPageTabs - 1];
  uint16_t count;
} session_tabs;

PageTabBarControl* AsBar(UiObject* object) { return reinterpret_cast<PageTabBarControl*>(object); }

efi::Char16* TitleOf(uint16_t page) {
  if (page == kCommandsPage) return engine::GetHiiString(engine::kOwnPackage, kCommandsTitleString);
  const engine::SetupPageRecord& r = engine::forms::Page(page)->record;
  return engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(r.hii_handle)), r.title_string);
}

efi::Status Create(UiObject** object) {
  return CreateDerived(object, sizeof(PageTabBarControl), UiControlTable(), PageTabBarTable());
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  (void)UiControlTable().Destroy(object, false);
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  auto* r = static_cast<const TabBarRecord*>(record);
  if (!r || (r->page != kCommandsPage && !engine::forms::Page(r->page))) return EFI_UNSUPPORTED;
  PageTabBarControl* b = AsBar(object);
  b->page = r->page;
  b->tab_count = CollectPageTabs(b->tabs);
  b->current = TabOfPage(b->tabs, b->tab_count, b->page);
  b->sub_page = b->current >= 0 && b->tabs[b->current] != b->page;
  uint8_t foreground = colour::kLightGrey, background = colour::kOnBlue, current_foreground = colour::kBlue,
          current_background = colour::kOnLightGrey;
  engine::AskColors({{kCurrentForeground, &current_foreground},
                     {kCurrentBackground, &current_background},
                     {kBarForeground, &foreground},
                     {kBarBackground, &background}});
  b->control.foreground = foreground;
  b->control.background = background;
  b->current_colour = uint8_t(current_foreground | current_background);
  b->cookie = PageSelectCookie{};
  return EFI_SUCCESS;
}

// The tab's title as shown: " title ", a title too wide for the area cut with "...". Returns the cells it
// counts for.
uint16_t TabText(const PageTabBarControl& b, uint16_t tab, efi::Char16* out) {
  out[0] = 0;
  efi::Char16* title = TitleOf(b.tabs[tab]);
  if (!title) return 0;
  uint16_t limit = b.area_width > kTabPadding ? uint16_t(b.area_width - kTabPadding) : 0;
  size_t cells = engine::TextCells(title);
  size_t keep = cells;
  bool cut = cells > limit;
  if (cut) keep = limit > kEllipsis ? limit - kEllipsis : 0;
  keep = engine::CountCharsInWidth(title, keep < kLineCapacity - 8 ? keep : kLineCapacity - 8);
  size_t at = 0;
  out[at++] = u' ';
  for (size_t i = 0; i < keep; i++) out[at++] = title[i];
  if (cut)
    for (uint16_t i = 0; i < kEllipsis; i++) out[at++] = u'.';
  out[at++] = u' ';
  out[at] = 0;
  engine::FreePool(title);
  return cut ? limit : uint16_t(cells + kTabPadding);
}

// Splits the tabs into groups that fit the area and picks the group of the current tab.
void Group(PageTabBarControl& b, uint16_t* widths) {
  uint16_t limit = b.area_width > kTabPadding ? uint16_t(b.area_width - kTabPadding) : 0;
  uint16_t group = 0, running = 0, group_start = 0, first_group_end = b.tab_count;
  b.first_shown = 0, b.shown_group = 0, b.tabs_shown = 0;
  for (uint16_t t = 0; t < b.tab_count; t++) {
    if (running + widths[t] > limit && running > 0) {
      if (group == 0) first_group_end = t;
      if (b.current >= group_start && b.current < t)
        b.first_shown = group_start, b.shown_group = group, b.tabs_shown = uint16_t(t - group_start);
      group++, running = 0, group_start = t;
    }
    running = uint16_t(running + widths[t]);
  }
  if (b.current >= group_start)
    b.first_shown = group_start, b.shown_group = group, b.tabs_shown = uint16_t(b.tab_count - group_start);
  if (!b.tabs_shown) b.tabs_shown = first_group_end;  // no current tab: the first group
  b.group_count = b.tab_count ? uint16_t(group + 1) : 0;
}

efi::Status Draw(UiObject* object) {
  PageTabBarControl* b = AsBar(object);
  UiControl& c = b->control;
  uint8_t plain = Attribute(c);
  engine::FillScreenRect(c.column, c.row, uint16_t(b->area_width + kBarMargin), 1, plain);
  uint16_t widths[kMaxPageTabs] = {};
  efi::Char16 text[kLineCapacity];
  for (uint16_t t = 0; t < b->tab_count; t++) {
    widths[t] = TabText(*b, t, text);
    if (!widths[t]) return EFI_OUT_OF_RESOURCES;
  }
  Group(*b, widths);
  if (b->shown_group > 0 && !b->sub_page) {
    const efi::Char16 left[] = {kLeftTriangle, u' ', 0};
    engine::WriteStringAt(c.column, c.row, left, plain);
  }
  uint16_t column = uint16_t(c.column + 1), end = uint16_t(c.column + 1 + b->area_width);
  // Only the group's own tabs: the first tab of the next group may fit the cells left, and would then show
  // in two groups.
  uint16_t group_end = uint16_t(b->first_shown + b->tabs_shown);
  for (uint16_t t = b->first_shown; t < group_end; t++) {
    if (t != b->first_shown && column + widths[t] > end) break;
    TabText(*b, t, text);
    if (!b->sub_page || t == b->current)
      engine::WriteStringAt(column, c.row, text, t == b->current ? b->current_colour : plain);
    column = uint16_t(column + widths[t]);
  }
  // The screen's last column is left alone by blanking: the cell is written either way, so that no triangle
  // of an earlier group stays there.
  bool more = b->shown_group + 1 < b->group_count && !b->sub_page;
  const efi::Char16 right[] = {more ? kRightTriangle : efi::Char16(u' '), 0};
  engine::WriteStringAt(uint16_t(engine::TextScreen().columns - 1), c.row, right, plain);
  engine::MarkRowsDirty(c.row, c.row);
  return EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  PageTabBarControl* b = AsBar(object);
  if (!source || source->action.kind != ActionKind::Key || b->current < 0 || b->tab_count == 0)
    return EFI_UNSUPPORTED;
  uint32_t code = MapKeyAction(*source);
  if (code != action::kLeft && code != action::kRight) return EFI_UNSUPPORTED;
  if (b->sub_page) return EFI_SUCCESS;
  int n = b->tab_count;
  int next = (b->current + (code == action::kRight ? 1 : n - 1)) % n;
  b->cookie.page = b->tabs[next];
  UiObject& o = b->control.base;
  if (o.notify) o.notify(o.notify_context, &o, &b->cookie.header);
  return EFI_SUCCESS;
}

efi::Status SetFocus(UiObject* object, uint8_t focused) {
  AsBar(object)->control.focused = focused;
  return EFI_SUCCESS;
}

efi::Status Resize(UiObject* object, uint16_t width, uint16_t height) {
  PageTabBarControl* b = AsBar(object);
  b->area_width = width > kBarMargin ? uint16_t(width - kBarMargin) : 0;
  return UiControlTable().Resize(object, b->area_width, height);
}

}  // namespace

uint32_t PageNumberOfIndex(uint16_t page_index) {
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++)
    if (engine::forms::Page(p)->record.page_index == page_index) return p;
  return 0;
}

void SetSessionTabs(const uint16_t* pages, uint16_t count) {
  session_tabs.count = 0;
  for (uint16_t i = 0; pages && i < count && session_tabs.count < kMaxPageTabs - 1; i++)
    session_tabs.pages[session_tabs.count++] = pages[i];
}

uint16_t CollectPageTabs(uint16_t* tabs) {
  if (session_tabs.count) {
    uint16_t count = 0;
    for (uint16_t i = 0; i < session_tabs.count; i++)
      if (engine::forms::Page(session_tabs.pages[i]) &&
          engine::forms::IsLiveHandle(engine::forms::Page(session_tabs.pages[i])->record.hii_handle))
        tabs[count++] = session_tabs.pages[i];
    tabs[count++] = kCommandsPage;
    return count;
  }
  // The tabs are the pages under one top page: the one with the most pages under it (the board's own form
  // set, whose pages list the others); top pages without any below them are the tabs themselves.
  uint32_t pages = engine::forms::PageCount(), top = 0, most = 0;
  for (uint32_t p = 1; p < pages; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (r.parent_page != 0 || !engine::forms::IsLiveHandle(r.hii_handle)) continue;
    uint32_t children = 0;
    for (uint32_t c = 1; c < pages; c++) {
      const engine::SetupPageRecord& under = engine::forms::Page(c)->record;
      children +=
          c != p && under.parent_page == r.page_index && engine::forms::IsLiveHandle(under.hii_handle);
    }
    if (children > most) top = p, most = children;
  }
  uint16_t count = 0;
  for (uint32_t p = 1; p < pages; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (!engine::forms::IsLiveHandle(r.hii_handle)) continue;
    bool tab =
        top ? r.parent_page == engine::forms::Page(top)->record.page_index && p != top : r.parent_page == 0;
    if (tab && size_t(count) + 1 < kMaxPageTabs) tabs[count++] = uint16_t(p);
  }
  tabs[count++] = kCommandsPage;
  return count;
}

int16_t TabOfPage(const uint16_t* tabs, uint16_t count, uint32_t page) {
  // Up through the parents to the page that is a tab.
  for (uint32_t depth = 0; page && depth < kMaxDepth; depth++) {
    for (uint16_t t = 0; t < count; t++)
      if (tabs[t] == page) return int16_t(t);
    if (page == kCommandsPage || !engine::forms::Page(page)) return -1;
    uint16_t parent = engine::forms::Page(page)->record.parent_page;
    page = parent ? PageNumberOfIndex(parent) : 0;
  }
  return -1;
}

const ControlMethodTable& PageTabBarTable() {
  static const ControlMethodTable table = {
      .Create = Create,
      .Destroy = Destroy,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = UiControlTable().SetNotify,
      .SetFocus = SetFocus,
      .MoveTo = UiControlTable().MoveTo,
      .Resize = Resize,
      .SetColors = UiControlTable().SetColors,
      .RowsNeeded = ReturnUnsupported<UiObject*, void*, uint16_t*>,
      .extra = {},
  };
  return table;
}

}  // namespace textui
