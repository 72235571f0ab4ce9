#include "frontend/frame.h"

#include <algorithm>
#include <optional>

#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/board/board_variables.h"
#include "frontend/hot_keys.h"
#include "frontend/item_events.h"
#include "frontend/page_rows.h"
#include "frontend/pages/attribute_sets.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/list_links.h"
#include "frontend/pages/order_rows.h"
#include "frontend/pages/question_map.h"
#include "frontend/palette.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/password_dialog.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/special_items.h"
#include "frontend/static_widget.h"
#include "frontend/tab_arrow.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {
// The lists of options marked for deletion: a choice there removes an option.
constexpr uint32_t kBootDeleteListId = 9, kDriverDeleteListId = 25;

namespace colour = palette;

namespace key {
inline constexpr uint32_t kFrame = 0x5000, kHeader = 0x5001, kTitle = 0x5002, kTabBar = 0x5003, kTab = 0x5004,
                          kPageArea = 0x5005, kPageTitle = 0x5006, kHelpPane = 0x5007, kHelpTitle = 0x5008,
                          kLegend = 0x5009, kLegendText = 0x500A, kTabMarker = 0x500B, kHelpText = 0x500F,
                          kVersionLine = 0x5011, kBottomBar = 0x5012;
}

inline constexpr int32_t kTabWidth = 150, kTabGap = 4, kTabLeft = 16;
// As many tabs as fit in the bar; more scroll so that the selected one stays in view.
inline constexpr size_t kVisibleTabs = size_t((1024 - 2 * kTabLeft + kTabGap) / (kTabWidth + kTabGap));
// The arrows that tell of tabs out of view sit at the bar's ends; once the bar has scrolled, the tabs move
// right to make room for the left one.
inline constexpr int32_t kTabArrowWidth = 24, kTabArrowMargin = 8, kScrolledTabLeft = 40;
static_assert(kScrolledTabLeft + int32_t(kVisibleTabs) * (kTabWidth + kTabGap) - kTabGap <=
                  1024 - kTabArrowMargin - kTabArrowWidth,
              "the scrolled tabs leave room for the right arrow");

// The right column: the hardware monitor, and the key legend under it.
inline constexpr int32_t kMonitorLeft = 728, kMonitorTop = 116, kLegendTop = 538, kLegendHeight = 162;

constexpr PageNodeRow kFrameRow{key::kFrame, PageNodeType::Page, 0, 0, 1024, 768, colour::kBackdrop, 0, 0};
constexpr PageNodeRow kFrameRows[] = {
    {key::kHeader, PageNodeType::Panel, 0, 0, 1024, 60, colour::kBand, 0, 0},
    {key::kTabBar, PageNodeType::HorizontalList, 0, 60, 1024, 44, colour::kTabBar, 0, 0},
    {key::kPageArea, PageNodeType::Panel, 16, 116, 700, 500, colour::kPanel, 0, 0},
    // The help line under the page area.
    {key::kHelpPane, PageNodeType::Panel, 16, 624, 700, 80, colour::kHelpPanel, 0, 0},
    // The key legend, on the right under the hardware monitor.
    {key::kLegend, PageNodeType::Panel, 728, kLegendTop, 280, kLegendHeight, colour::kHelpPanel, 0, 0},
    {key::kBottomBar, PageNodeType::Panel, 0, 712, 1024, 56, colour::kBand, 0, 0},
};
static_assert(kFrameRows[1].y + kFrameRows[1].height == kFrameTabBarBottom);
static_assert(kFrameRows[5].y == kFrameLegendTop);
constexpr PageNodeRow kTitleRow{key::kTitle, PageNodeType::Label, 24, 0, 360, 60, 0, colour::kText, 24};
constexpr PageNodeRow kTabRow{key::kTab, PageNodeType::Label, 0, 4, kTabWidth, 40, 0, colour::kDimText, 16};
constexpr PageNodeRow kTabMarkerRow{
    key::kTabMarker, PageNodeType::Panel, 0, 37, kTabWidth, 3, colour::kAccent, 0, 0};
constexpr PageNodeRow kPageTitleRow{
    key::kPageTitle, PageNodeType::Label, 20, 12, 660, 32, 0, colour::kText, 20};
