#include "frontend/screens/one_page_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/fan_pixels.h"
#include "frontend/board/hardware_info.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/language_popup.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/input/focus_manager.h"
#include "gui/toolkit/text/label_box.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

using namespace one_page;
constexpr size_t kHideStorageOffset = 249;
constexpr uint8_t kHideStorage = 1;

// The tuning profiles by setting: name, the name's colour, its large picture and its small one.
struct TuningLook {
  StringId name;
  uint32_t colour;
  uint16_t picture, badge;
};
constexpr TuningLook kTuning[board::kOcModeCount] = {{StringId::PimPowerSaving, 0xFF6CE55A, 1796, 1800},
                                                     {StringId::PimNormal, 0xFFFFFFFF, 1797, 1801},
                                                     {StringId::PimVornOptimal, 0xFFFF0037, 1798, 1802},
                                                     {StringId::PimCustomized, 0xFF1CECFE, 1799, 1803}};
// The looks whose text colour the profile's colour becomes: normal, focused, hover, hover and focused.
constexpr uint32_t kNameLooks[] = {gui::attribute::kTextColour, gui::attribute::kFocusedText,
                                   gui::attribute::kHoverText, gui::attribute::kHoverFocusedText};

// A fan that stands still shows its still picture; a turning one its spinner's frames, ten of them below
// this speed.
constexpr uint16_t kStillFan = 1837;
constexpr int64_t kTenFrameSpeed = 1000;

// The corners' trace loops: 28 frames each, played one frame per tick of their spinners.
constexpr uint32_t kTraceRows[] = {row::kBottomTrace, row::kTopTrace};
constexpr uint16_t kTraceFirst[] = {2385, 2415}, kTraceFrames = 28;

// The CPU temperature chart: one sample per pixel, 0 to 100 degrees over its height.
constexpr uint16_t kChartFullScale = 100;

// "Switch all": the tuning panel and the boot priority panel, collapsed and expanded (design units).
constexpr int32_t kTuningPanelHeight = 228, kBootPanelY = 230, kBootPanelHeight = 311, kBootListHeight = 245,
                  kExpandedPanelHeight = 541, kExpandedListHeight = 473;

// The language button's tooltip, under the pointer.
constexpr int32_t kTooltipWidth = 200, kTooltipHeight = 25, kTooltipBelow = 32;

// The owner value by which the boot priority list tells the view of a drag.
constexpr uint64_t kBootListOwner = 1;

uint16_t CpuDegrees() {
  return uint16_t(
      std::clamp<int64_t>(board::GetHwValue(uint32_t(board::HwValue::kCpuTemperature)), 0, kChartFullScale));
}

std::array<uint8_t, 4> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A node's control as the class its layout type makes (widget_factory.h); null for a node of another type.
template <class T>
T* As(const GuiItemNode* node, LayoutType layout) {
  return node && node->layout == layout ? static_cast<T*>(node->container.get()) : nullptr;
}

}  // namespace

COnePageView::COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  root_ = new gui::CWidget(gui_.ContentLayer());
  root_->SetPosition(0, 0);
  root_->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root_->SetVisible(false);
  // What the board keeps off the view, and the texts its start fills in.
  PimBoardChoices board;
  board.trimmed = board::BoardSwitch(board::kTrimmedScreensSwitch) != 0;
  board.hide_storage =
      board::SetupByte(u"Setup", board::kSetupVariableGuid, kHideStorageOffset, 0) == kHideStorage;
  FillPimInformation(!board.hide_storage);
  board::CheckOcmrConsistency();
  UpdateTuningProfileIndex();
  tree_ = BuildPimModeTree(geometry_, board, this);
  faq_tree_ = BuildPimFaqPopup(geometry_, this);
  TreeHost host = ViewTreeHost(true);
  if (tree_) ShowTree(host, *tree_, root_.get());
  // The popup lies over every panel and shows only when its button asks for it.
  if (faq_tree_) ShowTree(host, *faq_tree_, root_.get());
  CompleteControls();
  ShowLanguage();
  Refresh();
}

