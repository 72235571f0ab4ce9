#include "frontend/screens/one_page_view.h"

#include <algorithm>
#include <array>

#include "boot/options/boot_options.h"
#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/hardware_info.h"
#include "frontend/screens/boot_page.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/hw_reading.h"
#include "frontend/screens/one_page_style.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/static_widget.h"
#include "frontend/tree/item_event_handler.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

using namespace one_page;
using board::HwItem;
constexpr size_t kHideStorageOffset = 249;
constexpr uint8_t kHideStorage = 1;
constexpr int32_t kTitleSize = 15, kValueSize = 13, kBigSize = 24, kLineHeight = 22;

// The tuning profiles by setting: name, the name's colour, its gauge and its badge.
struct TuningLook {
  StringId name;
  uint32_t colour;
  uint16_t picture, badge;
};
constexpr TuningLook kTuning[board::kOcModeCount] = {{StringId::PimPowerSaving, 0xFF6CE55A, 1796, 1800},
                                                     {StringId::PimNormal, 0xFFFFFFFF, 1797, 1801},
                                                     {StringId::PimVornOptimal, 0xFFFF0037, 1798, 1802},
                                                     {StringId::PimCustomized, 0xFF1CECFE, 1799, 1803}};
constexpr uint16_t kPreviousArrow = 1289, kNextArrow = 1297, kStillFan = 1837, kGroundPicture = 16384,
                   kFramePicture = 1792;
constexpr StringId kDramOptionNames[] = {StringId::PimProfile1, StringId::PimProfile2, StringId::PimDisabled};

// The tuning pictures: the badge is uncovered from the left, the gauge slides in from the right.
constexpr int32_t kBadgeX = 46, kBadgeY = 105, kBadgeSide = 50, kGaugeX = 120, kGaugeY = 90, kGaugeWidth = 90,
                  kGaugeHeight = 80;

// The boot priority list: the pictures by device kind, and the rows' size.
uint16_t KindPicture(BootDeviceKind kind) {
  switch (kind) {
    case BootDeviceKind::Floppy:
      return 1818;
    case BootDeviceKind::Optical:
      return 1806;
    case BootDeviceKind::Usb:
      return 1812;
    case BootDeviceKind::HardDisk:
      break;
  }
  return 1809;
}
constexpr int32_t kBootRowHeight = 30, kBootRowGap = 3, kBootListWidth = 232, kBootListHeight = 198;
// The right column: the tuning panel over the boot priority panel; "Switch all" gives the boot priority
// panel the whole column.
constexpr int32_t kRightColumnX = 752, kRightColumnWidth = 256, kTuningPanelY = 82, kBootPanelY = 330,
                  kBootPanelHeight = 262, kTuningPanelRoom = kBootPanelY - kTuningPanelY;

// The CPU temperature chart: one sample per pixel, 0 to 100 degrees over its height.
constexpr int32_t kChartWidth = 126, kChartHeight = 56;
constexpr uint16_t kChartFullScale = 100;
// The button that opens the fan page, under the fan rows.
constexpr int32_t kFanPageX = 12, kFanPageY = 112, kFanPageWidth = 180, kFanPageHeight = 28;
// Each step turns a running fan by this much.
constexpr int32_t kFanTurn = 30, kFullTurn = 360, kFanSide = 26;

uint16_t CpuDegrees() {
  return uint16_t(
      std::clamp<int64_t>(board::GetHwValue(uint32_t(board::HwValue::kCpuTemperature)), 0, kChartFullScale));
}

std::array<uint8_t, 4> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

}  // namespace