constexpr PageNodeRow kHelpTitleRow{
    key::kHelpTitle, PageNodeType::Label, 12, 4, 676, 24, 0, colour::kAccent, 15};
// The key legend: one button per hot key, so that the mouse reaches them too.
struct LegendKey {
  uint16_t scan_code;
  uint16_t string_id;    // of the own package
  const char16_t* text;  // when the own package has no such string
};
constexpr LegendKey kLegendKeys[] = {
    {efi::scan::kF1, 532, u"F1  Help"},     {efi::scan::kF2, 533, u"F2  Previous Values"},
    {efi::scan::kF5, 534, u"F5  Defaults"}, {efi::scan::kF10, 535, u"F10  Save & Reset"},
    {efi::scan::kEsc, 536, u"Esc  Exit"},
};
inline constexpr uint16_t kFrameTitleString = 530, kHelpTitleString = 531;

// The own string in the session's language, else the English text.
std::u16string OwnText(uint16_t id, std::u16string_view english) {
  std::u16string text = OwnString(id);
  return text.empty() ? std::u16string(english) : text;
}
// The legend's keys stand one under the other.
inline constexpr int32_t kLegendInset = 8, kLegendKeyHeight = 26, kLegendGap = 4;
constexpr PageNodeRow kLegendKeyRow{key::kLegendText, PageNodeType::Label,    kLegendInset,
                                    kLegendInset,     280 - 2 * kLegendInset, kLegendKeyHeight,
                                    colour::kTabBar,  colour::kDimText,       14};

inline constexpr int32_t kRowTop = 56;
// The clock in the header's right end.
inline constexpr uint64_t kClockOwnerValue = 1;
inline constexpr int32_t kClockWidth = 170, kClockHeight = 48, kClockLeft = 1024 - 24 - kClockWidth,
                         kClockTop = 6;
constexpr PageNodeRow kHelpTextRow{
    key::kHelpText, PageNodeType::Label, 12, 28, 676, 48, 0, colour::kDimText, 14};
// The firmware's version line (the engine's own string, filled with the version numbers) closes the
// screen, under the bottom bar.
constexpr PageNodeRow kVersionLineRow{
    key::kVersionLine, PageNodeType::Label, 0, 34, 1024, 20, 0, colour::kDimText, 12};

constexpr PageItemRecord StaticRecord(uint32_t tag) { return {tag, 0, ItemKey{}, nullptr}; }

// The board's form whose rows are the user's favourites: built anew when the list changes.
inline constexpr uint16_t kMyFavoriteForm = 10003;

int FormIdOf(uint16_t page) {
  const engine::forms::ParsedPage* parsed = engine::forms::Page(page);
  return parsed ? int(parsed->record.form_id) : -1;
}

// What decides a page's rows besides its questions: the elements of each list it expands (the links and
// where they lead, the places of an order). A kept page whose shape changed is built anew when shown again.
// `announce`: the drivers of announced lists hear first that their list is about to be read (as a build
// tells them).
enum class Announce : uint8_t { No, Yes };
std::vector<uint32_t> PageShape(uint16_t page_number, Announce announce) {
  std::vector<uint32_t> shape;
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  if (!page || !page->controls) return shape;
  for (uint32_t i = 0; i < page->record.control_count; i++) {
    const engine::SetupControlRecord* q = page->controls[i];
    if (!q || !pages::HasRow(*q)) continue;
    if (announce == Announce::Yes) engine::forms::AnnounceListRows(*q);
    if (pages::IsListLinkTemplate(*q)) {
      std::vector<pages::ListLink> links = pages::ListLinksOf(page_number, *q);
      shape.push_back(uint32_t(links.size()));
      for (const pages::ListLink& link : links) shape.push_back(link.target);
    } else if (pages::OptionListRowsOf(*q) != pages::OptionListRows::None) {
      shape.push_back(pages::OptionListRowCount(*q));
    }
  }
  return shape;
}

}  // namespace