COnePageView::~COnePageView() {
  Hide();
  for (GuiItemNode* t : {tree_.get(), faq_tree_.get()})
    if (t) {
      CurrentItemEvents().UnregisterTree(t);
      DetachTreeWidgets(*t);
    }
  if (root_) root_->RemoveFromParent();
}

TreeHost COnePageView::ViewTreeHost(bool new_page) const {
  TreeHost host = CurrentTreeHost();
  host.gui = &gui_;
  host.geometry = geometry_;
  host.content_layer = root_.get();
  host.owner = &CurrentItemEvents();
  host.showing_new_page = new_page;
  return host;
}

void COnePageView::Refresh(bool new_page) {
  TreeHost host = ViewTreeHost(new_page);
  bool rebuilt = false;
  if (GuiItemNode* list = tree_ ? FindItemNode(tree_.get(), key::kBootList) : nullptr)
    rebuilt = list->redraw == RedrawLevel::Rebuild;
  if (tree_) RefreshItemTree(host, *tree_);
  if (faq_tree_) RefreshItemTree(host, *faq_tree_);
  if (rebuilt) CompleteBootItems();
  ShowLanguageChoice();
  // The root's page timer steps the readings: a page is no control the user works, but its timer reports
  // only while it is enabled.
  if (gui::CControlContainer* page = tree_ ? tree_->control() : nullptr) page->Enable(true);
  // A refreshed control shows itself again (its access state): what the view keeps hidden stays so.
  // The view takes its keys as a whole (the board's screens hand them to it): none of its controls holds
  // the focus, so that no key reaches the hot-key table a second time through a focused control.
  gui::CFocusManager& focus = gui_.focus();
  for (GuiItemNode* t : {tree_.get(), faq_tree_.get()})
    ForEachNode(t, [&focus](GuiItemNode& node) {
      gui::CControlContainer* c = node.control();
      if (!c) return;
      c->widget()->SetFocusCandidate(false);
      focus.DropFocus(c->widget());
      focus.Add(c->widget(), gui::FocusState::Disabled);
    });
  auto keep = [](gui::CContainer* c, bool visible) {
    if (c && c->widget()->visible() != visible) c->widget()->SetVisible(visible);
  };
  keep(faq_tree_ ? faq_tree_->container.get() : nullptr, faq_visible_);
  for (gui::CSlideShowContainer* picture : {tuning_badge(), tuning_picture()})
    keep(picture, tuning_count_ != 0);
}

void COnePageView::ShowLanguageChoice() {
  const gui::ControlState state =
      engine::Languages().count > 1 ? gui::ControlState::Normal : gui::ControlState::Disabled;
  if (gui::CPushButtonContainer* button = language_button(); button && button->state() != state)
    button->SetState(state);
}

GuiItemNode* COnePageView::NodeOf(uint32_t row_id) const {
  for (GuiItemNode* t : {tree_.get(), faq_tree_.get()})
    if (GuiItemNode* node = FindNodeById(t, row_id)) return node;
  return nullptr;
}

gui::CContainer* COnePageView::ContainerOf(uint32_t row_id) const {
  GuiItemNode* node = NodeOf(row_id);
  return node ? node->container.get() : nullptr;
}