COnePageView::COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry), shown_none_(T(StringId::PimNotAvailable)) {
  root_ = new gui::CWidget(gui_.ContentLayer());
  gui::CWidget* root = root_.get();
  root->SetPosition(0, 0);
  root->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root->SetBackground(colour::kBackdrop);
  root->SetVisible(false);
  // Under everything the screen's ground, then the layer that frames the panels; without the pictures the
  // backdrop colour shows.
  Picture(root, 0, 0, kDesignWidth, kDesignHeight, kGroundPicture)->SetAcceptsPointer(false);
  Picture(root, 0, 0, kDesignWidth, kDesignHeight, kFramePicture)->SetAcceptsPointer(false);

  BuildHeaderAndCorners(root);

  gui::CWidget* info = Panel(root, 16, 82, 330, 140, colour::kPanel);
  Label(info, 12, 6, 300, 26, kTitleSize, colour::kAccent, StringId::PimInformation);
  AddValue(info, 12, 34, 310, kLineHeight, kValueSize, uint32_t(HwItem::kBiosLine));
  AddValue(info, 12, 56, 310, 2 * kLineHeight, kValueSize, uint32_t(HwItem::kProcessorName));
  AddValue(info, 12, 92, 310, kLineHeight, kValueSize, uint32_t(HwItem::kProcessorClock),
           uint16_t(StringId::PimSpeed));
  AddValue(info, 12, 114, 310, kLineHeight, kValueSize, uint32_t(HwItem::kMemorySummary),
           uint16_t(StringId::PimMemory));

  BuildCpuPanel(root);

  gui::CWidget* volts = Panel(root, 520, 82, 220, 140, colour::kPanel);
  Label(volts, 12, 6, 204, 24, kTitleSize, colour::kAccent, StringId::PimCpuVoltage);
  rotating_.push_back(AddValue(volts, 12, 30, 204, 34, kBigSize, uint32_t(HwItem::kCpuVoltage)));
  Label(volts, 12, 70, 204, 24, kTitleSize, colour::kAccent, StringId::PimBoardTemperature);
  rotating_.push_back(AddValue(volts, 12, 96, 204, 34, kBigSize, uint32_t(HwItem::kBoardTemperature)));

  gui::CWidget* dram = Panel(root, 16, 234, 356, 196, colour::kPanel);
  Label(dram, 12, 6, 330, 26, kTitleSize, colour::kAccent, StringId::PimDramStatus);
  for (uint32_t slot = 0; slot < board::kDimmSlotCount; slot++) {
    board::HwText text;
    board::GetDimmText(slot, &text);
    size_t v = AddValue(dram, 12, 36 + int32_t(slot) * kLineHeight, 336, kLineHeight, kValueSize, kStatic);
    SetValue(values_[v], text.text);
  }
  Label(dram, 12, 154, 84, 28, kTitleSize, colour::kAccent, StringId::PimMprs);
  dram_button_ = Button(dram, 96, 154, 96, 28, uint64_t(ViewControl::kDramProfile));
  dram_name_ = AddValue(dram, 202, 154, 144, 28, kValueSize - 1, kStatic);

  gui::CWidget* sata = Panel(root, 384, 234, 356, 196, colour::kPanel);
  Label(sata, 12, 6, 330, 26, kTitleSize, colour::kAccent, StringId::PimSataInformation);
  // The board may hide its storage ports from the view ("Setup" byte 249).
  if (board::SetupByte(u"Setup", board::kSetupVariableGuid, kHideStorageOffset, 0) != kHideStorage)
    for (uint32_t line = 0; line < board::kStorageLineCount; line++) {
      size_t v = AddValue(sata, 12, 36 + int32_t(line) * kLineHeight, 336, kLineHeight, kValueSize, kStatic);
      SetValue(values_[v], board::GetStorageLine(line));
    }

  gui::CWidget* fans = Panel(root, 16, 442, 724, 150, colour::kPanel);
  Label(fans, 12, 6, 300, 26, kTitleSize, colour::kAccent, StringId::PimFanProfile);
  const StringId fan_names[board::kFanCount] = {StringId::PimCpuFan, StringId::PimChassisFan};
  const HwItem fan_items[board::kFanCount] = {HwItem::kCpuFanSpeed, HwItem::kChassisFanSpeed};
  for (size_t i = 0; i < board::kFanCount; i++) {
    int32_t y = 40 + int32_t(i) * 34;
    fan_icons_[i] = Picture(fans, 12, y, kFanSide, kFanSide, kStillFan);
    fan_icons_[i]->SetPivot(geometry_.X(kFanSide) / 2, geometry_.Y(kFanSide) / 2);
    Label(fans, 48, y, 120, kFanSide, 14, colour::kDimText, fan_names[i]);
    rotating_.insert(rotating_.begin() + ptrdiff_t(i),
                     AddValue(fans, 170, y, 200, kFanSide, 14, uint32_t(fan_items[i])));
    fan_profiles_[i] =
        AddValue(fans, 290, y, 170, kFanSide, 14, kStatic, uint16_t(StringId::PimProfileLabel));
  }
  Label(fans, 476, 6, 236, 20, 12, colour::kDimText, StringId::PimFanCurves);
  fan_page_ =
      Button(fans, kFanPageX, kFanPageY, kFanPageWidth, kFanPageHeight, uint64_t(ViewControl::kFanPage));
  fan_page_->SetCaption(T(StringId::PimVentraControl), geometry_.Y(kValueSize), colour::kText);
  button_texts_.emplace_back(fan_page_, StringId::PimVentraControl);
  fan_graph_ = new CFanGraph(fans);
  fan_graph_->widget()->SetPosition(geometry_.X(476), geometry_.Y(28));
  fan_graph_->widget()->SetSize(geometry_.X(236), geometry_.Y(112));

  BuildTuningPanel(root);
  BuildBootPanel(root);

  BuildButtonBar(root);
  // Last, so that it lies over every panel.
  BuildFaqPopup(root);
  ShowLanguage();
}

