#include "frontend/screens/one_page_view.h"

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/hardware_info.h"
#include "gui/toolkit/text/text_label.h"
#include "textui/text_routines.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kBand = 0xFF17202A, kPanel = 0xFF151B22, kText = 0xFFE6ECF2,
                          kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0, kWarning = 0xFFF0A040;
}

using board::HwItem;
constexpr int32_t kTitleSize = 15, kValueSize = 13, kBigSize = 24, kLineHeight = 22;
constexpr const char16_t* kTuningNames[board::kOcModeCount] = {u"Quiet", u"Performance", u"Energy Saving",
                                                               u"Customized"};

}  // namespace

COnePageView::COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  root_ = new gui::CWidget(gui_.ContentLayer());
  gui::CWidget* root = root_.get();
  root->SetPosition(0, 0);
  root->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root->SetBackground(colour::kBackdrop);
  root->SetVisible(false);

  gui::CWidget* header = Panel(root, 0, 0, 1024, 70, colour::kBand);
  Label(header, 24, 0, 500, 70, 24, colour::kText, u"One Page Overview");

  gui::CWidget* info = Panel(root, 16, 82, 330, 140, colour::kPanel);
  Label(info, 12, 6, 300, 26, kTitleSize, colour::kAccent, u"Information");
  AddValue(info, 12, 34, 310, kLineHeight, kValueSize, uint32_t(HwItem::kBiosLine));
  AddValue(info, 12, 56, 310, 2 * kLineHeight, kValueSize, uint32_t(HwItem::kProcessorName));
  AddValue(info, 12, 92, 310, kLineHeight, kValueSize, uint32_t(HwItem::kProcessorClock), u"Speed: ");
  AddValue(info, 12, 114, 310, kLineHeight, kValueSize, uint32_t(HwItem::kMemorySummary), u"Memory: ");

  gui::CWidget* cpu = Panel(root, 358, 82, 150, 140, colour::kPanel);
  Label(cpu, 12, 6, 136, 26, kTitleSize, colour::kAccent, u"CPU Temperature");
  cpu_temperature_ = AddValue(cpu, 12, 50, 136, 48, 32, uint32_t(HwItem::kCpuTemperature));

  gui::CWidget* volts = Panel(root, 520, 82, 220, 140, colour::kPanel);
  Label(volts, 12, 6, 204, 24, kTitleSize, colour::kAccent, u"VDDCR CPU Voltage");
  rotating_.push_back(AddValue(volts, 12, 30, 204, 34, kBigSize, uint32_t(HwItem::kCpuVoltage)));
  Label(volts, 12, 70, 204, 24, kTitleSize, colour::kAccent, u"Motherboard Temperature");
  rotating_.push_back(AddValue(volts, 12, 96, 204, 34, kBigSize, uint32_t(HwItem::kBoardTemperature)));

  gui::CWidget* dram = Panel(root, 16, 234, 356, 196, colour::kPanel);
  Label(dram, 12, 6, 330, 26, kTitleSize, colour::kAccent, u"DRAM Status");
  for (uint32_t slot = 0; slot < board::kDimmSlotCount; slot++) {
    board::HwText text;
    board::GetDimmText(slot, &text);
    size_t v = AddValue(dram, 12, 36 + int32_t(slot) * kLineHeight, 336, kLineHeight, kValueSize, kStatic);
    SetValue(values_[v], text.text);
  }

  gui::CWidget* sata = Panel(root, 384, 234, 356, 196, colour::kPanel);
  Label(sata, 12, 6, 330, 26, kTitleSize, colour::kAccent, u"SATA Information");
  for (uint32_t line = 0; line < board::kStorageLineCount; line++) {
    size_t v = AddValue(sata, 12, 36 + int32_t(line) * kLineHeight, 336, kLineHeight, kValueSize, kStatic);
    SetValue(values_[v], board::GetStorageLine(line));
  }

  gui::CWidget* fans = Panel(root, 16, 442, 724, 150, colour::kPanel);
  Label(fans, 12, 6, 300, 26, kTitleSize, colour::kAccent, u"FAN Profile");
  Label(fans, 12, 40, 140, kLineHeight + 4, 14, colour::kDimText, u"CPU FAN");
  rotating_.insert(rotating_.begin(),
                   AddValue(fans, 160, 40, 200, kLineHeight + 4, 14, uint32_t(HwItem::kCpuFanSpeed)));
  Label(fans, 12, 70, 140, kLineHeight + 4, 14, colour::kDimText, u"CHA1 FAN");
  rotating_.insert(rotating_.begin() + 1,
                   AddValue(fans, 160, 70, 200, kLineHeight + 4, 14, uint32_t(HwItem::kChassisFanSpeed)));
  fan_profiles_[0] = AddValue(fans, 380, 40, 330, kLineHeight + 4, 14, kStatic, u"Profile: ");
  fan_profiles_[1] = AddValue(fans, 380, 70, 330, kLineHeight + 4, 14, kStatic, u"Profile: ");

  gui::CWidget* tuning = Panel(root, 752, 82, 256, 510, colour::kPanel);
  Label(tuning, 12, 6, 240, 26, kTitleSize, colour::kAccent, u"Pim System Tuning");
  gui::CTextLabel* note = Label(tuning, 12, 34, 232, 80, 13, colour::kDimText,
                                u"Click the icon below to apply a pre-configured profile for improved system "
                                u"performance or energy savings.");
  note->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  Label(tuning, 12, 124, 232, 22, 13, colour::kDimText, u"Current profile");
  size_t profile = AddValue(tuning, 12, 148, 232, 30, 18, kStatic);
  uint8_t mode = 0, count = 0;
  if (!efi::IsError(board::GetOcModeSetting(&mode, &count)) && mode < board::kOcModeCount)
    SetValue(values_[profile], kTuningNames[mode]);

  gui::CWidget* legend = Panel(root, 0, 708, 1024, 60, colour::kBand);
  Label(legend, 24, 0, 976, 60, 15, colour::kDimText,
        u"Default(F5)      Save & Exit(F10)      Advanced Mode(F7)      Ventra Control(F6)");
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