gui::CPushButtonContainer* COnePageView::language_button() const {
  return As<gui::CPushButtonContainer>(NodeOf(row::kLanguage), LayoutType::PushButton);
}
gui::CPushButtonContainer* COnePageView::faq_button() const {
  return As<gui::CPushButtonContainer>(NodeOf(row::kSearchFaq), LayoutType::PushButton);
}
gui::CPushButtonContainer* COnePageView::fan_page_button() const {
  return As<gui::CPushButtonContainer>(NodeOf(row::kVentraControl), LayoutType::PushButton);
}
gui::CPushButtonContainer* COnePageView::tuning_name() const {
  return As<gui::CPushButtonContainer>(NodeOf(row::kTuningName), LayoutType::PushButton);
}
gui::COneOfContainer* COnePageView::dram_choice() const {
  return As<gui::COneOfContainer>(NodeOf(row::kDramProfile), LayoutType::OneOf);
}
gui::CSlideShowContainer* COnePageView::tuning_picture() const {
  return As<gui::CSlideShowContainer>(NodeOf(row::kTuningPicture), LayoutType::SlideShow);
}
gui::CSlideShowContainer* COnePageView::tuning_badge() const {
  return As<gui::CSlideShowContainer>(NodeOf(row::kTuningBadge), LayoutType::SlideShow);
}
gui::CSpinnerContainer* COnePageView::decoration(size_t corner) const {
  return corner < std::size(kTraceRows)
             ? As<gui::CSpinnerContainer>(NodeOf(kTraceRows[corner]), LayoutType::Spinner)
             : nullptr;
}
gui::CClockContainer* COnePageView::clock() const {
  return As<gui::CClockContainer>(NodeOf(row::kClock), LayoutType::Clock);
}
gui::CCurveChartContainer* COnePageView::cpu_chart() const {
  return As<gui::CCurveChartContainer>(NodeOf(row::kCpuChart), LayoutType::CurveChart);
}
gui::CCurveChartContainer* COnePageView::fan_graph() const {
  return As<gui::CCurveChartContainer>(NodeOf(row::kFanGraph), LayoutType::CurveChart);
}
gui::CWidget* COnePageView::boot_panel() const {
  gui::CContainer* panel = ContainerOf(row::kBootPanel);
  return panel ? panel->widget() : nullptr;
}
gui::CScrollStackContainer* COnePageView::boot_list() const {
  return As<gui::CScrollStackContainer>(NodeOf(row::kBootList), LayoutType::ScrollStack);
}

// What the factory leaves to the view: the corners' loops and the fans drawn upright, the small tuning
// picture uncovered rather than slid in, and the pictures that only decorate let the pointer through.
void COnePageView::CompleteControls() {
  for (size_t i = 0; i < std::size(kTraceRows); i++)
    if (gui::CSpinnerContainer* loop = decoration(i)) {
      loop->widget()->SetAcceptsPointer(false);
      loop->SetTurningImage(kTraceFirst[i]);
      loop->SetTurning(gui::Turning::Off);
    }
  for (uint32_t id : {45058u, 45059u, row::kLogo, 45061u})
    if (gui::CContainer* picture = ContainerOf(id)) picture->widget()->SetAcceptsPointer(false);
  if (gui::CSlideShowContainer* badge = tuning_badge())
    badge->SetTransitionMode(gui::TransitionMode::Uncover);
  for (uint32_t id : {row::kCpuChart, row::kFanGraph})
    if (auto* chart = As<gui::CCurveChartContainer>(NodeOf(id), LayoutType::CurveChart)) {
      const std::array<uint8_t, 16> parameters = ChartParameters(id);
      const gui::AttributeEntry configuration[] = {{gui::attribute::kChartParameters, parameters}};
      chart->ApplyAttributes(configuration);
    }
  UpdateFanSpinners(false);
  RunDecorations(false);
}

// The boot priority items the factory made again: the list reports their drags to the view.
void COnePageView::CompleteBootItems() {
  gui::CScrollStackContainer* list = boot_list();
  GuiItemNode* node = tree_ ? FindItemNode(tree_.get(), key::kBootList) : nullptr;
  if (!list || !node) return;
  list->SetOwner(this);
  list->SetOwnerValue(kBootListOwner);
  list->BindOrder(boot_shown_);
  list->Relayout();
  // The column's content is as tall as its items at once, not once its extent is next measured: the items
  // that lie below the visible part must not be pulled up into it by the drag's bounds meanwhile.
  list->OnHeightChanged();
}

