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
#include "frontend/frame_table.h"
#include "frontend/hot_keys.h"
#include "frontend/item_events.h"
#include "frontend/my_favorite_tab.h"
#include "frontend/page_rows.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/list_links.h"
#include "frontend/pages/order_rows.h"
#include "frontend/pages/question_map.h"
#include "frontend/pages/setup_nodes.h"
#include "frontend/palette.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/password_dialog.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/special_items.h"
#include "frontend/tab_arrow.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {
// The lists of options marked for deletion: a choice there removes an option.
constexpr uint32_t kBootDeleteListId = 9, kDriverDeleteListId = 25;

namespace colour = palette;

inline constexpr int32_t kTabWidth = frame_table::kTabWidth, kTabGap = frame_table::kTabGap,
                         kTabTop = frame_table::kTabTop, kTabHeight = frame_table::kTabHeight;
// As many tabs as fit in the bar; more scroll so that the selected one stays in view.
inline constexpr size_t kVisibleTabs = frame_table::kTabsInView;
// The arrows that tell of tabs out of view sit just outside the bar's ends, on the strip behind it.
inline constexpr int32_t kTabArrowWidth = 24, kTabArrowMargin = 8;
inline constexpr int32_t kLeftArrowLeft =
                             int32_t(frame_table::kTabBarLeft) - kTabArrowMargin - kTabArrowWidth,
                         kRightArrowLeft =
                             int32_t(frame_table::kTabBarLeft + frame_table::kTabBarWidth) + kTabArrowMargin;
static_assert(kLeftArrowLeft >= 0 && kRightArrowLeft + kTabArrowWidth <= int32_t(frame_table::kPageAreaWidth),
              "the arrows stand on the strip, clear of the hardware monitor");

int FormIdOf(uint16_t page) {
  const engine::forms::ParsedPage* parsed = engine::forms::Page(page);
  return parsed ? int(parsed->record.form_id) : -1;
}

// A tab that took the focus (an arrow key along the bar, a click) opens its page.
void OnFrameTab(GuiItemRecord& record, const void*) {
  const StaticItemPayload* payload = record.static_payload();
  if (auto* frame = payload ? static_cast<CAdvancedFrame*>(payload->context) : nullptr)
    frame->OnTabActivated(record);
}

}  // namespace

CAdvancedFrame::CAdvancedFrame(gui::CGuiContext& gui, const ScreenGeometry& geometry,
                               std::vector<FrameTab> tabs, size_t first_tab)
    : gui_(gui),
      geometry_(geometry),
      tabs_(std::move(tabs)),
      current_(first_tab < tabs_.size() ? first_tab : 0) {
  ResetFavoriteWalk();
  host_ = std::make_unique<TreeHost>(CurrentTreeHost());
  host_->gui = &gui_;
  host_->geometry = geometry_;
  host_->content_layer = gui_.ContentLayer();
  if (!host_->owner) host_->owner = &CurrentItemEvents();
  tree_ = frame_table::BuildFrameTree(geometry_, this,
                                      board::BoardSwitch(board::kTrimmedScreensSwitch)
                                          ? frame_table::Logo::LeftOut
                                          : frame_table::Logo::Shown);
  // The hardware monitor's groups hang under its column.
  if (tree_) BuildHardwareMonitorPanel(*tree_, geometry_, this);
  auto find = [&](uint32_t id) {
    GuiItemNode* found = nullptr;
    ForEachNode(tree_.get(), [&](GuiItemNode& node) {
      if (!found && node.id == id) found = &node;
    });
    return found;
  };
  tab_bar_ = find(frame_table::kTabBar);
  page_area_ = find(frame_table::kPageArea);
  page_title_ = find(frame_table::kPageTitle);
  help_text_ = find(frame_table::kHelpText);
  clock_ = find(frame_table::kClock);
  constexpr uint32_t kButtonRows[kFrameButtonCount] = {
      frame_table::kLanguage,     frame_table::kMyFavorite, frame_table::kFanPage, frame_table::kHotKeys,
      frame_table::kLastModified, frame_table::kPimMode,    frame_table::kFaq};
  for (size_t i = 0; i < kFrameButtonCount; i++) buttons_[i] = find(kButtonRows[i]);
  AddTabs();
  // The monitor's column steps from the first tick of its timer on.
  monitor_ = std::make_unique<CHwMonitorPanel>(gui_, *host_, *find(frame_table::kMonitor));
  ShowTree(*host_, *tree_, gui_.ContentLayer());
  // The help line breaks between words and starts at the top of its box.
  if (auto* help = static_cast<gui::CCaptionContainer*>(help_text_->container.get())) {
    help->label()->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
    help->label()->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Top);
  }
  BindButtons();
  HoldButtonsOffTheChain();
  // Esc on the frame is a cancel from its root: the item event handler takes it through the back rule.
  CurrentItemEvents().BindFrameBack({this,
                                     [](void* frame) {
                                       std::u16string title;
                                       uint16_t parent = 0;
                                       auto* self = static_cast<CAdvancedFrame*>(frame);
                                       return !PageInfo(self->shown_page_, title, parent) || parent == 0;
                                     },
                                     [](void* frame) { static_cast<CAdvancedFrame*>(frame)->LeavePage(); }});
  ShowClockLanguage();
  AddTabArrows(WidgetOf(find(frame_table::kSetupPage)));
  monitor_->Shown();
  gui_.application().AddKeyListener(this);
  gui_.application().AddPointerListener(this);
  PaintTabs();
  // A page sliding in stays inside the page area.
  WidgetOf(page_area_)->SetClipChildren(true);
  PrebuildPages();
  if (current_ < tabs_.size()) {
    (void)ChooseFavoriteTab(uint16_t(FormIdOf(tabs_[current_].page)));
    BuildPageRows(tabs_[current_].page, tabs_[current_].title);
  }
}

