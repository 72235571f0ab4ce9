// PageTabBarControl: the row of page tabs at the top of the text setup screen. The tabs are the pages under
// the top page that has the most of them (the board's form set), and the exit commands last; the tab of the
// page shown, or of the page above it that is a tab, is highlighted. Tabs that do not fit the row are shown
// in groups, with a triangle at either end where more groups lie. Left and Right report the neighbouring
// tab's page through the page-select cookie; on a page below a tab the bar shows only that tab and the arrows
// change nothing.
#pragma once
#include "textui/ui_object.h"

namespace textui {

inline constexpr size_t kMaxPageTabs = 16;
// The page number of the exit commands' tab, the last one: no page of the parsed forms has it.
inline constexpr uint16_t kCommandsPage = 0xFFFE;
inline constexpr uint16_t kCommandsTitleString = 152;

struct PageSelectCookie {
  ControlCallbackCookie header{CookieKind::PageSelect, sizeof(PageSelectCookie)};
  uint16_t page = 0;  // a page number of the parsed forms
  uint16_t reserved = 0;
};
static_assert(sizeof(PageSelectCookie) == 12);

// What the bar is initialized from: the page it is drawn on.
struct TabBarRecord {
  uint32_t page;
};

struct PageTabBarControl {
  UiControl control;
  uint32_t page;
  uint16_t tabs[kMaxPageTabs];  // page numbers
  uint16_t tab_count;
  int16_t current;  // -1: the page lies under no tab
  uint8_t sub_page;
  uint16_t area_width;
  uint16_t first_shown, shown_group, group_count, tabs_shown;
  uint8_t current_colour;
  PageSelectCookie cookie;
};

const ControlMethodTable& PageTabBarTable();

// The tabs of the parsed forms, in page order, and the exit commands' tab last; returns the count (at most
// kMaxPageTabs). With the session's tabs set, those; else the pages under the top page with the most pages.
uint16_t CollectPageTabs(uint16_t* tabs);
// The session's tabs as its start chose them (page numbers, in order), the same as the graphical frame's;
// a count of 0 clears them.
void SetSessionTabs(const uint16_t* pages, uint16_t count);
// The tab whose page is `page` or one of its parents, -1 when none.
int16_t TabOfPage(const uint16_t* tabs, uint16_t count, uint32_t page);
// The page number of the page whose own index is `page_index`; 0 when none.
uint32_t PageNumberOfIndex(uint16_t page_index);

}  // namespace textui