void COnePageView::Show() {
  if (shown_ || !tree_) return;
  // The screen below keeps its focus chain, held, for when the view is left.
  below_.Take(gui_.focus(), root_.get());
  // The language may have changed on the advanced pages since the view was last up.
  const char* language = engine::CurrentLanguage();
  if (shown_language_ != (language ? language : "")) ShowLanguage();
  board::CheckOcmrConsistency();
  info_.ReadAll();
  RebuildBootList();
  RefreshDramProfileText(false);
  UpdateTuningProfileIndex();
  InvalidateItemTree(*tree_);
  Refresh(true);
  board::BuildFanTable();
  RefreshFanGraph();
  info_.Restart();
  UpdateFanSpinners(true);
  ShowTuningProfile();
  // The first time the chart starts level at today's temperature rather than rising from zero.
  if (gui::CCurveChartContainer* chart = cpu_chart()) {
    uint16_t degrees = CpuDegrees();
    size_t samples = chart_started_ ? 1 : size_t(chart->widget()->width());
    for (size_t i = 0; i < samples; i++) chart->PushSample(degrees);
    chart_started_ = true;
  }
  root_->SetVisible(true);
  root_->BringToFront();
  RunDecorations(true);
  shown_ = true;
  engine::DebugLog("Setup: one-page view shown with %d boot entries\n", int(boot_shown_.size()));
}

void COnePageView::Hide() {
  if (!shown_) return;
  // A control of the view that a click or a popup's return left focused lets go: the key that hides the
  // view must not reach it after this (and through it the hot-key table a second time).
  for (gui::CWidget* w = gui_.focus().current(); w; w = w->parent())
    if (w == root_.get()) {
      gui_.focus().DropFocus(gui_.focus().current());
      break;
    }
  RunDecorations(false);
  UpdateFanSpinners(false);
  ShowFaq(false);
  HideTooltip();
  HideVentraTooltip(gui_);
  CommitChoices();
  root_->SetVisible(false);
  shown_ = false;
  below_.GiveBack(gui_.focus());
  engine::DebugLog("Setup: one-page view left\n");
}

void COnePageView::Reload() {
  RebuildBootList();
  RefreshDramProfileText(false);
  UpdateTuningProfileIndex();
  Refresh(true);
  ShowTuningProfile();
}

void COnePageView::CommitChoices() {
  if (board::SavePimBootOrder()) engine::DebugLog("Setup: boot priority taken into BootOrder\n");
  uint8_t mode = 0, count = 0;
  if (tuning_count_ && !efi::IsError(board::GetOcModeSetting(&mode, &count)) && mode != tuning_selected_)
    board::SetOcModeSetting(tuning_selected_);
}

void COnePageView::Step() {
  if (!shown_ || !tree_) return;
  if (info_.Step(*tree_)) {
    UpdateFanSpinners(true);
    if (gui::CCurveChartContainer* chart = cpu_chart()) chart->PushSample(CpuDegrees());
  }
  Refresh();
  if (tuning_sliding_) {
    gui::CSlideShowContainer *small = tuning_badge(), *large = tuning_picture();
    if ((!small || !small->running()) && (!large || !large->running())) {
      tuning_sliding_ = false;
      engine::DebugLog("Setup: tuning pictures show profile %d\n", int(tuning_shown_));
    }
  }
}

void COnePageView::RebuildBootList() {
  if (!tree_) return;
  FreeBootPriorityItems(*tree_);
  boot_shown_.clear();
  // The held order, when the user dragged before, is what the list shows; otherwise the cached BootOrder.
  uint16_t order[board::kMaxBootPriorityEntries], listed[board::kMaxBootPriorityEntries];
  size_t n = board::CachedBootOrder(order, board::kMaxBootPriorityEntries);
  size_t shown =
      board::ShownBootEntries({order, n}, &board::PimBootEntryShown, listed, board::kMaxBootPriorityEntries);
  const board::HeldBootOrder& held = board::PimBootOrder();
  if (held.held() && held.count() == shown) {
    std::span<const uint16_t> dragged = held.order();
    std::copy(dragged.begin(), dragged.end(), listed);
  }
  boot_shown_.assign(listed, listed + shown);
  BuildPimBootList(*tree_, boot_shown_, geometry_, this);
}

void COnePageView::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  if (owner_value != kBootListOwner || code != gui::CScrollStackContainer::kReordered || !data) return;
  auto* order = static_cast<const gui::StackOrder*>(data);
  boot_shown_.assign(order->ids, order->ids + order->count);
  if (board::PimBootOrder().Hold(boot_shown_))
    engine::DebugLog("Setup: boot priority dragged, first %d\n",
                     boot_shown_.empty() ? -1 : int(boot_shown_[0]));
}