void CAdvancedFrame::PrebuildPages() {
  // The board's root form, the start form, then the tabs' forms in the order of their table.
  constexpr uint16_t kPrebuiltForms[] = {10001, 10004, 10009, 10010, 10003, 10013, 10015, 10017, 10018};
  for (uint16_t form_id : kPrebuiltForms) {
    uint16_t page = 0;
    if (!pages::FindPageByFormId(form_id, &page)) continue;
    // A tab's own page is shown without the way back; any other page with it.
    bool own = std::any_of(tabs_.begin(), tabs_.end(), [&](const FrameTab& tab) { return tab.page == page; });
    pages::BackHeader header = own ? pages::BackHeader::None : pages::BackHeader::Shown;
    if (std::any_of(kept_.begin(), kept_.end(), [&](const std::unique_ptr<KeptPage>& k) {
          return k->page == page && k->header == header;
        }))
      continue;
    auto made = std::make_unique<KeptPage>();
    made->page = page;
    made->header = header;
    made->form =
        std::make_unique<pages::CFormPage>(gui_, geometry_, WidgetOf(page_area_), page, this, header);
    HidePage(*made);
    engine::DebugLog("Setup: form %d built ahead with %d rows\n", int(form_id), int(made->form->row_count()));
    kept_.push_back(std::move(made));
  }
}

CAdvancedFrame::~CAdvancedFrame() {
  CurrentItemEvents().BindFrameBack({});
  gui_.focus().Release(buttons_hold_);
  gui_.application().RemoveKeyListener(this);
  gui_.application().RemovePointerListener(this);
  gui_.application().RemoveEventHooks(this);
  StopPageSlides();
  shown_ = nullptr;
  kept_.clear();
  monitor_.reset();
  if (faq_) DetachTreeWidgets(*faq_);
  faq_.reset();
  if (tree_) DetachTreeWidgets(*tree_);
  tree_.reset();
}

bool CAdvancedFrame::shown() const { return WidgetOf(tree_.get())->visible(); }

gui::CContainer* CAdvancedFrame::FindById(GuiItemNode& root, uint32_t id) {
  gui::CContainer* found = nullptr;
  ForEachNode(&root, [&](GuiItemNode& node) {
    if (!found && node.id == id) found = node.container.get();
  });
  return found;
}

gui::CWidget* CAdvancedFrame::WidgetOf(const GuiItemNode* node) {
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container ? container->widget() : nullptr;
}

void CAdvancedFrame::SetCaption(GuiItemNode* node, std::u16string_view text) {
  gui::CControlContainer* caption = node ? node->control() : nullptr;
  if (!caption) return;
  // A caption keeps its text for an empty value: an empty text goes to its label itself.
  if (text.empty() && node->layout == LayoutType::Caption)
    return static_cast<gui::CCaptionContainer*>(caption)->label()->SetText(text);
  caption->SetValueType(gui::ValueType::Text);
  caption->SetValue(gui::TextValue(text));
}