// The bottom bar: a button per function key of the view; a click does what the key does.
struct BarButton {
  StringId caption;
  uint16_t scan;
  int32_t width;
};
constexpr BarButton kBarButtons[] = {{StringId::PimBootMenu, efi::scan::kF8, 140},
                                     {StringId::PimDefault, efi::scan::kF5, 120},
                                     {StringId::PimSaveExit, efi::scan::kF10, 150},
                                     {StringId::PimAdvancedMode, efi::scan::kF7, 170}};
constexpr uint64_t kBarButtonBase = 0x100;
constexpr int32_t kBarGap = 10;

void COnePageView::BuildButtonBar(gui::CWidget* root) {
  gui::CWidget* bar = Panel(root, 0, 708, 1024, 60, colour::kBand);
  int32_t x = 16;
  for (size_t i = 0; i < std::size(kBarButtons); i++) {
    const BarButton& b = kBarButtons[i];
    CViewButton* button = Button(bar, x, 14, b.width, 32, kBarButtonBase + i);
    button->SetCaption(T(b.caption), geometry_.Y(kValueSize + 1), colour::kText);
    button_texts_.emplace_back(button, b.caption);
    x += b.width + kBarGap;
  }
  gui::CTextLabel* hint = Label(bar, x + 8, 10, 1008 - x - 8, 40, 12, colour::kDimText, StringId::PimKeyHint);
  hint->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
}

void COnePageView::BuildCpuPanel(gui::CWidget* root) {
  gui::CWidget* cpu = Panel(root, 358, 82, 150, 140, colour::kPanel);
  Label(cpu, 12, 6, 136, 26, kTitleSize, colour::kAccent, StringId::PimCpuTemperature);
  cpu_temperature_ = AddValue(cpu, 12, 32, 136, 34, kBigSize, uint32_t(HwItem::kCpuTemperature));
  chart_ = new gui::CCurveChartContainer(cpu);
  int32_t w = geometry_.X(kChartWidth);
  std::array<uint8_t, gui::CCurveChartContainer::kParameterBytes> parameters{};  // graph mode
  parameters[gui::CCurveChartContainer::kFullScaleOffset] = uint8_t(kChartFullScale);
  auto width = Le32(uint32_t(w)), height = Le32(uint32_t(geometry_.Y(kChartHeight))),
       line = Le32(colour::kAccent);
  gui::AttributeEntry attributes[] = {{gui::attribute::kWidth, width},
                                      {gui::attribute::kHeight, height},
                                      {gui::attribute::kChartParameters, parameters},
                                      {gui::attribute::kCurveColour, line}};
  chart_->ApplyAttributes(attributes);
  chart_->widget()->SetPosition(geometry_.X(12), geometry_.Y(74));
  chart_->widget()->SetSize(w, geometry_.Y(kChartHeight));
  chart_->widget()->SetBackground(colour::kBackdrop);
}