void COnePageView::SwitchAllBootPriority() {
  boot_expanded_ = !boot_expanded_;
  gui::CContainer* tuning = ContainerOf(row::kTuningPanel);
  gui::CWidget* panel = boot_panel();
  gui::CScrollStackContainer* list = boot_list();
  if (!tuning || !panel || !list) return;
  gui::CWidget* t = tuning->widget();
  t->SetAcceptsPointer(!boot_expanded_);
  t->SetNoParentRelayout(boot_expanded_);
  t->SetVisible(!boot_expanded_);
  t->SetHeight(boot_expanded_ ? 0 : geometry_.Y(kTuningPanelHeight));
  panel->SetPosition(0, boot_expanded_ ? 0 : geometry_.Y(kBootPanelY));
  panel->SetHeight(geometry_.Y(boot_expanded_ ? kExpandedPanelHeight : kBootPanelHeight));
  list->widget()->SetHeight(geometry_.Y(boot_expanded_ ? kExpandedListHeight : kBootListHeight));
  list->Relayout();
  list->OnHeightChanged();
}

void COnePageView::UpdateTuningProfileIndex() {
  uint8_t mode = 0, count = 0;
  if (!efi::IsError(board::GetOcModeSetting(&mode, &count)) && count) {
    tuning_count_ = count < board::kOcModeCount ? count : board::kOcModeCount;
    tuning_selected_ = mode < tuning_count_ ? mode : uint8_t(tuning_count_ - 1);
  } else {
    tuning_count_ = 0, tuning_selected_ = 0;
  }
}

void COnePageView::NextTuningProfile() {
  if (!tuning_count_) return;
  tuning_selected_ =
      board::NextTuningProfile(tuning_selected_, tuning_count_, board::TuningSkipsFirstProfile());
  ShowTuningProfile();
}

void COnePageView::PreviousTuningProfile() {
  if (!tuning_count_) return;
  tuning_selected_ =
      board::PreviousTuningProfile(tuning_selected_, tuning_count_, board::TuningSkipsFirstProfile());
  ShowTuningProfile();
}

void COnePageView::ShowTuningProfile() {
  gui::CSlideShowContainer *small = tuning_badge(), *large = tuning_picture();
  gui::CPushButtonContainer* name = tuning_name();
  if (!small || !large || !name) return;
  if (!tuning_count_) {
    SetOwnText(StringId::PimTuningName, ProgramString(uint16_t(StringId::PimNotAvailable)).c_str());
    tuning_shown_ = kNoneShown;
  } else {
    const TuningLook& look = kTuning[tuning_selected_];
    SetOwnText(StringId::PimTuningName, ProgramString(uint16_t(look.name)).c_str());
    // The profile's colour in all four looks of the name.
    AttributeList colours;
    for (uint32_t code : kNameLooks) colours.Append(code, Le32(look.colour));
    name->ApplyAttributes(colours.entries());
    if (tuning_shown_ == kNoneShown) {
      // The first profile shown appears at once.
      small->SetNextImage(look.badge);
      large->SetNextImage(look.picture);
      tuning_shown_ = tuning_selected_;
    } else if (tuning_shown_ != tuning_selected_) {
      // Each outgoing layer holds the picture being replaced while the new one comes in.
      const TuningLook& old = kTuning[tuning_shown_];
      small->SetOutgoingImage(old.badge);
      large->SetOutgoingImage(old.picture);
      small->SetNextImage(look.badge);
      large->SetNextImage(look.picture);
      small->SetTransitionMode(gui::TransitionMode::Uncover);
      small->StartTransition();
      large->StartTransition();
      tuning_sliding_ = true;
      tuning_shown_ = tuning_selected_;
      // The new pictures are laid out and take their first step now, not a pass late.
      if (gui_.application().FlushPendingLayout())
        engine::DebugLog("Setup: tuning pictures laid out for profile %d\n", int(tuning_selected_));
    }
  }
  if (GuiItemNode* node = FindItemNode(tree_.get(), key::kTuningName)) node->Raise(RedrawLevel::ValueText);
  Refresh();
}