void CAdvancedFrame::AddTabs() {
  // A tab per top-level form, each with the marker that shows under the selected one; their titles are the
  // forms' own.
  for (size_t i = 0; i < tabs_.size(); i++) {
    auto make = [](LayoutType layout, uint32_t set_key, uint32_t id) {
      auto node = std::make_unique<GuiItemNode>();
      node->record = std::make_unique<GuiItemRecord>();
      node->record->payload = std::make_unique<StaticItemPayload>();
      node->layout = layout;
      node->set_key = set_key;
      node->id = id;
      return node;
    };
    auto tab = make(LayoutType::PushButton, frame_table::kTabSet, frame_table::kTab);
    tab->value_type = uint32_t(gui::ValueType::Text);
    tab->has_callback = true;
    tab->record->item_type = frame_table::kTabItem;
    tab->record->key = ItemKey{tabs_[i].page};
    // The tab's text is its form's page title, read through the item tree in the language shown.
    auto payload = std::make_unique<frame_table::FormTabPayload>();
    if (const engine::forms::ParsedPage* page = engine::forms::Page(tabs_[i].page)) {
      payload->form_id = page->record.form_id;
      payload->form = page->record.form_id;
      payload->parent_page = page->record.parent_page;
      const engine::forms::ParseTables& tables = engine::forms::Tables();
      if (page->record.formset_index < tables.class_count)
        payload->formset = tables.classes[page->record.formset_index].guid;
    }
    payload->own_page = tabs_[i].page;
    payload->open_page = tabs_[i].page;
    payload->second = &OnFrameTab;
    payload->context = this;
    tab->record->payload = std::move(payload);
    tab->Raise(RedrawLevel::All);
    AppendChildNode(*tab, make(LayoutType::Picture, frame_table::kTabMarkerSet, frame_table::kTabMarker));
    tab_nodes_.push_back(tab.get());
    AppendChildNode(*tab_bar_, std::move(tab));
  }
  tab_lit_.assign(tabs_.size(), false);
  ApplyAttributeSets(*tab_bar_, frame_table::Sets(), geometry_);
}

void CAdvancedFrame::ShowTabLook(GuiItemNode& tab, bool selected) {
  gui::CControlContainer* caption = tab.control();
  if (!caption) return;
  const auto sets = frame_table::Sets();
  const uint32_t key = selected ? frame_table::kSelectedTabSet : frame_table::kTabSet;
  for (size_t i = 0; i < sets.size() && sets[i].key; i++) {
    if (sets[i].key != key) continue;
    BuildAttributeList(tab.attributes, sets.subspan(i), geometry_);
    break;
  }
  caption->ApplyAttributes(tab.attributes.entries());
}

void CAdvancedFrame::ShowClockLanguage() {
  auto* clock = static_cast<gui::CClockContainer*>(clock_ ? clock_->container.get() : nullptr);
  if (!clock) return;
  std::array<std::u16string, gui::CClockContainer::kDaysInWeek> names;
  for (size_t i = 0; i < names.size(); i++)
    names[i] = ProgramString(uint16_t(StringId::WeekdaySunday) + uint16_t(i));
  clock->SetWeekdayNames(std::move(names));
}

void CAdvancedFrame::AddTabArrows(gui::CWidget* bar) {
  auto make = [&](CTabArrow::Points points, int32_t left) {
    auto* arrow = new CTabArrow(bar, points);
    gui::CWidget* w = arrow->widget();
    w->SetPosition(geometry_.X(left), geometry_.Y(kTabTop));
    w->SetSize(geometry_.X(kTabArrowWidth), geometry_.Y(kTabHeight));
    w->SetForeground(colour::kDimText);
    w->SetVisible(false);
    return w;
  };
  left_arrow_ = make(CTabArrow::Points::Left, kLeftArrowLeft);
  right_arrow_ = make(CTabArrow::Points::Right, kRightArrowLeft);
}

void CAdvancedFrame::ScrollTabs(bool right) {
  if (tabs_.size() <= kVisibleTabs) return;
  if (right && first_visible_ + kVisibleTabs < tabs_.size()) first_visible_++;
  if (!right && first_visible_ > 0) first_visible_--;
  // The selected tab may scroll out of view; the arrow keys bring it back.
  PaintTabs(false);
}