CAdvancedFrame::CAdvancedFrame(gui::CGuiContext& gui, const ScreenGeometry& geometry,
                               std::vector<FrameTab> tabs, size_t first_tab)
    : gui_(gui),
      geometry_(geometry),
      tabs_(std::move(tabs)),
      current_(first_tab < tabs_.size() ? first_tab : 0),
      slide_(gui) {
  root_ = std::make_unique<PageItemNode>(kFrameRow, StaticRecord(kFrameRow.key));
  gui::CWidget* frame = BuildWidget(*root_, gui_.ContentLayer(), {});
  PageItemNode* parts[std::size(kFrameRows)] = {};
  gui::CWidget* widgets[std::size(kFrameRows)] = {};
  for (size_t i = 0; i < std::size(kFrameRows); i++) {
    parts[i] = root_->AddChild(kFrameRows[i], StaticRecord(kFrameRows[i].key));
    widgets[i] = BuildWidget(*parts[i], frame, {});
  }
  frame_title_ = parts[0]->AddChild(kTitleRow, StaticRecord(kTitleRow.key));
  BuildWidget(*frame_title_, widgets[0], OwnText(kFrameTitleString, u"Setup Utility"));
  BuildButtons(*parts[0], *parts[5]);
  AddClock(widgets[0]);
  for (size_t i = 0; i < tabs_.size(); i++) {
    PageItemNode* tab =
        parts[1]->AddChild(kTabRow, PageItemRecord{kTabRow.key, 0, ItemKey{tabs_[i].page}, nullptr});
    BuildWidget(*tab, widgets[1], tabs_[i].title);
    BuildWidget(*tab->AddChild(kTabMarkerRow, StaticRecord(kTabMarkerRow.key)), tab->widget(), {});
    tab_nodes_.push_back(tab);
  }
  AddTabArrows(widgets[1]);
  page_title_ = parts[2]->AddChild(kPageTitleRow, StaticRecord(kPageTitleRow.key));
  BuildWidget(*page_title_, widgets[2], {});
  page_area_ = parts[2];
  help_text_ = parts[3]->AddChild(kHelpTextRow, StaticRecord(kHelpTextRow.key));
  BuildWidget(*help_text_, widgets[3], {});
  auto* help = static_cast<gui::CTextLabel*>(help_text_->widget()->container());
  help->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  help->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Top);
  help_title_ = parts[3]->AddChild(kHelpTitleRow, StaticRecord(kHelpTitleRow.key));
  BuildWidget(*help_title_, widgets[3], OwnText(kHelpTitleString, u"Help"));
  version_line_ = parts[5]->AddChild(kVersionLineRow, StaticRecord(kVersionLineRow.key));
  static_cast<gui::CTextLabel*>(
      BuildWidget(*version_line_, widgets[5], OwnString(engine::kVersionLineString))->container())
      ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  for (size_t i = 0; i < std::size(kLegendKeys); i++) {
    PageItemNode* node = parts[4]->AddChild(kLegendKeyRow, StaticRecord(kLegendKeyRow.key));
    gui::CWidget* button =
        BuildWidget(*node, widgets[4], OwnText(kLegendKeys[i].string_id, kLegendKeys[i].text));
    button->SetTop(geometry_.Y(kLegendInset + int32_t(i) * (kLegendKeyHeight + kLegendGap)));
    static_cast<gui::CTextLabel*>(button->container())
        ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    legend_keys_.push_back(node);
  }
  monitor_ = std::make_unique<CHwMonitorPanel>(gui_, geometry_, frame, kMonitorLeft, kMonitorTop);
  monitor_->Run(true);
  gui_.application().AddKeyListener(this);
  gui_.application().AddPointerListener(this);
  PaintTabs();
  // A page sliding in stays inside the page area.
  page_area_->widget()->SetClipChildren(true);
  if (current_ < tabs_.size()) BuildPageRows(tabs_[current_].page, tabs_[current_].title);
}

CAdvancedFrame::~CAdvancedFrame() {
  gui_.application().RemoveKeyListener(this);
  gui_.application().RemovePointerListener(this);
  slide_.Stop();
  shown_ = nullptr;
  kept_.clear();
  monitor_.reset();
  root_.reset();
}

void CAdvancedFrame::AddClock(gui::CWidget* header) {
  auto* clock = new gui::CClockContainer(header);
  clock->widget()->SetPosition(geometry_.X(kClockLeft), geometry_.Y(kClockTop));
  clock->widget()->SetSize(geometry_.X(kClockWidth), geometry_.Y(kClockHeight));
  pages::AttributeList looks;
  looks.Append(gui::attribute::kTextColour, colour::kText);
  looks.Append(gui::attribute::kHoverText, colour::kAccent);
  looks.Append(gui::attribute::kFocusedText, colour::kAccent);
  clock->ApplyAttributes(looks.entries());
  clock->SetOwnerValue(kClockOwnerValue);
  clock->SetOwner(this);
  clock_ = clock->widget();
  ShowClockLanguage();
}