void COnePageView::BuildTuningPanel(gui::CWidget* root) {
  gui::CWidget* tuning = Panel(root, 752, 82, 256, 236, colour::kPanel);
  tuning_panel_ = tuning;
  Label(tuning, 12, 6, 240, 26, kTitleSize, colour::kAccent, StringId::PimSystemTuning);
  gui::CTextLabel* note = Label(tuning, 12, 30, 232, 54, 12, colour::kDimText, StringId::PimTuningNote);
  note->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  tuning_small_ = Slideshow(tuning, kBadgeX, kBadgeY, kBadgeSide, kBadgeSide);
  tuning_small_->SetTransitionMode(gui::TransitionMode::Uncover);
  tuning_large_ = Slideshow(tuning, kGaugeX, kGaugeY, kGaugeWidth, kGaugeHeight);
  Button(tuning, 20, 190, 25, 25, uint64_t(ViewControl::kTuningPrevious))
      ->SetPicture(pictures_.Get(kPreviousArrow));
  tuning_name_ = Button(tuning, 53, 186, 150, 32, uint64_t(ViewControl::kTuningName));
  Button(tuning, 211, 190, 25, 25, uint64_t(ViewControl::kTuningNext))->SetPicture(pictures_.Get(kNextArrow));
}

void COnePageView::BuildBootPanel(gui::CWidget* root) {
  gui::CWidget* boot =
      Panel(root, kRightColumnX, kBootPanelY, kRightColumnWidth, kBootPanelHeight, colour::kPanel);
  CViewButton* switch_all = Button(boot, 168, 6, 76, 24, uint64_t(ViewControl::kSwitchAll));
  switch_all->SetCaption(T(StringId::PimSwitchAll), geometry_.Y(kValueSize - 1), colour::kText);
  button_texts_.emplace_back(switch_all, StringId::PimSwitchAll);
  Label(boot, 12, 6, 232, 24, kTitleSize, colour::kAccent, StringId::PimBootPriority);
  Label(boot, 12, 30, 232, 20, 12, colour::kDimText, StringId::PimBootHint);
  boot_panel_ = boot;
}

void COnePageView::NewBootList() {
  // A fresh column each time: the items are new, and so is the column's memory of the last drag.
  if (boot_list_) boot_list_->widget()->RemoveFromParent();
  boot_list_ = new gui::CScrollStackContainer(boot_panel_, geometry_.scale_x, geometry_.scale_y);
  boot_list_->widget()->SetPosition(geometry_.X(12), geometry_.Y(56));
  boot_list_->widget()->SetSize(geometry_.X(kBootListWidth),
                                geometry_.Y(kBootListHeight + (boot_expanded_ ? kTuningPanelRoom : 0)));
  auto vertical = Le32(uint32_t(gui::StackDirection::Vertical)), gap = Le32(uint32_t(kBootRowGap));
  gui::AttributeEntry attributes[] = {{gui::attribute::kFirstLayoutParameter, vertical},
                                      {gui::attribute::kLastLayoutParameter, gap}};
  boot_list_->ApplyAttributes(attributes);
  boot_list_->SetOwner(this);
  boot_list_->SetOwnerValue(uint64_t(ViewControl::kBootList));
}