gui::CControlContainer* CAdvancedFrame::clock() const { return clock_ ? clock_->control() : nullptr; }

void CAdvancedFrame::PaintTabs(bool follow_selected) {
  if (follow_selected && current_ < first_visible_) first_visible_ = current_;
  if (follow_selected && current_ >= first_visible_ + kVisibleTabs)
    first_visible_ = current_ + 1 - kVisibleTabs;
  for (size_t i = 0; i < tab_nodes_.size(); i++) {
    bool selected = i == current_;
    gui::CWidget* tab = WidgetOf(tab_nodes_[i]);
    if (!tab) continue;
    if (tab_lit_[i] != selected) ShowTabLook(*tab_nodes_[i], selected);
    tab_lit_[i] = selected;
    if (gui::CWidget* marker = WidgetOf(tab_nodes_[i]->first_child())) marker->SetVisible(selected);
    // A tab scrolled out of view stays in the row for the arrow keys, but shows nothing and takes no click.
    bool in_view = i >= first_visible_ && i < first_visible_ + kVisibleTabs;
    tab->SetAcceptsPointer(in_view);
    tab->SetAlpha(in_view ? 255 : 0);
    // The bar's arrow keys step on from the selected tab, wherever the focus is.
    if (selected && WidgetOf(tab_bar_)) WidgetOf(tab_bar_)->SetFocusDelegate(tab);
  }
  // The bar lays its tabs out in a row; scrolled, the row moves left by whole tabs (where the bar's own
  // scrolling to a tab ends too).
  auto* bar = static_cast<gui::CHorizontalListContainer*>(tab_bar_ ? tab_bar_->container.get() : nullptr);
  if (gui::CWidget* row = bar ? bar->content() : nullptr)
    row->SetLeft(-geometry_.X(int32_t(first_visible_) * (kTabWidth + kTabGap)));
  if (left_arrow_) left_arrow_->SetVisible(first_visible_ > 0);
  if (right_arrow_) right_arrow_->SetVisible(first_visible_ + kVisibleTabs < tab_nodes_.size());
}

void CAdvancedFrame::OnTabActivated(GuiItemRecord& record) {
  // A tab that takes the focus back while a page is being shown (its chain given back) opens nothing.
  if (selecting_) return;
  for (size_t i = 0; i < tab_nodes_.size(); i++) {
    if (tab_nodes_[i]->record.get() != &record) continue;
    if (i != current_) return SelectTab(i);
    // The tab shown already: the focus goes back to its page.
    PaintTabs();
    if (pages::CFormPage* form = form_page()) form->FocusRow(form->focused_row());
    return;
  }
}

void CAdvancedFrame::OfferTabs() {
  for (GuiItemNode* tab : tab_nodes_)
    if (gui::CWidget* w = WidgetOf(tab)) gui_.focus().Add(w, gui::FocusState::Enabled);
}

void CAdvancedFrame::SelectTab(size_t index, TabChoice choice) {
  if (index >= tabs_.size() || index == current_) return;
  // A tab whose form set was withdrawn opens nothing.
  std::u16string title;
  uint16_t parent = 0;
  if (!PageInfo(tabs_[index].page, title, parent)) return;
  uint64_t started = gui_.application().clock().NowMs();
  selecting_ = true;
  current_ = index;
  // The favourites changed since the My Favorite tab's page was built: the tab shows its page anew.
  if (ChooseFavoriteTab(uint16_t(FormIdOf(tabs_[index].page)))) {
    ForgetPagesOfForm(kMyFavoriteForm);
    tabs_[index].last_page = 0;
  }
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
    SlideFormPages(leaving.get(), form_page()->root_widget());
    engine::DebugLog("Setup: form %d slides in\n", FormIdOf(shown_page_));
  }
  // A page with nothing to focus leaves the focus on its tab, where the arrow keys go on along the bar.
  if (!gui_.focus().current() && current_ < tab_nodes_.size())
    if (gui::CWidget* tab = WidgetOf(tab_nodes_[current_])) gui_.focus().SetFocus(tab);
  selecting_ = false;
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
  WidgetOf(tree_.get())->SetVisible(shown);
  monitor_->Run(shown);
  if (shown) gui_.application().CancelPointerInput();
  if (shown && !gui_.application().HasPointerListener(this)) gui_.application().AddPointerListener(this);
}