void CAdvancedFrame::ShowClockLanguage() {
  auto* clock = clock_ ? static_cast<gui::CClockContainer*>(clock_->container()) : nullptr;
  if (!clock) return;
  std::array<std::u16string, gui::CClockContainer::kDaysInWeek> names;
  for (size_t i = 0; i < names.size(); i++)
    names[i] = OwnString(uint16_t(StringId::WeekdaySunday) + uint16_t(i));
  clock->SetWeekdayNames(std::move(names));
}

void CAdvancedFrame::AddTabArrows(gui::CWidget* bar) {
  auto make = [&](CTabArrow::Points points, int32_t left) {
    auto* arrow = new CTabArrow(bar, points);
    gui::CWidget* w = arrow->widget();
    w->SetPosition(geometry_.X(left), geometry_.Y(kTabRow.y));
    w->SetSize(geometry_.X(kTabArrowWidth), geometry_.Y(kTabRow.height));
    w->SetForeground(colour::kDimText);
    w->SetVisible(false);
    return w;
  };
  left_arrow_ = make(CTabArrow::Points::Left, kTabArrowMargin);
  right_arrow_ = make(CTabArrow::Points::Right, 1024 - kTabArrowMargin - kTabArrowWidth);
}

void CAdvancedFrame::ScrollTabs(bool right) {
  if (tabs_.size() <= kVisibleTabs) return;
  if (right && first_visible_ + kVisibleTabs < tabs_.size()) first_visible_++;
  if (!right && first_visible_ > 0) first_visible_--;
  // The selected tab may scroll out of view; the arrow keys bring it back.
  PaintTabs(false);
}

gui::CControlContainer* CAdvancedFrame::clock() const {
  return clock_ && clock_->container() ? clock_->container()->AsControl() : nullptr;
}

void CAdvancedFrame::OnControlEvent(uint64_t, uint32_t code, const void*) {
  if (code == gui::owner_event::kChosen) ShowDateTimeDialog();
}

gui::CWidget* CAdvancedFrame::BuildWidget(PageItemNode& node, gui::CWidget* parent,
                                          std::u16string_view text) {
  return BuildStaticWidget(node, parent, text, geometry_);
}

void CAdvancedFrame::PaintTabs(bool follow_selected) {
  if (follow_selected && current_ < first_visible_) first_visible_ = current_;
  if (follow_selected && current_ >= first_visible_ + kVisibleTabs)
    first_visible_ = current_ + 1 - kVisibleTabs;
  int32_t left = first_visible_ > 0 ? kScrolledTabLeft : kTabLeft;
  for (size_t i = 0; i < tab_nodes_.size(); i++) {
    bool selected = i == current_;
    gui::CWidget* tab = tab_nodes_[i]->widget();
    bool shown = i >= first_visible_ && i < first_visible_ + kVisibleTabs;
    tab->SetVisible(shown);
    if (shown) tab->SetLeft(geometry_.X(left + int32_t(i - first_visible_) * (kTabWidth + kTabGap)));
    tab->SetBackground(selected ? colour::kTabSelected : 0);
    tab->SetForeground(selected ? colour::kText : colour::kDimText);
    tab_nodes_[i]->children().front()->widget()->SetVisible(selected);
    if (auto* label = static_cast<gui::CTextLabel*>(tab->container()))
      label->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  }
  if (left_arrow_) left_arrow_->SetVisible(first_visible_ > 0);
  if (right_arrow_) right_arrow_->SetVisible(first_visible_ + kVisibleTabs < tab_nodes_.size());
}