gui::CWidget* COnePageView::Picture(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                    uint16_t id) {
  auto* widget = new gui::CWidget(parent);
  widget->SetPosition(geometry_.X(x), geometry_.Y(y));
  widget->SetSize(geometry_.X(w), geometry_.Y(h));
  gui::CImage* image = pictures_.Get(id);
  widget->SetImage(image);
  widget->SetDrawImage(image != nullptr);
  return widget;
}

CViewButton* COnePageView::Button(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                  uint64_t value) {
  auto* button = new CViewButton(parent);
  button->widget()->SetPosition(geometry_.X(x), geometry_.Y(y));
  button->widget()->SetSize(geometry_.X(w), geometry_.Y(h));
  button->widget()->SetBackground(colour::kButton);
  button->SetOwner(this);
  button->SetOwnerValue(value);
  return button;
}

COnePageView::~COnePageView() {
  Hide();
  if (faq_tree_) CurrentItemEvents().UnregisterTree(faq_tree_.get());
  if (root_) root_->RemoveFromParent();
}

gui::CWidget* COnePageView::Panel(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                  uint32_t background) {
  auto* widget = new gui::CWidget(parent);
  widget->SetPosition(geometry_.X(x), geometry_.Y(y));
  widget->SetSize(geometry_.X(w), geometry_.Y(h));
  widget->SetBackground(background);
  return widget;
}

gui::CTextLabel* COnePageView::Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t size, uint32_t foreground, std::u16string_view text) {
  gui::CTextLabel* label = AddLabel(parent, geometry_, x, y, w, h, size, foreground, text);
  label->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
  return label;
}

gui::CTextLabel* COnePageView::Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t size, uint32_t foreground, StringId text) {
  gui::CTextLabel* label = Label(parent, x, y, w, h, size, foreground, T(text));
  texts_.push_back({label, text});
  return label;
}

size_t COnePageView::AddValue(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                              uint32_t item, uint16_t prefix_id) {
  std::u16string none = T(StringId::PimNotAvailable);
  std::u16string prefix = prefix_id ? T(StringId(prefix_id)) + u" " : std::u16string();
  gui::CTextLabel* label = Label(parent, x, y, w, h, size, colour::kText, prefix + none);
  if (h > 2 * geometry_.Y(size)) label->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  values_.push_back({label, item, prefix, prefix + none, 0, prefix_id});
  return values_.size() - 1;
}

gui::CSlideShowContainer* COnePageView::Slideshow(gui::CWidget* parent, int32_t x, int32_t y, int32_t w,
                                                  int32_t h) {
  auto* show = new gui::CSlideShowContainer(parent);
  show->widget()->SetPosition(geometry_.X(x), geometry_.Y(y));
  show->widget()->SetSize(geometry_.X(w), geometry_.Y(h));
  show->ApplyAttributes({});
  show->SetOwner(this);
  show->SetOwnerValue(uint64_t(ViewControl::kTuningName));
  return show;
}

void COnePageView::SetValue(Value& value, const char16_t* text) {
  if (ShowHwReading(*value.label, value.prefix, text, colour::kText)) value.text = value.label->text();
}

void COnePageView::RefreshItem(size_t index) {
  Value& value = values_[index];
  if (value.item == kStatic) return;
  board::HwText text;
  int64_t reading = 0;
  if (board::GetHwInfoItemText(value.item, &text, &reading)) {
    value.reading = reading;
    SetValue(value, text.text);
  }
}

void COnePageView::RefreshAll() {
  for (size_t i = 0; i < values_.size(); i++) RefreshItem(i);
}

void COnePageView::Show() {
  if (shown_) return;
  // The language may have changed on the advanced pages since the view was last up.
  const char* language = engine::CurrentLanguage();
  if (shown_language_ != (language ? language : "")) ShowLanguage();
  board::BuildFanTable();
  RefreshAll();
  RefreshFanGraph();
  board::CheckOcmrConsistency();
  Reload();
  // The first time the chart starts level at today's temperature rather than rising from zero.
  uint16_t degrees = CpuDegrees();
  size_t samples = chart_started_ ? 1 : size_t(geometry_.X(kChartWidth));
  for (size_t i = 0; i < samples; i++) chart_->PushSample(degrees);
  chart_started_ = true;
  root_->SetVisible(true);
  root_->BringToFront();
  position_ = 0;
  gui_.application().AddPeriodicTimer(this, kStepMs);
  RunDecorations(true);
  shown_ = true;
  engine::DebugLog("Setup: one-page view shown with %d boot entries\n", int(boot_shown_.size()));
}