void COnePageView::RefreshDramProfileText(bool force_disabled) {
  GuiItemNode* node = FindItemNode(tree_.get(), key::kDramProfile);
  auto* payload = node && node->record ? PayloadOf<OptionListPayload>(*node->record) : nullptr;
  const char16_t* name = u"";
  dram_ = board::ReadDramProfile(force_disabled, &name);
  if (payload) {
    payload->option_ids.assign(dram_.strings, dram_.strings + dram_.count);
    payload->current = dram_.current;
    // The choice shows the current option's text.
    payload->title_id = dram_.strings[dram_.current];
    node->Raise(RedrawLevel::All);
  }
  // Beside the choice, the name of the profile in use; "Disabled" is said once, by the choice itself.
  SetOwnText(StringId::PimDramProfileName, dram_.current == dram_.disabled ? u" " : name);
  if (GuiItemNode* text = FindItemNode(tree_.get(), key::kDramProfileText)) text->Raise(RedrawLevel::All);
}

void COnePageView::ChooseNextDramProfile() {
  if (dram_.count < 2) return;
  uint8_t next = uint8_t((dram_.current + 1) % dram_.count);
  if (!board::ApplyDramProfile(next)) return;
  RefreshDramProfileText(false);
  Refresh();
  engine::DebugLog("Setup: DRAM profile option %d applied\n", int(next));
}

void COnePageView::DramProfileChosen() {
  GuiItemNode* node = FindItemNode(tree_.get(), key::kDramProfile);
  auto* payload = node && node->record ? PayloadOf<OptionListPayload>(*node->record) : nullptr;
  if (!payload || payload->current == dram_.current || payload->current >= dram_.count) return;
  uint8_t chosen = uint8_t(payload->current);
  if (!board::ApplyDramProfile(chosen)) return;
  RefreshDramProfileText(false);
  Refresh();
  engine::DebugLog("Setup: DRAM profile option %d applied\n", int(chosen));
}

void COnePageView::UpdateFanSpinners(bool animate) {
  GuiItemNode* list = tree_ ? FindItemNode(tree_.get(), key::kFanList) : nullptr;
  if (!list) return;
  for (GuiItemNode* fan = list->first_child(); fan; fan = fan->next()) {
    if (fan->set_key != key::kFanRow) continue;
    GuiItemNode* reading = FindItemNode(fan, key::kFanReading);
    auto* spinner = As<gui::CSpinnerContainer>(FindItemNode(fan, key::kFanSpinner), LayoutType::Spinner);
    if (!reading || !reading->record || !reading->record->payload || !spinner) continue;
    int64_t speed = 0;
    bool found = false;
    for (size_t i = 0; i < kPimFans; i++)
      if (uint16_t(kPimInfo[i].value) == reading->record->payload->string_id)
        speed = info_.fan_speed(i), found = true;
    if (!found) continue;
    if (speed != 0 && animate) {
      spinner->SetStillImage(0);
      spinner->SetSpeed(speed < kTenFrameSpeed ? gui::SpinnerSpeed::FastTenFrames : gui::SpinnerSpeed::Fast);
      spinner->SetRunning(gui::Running::Yes);
    } else {
      spinner->SetStillImage(speed == 0 ? kStillFan : 0);
      spinner->SetRunning(gui::Running::No);
      spinner->widget()->RequestRender();
    }
  }
}

void COnePageView::ReadItemsAgain() {
  if (!tree_) return;
  InvalidateItemTree(*tree_);
  Refresh();
}

void COnePageView::RefreshFanGraph() {
  gui::CCurveChartContainer* chart = fan_graph();
  board::FanCurveSet* live = board::LiveFanRecords();
  if (!chart || !live) return;
  // The first live record, its curves in the pixels of the graph's box.
  board::FanCurveSet pixels = *live;
  for (board::FanCurve& curve : pixels.curves) {
    board::CurvePixels p = board::ToFanCurvePixels(curve, board::kFanGraphWidth, board::kFanGraphHeight);
    for (size_t i = 0; i < board::kCurvePoints; i++)
      curve.t[i] = uint32_t(p.x[i]), curve.d[i] = uint32_t(p.y[i]);
  }
  std::array<uint8_t, sizeof(board::FanCurveSet)> bytes;
  std::memcpy(bytes.data(), &pixels, bytes.size());
  const gui::AttributeEntry curves[] = {{gui::attribute::kFanCurves, bytes}};
  chart->ApplyAttributes(curves);
  chart->widget()->RequestRender();
}