size_t COnePageView::AddValue(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                              uint32_t item, std::u16string_view prefix) {
  gui::CTextLabel* label = Label(parent, x, y, w, h, size, colour::kText, u"N/A");
  if (h > 2 * geometry_.Y(size)) label->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  values_.push_back({label, item, std::u16string(prefix), u"N/A"});
  return values_.size() - 1;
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
  if (board::GetHwInfoItemText(value.item, &text, nullptr)) SetValue(value, text.text);
}

void COnePageView::RefreshAll() {
  for (size_t i = 0; i < values_.size(); i++) RefreshItem(i);
}

void COnePageView::Show() {
  if (shown_) return;
  board::BuildFanTable();
  RefreshAll();
  static constexpr const char16_t* kProfileNames[board::kFanProfileCount] = {u"Standard", u"Silent", u"Turbo",
                                                                             u"Manual", u"Full Speed"};
  const uint32_t fan_ids[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* record = board::LiveFanRecord(fan_ids[i]);
    if (record && record->profile < board::kFanProfileCount)
      SetValue(values_[fan_profiles_[i]], kProfileNames[record->profile]);
  }
  root_->SetVisible(true);
  root_->BringToFront();
  position_ = 0;
  gui_.application().AddPeriodicTimer(this, kStepMs);
  shown_ = true;
  engine::DebugLog("Setup: one-page view shown\n");
}

void COnePageView::Hide() {
  if (!shown_) return;
  gui_.application().RemovePeriodicTimer(this);
  root_->SetVisible(false);
  shown_ = false;
  engine::DebugLog("Setup: one-page view left\n");
}

void COnePageView::Tick() {
  // One rotating reading per step; after each round the CPU temperature as well.
  if (position_ >= kRotatingReadings || position_ >= rotating_.size()) position_ = 0;
  RefreshItem(rotating_[position_]);
  if (++position_ == kRotatingReadings) RefreshItem(cpu_temperature_);
}

}  // namespace frontend
