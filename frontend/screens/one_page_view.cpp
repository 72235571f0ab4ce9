#include "frontend/screens/one_page_view.h"

#include <algorithm>
#include <array>

#include "boot/options/boot_options.h"
#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/hardware_info.h"
#include "frontend/screens/attribute_list.h"
#include "frontend/screens/boot_page.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/static_widget.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/text/label_box.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"
#include "textui/text_routines.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kBand = 0xFF17202A, kPanel = 0xFF151B22, kText = 0xFFE6ECF2,
                          kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0, kWarning = 0xFFF0A040,
                          kButton = 0xFF1D2630;
}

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
constexpr uint16_t kPreviousArrow = 1289, kNextArrow = 1297, kStillFan = 1837;
constexpr StringId kDramOptionNames[] = {StringId::PimProfile1, StringId::PimProfile2, StringId::PimDisabled};

// A text of the program's own package in the current language.
std::u16string T(StringId id) { return OwnString(uint16_t(id)); }

// The controls that tell the view about themselves, by owner value.
enum class ViewControl : uint64_t {
  kBootList = 1,
  kDramProfile,
  kTuningPrevious,
  kTuningNext,
  kTuningName,
  kSwitchAll,
  kClock,
  kLanguage,
  kFaq
};

// The header: the board's wordmark over the view's title, then the clock and the two tool buttons, each
// part set off by an upright rule.
constexpr uint16_t kLogoPicture = 4, kRulePicture = 768, kFaqEmblem = 2573;
constexpr int32_t kHeaderHeight = 70, kLogoX = 24, kLogoY = 14, kLogoWidth = 67, kLogoHeight = 14,
                  kTitleY = 30, kTitleWidth = 360, kTitleHeight = 32, kRuleY = 23, kRuleWidth = 3,
                  kRuleHeight = 24, kClockX = 414, kClockY = 11, kClockWidth = 170, kClockHeight = 48,
                  kToolY = 19, kToolWidth = 180, kToolHeight = 32, kLanguageX = 608, kFaqX = 796,
                  kToolCaptionLeft = 34, kToolTextSize = 13;
constexpr int32_t kRuleXs[] = {400, 596};
constexpr ViewButtonPictures kLanguagePictures{773, 774, 775, 776}, kFaqPictures{777, 778, 779, 780};
// The FAQ popup hangs under its button, right-aligned with it.
constexpr int32_t kFaqWidth = 300, kFaqHeight = 100, kFaqPopupX = kFaqX + kToolWidth - kFaqWidth,
                  kFaqPopupY = kToolY + kToolHeight + 3, kFaqInset = 10, kFaqEmblemSide = 81, kFaqBorder = 1;
// The language button's tooltip, under the pointer.
constexpr int32_t kTooltipWidth = 200, kTooltipHeight = 25, kTooltipBelow = 32;
// The trace loops: 28 frames each, played one frame per tick of their spinners, in the bottom-left corner
// (in the free band above the button bar) and in the top-right corner (behind the header's tool buttons).
constexpr uint16_t kBottomLeftFrames = 2385, kTopRightFrames = 2415, kTraceFrames = 28;
constexpr int32_t kTraceWidth = 370, kTraceHeight = 80, kBottomLeftY = 620, kTopRightY = -6;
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

  decorations_[0] = Decoration(root, 0, kBottomLeftY, kBottomLeftFrames);
  BuildHeader(root);
  RunDecorations(false);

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
                                     {StringId::PimAdvancedMode, efi::scan::kF7, 170},
                                     {StringId::PimVentraControl, efi::scan::kF6, 160}};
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
  auto* label = new gui::CTextLabel(parent);
  label->SetText(text);
  label->SetFontSize(geometry_.Y(size));
  label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  label->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
  gui::CWidget* widget = label->widget();
  widget->SetPosition(geometry_.X(x), geometry_.Y(y));
  widget->SetSize(geometry_.X(w), geometry_.Y(h));
  widget->SetForeground(foreground);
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