void COnePageView::RunDecorations(bool running) {
  // Without the loops' frames a spinner would draw its busy ring: the corners stay plain then.
  gui::CImage* frame = gui_.images().ById(gui::kImagePackageGuid, kTraceFirst[0]);
  bool pictures = frame && frame != gui_.images().fallback();
  running = running && pictures;
  for (size_t i = 0; i < std::size(kTraceRows); i++) {
    gui::CSpinnerContainer* loop = decoration(i);
    if (!loop) continue;
    loop->widget()->SetVisible(pictures);
    loop->SetTurningImage(kTraceFirst[i]);
    loop->SetTickCallback(nullptr);
    loop->SetSpeed(gui::SpinnerSpeed::Medium);
    loop->SetRunning(running ? gui::Running::Yes : gui::Running::No);
  }
  // One loop's ticks set the frames of both, so that they play in step.
  gui::CSpinnerContainer *first = decoration(0), *second = decoration(1);
  if (running && first)
    first->SetTickCallback([first, second](uint64_t ticks) {
      uint16_t at = uint16_t(ticks % kTraceFrames);
      first->SetTurningImage(uint16_t(kTraceFirst[0] + at));
      if (second) {
        second->SetTurningImage(uint16_t(kTraceFirst[1] + at));
        second->widget()->RequestRender();
      }
    });
}

void COnePageView::ChooseLanguage() {
  if (engine::Languages().count < 2) return;
  gui::CPushButtonContainer* button = language_button();
  bool chosen = ShowLanguagePopup(button ? button->widget() : nullptr);
  if (!chosen) return;
  ShowLanguage();
  engine::DebugLog("Setup: one-page view in language %a\n", engine::CurrentLanguage());
  if (client_) client_->OnViewLanguageChanged();
}

void COnePageView::ShowLanguage() {
  const char* language = engine::CurrentLanguage();
  shown_language_ = language ? language : "";
  // The texts the start wrote and the readings are written again in every language; the fixed ones are the
  // package's own. The clock names its weekdays in the language shown.
  if (gui::CClockContainer* c = clock()) {
    std::array<std::u16string, gui::CClockContainer::kDaysInWeek> names;
    for (size_t i = 0; i < names.size(); i++)
      names[i] = ProgramString(uint16_t(uint16_t(StringId::WeekdaySunday) + i));
    c->SetWeekdayNames(std::move(names));
  }
  if (shown_) {
    RefreshDramProfileText(false);
    ShowTuningProfile();
  }
  for (GuiItemNode* t : {tree_.get(), faq_tree_.get()})
    if (t) InvalidateItemTree(*t);
  Refresh();
}

void COnePageView::ShowFaq(bool shown) {
  gui::CContainer* popup = faq_tree_ ? faq_tree_->container.get() : nullptr;
  if (!popup || faq_visible_ == shown) return;
  faq_visible_ = shown;
  popup->widget()->SetVisible(shown);
  if (shown) popup->widget()->BringToFront();
  engine::DebugLog(shown ? "Setup: one-page view FAQ shown\n" : "Setup: one-page view FAQ hidden\n");
}

bool COnePageView::faq_shown() const { return faq_visible_; }

void COnePageView::OnLanguageButton(ViewButtonEvent event) {
  if (event == ViewButtonEvent::Entered) {
    ShowTooltip(ProgramString(uint16_t(StringId::PimLanguageTooltip)));
    engine::DebugLog("Setup: one-page view language button lit\n");
    return;
  }
  HideTooltip();
  if (event == ViewButtonEvent::Clicked) ChooseLanguage();
}