void CAdvancedFrame::SelectTab(size_t index, TabChoice choice) {
  if (index >= tabs_.size() || index == current_) return;
  // A tab whose form set was withdrawn opens nothing.
  std::u16string title;
  uint16_t parent = 0;
  if (!PageInfo(tabs_[index].page, title, parent)) return;
  uint64_t started = gui_.application().clock().NowMs();
  current_ = index;
  // A page change ends every press in progress, and lets go of every listener but the dispatcher: the
  // frame, which lives as long as the session, takes the pointer again.
  gui::CGuiApplication& app = gui_.application();
  app.CancelPointerInput();
  if (!app.HasPointerListener(this)) app.AddPointerListener(this);
  PaintTabs();
  int before = FormIdOf(shown_page_);
  gui::CWeakPtr<gui::CWidget> leaving = form_page() ? form_page()->root_widget() : nullptr;
  // Back to the page last shown under the tab, while its form set is still there.
  uint16_t last = tabs_[current_].last_page;
  std::u16string last_title;
  if (last && last != tabs_[current_].page && PageInfo(last, last_title, parent))
    BuildPageRows(last, last_title);
  else
    BuildPageRows(tabs_[current_].page, tabs_[current_].title);
  // The user's own change of form slides the new page in, when the board has the page animation on.
  if (choice == TabChoice::ByUser && before != FormIdOf(shown_page_) && form_page() &&
      board::PageSlideEnabled()) {
    slide_.Start(form_page()->root_widget(), leaving.get());
    engine::DebugLog("Setup: form %d slides in\n", FormIdOf(shown_page_));
  }
  // What a tab switch costs, for whoever watches the debug log.
  engine::DebugLog("Setup: tab switch took %d ms\n", int(gui_.application().clock().NowMs() - started));
}

void CAdvancedFrame::ReloadPage() {
  // The favourites' page shows the list as it is now: a kept copy of it goes.
  ForgetPagesOfForm(kMyFavoriteForm);
  if (current_ < tabs_.size() && shown_page_ == tabs_[current_].page)
    BuildPageRows(tabs_[current_].page, tabs_[current_].title, PageBuild::Anew);
}

bool CAdvancedFrame::ApplyQueuedFormChanges() {
  if (form_page() && form_page()->editing()) return false;
  size_t focused = form_page() ? form_page()->focused_row() : 0;
  uint16_t shown = shown_page_;
  ForgetPages();
  efi::Status status = engine::forms::ProcessHiiChangeQueue();
  engine::DebugLog("Setup: queued form changes applied: %r\n", status);
  // A removed form set's pages stay numbered but lose their handle; the page shown falls back to its tab's,
  // and a withdrawn tab to the first tab that lives.
  std::u16string title;
  uint16_t parent = 0;
  bool on_tab = current_ < tabs_.size() && shown == tabs_[current_].page;
  if (!on_tab && PageInfo(shown, title, parent)) {
    BuildPageRows(shown, title, PageBuild::Again);
  } else {
    auto live = [&](size_t i) { return PageInfo(tabs_[i].page, title, parent); };
    size_t tab = current_ < tabs_.size() && live(current_) ? current_ : 0;
    while (tab < tabs_.size() && !live(tab)) tab++;
    if (tab == tabs_.size()) return true;
    if (tab != current_) {
      current_ = tab;
      PaintTabs();
      focused = 0;
    }
    BuildPageRows(tabs_[current_].page, tabs_[current_].title,
                  tabs_[current_].page == shown ? PageBuild::Again : PageBuild::Anew);
  }
  if (shown_page_ == shown && form_page() && focused < form_page()->row_count()) FocusRow(focused);
  return true;
}

void CAdvancedFrame::AskExitWithoutSaving() {
  if (!engine::SaveHooks().confirm_exit_without_saving) {
    engine::DebugLog("Setup: exit without a question\n");
    return gui_.application().Quit();
  }
  engine::DebugLog("Setup: exit question shown\n");
  if (LeavesToFrontPage()) return ConfirmLeaveAdvancedMode();
  (void)engine::RunSpecialAction(engine::action_id::kExitWithoutSaving);
}