void CAdvancedFrame::LeavePage() {
  // From a page opened inside a tab, Esc goes one page up, to the tab's page at the most; on a tab's own
  // page it asks whether to leave setup.
  if (current_ >= tabs_.size() || shown_page_ == tabs_[current_].page) return AskExitWithoutSaving();
  // On a walk from My Favorite, the first page walked into goes back to the tab's page.
  if (StepFavoriteWalk(FavoriteWalkStep::Back))
    return BuildPageRows(tabs_[current_].page, tabs_[current_].title);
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
  (void)StepFavoriteWalk(FavoriteWalkStep::Forward);
  BuildPageRows(page, title);
}

void CAdvancedFrame::SubFormBack(uint16_t) {
  gui_.application().CancelPointerInput();
  if (!gui_.application().HasPointerListener(this)) gui_.application().AddPointerListener(this);
  LeavePage();
}

namespace {
gui::CPageContainer* PageContainerOf(gui::CWidget* widget) {
  gui::CContainer* c = widget ? widget->container() : nullptr;
  return c && c->IsKind(gui::CPageContainer::kKind) ? static_cast<gui::CPageContainer*>(c) : nullptr;
}
}  // namespace

bool CAdvancedFrame::page_sliding() const {
  gui::CPageContainer* page = PageContainerOf(sliding_in_.get());
  return page && page->sliding();
}

bool CAdvancedFrame::PageMoving() const { return page_sliding() || ModalDialogActive(); }

void CAdvancedFrame::StopPageSlides() {
  for (gui::CWidget* w : {fading_out_.get(), sliding_in_.get()})
    if (gui::CPageContainer* page = PageContainerOf(w)) page->StopSlide();
  fading_out_ = nullptr;
  sliding_in_ = nullptr;
  // A slide cut short: the next paint shows the page at its place.
  ReportSlideOver();
}

void CAdvancedFrame::SlideFormPages(gui::CWidget* previous, gui::CWidget* current) {
  StopPageSlides();
  // The page that leaves stays in sight while it fades, under the one that comes in.
  if (gui::CPageContainer* page = PageContainerOf(previous); page && previous != current) {
    page->SetSlideStyle(gui::SlideStyle::FadeOut);
    previous->BringToFront();
    page->StartSlide();
    fading_out_ = previous;
  }
  if (gui::CPageContainer* page = PageContainerOf(current)) {
    current->BringToFront();
    page->StartSlide();
    sliding_in_ = current;
    slide_unreported_ = true;
  }
  gui::CGuiApplication& app = gui_.application();
  // The first step places the page at its start before the next paint.
  if (!app.FlushPendingLayout()) app.FireEventHooks(gui::EventHookType::Animation);
  if (!paint_watched_ && slide_unreported_) {
    app.AddEventHook(this, gui::EventHookType::Paint, 0);
    paint_watched_ = true;
  }
}

void CAdvancedFrame::OnHook(gui::EventHookType type, uint32_t) {
  if (type != gui::EventHookType::Paint || page_sliding()) return;
  // The paint that ran before this hook drew the page at its place.
  gui_.application().RemoveEventHooks(this);
  paint_watched_ = false;
  ReportSlideOver();
}

void CAdvancedFrame::ReportSlideOver() {
  if (!slide_unreported_) return;
  slide_unreported_ = false;
  // The end of the move, for whoever watches the debug log (a screen dump from here on shows the page).
  engine::DebugLog("Setup: page slide over\n");
}