void COnePageView::OnFaqButton(ViewButtonEvent event) {
  switch (event) {
    case ViewButtonEvent::Entered:
      engine::DebugLog("Setup: one-page view FAQ button lit\n");
      // Clicked once, the popup follows the pointer over the button.
      ShowFaq(faq_opened_);
      return;
    case ViewButtonEvent::Clicked:
      faq_opened_ = true;
      ShowFaq(true);
      return;
    case ViewButtonEvent::Left:
      ShowFaq(false);
      return;
  }
}

void COnePageView::OnVentraButton(ViewButtonEvent event) {
  // It says what it is for while the pointer is over it; a click does what F6 does.
  if (event == ViewButtonEvent::Entered) {
    ShowVentraTooltip(gui_, geometry_);
    return;
  }
  HideVentraTooltip(gui_);
  if (event == ViewButtonEvent::Clicked) PressKey(efi::scan::kF6);
}

void COnePageView::ShowTooltip(std::u16string_view text) {
  gui::CWidget* tip = gui_.compositor().tooltip();
  gui::CWidget* screen = gui_.compositor().root();
  if (!tip || !screen) return;
  int32_t x = gui_.application().PointerX(), y = gui_.application().PointerY();
  int32_t w = geometry_.X(kTooltipWidth), h = geometry_.Y(kTooltipHeight), below = geometry_.Y(kTooltipBelow);
  // Kept on the screen: moved left of the pointer near the right edge.
  x = std::clamp(x, 0, std::max(0, screen->width() - w));
  tip->SetPosition(x, y + below);
  tip->SetSize(w, h);
  tip->SetVisible(true);
  tip->BringToFront();
  if (tip->container() && tip->container()->IsKind(gui::CLabelBox::kKind))
    static_cast<gui::CLabelBox*>(tip->container())->SetText(text);
}

void COnePageView::HideTooltip() {
  gui::CWidget* tip = gui_.compositor().tooltip();
  if (!tip || !tip->visible()) return;
  tip->SetVisible(false);
  tip->SendToBack();
}

}  // namespace frontend

// The rows' handlers: each finds the view through its item's payload.
namespace frontend::one_page {
namespace {

COnePageView* ViewOf(GuiItemRecord& record) {
  return record.payload ? static_cast<COnePageView*>(record.payload->context) : nullptr;
}

// A tool button's report: null for a click, else whether the pointer came (0) or went.
ViewButtonEvent ButtonEventOf(const void* data) {
  if (!data) return ViewButtonEvent::Clicked;
  uint32_t code;
  std::memcpy(&code, data, sizeof(code));
  return code == 0 ? ViewButtonEvent::Entered : ViewButtonEvent::Left;
}

}  // namespace

void OpenDateTimeDialog(GuiItemRecord&, const void*) { ShowDateTimeDialog(); }
void OpenBootMenu(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->PressKey(efi::scan::kF8);
}
void NextTuningProfile(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->NextTuningProfile();
}
void NextTuningProfileArrow(GuiItemRecord& record, const void* data) { NextTuningProfile(record, data); }
void PreviousTuningProfile(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->PreviousTuningProfile();
}
void OnDramProfileChosen(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->DramProfileChosen();
}
void SwitchAllBootPriority(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->SwitchAllBootPriority();
}
void OnBootPriorityList(GuiItemRecord&, const void*) {}
void StepPimInformation(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->Step();
}
void OnPimDefaultButton(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->PressKey(efi::scan::kF5);
}
void OnPimSaveExitButton(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->PressKey(efi::scan::kF10);
}
void LeavePimMode(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->PressKey(efi::scan::kF7);
}
void OnPimLanguageButton(GuiItemRecord& record, const void* data) {
  if (COnePageView* view = ViewOf(record)) view->OnLanguageButton(ButtonEventOf(data));
}
void OnPimVentraButton(GuiItemRecord& record, const void* data) {
  if (COnePageView* view = ViewOf(record)) view->OnVentraButton(ButtonEventOf(data));
}
void OnPimFaqButton(GuiItemRecord& record, const void* data) {
  if (COnePageView* view = ViewOf(record)) view->OnFaqButton(ButtonEventOf(data));
}

}  // namespace frontend::one_page