efi::Status CAdvancedFrame::LeaveCurrentForm() {
  bool top = current_ >= tabs_.size() || shown_page_ == tabs_[current_].page;
  LeavePage();
  return top ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool CAdvancedFrame::SelectFormTab(uint16_t form_id) {
  for (size_t i = 0; i < tabs_.size(); i++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(tabs_[i].page);
    if (!page || page->record.form_id != form_id) continue;
    SelectTab(i, TabChoice::ByCode);
    return true;
  }
  return false;
}

bool CAdvancedFrame::ShowQuestion(uint16_t page, uint32_t position) {
  // The tab is the first page up the parent chain that has one; the chain is the forms' own, so it is
  // walked no further than there are pages.
  size_t tab = tabs_.size();
  uint16_t at = page;
  for (uint32_t steps = 0; tab == tabs_.size() && steps <= engine::forms::PageCount(); steps++) {
    for (size_t i = 0; i < tabs_.size(); i++)
      if (tabs_[i].page == at) tab = i;
    std::u16string title;
    uint16_t parent = 0;
    if (tab != tabs_.size() || !PageInfo(at, title, parent) || parent == 0 || parent == at) break;
    at = parent;
  }
  if (tab == tabs_.size()) return false;
  SelectTab(tab, TabChoice::ByCode);
  if (shown_page_ != page) {
    if (page == tabs_[tab].page)
      BuildPageRows(tabs_[tab].page, tabs_[tab].title);
    else
      OpenPage(page);
  }
  pages::CFormPage* form = form_page();
  if (!form || shown_page_ != page) return false;
  for (size_t row = 0; row < form->row_count(); row++) {
    ItemKey key = form->row_mark(row).key;
    if (key.page != page || key.position != position) continue;
    return form->FocusRow(row);
  }
  return false;
}

void CAdvancedFrame::Show(bool shown) {
  if (!shown) ForgetHover();
  root_->widget()->SetVisible(shown);
  monitor_->Run(shown);
  if (shown) gui_.application().CancelPointerInput();
  if (shown && !gui_.application().HasPointerListener(this)) gui_.application().AddPointerListener(this);
}

void CAdvancedFrame::LeavePage() {
  // From a page opened inside a tab, Esc goes one page up, to the tab's page at the most; on a tab's own
  // page it asks whether to leave setup.
  if (current_ >= tabs_.size() || shown_page_ == tabs_[current_].page) return AskExitWithoutSaving();
  std::u16string title, parent_title;
  uint16_t parent = 0, grandparent = 0;
  bool parent_live = PageInfo(shown_page_, title, parent) && PageInfo(parent, parent_title, grandparent);
  if (!parent_live || parent == shown_page_ || parent == tabs_[current_].page)
    return BuildPageRows(tabs_[current_].page, tabs_[current_].title);
  BuildPageRows(parent, parent_title);
}

void CAdvancedFrame::OpenPage(uint16_t page) {
  std::u16string title;
  uint16_t parent = 0;
  if (!PageInfo(page, title, parent)) return;
  gui_.application().CancelPointerInput();
  if (!gui_.application().HasPointerListener(this)) gui_.application().AddPointerListener(this);
  BuildPageRows(page, title);
}

void CAdvancedFrame::BuildPageRows(uint16_t page, std::u16string_view title, PageBuild build) {
  slide_.Stop();
  pages::BackHeader header = current_ < tabs_.size() && page != tabs_[current_].page
                                 ? pages::BackHeader::Shown
                                 : pages::BackHeader::None;
  shown_page_ = page;
  if (current_ < tabs_.size()) tabs_[current_].last_page = page;
  static_cast<gui::CTextLabel*>(page_title_->widget()->container())->SetText(title);
  if (shown_) HidePage(*shown_);
  shown_ = nullptr;
  const engine::forms::ParsedPage* parsed = engine::forms::Page(page);
  int form_id = parsed ? int(parsed->record.form_id) : -1;
  auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const std::unique_ptr<KeptPage>& k) {
    return k->page == page && k->header == header;
  });
  if (kept != kept_.end() && build == PageBuild::KeptWhenThere &&
      (*kept)->shape == PageShape(page, Announce::Yes)) {
    shown_ = kept->get();
    ShowKeptPage(*shown_);
    engine::DebugLog("Setup: form %d shown with %d rows\n", form_id, int(shown_->form->row_count()));
    engine::DebugLog("Setup: form %d focus kept on row %d\n", form_id, int(shown_->form->focused_row()));
    return;
  }
  // The old rows leave the screen before their nodes go.
  if (kept != kept_.end()) kept_.erase(kept);
  auto mark = std::find_if(focus_marks_.begin(), focus_marks_.end(),
                           [&](const FocusMark& m) { return m.page == page; });
  std::optional<pages::RowMark> last_focused;
  if (mark != focus_marks_.end()) last_focused = mark->row;
  auto made = std::make_unique<KeptPage>();
  made->page = page;
  made->header = header;
  shown_ = made.get();
  kept_.push_back(std::move(made));
  shown_->form = std::make_unique<pages::CFormPage>(
      gui_, geometry_, page_area_->widget(), 0, geometry_.Y(kRowTop), page_area_->widget()->width(),
      page_area_->widget()->height() - geometry_.Y(kRowTop), page, this, header);
  shown_->shape = PageShape(page, Announce::No);
  pages::CFormPage& form = *shown_->form;
  if (!last_focused || !form.FocusMarkedRow(*last_focused)) form.FocusFirst();
  // The road through the pages, for whoever watches the debug log.
  engine::DebugLog("Setup: form %d %a with %d rows\n", form_id,
                   build == PageBuild::Again ? "built again" : "shown", int(form.row_count()));
}