void COnePageView::Hide() {
  if (!shown_) return;
  gui_.application().RemovePeriodicTimer(this);
  RunDecorations(false);
  ShowFaq(false);
  HideTooltip();
  CommitChoices();
  root_->SetVisible(false);
  shown_ = false;
  engine::DebugLog("Setup: one-page view left\n");
}

void COnePageView::Reload() {
  RebuildBootList();
  ShowDramProfile(false);
  uint8_t mode = 0, count = 0;
  if (!efi::IsError(board::GetOcModeSetting(&mode, &count)) && count) {
    tuning_count_ = count < board::kOcModeCount ? count : board::kOcModeCount;
    tuning_selected_ = mode < tuning_count_ ? mode : uint8_t(tuning_count_ - 1);
  } else {
    tuning_count_ = 0, tuning_selected_ = 0;
  }
  ShowTuningProfile();
}

void COnePageView::CommitChoices() {
  if (board::SavePimBootOrder()) engine::DebugLog("Setup: boot priority taken into BootOrder\n");
  uint8_t mode = 0, count = 0;
  if (tuning_count_ && !efi::IsError(board::GetOcModeSetting(&mode, &count)) && mode != tuning_selected_)
    board::SetOcModeSetting(tuning_selected_);
}

void COnePageView::RebuildBootList() {
  NewBootList();
  gui::CWidget* content = boot_list_->content();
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
  for (size_t i = 0; i < shown; i++) {
    const boot::BootOptionEntry* entry = boot::FindBootOption(listed[i]);
    std::u16string text = entry && entry->description
                              ? std::u16string(reinterpret_cast<const char16_t*>(entry->description))
                              : T(StringId::PimBootOption);
    auto* item = new CBootPriorityItem(
        content, listed[i], pictures_.Get(KindPicture(GetBootDeviceKind(listed[i]))), text,
        geometry_.X(kBootListWidth), geometry_.Y(kBootRowHeight), geometry_.Y(kValueSize));
    item->RegisterFocus();
    boot_shown_.push_back(listed[i]);
  }
  boot_list_->BindOrder(boot_shown_);
  boot_list_->Relayout();
  // The column's content is as tall as its items at once, not once its extent is next measured: the items
  // that lie below the visible part must not be pulled up into it by the drag's bounds meanwhile.
  boot_list_->OnHeightChanged();
}