void COnePageView::BuildHeader(gui::CWidget* root) {
  gui::CWidget* header = Panel(root, 0, 0, 1024, kHeaderHeight, colour::kBand);
  decorations_[1] = Decoration(header, 1024 - kTraceWidth, kTopRightY, kTopRightFrames);
  Picture(header, kLogoX, kLogoY, kLogoWidth, kLogoHeight, kLogoPicture);
  Label(header, kLogoX, kTitleY, kTitleWidth, kTitleHeight, 20, colour::kText, StringId::PimTitle);
  for (int32_t x : kRuleXs) Picture(header, x, kRuleY, kRuleWidth, kRuleHeight, kRulePicture);

  clock_ = new gui::CClockContainer(header);
  clock_->widget()->SetPosition(geometry_.X(kClockX), geometry_.Y(kClockY));
  clock_->widget()->SetSize(geometry_.X(kClockWidth), geometry_.Y(kClockHeight));
  AttributeList looks{{gui::attribute::kTextColour, colour::kText},
                      {gui::attribute::kHoverText, colour::kAccent},
                      {gui::attribute::kFocusedText, colour::kAccent}};
  looks.ApplyTo(*clock_);
  clock_->SetOwner(this);
  clock_->SetOwnerValue(uint64_t(ViewControl::kClock));
  ShowClockLanguage();

  auto tool = [&](int32_t x, const ViewButtonPictures& pictures, ViewControl control) {
    auto* button = new CViewImageButton(header, pictures);
    button->widget()->SetPosition(geometry_.X(x), geometry_.Y(kToolY));
    button->widget()->SetSize(geometry_.X(kToolWidth), geometry_.Y(kToolHeight));
    button->SetOwner(this);
    button->SetOwnerValue(uint64_t(control));
    return button;
  };
  language_button_ = tool(kLanguageX, kLanguagePictures, ViewControl::kLanguage);
  faq_button_ = tool(kFaqX, kFaqPictures, ViewControl::kFaq);
}

void COnePageView::BuildFaqPopup(gui::CWidget* root) {
  // An accent frame one pixel wide round the popup's panel.
  faq_popup_ = Panel(root, kFaqPopupX, kFaqPopupY, kFaqWidth, kFaqHeight, colour::kAccent);
  gui::CWidget* panel = Panel(faq_popup_, kFaqBorder, kFaqBorder, kFaqWidth - 2 * kFaqBorder,
                              kFaqHeight - 2 * kFaqBorder, colour::kButton);
  Picture(panel, kFaqInset - kFaqBorder, kFaqInset - kFaqBorder, kFaqEmblemSide, kFaqEmblemSide, kFaqEmblem);
  int32_t text_x = kFaqInset + kFaqEmblemSide + kFaqInset;
  faq_text_ = Label(panel, text_x, kFaqInset, kFaqWidth - text_x - kFaqInset, kFaqEmblemSide, 13,
                    colour::kText, StringId::PimFaqText);
  faq_text_->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  faq_popup_->SetVisible(false);
}

gui::CSpinnerContainer* COnePageView::Decoration(gui::CWidget* parent, int32_t x, int32_t y, uint16_t first) {
  auto* loop = new gui::CSpinnerContainer(parent);
  loop->widget()->SetPosition(geometry_.X(x), geometry_.Y(y));
  loop->widget()->SetSize(geometry_.X(kTraceWidth), geometry_.Y(kTraceHeight));
  loop->widget()->SetAcceptsPointer(false);
  loop->SetTurningImage(first);
  // Drawn upright, a frame per tick.
  loop->SetTurning(gui::Turning::Off);
  loop->SetSpeed(gui::SpinnerSpeed::Medium);
  return loop;
}