void CAdvancedFrame::HidePage(KeptPage& kept) {
  kept.focus.Take(gui_.focus());
  gui_.application().RemovePeriodicTimer(kept.form.get());
  if (gui::CWidget* w = kept.form->root_widget()) w->SetVisible(false);
}

void CAdvancedFrame::ShowKeptPage(KeptPage& kept) {
  pages::CFormPage& form = *kept.form;
  if (gui::CWidget* w = form.root_widget()) {
    w->SetVisible(true);
    w->BringToFront();
  }
  gui_.application().AddPeriodicTimer(&form, pages::CFormPage::kTickMs);
  kept.focus.GiveBack(gui_.focus());
  // What changed while the page was away (defaults loaded, a language chosen, conditions) shows now.
  form.Refresh();
  gui::CWidget* focused = gui_.focus().current();
  bool inside = false;
  for (gui::CWidget* w = focused; w && !inside; w = w->parent()) inside = w == form.root_widget();
  if (!inside)
    form.FocusFirst();
  else
    RowFocused(form.focused_row(), form.help(form.focused_row()));
}

void CAdvancedFrame::ForgetPages() {
  slide_.Stop();
  shown_ = nullptr;
  kept_.clear();
}

void CAdvancedFrame::ForgetPagesOfForm(uint16_t form_id) {
  std::erase_if(kept_, [&](const std::unique_ptr<KeptPage>& k) {
    const engine::forms::ParsedPage* parsed = engine::forms::Page(k->page);
    return k.get() != shown_ && (!parsed || form_id == kAnyForm || parsed->record.form_id == form_id);
  });
}

void CAdvancedFrame::QuestionButton(const ItemKey& key) {
  const engine::SetupControlRecord* question = pages::FindQuestion(key);
  if (!question || ActivateSpecialItem(*question)) return;
  auto type = engine::forms::ControlType(question->control_type & engine::forms::kControlTypeMask);
  if (type == engine::forms::ControlType::Password) efi::Ignore(ShowPasswordDialog(key.page, key.question));
  if (form_page()) form_page()->Refresh();
}

void CAdvancedFrame::ValueChanged(const ItemKey& key) {
  const engine::SetupControlRecord* question = pages::FindQuestion(key);
  if (!question) return;
  AfterQuestionChanged(*question);
  if (question->variable_id == engine::variable_id::kLanguage) ApplyLanguage();
  // A deleted option changes the lists of every page: back to the tab's own page, built afresh.
  if ((question->variable_id == kBootDeleteListId || question->variable_id == kDriverDeleteListId) &&
      current_ < tabs_.size()) {
    ForgetPages();
    BuildPageRows(tabs_[current_].page, tabs_[current_].title);
  }
}