void COnePageView::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  if (owner_value >= kBarButtonBase && owner_value < kBarButtonBase + std::size(kBarButtons)) {
    if (code == kViewButtonClicked && client_)
      client_->OnViewKey(kBarButtons[owner_value - kBarButtonBase].scan);
    return;
  }
  switch (ViewControl(owner_value)) {
    case ViewControl::kClock:
      if (code == gui::owner_event::kChosen) ShowDateTimeDialog();
      return;
    case ViewControl::kLanguage:
      if (code == kViewButtonEntered) {
        ShowTooltip(T(StringId::PimLanguageTooltip));
        engine::DebugLog("Setup: one-page view language button lit\n");
      } else if (code == kViewButtonLeft || code == gui::owner_event::kChosen) {
        HideTooltip();
      }
      if (code == gui::owner_event::kChosen) ChooseLanguage();
      return;
    case ViewControl::kFaq:
      if (code == kViewButtonEntered) engine::DebugLog("Setup: one-page view FAQ button lit\n");
      // Clicked once, the popup follows the pointer over the button.
      if (code == gui::owner_event::kChosen) faq_opened_ = true;
      if (code == gui::owner_event::kChosen || code == kViewButtonEntered)
        ShowFaq(faq_opened_);
      else if (code == kViewButtonLeft)
        ShowFaq(false);
      return;
    case ViewControl::kBootList: {
      if (code != gui::CScrollStackContainer::kReordered || !data) return;
      auto* order = static_cast<const gui::StackOrder*>(data);
      boot_shown_.assign(order->ids, order->ids + order->count);
      if (board::PimBootOrder().Hold(boot_shown_))
        engine::DebugLog("Setup: boot priority dragged, first %d\n",
                         boot_shown_.empty() ? -1 : int(boot_shown_[0]));
      return;
    }
    case ViewControl::kDramProfile:
      if (code == kViewButtonClicked) ChooseNextDramProfile();
      return;
    case ViewControl::kFanPage:
      // It says what it is for while the pointer is over it; a click does what F6 does.
      if (code == kViewButtonEntered) ShowVentraTooltip(gui_, geometry_);
      if (code == kViewButtonLeft || code == kViewButtonClicked) HideVentraTooltip(gui_);
      if (code == kViewButtonClicked && client_) client_->OnViewKey(efi::scan::kF6);
      return;
    case ViewControl::kSwitchAll:
      if (code == kViewButtonClicked) SwitchAllBootPriority();
      return;
    case ViewControl::kTuningPrevious:
      if (code == kViewButtonClicked) PreviousTuningProfile();
      return;
    case ViewControl::kTuningNext:
    case ViewControl::kTuningName:
      if (code == kViewButtonClicked) NextTuningProfile();
      return;
  }
}

void COnePageView::SwitchAllBootPriority() {
  boot_expanded_ = !boot_expanded_;
  tuning_panel_->SetVisible(!boot_expanded_);
  boot_panel_->SetTop(geometry_.Y(boot_expanded_ ? kTuningPanelY : kBootPanelY));
  boot_panel_->SetHeight(geometry_.Y(kBootPanelHeight + (boot_expanded_ ? kTuningPanelRoom : 0)));
  boot_list_->widget()->SetHeight(geometry_.Y(kBootListHeight + (boot_expanded_ ? kTuningPanelRoom : 0)));
  boot_list_->Relayout();
  boot_list_->OnHeightChanged();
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
  if (!tuning_count_) {
    tuning_name_->SetCaption(T(StringId::PimNotAvailable), geometry_.Y(kValueSize + 1), colour::kDimText);
    tuning_small_->widget()->SetVisible(false);
    tuning_large_->widget()->SetVisible(false);
    tuning_shown_ = kNoneShown;
    return;
  }
  const TuningLook& look = kTuning[tuning_selected_];
  std::u16string name = T(look.name);
  if (tuning_name_->caption() != name)
    tuning_name_->SetCaption(name, geometry_.Y(kValueSize + 1), look.colour);
  tuning_small_->widget()->SetVisible(true);
  tuning_large_->widget()->SetVisible(true);
  if (tuning_shown_ == tuning_selected_) return;
  if (tuning_shown_ == kNoneShown) {
    // The first profile shown appears at once.
    tuning_small_->SetNextImage(look.badge);
    tuning_large_->SetNextImage(look.picture);
  } else {
    // Each outgoing layer holds the picture being replaced while the new one comes in.
    const TuningLook& old = kTuning[tuning_shown_];
    tuning_small_->SetOutgoingImage(old.badge);
    tuning_large_->SetOutgoingImage(old.picture);
    tuning_small_->SetNextImage(look.badge);
    tuning_large_->SetNextImage(look.picture);
    tuning_small_->SetTransitionMode(gui::TransitionMode::Uncover);
    tuning_small_->StartTransition();
    tuning_large_->StartTransition();
    tuning_sliding_ = true;
    // The new pictures are laid out and take their first step now, not a pass late.
    if (gui_.application().FlushPendingLayout())
      engine::DebugLog("Setup: tuning pictures laid out for profile %d\n", int(tuning_selected_));
  }
  tuning_shown_ = tuning_selected_;
}