void CAdvancedFrame::BuildPageRows(uint16_t page, std::u16string_view title, PageBuild build) {
  StopPageSlides();
  pages::BackHeader header = current_ < tabs_.size() && page != tabs_[current_].page
                                 ? pages::BackHeader::Shown
                                 : pages::BackHeader::None;
  shown_page_ = page;
  if (current_ < tabs_.size()) tabs_[current_].last_page = page;
  if (current_ < tab_nodes_.size())
    if (auto* tab = PayloadOf<frame_table::FormTabPayload>(*tab_nodes_[current_]->record))
      tab->open_page = page;
  SetCaption(page_title_, title);
  // The help is the focused row's: a page without a row to focus shows none.
  SetCaption(help_text_, {});
  if (shown_) HidePage(*shown_);
  shown_ = nullptr;
  const engine::forms::ParsedPage* parsed = engine::forms::Page(page);
  int form_id = parsed ? int(parsed->record.form_id) : -1;
  auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const std::unique_ptr<KeptPage>& k) {
    return k->page == page && k->header == header;
  });
  if (kept != kept_.end() && build == PageBuild::KeptWhenThere) {
    shown_ = kept->get();
    ShowKeptPage(*shown_);
    OfferTabs();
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
  shown_->form =
      std::make_unique<pages::CFormPage>(gui_, geometry_, WidgetOf(page_area_), page, this, header);
  pages::CFormPage& form = *shown_->form;
  OfferTabs();
  if (!last_focused || !form.FocusMarkedRow(*last_focused)) form.FocusFirst();
  // The road through the pages, for whoever watches the debug log.
  engine::DebugLog("Setup: form %d %a with %d rows\n", form_id,
                   build == PageBuild::Again ? "built again" : "shown", int(form.row_count()));
}

void CAdvancedFrame::HidePage(KeptPage& kept) {
  // The page keeps its own control's focus: a tab that has it (the one being chosen) is not the page's.
  gui::CFocusManager& focus = gui_.focus();
  if (gui::CWidget* focused = focus.current();
      focused && kept.form->root_widget() && !focused->IsInside(kept.form->root_widget()))
    focus.DropFocus(focused);
  kept.focus.Take(focus);
  if (gui::CWidget* w = kept.form->root_widget()) w->SetVisible(false);
}

void CAdvancedFrame::ShowKeptPage(KeptPage& kept) {
  pages::CFormPage& form = *kept.form;
  if (gui::CWidget* w = form.root_widget()) {
    w->SetVisible(true);
    w->BringToFront();
  }
  form.TakePageTimer();
  kept.focus.GiveBack(gui_.focus());
  // What changed while the page was away (defaults loaded, a language chosen, conditions) shows now; the
  // rows of its lists are built again when the lists' elements changed.
  if (!form.RebuildDynamicNodes()) form.Refresh();
  gui::CWidget* focused = gui_.focus().current();
  bool inside = false;
  for (gui::CWidget* w = focused; w && !inside; w = w->parent()) inside = w == form.root_widget();
  if (!inside) {
    if (!form.FocusRow(form.focused_row())) form.FocusFirst();
  } else {
    RowFocused(form.focused_row(), form.help(form.focused_row()));
  }
}

void CAdvancedFrame::ForgetPages() {
  StopPageSlides();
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
  // A deleted option changes the lists of every page: back to the tab's own page, whose list rows are built
  // again, as every kept page's are when it is shown next.
  if ((question->variable_id == kBootDeleteListId || question->variable_id == kDriverDeleteListId) &&
      current_ < tabs_.size())
    BuildPageRows(tabs_[current_].page, tabs_[current_].title);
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
  // The frame's own texts are read again through its tree; what it computes is set anew.
  InvalidateItemTree(*tree_);
  RefreshItemTree(*host_, *tree_);
  if (faq_) {
    bool faq_up = faq_shown();
    InvalidateItemTree(*faq_);
    RefreshItemTree(*host_, *faq_);
    WidgetOf(faq_.get())->SetVisible(faq_up);
  }
  ShowClockLanguage();
  std::u16string title;
  uint16_t parent = 0;
  for (size_t i = 0; i < tabs_.size() && i < tab_nodes_.size(); i++)
    if (PageInfo(tabs_[i].page, title, parent)) tabs_[i].title = title;
  PaintTabs(false);
  if (PageInfo(shown_page_, title, parent)) SetCaption(page_title_, title);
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
  SetCaption(help_text_, help);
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
    case gui::action::kEscape:
      if (tree_ && tree_->record)
        CurrentItemEvents().OnControlEvent(OwnerValueOf(*tree_->record), gui::owner_event::kDismissed,
                                           nullptr);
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
  // A click anywhere but on its button puts the FAQ popup away (the buttons' own clicks reach them through
  // their items).
  gui::CWidget* faq = button_widget(FrameButton::kFaq);
  if (!faq || !faq->PointInside(x, y)) ShowFaq(false);
  for (gui::CWidget* arrow : {left_arrow_, right_arrow_})
    if (arrow && arrow->visible() && arrow->PointInside(x, y)) return ScrollTabs(arrow == right_arrow_);
}

}  // namespace frontend