void COnePageView::RunDecorations(bool running) {
  const uint16_t firsts[kCorners] = {kBottomLeftFrames, kTopRightFrames};
  // Without the loops' frames a spinner would draw its busy ring: the corners stay plain then.
  gui::CImage* frame = gui_.images().ById(gui::kImagePackageGuid, kBottomLeftFrames);
  bool pictures = frame && frame != gui_.images().fallback();
  running = running && pictures;
  for (size_t i = 0; i < kCorners; i++) {
    gui::CSpinnerContainer* loop = decorations_[i];
    if (!loop) continue;
    loop->widget()->SetVisible(pictures);
    loop->SetTurningImage(firsts[i]);
    loop->SetTickCallback(nullptr);
    loop->SetRunning(running ? gui::Running::Yes : gui::Running::No);
  }
  // One loop's ticks set the frames of both, so that they play in step.
  if (running && decorations_[0])
    decorations_[0]->SetTickCallback([this](uint64_t ticks) {
      uint16_t frame = uint16_t(ticks % kTraceFrames);
      decorations_[0]->SetTurningImage(uint16_t(kBottomLeftFrames + frame));
      if (decorations_[1]) {
        decorations_[1]->SetTurningImage(uint16_t(kTopRightFrames + frame));
        decorations_[1]->widget()->RequestRender();
      }
    });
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
  if (!text) return;
  std::u16string_view raw(text);
  bool warning = raw.find(board::kWarningColour) != std::u16string_view::npos;
  engine::PoolPtr<efi::Char16> plain(textui::StripColorEscapes(text));
  if (!plain) return;
  std::u16string shown = value.prefix + plain.get();
  if (shown == value.text &&
      value.label->widget()->foreground() == (warning ? colour::kWarning : colour::kText))
    return;
  value.text = shown;
  value.label->SetText(shown);
  value.label->widget()->SetForeground(warning ? colour::kWarning : colour::kText);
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
  board::BuildFanTable();
  RefreshAll();
  ShowFanProfiles();
  fan_graph_->Refresh();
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
  std::u16string off = T(StringId::PimDisabled);
  SetValue(values_[dram_name_], dram_.current == dram_.disabled || !*name ? off.c_str() : name);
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

void COnePageView::ShowClockLanguage() {
  std::array<std::u16string, gui::CClockContainer::kDaysInWeek> names;
  for (size_t i = 0; i < names.size(); i++) names[i] = T(StringId(uint16_t(StringId::WeekdaySunday) + i));
  clock_->SetWeekdayNames(std::move(names));
}

void COnePageView::ChooseLanguage() {
  const engine::LanguageList& languages = engine::Languages();
  std::vector<std::u16string> names;
  for (size_t i = 0; i < languages.count; i++) {
    const efi::Char16* name = languages.records[i].display_name;
    names.push_back(name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string());
  }
  if (names.size() < 2) return;
  // Platforms list a language under a short and a long code ("en" and "en-US"): those lines name the code.
  std::vector<std::u16string> lines = names;
  for (size_t i = 0; i < names.size(); i++) {
    const efi::Char16* code = languages.records[i].wide_code;
    if (code && (names[i].empty() || std::count(names.begin(), names.end(), names[i]) > 1))
      lines[i] += (names[i].empty() ? u"" : u" ") +
                  (u"(" + std::u16string(reinterpret_cast<const char16_t*>(code)) + u")");
  }
  uint16_t chosen = 0;
  language_button_->SetPressed(true);
  efi::Status status = GuiSelectFromTexts(T(StringId::PimLanguageTooltip), u"", lines, &chosen);
  language_button_->SetPressed(false);
  if (efi::IsError(status) || chosen >= languages.count || !languages.records[chosen].code) return;
  // The cache takes the language as its index in the platform's list and writes the platform language at
  // once.
  if (efi::IsError(
          engine::SetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(chosen), &chosen)))
    return;
  engine::SetCurrentLanguage(languages.records[chosen].code);
  ShowLanguage();
  engine::DebugLog("Setup: one-page view in language %a\n", languages.records[chosen].code);
  if (client_) client_->OnViewLanguageChanged();
}

void COnePageView::ShowLanguage() {
  for (const FixedText& text : texts_) text.label->SetText(T(text.id));
  for (auto& [button, id] : button_texts_) {
    gui::CTextLabel* label = button->label();
    button->SetCaption(T(id), label->FontSize(), label->widget()->foreground());
  }
  // A value that still shows no reading says so in the new language; the readings keep theirs.
  std::u16string none = T(StringId::PimNotAvailable);
  for (Value& value : values_) {
    std::u16string prefix = value.prefix_id ? T(StringId(value.prefix_id)) + u" " : std::u16string();
    bool empty = value.text.size() >= value.prefix.size() && !value.reading &&
                 value.text.compare(value.prefix.size(), std::u16string::npos, shown_none_) == 0;
    std::u16string rest = value.text.substr(std::min(value.prefix.size(), value.text.size()));
    value.prefix = prefix;
    value.text = prefix + (empty ? none : rest);
    value.label->SetText(value.text);
  }
  shown_none_ = none;
  ShowClockLanguage();
  language_button_->SetCaption(T(StringId::LanguageName), geometry_.Y(kToolTextSize),
                               geometry_.X(kToolCaptionLeft));
  faq_button_->SetCaption(T(StringId::PimSearchFaq), geometry_.Y(kToolTextSize),
                          geometry_.X(kToolCaptionLeft));
  bool choice = engine::Languages().count > 1;
  language_button_->SetState(choice ? gui::ControlState::Normal : gui::ControlState::Disabled);
  if (shown_) {
    ShowFanProfiles();
    ShowDramProfile(false);
    ShowTuningProfile();
  }
}

void COnePageView::ShowFaq(bool shown) {
  if (!faq_popup_ || faq_popup_->visible() == shown) return;
  faq_popup_->SetVisible(shown);
  if (shown) faq_popup_->BringToFront();
  faq_button_->SetPressed(shown);
  engine::DebugLog(shown ? "Setup: one-page view FAQ shown\n" : "Setup: one-page view FAQ hidden\n");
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

bool COnePageView::faq_shown() const { return faq_popup_ && faq_popup_->visible(); }

}  // namespace frontend