void COnePageView::ShowDramProfile(bool force_disabled) {
  const char16_t* name = u"";
  dram_ = board::ReadDramProfile(force_disabled, &name);
  uint16_t shown = dram_.strings[dram_.current];
  StringId caption = shown == board::kProfile1String   ? kDramOptionNames[0]
                     : shown == board::kProfile2String ? kDramOptionNames[1]
                                                       : kDramOptionNames[2];
  dram_button_->SetCaption(T(caption), geometry_.Y(kValueSize), colour::kText);
  // Beside the choice, the timings of the profile in use; "Disabled" is said once, by the choice itself.
  SetValue(values_[dram_name_], dram_.current == dram_.disabled ? u"" : name);
}

void COnePageView::ChooseNextDramProfile() {
  if (dram_.count < 2) return;
  uint8_t next = uint8_t((dram_.current + 1) % dram_.count);
  if (!board::ApplyDramProfile(next)) return;
  ShowDramProfile(false);
  engine::DebugLog("Setup: DRAM profile option %d applied\n", int(next));
}

void COnePageView::TurnFans() {
  for (size_t i = 0; i < board::kFanCount; i++) {
    if (values_[rotating_[i]].reading > 0)
      fan_icons_[i]->SetAngle((fan_angle_ + int32_t(i) * kFanTurn / 2) % kFullTurn);
  }
  fan_angle_ = (fan_angle_ + kFanTurn) % kFullTurn;
}

void COnePageView::Tick() {
  // One rotating reading per step; after each round the CPU temperature and a chart sample as well.
  if (position_ >= kRotatingReadings || position_ >= rotating_.size()) position_ = 0;
  RefreshItem(rotating_[position_]);
  TurnFans();
  if (++position_ == kRotatingReadings) {
    RefreshItem(cpu_temperature_);
    chart_->PushSample(CpuDegrees());
  }
  if (tuning_sliding_ && !tuning_small_->running() && !tuning_large_->running()) {
    tuning_sliding_ = false;
    engine::DebugLog("Setup: tuning pictures show profile %d\n", int(tuning_shown_));
  }
}

void COnePageView::RefreshFanGraph() {
  ShowFanProfiles();
  fan_graph_->Refresh();
}

void COnePageView::ShowFanProfiles() {
  static constexpr StringId kProfileNames[board::kFanProfileCount] = {
      StringId::PimFanStandard, StringId::PimFanSilent, StringId::PimFanTurbo, StringId::PimFanManual,
      StringId::PimFanFullSpeed};
  const uint32_t fan_ids[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* record = board::LiveFanRecord(fan_ids[i]);
    if (record && record->profile < board::kFanProfileCount)
      SetValue(values_[fan_profiles_[i]], T(kProfileNames[record->profile]).c_str());
  }
}

}  // namespace frontend

// The rows' handlers: each finds the view through its item's payload.
namespace frontend::one_page {
namespace {

COnePageView* ViewOf(GuiItemRecord& record) {
  return record.payload ? static_cast<COnePageView*>(record.payload->context) : nullptr;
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
  if (COnePageView* view = ViewOf(record)) view->ChooseNextDramProfile();
}
void SwitchAllBootPriority(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->SwitchAllBootPriority();
}
void OnBootPriorityList(GuiItemRecord&, const void*) {}
void StepPimInformation(GuiItemRecord& record, const void*) {
  if (COnePageView* view = ViewOf(record)) view->Tick();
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
  if (COnePageView* view = ViewOf(record); view && !data) view->ChooseLanguage();
}
void OnPimVentraButton(GuiItemRecord& record, const void* data) {
  if (COnePageView* view = ViewOf(record); view && !data) view->PressKey(efi::scan::kF6);
}
void OnPimFaqButton(GuiItemRecord& record, const void* data) {
  if (COnePageView* view = ViewOf(record); view && !data) view->ShowFaq(true);
}

}  // namespace frontend::one_page