void CAdvancedFrame::ApplyLanguage() {
  // The cache gives the language as its index in the platform's list.
  uint16_t index = 0;
  if (efi::IsError(
          engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(index), &index, false)))
    return;
  const engine::LanguageList& languages = engine::Languages();
  if (index >= languages.count || !languages.records[index].code) return;
  engine::SetCurrentLanguage(languages.records[index].code);
  engine::RefreshVersionStrings();
  // The pages out of sight hold texts of their build (form paths, list titles): they are built anew, in the
  // new language, when shown again.
  ForgetPagesOfForm(kAnyForm);
  auto set_text = [](PageItemNode* node, std::u16string_view text) {
    if (node && node->widget()) static_cast<gui::CTextLabel*>(node->widget()->container())->SetText(text);
  };
  set_text(frame_title_, OwnText(kFrameTitleString, u"Setup Utility"));
  set_text(help_title_, OwnText(kHelpTitleString, u"Help"));
  set_text(version_line_, OwnString(engine::kVersionLineString));
  ShowButtonTexts();
  monitor_->ShowLanguage();
  if (faq_.text) faq_.text->SetText(OwnString(uint16_t(StringId::PimFaqText)));
  ShowClockLanguage();
  for (size_t i = 0; i < legend_keys_.size(); i++)
    set_text(legend_keys_[i], OwnText(kLegendKeys[i].string_id, kLegendKeys[i].text));
  std::u16string title;
  uint16_t parent = 0;
  for (size_t i = 0; i < tabs_.size() && i < tab_nodes_.size(); i++)
    if (PageInfo(tabs_[i].page, title, parent)) set_text(tab_nodes_[i], tabs_[i].title = title);
  if (PageInfo(shown_page_, title, parent)) set_text(page_title_, title);
  if (pages::CFormPage* form = form_page()) {
    form->Refresh();
    RowFocused(form->focused_row(), form->help(form->focused_row()));
  }
  engine::DebugLog("Setup: language %a shown\n", languages.records[index].code);
}

void CAdvancedFrame::ValuesReloaded() {
  if (form_page()) form_page()->Refresh();
}

void CAdvancedFrame::FocusRow(size_t index) {
  if (form_page()) form_page()->FocusRow(index);
}

void CAdvancedFrame::RowFocused(size_t row, std::u16string_view help) {
  static_cast<gui::CTextLabel*>(help_text_->widget()->container())->SetText(help);
  pages::CFormPage* form = form_page();
  if (!form || row >= form->row_count()) return;
  uint16_t page = form->page();
  auto mark = std::find_if(focus_marks_.begin(), focus_marks_.end(),
                           [&](const FocusMark& m) { return m.page == page; });
  if (mark == focus_marks_.end()) return focus_marks_.push_back({page, form->row_mark(row)});
  mark->row = form->row_mark(row);
}

void CAdvancedFrame::OnAction(gui::ActionCode action) {
  if (!shown()) return;
  // A popup over the frame takes every key itself; then the page's controls take theirs (Up and Down move
  // among the rows).
  if (ModalDialogActive()) return;
  if (form_page() && !form_page()->LeftForFrame(action)) return;
  switch (action) {
    case gui::action::kLeft:
      if (!tabs_.empty()) SelectTab(current_ == 0 ? tabs_.size() - 1 : current_ - 1);
      break;
    case gui::action::kRight:
      if (!tabs_.empty()) SelectTab(current_ + 1 == tabs_.size() ? 0 : current_ + 1);
      break;
    case gui::action::kEscape:
      LeavePage();
      break;
    case gui::action::kNone:
      // A key that nothing on the page takes: the function keys.
      (void)DispatchHotKey(gui_.application().LastKey());
      break;
    default:
      break;
  }
}

void CAdvancedFrame::OnLeftRelease(int32_t x, int32_t y) {
  if (!shown() || ModalDialogActive()) return;
  size_t button = ButtonAt(x, y);
  // A click anywhere but on its button puts the FAQ popup away.
  if (button != size_t(FrameButton::kFaq)) ShowFaq(false);
  if (button < kFrameButtonCount) return PressButton(FrameButton(button));
  for (size_t i = 0; i < legend_keys_.size(); i++) {
    if (!legend_keys_[i]->widget()->PointInside(x, y)) continue;
    if (kLegendKeys[i].scan_code == efi::scan::kEsc) return LeavePage();
    gui::KeyRecord key;
    key.scan_code = kLegendKeys[i].scan_code;
    (void)DispatchHotKey(key);
    return;
  }
  for (gui::CWidget* arrow : {left_arrow_, right_arrow_})
    if (arrow && arrow->visible() && arrow->PointInside(x, y)) return ScrollTabs(arrow == right_arrow_);
  for (size_t i = 0; i < tab_nodes_.size(); i++)
    if (tab_nodes_[i]->widget()->visible() && tab_nodes_[i]->widget()->PointInside(x, y)) return SelectTab(i);
}

}  // namespace frontend
