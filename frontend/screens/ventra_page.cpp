#include "frontend/screens/ventra_page.h"

#include <algorithm>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/board/fan_pixels.h"
#include "frontend/board/hardware_info.h"
#include "frontend/frame.h"
#include "frontend/palette.h"
#include "frontend/screens/attribute_list.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/one_page_view.h"
#include "frontend/screens/ventra_grid.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/owner_events.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using board::FanProfile;

constexpr uint32_t kFanIds[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
constexpr StringId kFanNames[board::kFanCount] = {StringId::CpuFanName, StringId::ChassisFanName};
// The profile buttons from left to right, with the profile each applies and its caption.
constexpr FanProfile kButtonProfiles[board::kFanProfileCount] = {FanProfile::kStandard, FanProfile::kSilent,
                                                                 FanProfile::kTurbo, FanProfile::kFullSpeed,
                                                                 FanProfile::kManual};
constexpr StringId kProfileNames[board::kFanProfileCount] = {StringId::FanStandard, StringId::FanSilent,
                                                             StringId::FanTurbo, StringId::FanFullSpeed,
                                                             StringId::FanManual};

// The page's places on the 1024 x 768 design.
// The band lies between the frame's tab bar and its key legend, and the page's parts keep their places
// inside it: they sit as far below the band's design top as the tab bar reaches past it.
constexpr int32_t kDesignBandTop = 94, kSheetTop = kFrameTabBarBottom - kDesignBandTop;
// The fan list reaches left of its design place (133, 128 wide) up to the divider: a fan's name in a longer
// language ("VENTILATEUR CHA1") reads whole, so that the two fans are told apart.
constexpr DesignBox kBand = {0, kFrameTabBarBottom, 1024, kFrameLegendTop - kFrameTabBarBottom},
                    kTitle = {130, 100, 400, 24}, kHelp = {130, 125, 761, 66},
                    kOptimize = {83, 239, 178, 30}, kRule = {83, 274, 178, 1},
                    kDivider = {269, 230, 2, 390}, kModeRow = {331, 197, 496, 37},
                    kModeSwitch = {303, 8, 188, 25}, kGrid = {304, 233, 546, 289},
                    kEditor = {325, 244, 515, 266}, kFanOffBox = {765, 595, 18, 18},
                    kFanOffCaption = {793, 593, 220, 22}, kSpeedCaption = {856, 218, 160, 20},
                    kSpeedDial = {863, 238, 150, 130}, kSpeedReading = {856, 368, 160, 24},
                    kTemperatureCaption = {856, 400, 160, 20}, kTemperatureDial = {863, 420, 150, 130},
                    kTemperatureReading = {856, 550, 160, 24};
constexpr int32_t kFanListTop = 284, kFanButtonHeight = 29, kProfileLeft = 289, kProfileTop = 570,
                  kProfileWidth = 80, kProfileHeight = 47, kActionTop = 659, kActionWidth = 130,
                  kActionHeight = 35;
constexpr int32_t kProfileX[board::kFanProfileCount] = {0, 83, 168, 253, 338};
constexpr int32_t kUndoX = 303, kApplyX = 627, kExitX = 765;
constexpr uint32_t kTitleFont = 18, kHelpFont = 16, kFanFont = 18, kProfileFont = 14, kCaptionFont = 14,
                   kReadingFont = 16;
// The curve's draggable points: round, white, light blue while the pointer is on them.
constexpr int32_t kPointSize = 21, kPointRadius = 10;
constexpr uint32_t kPointFill = 0xFFFFFFFF, kPointHover = 0xFFBBEBFF, kPointBorder = 0xFF1CECFE;
constexpr uint32_t kDialFace = 0xFFE6E8EA, kDialRim = 0xFF727271;
// The dials' arcs: from bottom left round to bottom right, a tick every tenth of the scale.
constexpr uint32_t kDialStart = 120, kDialEnd = 420;
// The speed dial counts hundreds of revolutions, so that its numbers fit round the face.
constexpr int64_t kRpmPerUnit = 100;
constexpr uint32_t kDialNumberEvery = 2;

FanProfile ProfileOfWord(uint32_t word) {
  return word < board::kFanProfileCount ? FanProfile(word) : FanProfile::kStandard;
}

size_t ButtonOf(FanProfile p) {
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (kButtonProfiles[i] == p) return i;
  return 0;
}

gui::FanProfile ControlProfile(FanProfile p) { return gui::FanProfile(uint32_t(p)); }

void SetEnabled(gui::CControlContainer* control, bool enabled) {
  if (!control) return;
  control->SetState(enabled ? gui::ControlState::Normal : gui::ControlState::Disabled);
  control->widget()->SetAcceptsPointer(enabled);
  control->UpdateStateLook();
}

// The editor's record: the live record with its five curves as pixels of the editor's box.
gui::FanCurveSet PixelRecord(const board::FanCurveSet& record) {
  gui::FanCurveSet set;
  set.SetWord(gui::FanCurveSet::kFanId, record.fan_id);
  set.SetWord(gui::FanCurveSet::kProfile, record.profile);
  set.SetWord(gui::FanCurveSet::kMode, record.mode);
  set.SetWord(gui::FanCurveSet::kFlags, uint32_t(record.fan_off_available) | uint32_t(record.fan_off) << 8);
  for (size_t c = 0; c < board::kCurveCount; c++) {
    board::CurvePixels px =
        board::ToFanCurvePixels(record.curves[c], board::kFanEditorWidth, board::kFanEditorHeight);
    for (size_t i = 0; i < board::kCurvePoints; i++) set.SetPoint(c, i, px.x[i], px.y[i]);
  }
  return set;
}

board::CurvePixels PixelsOfPoints(const std::array<int32_t, 2 * board::kCurvePoints>& points) {
  board::CurvePixels px{};
  for (size_t i = 0; i < board::kCurvePoints; i++)
    px.x[i] = points[i], px.y[i] = points[board::kCurvePoints + i];
  return px;
}

}  // namespace

CVentraPage::CVentraPage(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  Build();
}

CVentraPage::~CVentraPage() {
  Hide();
  if (root_) root_->RemoveFromParent();
}

gui::CPushButtonContainer* CVentraPage::AddButton(gui::CWidget* parent, int32_t x, int32_t y, int32_t w,
                                                  int32_t h, std::u16string_view text, uint32_t font,
                                                  uint64_t owner_value) {
  auto* button = new gui::CPushButtonContainer(parent);
  AttributeList look{{a::kFontSize, uint32_t(geometry_.Y(int32_t(font)))}};
  style::AddButtonLook(look);
  button->SetValueType(gui::ValueType::Text);
  look.ApplyTo(*button);
  button->widget()->SetPosition(geometry_.X(x), geometry_.Y(y));
  button->widget()->SetSize(geometry_.X(w), geometry_.Y(h));
  button->SetValue(gui::TextValue(text));
  button->label()->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  button->SetOwnerValue(owner_value);
  button->SetOwner(this);
  button->widget()->SetEnabled(true);
  button->SetState(gui::ControlState::Normal);
  return button;
}

void CVentraPage::Build() {
  const char* language = engine::CurrentLanguage();
  built_language_ = language ? language : "";
  root_ = new gui::CWidget(gui_.ContentLayer());
  gui::CWidget* root = root_.get();
  root->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root->SetVisible(false);
  auto place = [&](gui::CWidget* w, const DesignBox& box) {
    w->SetPosition(geometry_.X(box.x), geometry_.Y(box.y));
    w->SetSize(geometry_.X(box.width), geometry_.Y(box.height));
  };
  auto panel = [&](gui::CWidget* parent, const DesignBox& box, uint32_t colour) {
    auto* p = new gui::CWidget(parent);
    place(p, box);
    p->SetBackground(colour);
    return p;
  };
  auto caption = [&](const DesignBox& box, uint32_t font, StringId text, gui::HorizontalAlign align) {
    auto* c = new gui::CCaptionContainer(root);
    c->SetValueType(gui::ValueType::Text);
    AttributeList{{a::kFontSize, uint32_t(geometry_.Y(int32_t(font)))},
                  {a::kTextColour, style::kWhite},
                  {a::kDisabledText, style::kDisabled}}
        .ApplyTo(*c);
    place(c->widget(), box);
    c->SetValue(gui::TextValue(OwnText(uint16_t(text))));
    c->label()->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
    c->label()->SetAlignment(align, gui::VerticalAlign::Top);
    return c;
  };
  // The screen below stays in sight, dimmed, above and below the page's band.
  panel(root, {0, 0, int32_t(kDesignWidth), int32_t(kDesignHeight)}, style::kBackdrop)
      ->SetAcceptsPointer(true);
  panel(root, kBand, palette::kPanel);
  // The page's parts, on a sheet moved down with the band.
  auto* sheet = new gui::CWidget(root);
  sheet->SetPosition(0, geometry_.Y(kSheetTop));
  sheet->SetSize(geometry_.X(kDesignWidth), geometry_.Y(int32_t(kDesignHeight) - kSheetTop));
  root = sheet;
  caption(kTitle, kTitleFont, StringId::VentraControl, gui::HorizontalAlign::Left);
  caption(kHelp, kHelpFont, StringId::VentraHelp, gui::HorizontalAlign::Left);

  optimize_ = AddButton(root, kOptimize.x, kOptimize.y, kOptimize.width, kOptimize.height,
                        OwnText(uint16_t(StringId::FanOptimizeAll)), kFanFont,
                        OwnerValue(Control::kButton, uint32_t(Button::kOptimizeAll)));
  panel(root, kRule, style::kRule);
  for (size_t i = 0; i < board::kFanCount; i++)
    fans_[i].button = AddButton(root, kOptimize.x, kFanListTop + int32_t(i) * kFanButtonHeight,
                                kOptimize.width, kFanButtonHeight, OwnText(uint16_t(kFanNames[i])), kFanFont,
                                OwnerValue(Control::kFan, uint32_t(i)));
  panel(root, kDivider, style::kDisabled);

  mode_row_ = new gui::CWidget(root);
  place(mode_row_, kModeRow);
  mode_switch_ = new gui::CToggleSwitchContainer(mode_row_);
  mode_switch_->SetValueType(gui::ValueType::Boolean);
  // Sized first: the captions are laid out over the halves when the attributes arrive.
  place(mode_switch_->widget(), kModeSwitch);
  AttributeList{{a::kTextColour, style::kWhite},
                {a::kFocusedText, style::kWhite},
                {a::kHoverText, style::kAccent},
                {a::kDisabledText, style::kDisabled},
                {a::kCaptionMode, uint32_t(gui::Captions::PwmDc)}}
      .ApplyTo(*mode_switch_);
  mode_switch_->SetOwnerValue(OwnerValue(Control::kModeSwitch, 0));
  mode_switch_->SetOwner(this);
  mode_switch_->widget()->SetEnabled(true);

  grid_ = new CFanGrid(root, OwnText(uint16_t(StringId::FanGridTemperature)),
                       OwnText(uint16_t(StringId::FanGridDuty)));
  place(grid_->widget(), kGrid);
  for (size_t i = 0; i < board::kFanCount; i++) AddEditor(i);

  for (size_t i = 0; i < board::kFanProfileCount; i++)
    profile_buttons_[i] = AddButton(root, kProfileLeft + kProfileX[i], kProfileTop, kProfileWidth,
                                    kProfileHeight, OwnText(uint16_t(kProfileNames[i])), kProfileFont,
                                    OwnerValue(Control::kProfile, uint32_t(kButtonProfiles[i])));
  // Fan off: a small box that is filled while ticked.
  fan_off_ = AddButton(root, kFanOffBox.x, kFanOffBox.y, kFanOffBox.width, kFanOffBox.height, u"",
                       kCaptionFont, OwnerValue(Control::kButton, uint32_t(Button::kFanOff)));
  fan_off_caption_ = caption(kFanOffCaption, kCaptionFont, StringId::FanOff, gui::HorizontalAlign::Left);
  undo_ =
      AddButton(root, kUndoX, kActionTop, kActionWidth, kActionHeight, OwnText(uint16_t(StringId::FanUndo)),
                kCaptionFont, OwnerValue(Control::kButton, uint32_t(Button::kUndo)));
  apply_ =
      AddButton(root, kApplyX, kActionTop, kActionWidth, kActionHeight, OwnText(uint16_t(StringId::FanApply)),
                kCaptionFont, OwnerValue(Control::kButton, uint32_t(Button::kApply)));
  exit_ =
      AddButton(root, kExitX, kActionTop, kActionWidth, kActionHeight, OwnText(uint16_t(StringId::ExitEsc)),
                kCaptionFont, OwnerValue(Control::kButton, uint32_t(Button::kExit)));

  auto dial = [&](const DesignBox& box, double full_scale) {
    auto* face = new CDialFace(root, kDialFace, kDialRim);
    place(face->widget(), box);
    auto* gauge = new gui::CGaugeContainer(face->widget());
    gauge->SetValueType(gui::ValueType::U16);
    AttributeList{{a::kStartAngle, kDialStart}, {a::kEndAngle, kDialEnd}}.ApplyTo(*gauge);
    gauge->SetFullScale(full_scale);
    // Eleven numbers crowd a dial this small: every other one is enough.
    gauge->SetNumberEvery(kDialNumberEvery);
    gauge->widget()->SetSize(geometry_.X(box.width), geometry_.Y(box.height));
    // The reading is written under the dial with its unit.
    gauge->valueLabel()->widget()->SetVisible(false);
    return gauge;
  };
  speed_gauge_ = dial(kSpeedDial, kSpeedScale / kRpmPerUnit);
  caption(kSpeedCaption, kCaptionFont, StringId::FanSpeedDial, gui::HorizontalAlign::Centre);
  speed_reading_ = caption(kSpeedReading, kReadingFont, StringId::FanSpeedDial, gui::HorizontalAlign::Centre);
  temperature_gauge_ = dial(kTemperatureDial, kTemperatureScale);
  caption(kTemperatureCaption, kCaptionFont, StringId::CpuTemperatureDial, gui::HorizontalAlign::Centre);
  temperature_reading_ =
      caption(kTemperatureReading, kReadingFont, StringId::CpuTemperatureDial, gui::HorizontalAlign::Centre);
}

void CVentraPage::AddEditor(size_t fan) {
  auto* editor = new gui::CFanCurveContainer(grid_->widget()->parent());
  editor->widget()->SetPosition(geometry_.X(kEditor.x), geometry_.Y(kEditor.y));
  editor->widget()->SetSize(kEditor.width, kEditor.height);
  // The curve's origin is the points' centre: a point's top-left corner is its value.
  const uint32_t origin = uint32_t(kPointSize / 2);
  AttributeList{{a::kOriginX, origin}, {a::kOriginY, origin}}.ApplyTo(*editor);
  editor->SetMargins(0, 0);
  editor->SetBoxColours(0, 0);
  editor->SetOwnerValue(OwnerValue(Control::kCurve, uint32_t(fan)));
  editor->SetOwner(this);
  for (size_t i = 0; i < board::kCurvePoints; i++) {
    auto* point = new gui::CPushButtonContainer(editor->pointLayer());
    point->SetValueType(gui::ValueType::Text);
    AttributeList{{a::kFill, 1},
                  {a::kBorder, 1},
                  {gui::attribute::kReportHover, 1},
                  {a::kFirstFillColour + 0, kPointFill},
                  {a::kFirstFillColour + 1, style::kAccent},
                  {a::kFirstFillColour + 2, style::kDisabled},
                  {a::kFirstFillColour + 3, kPointHover},
                  {a::kFirstFillColour + 4, kPointHover},
                  {a::kFirstBorderColour + 0, kPointBorder},
                  {a::kFirstBorderColour + 1, style::kWhite},
                  {a::kFirstBorderColour + 3, kPointBorder},
                  {a::kFirstBorderColour + 4, style::kWhite}}
        .ApplyTo(*point);
    point->SetOwnerValue(OwnerValue(Control::kPoint, uint32_t(fan * board::kCurvePoints + i)));
    point->SetOwner(this);
    point->SetCornerRadius(kPointRadius);
    point->SetInset(0);
    point->widget()->SetSize(kPointSize, kPointSize);
    point->SetValue(gui::TextValue(u""));
    point->widget()->SetEnabled(true);
  }
  editor->widget()->SetVisible(false);
  fans_[fan].editor = editor;
}

gui::CControlContainer* CVentraPage::button(Button which) const {
  switch (which) {
    case Button::kOptimizeAll:
      return optimize_;
    case Button::kUndo:
      return undo_;
    case Button::kApply:
      return apply_;
    case Button::kExit:
      return exit_;
    case Button::kFanOff:
      return fan_off_;
  }
  return nullptr;
}

gui::CControlContainer* CVentraPage::profile_button(FanProfile profile) const {
  return profile_buttons_[ButtonOf(profile)];
}

gui::CControlContainer* CVentraPage::mode_switch() const { return mode_switch_; }
bool CVentraPage::mode_switch_shown() const { return mode_row_->visible(); }
bool CVentraPage::mode_switch_on() const { return mode_switch_->on(); }
bool CVentraPage::fan_off_shown() const { return fan_off_->widget()->visible(); }

std::array<uint32_t, 2 * board::kCurvePoints> CVentraPage::EditedPoints() const {
  board::FanCurve curve = board::FromFanCurvePixels(PixelsOfPoints(fans_[fan_].editor->GetPoints()));
  std::array<uint32_t, 2 * board::kCurvePoints> out{};
  for (size_t i = 0; i < board::kCurvePoints; i++)
    out[i] = curve.t[i], out[board::kCurvePoints + i] = curve.d[i];
  return out;
}

void CVentraPage::LoadEditor(size_t fan, bool raise_to_minimum) {
  const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[fan]);
  if (!live) return;
  board::FanCurveSet record = *live;
  if (raise_to_minimum) {
    board::FanCurve& manual = record.curve(board::FanCurveIndex::kManual);
    for (size_t i = 0; i < board::kCurvePoints; i++) {
      if (manual.t[i] < record.min_temperature) manual.t[i] = record.min_temperature;
      if (manual.d[i] < record.min_duty) manual.d[i] = record.min_duty;
    }
    manual.d[board::kCurvePoints - 1] = board::PercentToDuty(100);
  }
  record.mode = fans_[fan].mode;
  gui::FanCurveSet pixels = PixelRecord(record);
  std::array<uint8_t, gui::FanCurveSet::kBytes> bytes = pixels.Bytes();
  gui::AttributeEntry curves{a::kFanCurves, bytes};
  gui::CFanCurveContainer* editor = fans_[fan].editor;
  editor->ApplyAttributes({&curves, 1});
  // The points start on the committed manual curve.
  const board::FanCurve& manual = record.curve(board::FanCurveIndex::kManual);
  for (size_t i = 0; i < board::kCurvePoints; i++) {
    int32_t x = 0, y = 0;
    board::FanPointPosition(manual.t[i], manual.d[i], &x, &y);
    if (gui::CWidget* p = editor->pointLayout()->point(i)) p->SetPosition(x, y);
  }
  editor->SetProfile(ControlProfile(ProfileOfWord(record.profile)));
  editor->RevertPoints();
}

void CVentraPage::Show() {
  if (shown_) return;
  // The texts are those of the language the page was built in: one chosen since then builds it anew.
  const char* language = engine::CurrentLanguage();
  if (built_language_ != (language ? language : "")) Rebuild();
  board::BuildFanTable();
  if (one_page_view_) one_page_view_->RefreshFanGraph();
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    fans_[i].mode = live ? live->mode : board::kFanMode0;
    LoadEditor(i, false);
    if (live && live->fan_off) fans_[i].editor->SetFanOff(true);
  }
  // The screen below keeps its focus chain for when the page is left; the page's keys come through OnAction.
  gui::CFocusManager& focus = gui_.focus();
  saved_chain_.Take(focus);
  root_->SetVisible(true);
  root_->BringToFront();
  shown_ = true;
  gui_.application().AddPeriodicTimer(this, kSpeedRefreshMs);
  for (gui::CControlContainer* control : ChainControls())
    focus.Add(control->widget(), gui::FocusState::Disabled);
  SelectFan(0);
  engine::DebugLog("Setup: Ventra page shown\n");
  LogCurves();
}

void CVentraPage::Rebuild() {
  if (root_) root_->RemoveFromParent();
  root_ = nullptr;
  for (Fan& fan : fans_) fan = Fan{};
  shown_rpm_.clear();
  shown_degrees_.clear();
  panel_active_ = true;
  Build();
}

void CVentraPage::Hide() {
  if (!shown_) return;
  gui_.application().RemovePeriodicTimer(this);
  gui_.application().CancelPointerInput();
  fans_[fan_].editor->HidePointTooltip();
  root_->SetVisible(false);
  shown_ = false;
  saved_chain_.GiveBack(gui_.focus());
  engine::DebugLog("Setup: Ventra page left\n");
}

void CVentraPage::LogCurves() const {
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    if (!live) continue;
    const board::FanCurve& m = live->curve(board::FanCurveIndex::kManual);
    engine::DebugLog("Setup: Ventra fan %d profile %d manual curve %d/%d %d/%d %d/%d\n", int(kFanIds[i]),
                     int(live->profile), int(m.t[1]), int(m.d[1]), int(m.t[2]), int(m.d[2]), int(m.t[3]),
                     int(m.d[3]));
  }
}

bool CVentraPage::OnAction(gui::ActionCode action) {
  if (!shown_) return false;
  uint16_t scan = gui_.application().LastKey().scan_code;
  if (scan == efi::scan::kF6 || action == gui::action::kEscape) {
    Hide();
  } else if (action == gui::action::kTab || action == gui::action::kDown || action == gui::action::kRight) {
    MoveFocus(1);
  } else if (action == gui::action::kShiftTab || action == gui::action::kUp || action == gui::action::kLeft) {
    MoveFocus(-1);
  } else if (action == gui::action::kEnter) {
    // The focused control took Enter from the focus chain already.
  } else {
    return false;
  }
  return true;
}

void CVentraPage::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  if (!shown_) return;
  auto kind = Control(owner_value >> 32);
  auto index = uint32_t(owner_value);
  if (kind == Control::kPoint) return OnPointEvent(index, code);
  // The pointer moves the focus too: on a fan button the right-hand panel rests.
  if (code == gui::owner_event::kFocusGained) return SetPanelActive(kind != Control::kFan);
  if (kind == Control::kModeSwitch) {
    // The switch asks for its other value; it changes only when the page binds it.
    if (code != gui::owner_event::kChosen) return;
    SwitchMode(!mode_switch_->on());
    return;
  }
  if (code != gui::owner_event::kChosen) return;
  switch (kind) {
    case Control::kFan:
      if (index < board::kFanCount) SelectFan(index);
      break;
    case Control::kProfile:
      if (index < board::kFanProfileCount) PressProfile(FanProfile(index));
      break;
    case Control::kCurve:
      if (index == fan_) UpdateUndoApply();
      break;
    case Control::kButton:
      switch (Button(index)) {
        case Button::kOptimizeAll:
          OptimizeAll();
          break;
        case Button::kUndo:
          Undo();
          break;
        case Button::kApply:
          ApplyChanges();
          break;
        case Button::kExit:
          Hide();
          break;
        case Button::kFanOff:
          ToggleFanOff();
          break;
      }
      break;
    default:
      break;
  }
}

void CVentraPage::SelectFan(size_t fan) {
  fans_[fan_].editor->HidePointTooltip();
  fan_ = fan;
  for (size_t i = 0; i < board::kFanCount; i++) fans_[i].editor->widget()->SetVisible(i == fan_);
  fans_[fan_].editor->widget()->BringToFront();
  profile_ = ProfileOfWord(uint32_t(fans_[fan_].editor->profile()));
  fan_off_ticked_ = fans_[fan_].editor->fanOff();
  SetUpModeSwitch();
  UpdateFanOffOption();
  UpdateUndoApply();
  MarkSelected();
  FocusControl(profile_button(profile_));
  engine::DebugLog("Setup: Ventra fan %d chosen\n", int(kFanIds[fan_]));
  Tick();
}

void CVentraPage::SetUpModeSwitch() {
  uint32_t mode = fans_[fan_].mode;
  bool shown = mode != board::kFanModeFixed;
  mode_row_->SetVisible(shown);
  if (shown) mode_switch_->SetValue({uint8_t(mode == board::kFanMode0 ? 1 : 0)});
}

void CVentraPage::UpdateFanOffOption() {
  bool offered = fans_[fan_].editor->curves().word(gui::FanCurveSet::kFlags) & 0xFF;
  fan_off_->widget()->SetVisible(offered);
  fan_off_caption_->widget()->SetVisible(offered);
  if (!offered) return;
  bool enabled = profile_ == FanProfile::kManual && panel_active_;
  SetEnabled(fan_off_, enabled);
  fan_off_caption_->SetState(enabled ? gui::ControlState::Normal : gui::ControlState::Disabled);
  fan_off_caption_->UpdateStateLook();
  // Ticked shows as a filled box.
  AttributeList{{a::kFirstFillColour + 0, fan_off_ticked_ ? style::kAccentFill : style::kClearFill},
                {a::kFirstFillColour + 2, fan_off_ticked_ ? style::kDisabled : style::kClearFill}}
      .ApplyTo(*fan_off_);
  fan_off_->UpdateStateLook();
}

void CVentraPage::UpdateUndoApply() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  bool differ = false;
  if (profile_ == FanProfile::kManual && editor->changed()) {
    board::FanCurve now = board::FromFanCurvePixels(PixelsOfPoints(editor->GetPoints()));
    board::CurvePixels committed{};
    for (size_t i = 0; i < board::kCurvePoints; i++)
      committed.x[i] = editor->curves().T(gui::FanCurveSet::kManualCurve, i),
      committed.y[i] = editor->curves().D(gui::FanCurveSet::kManualCurve, i);
    board::FanCurve before = board::FromFanCurvePixels(committed);
    for (size_t i = 0; i < board::kCurvePoints; i++)
      differ = differ || now.t[i] != before.t[i] || now.d[i] != before.d[i];
    differ = differ || editor->fanOff() != editor->curves().FanOff();
  }
  SetUndoApplyEnabled(differ);
}

void CVentraPage::SetUndoApplyEnabled(bool enabled) {
  undo_apply_enabled_ = enabled;
  SetEnabled(undo_, enabled && panel_active_);
  SetEnabled(apply_, enabled && panel_active_);
  UpdateChain();
}

void CVentraPage::MarkSelected() {
  // The current fan and its profile in use read in the accent colour; the focus is the filled button.
  auto mark = [](gui::CPushButtonContainer* button, bool selected) {
    button->SetTextColour(gui::Look::Normal, selected ? style::kAccent : style::kWhite);
    button->UpdateStateLook();
  };
  for (size_t i = 0; i < board::kFanCount; i++) mark(fans_[i].button, i == fan_);
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    mark(profile_buttons_[i], kButtonProfiles[i] == profile_);
}

std::vector<gui::CControlContainer*> CVentraPage::ChainControls() const {
  std::vector<gui::CControlContainer*> chain = {optimize_};
  for (const Fan& f : fans_) chain.push_back(f.button);
  chain.push_back(mode_switch_);
  for (const Fan& f : fans_)
    for (size_t i = 0; i < board::kCurvePoints; i++)
      if (gui::CWidget* p = f.editor->pointLayout()->point(i))
        if (gui::CContainer* c = p->container())
          if (gui::CControlContainer* control = c->AsControl()) chain.push_back(control);
  for (gui::CPushButtonContainer* b : profile_buttons_) chain.push_back(b);
  for (gui::CControlContainer* b :
       {static_cast<gui::CControlContainer*>(fan_off_), static_cast<gui::CControlContainer*>(undo_),
        static_cast<gui::CControlContainer*>(apply_), static_cast<gui::CControlContainer*>(exit_)})
    chain.push_back(b);
  return chain;
}

bool CVentraPage::Reachable(gui::CControlContainer* control) const {
  if (control == mode_switch_) return mode_row_->visible();
  if (control == fan_off_) return fan_off_->widget()->visible() && profile_ == FanProfile::kManual;
  if (control == undo_ || control == apply_) return undo_apply_enabled_;
  // A curve point: one of the current editor's shown points.
  gui::CWidget* w = control->widget();
  for (size_t i = 0; i < board::kFanCount; i++)
    if (w->parent() == fans_[i].editor->pointLayer()) return i == fan_ && w->visible();
  return true;
}

std::vector<gui::CControlContainer*> CVentraPage::FocusChain() const {
  std::vector<gui::CControlContainer*> chain;
  for (gui::CControlContainer* control : ChainControls())
    if (Reachable(control)) chain.push_back(control);
  return chain;
}

gui::CControlContainer* CVentraPage::focused() const {
  gui::CWidget* w = gui_.focus().current();
  gui::CContainer* c = w ? w->container() : nullptr;
  return c ? c->AsControl() : nullptr;
}

void CVentraPage::UpdateChain() {
  if (!shown_) return;
  gui::CFocusManager& focus = gui_.focus();
  for (gui::CControlContainer* control : ChainControls())
    focus.Add(control->widget(), Reachable(control) ? gui::FocusState::Enabled : gui::FocusState::Disabled);
  gui::CControlContainer* now = focused();
  if (now && !Reachable(now)) FocusControl(profile_button(profile_));
}

void CVentraPage::MoveFocus(int32_t step) {
  gui::CFocusManager& focus = gui_.focus();
  gui::CWidget* next = focus.Find(step > 0 ? gui::Navigate::Next : gui::Navigate::Previous);
  // Round the ends of the chain.
  if (!next) next = focus.Find(step > 0 ? gui::Navigate::OldestEnabled : gui::Navigate::NewestEnabled);
  gui::CContainer* c = next ? next->container() : nullptr;
  if (c && c->AsControl()) FocusControl(c->AsControl());
}

void CVentraPage::FocusControl(gui::CControlContainer* control) {
  if (!control || !shown_) return;
  bool on_fan = false;
  for (const Fan& f : fans_) on_fan = on_fan || f.button == control;
  SetPanelActive(!on_fan);
  gui_.focus().SetFocus(control->widget());
  if (focused() == control) engine::DebugLog("Setup: Ventra focus %a\n", FocusName(control).c_str());
}

std::string CVentraPage::FocusName(gui::CControlContainer* control) const {
  static constexpr const char* kFanNamesAscii[board::kFanCount] = {"CPU FAN", "CHA1 FAN"};
  static constexpr const char* kProfileNamesAscii[board::kFanProfileCount] = {"Standard", "Silent", "Turbo",
                                                                              "Full Speed", "Manual"};
  if (control == optimize_) return "Optimize All";
  if (control == mode_switch_) return "mode switch";
  if (control == fan_off_) return "Fan off";
  if (control == undo_) return "Undo";
  if (control == apply_) return "Apply";
  if (control == exit_) return "Exit";
  for (size_t i = 0; i < board::kFanCount; i++) {
    if (control == fans_[i].button) return kFanNamesAscii[i];
    for (size_t p = 0; p < board::kCurvePoints; p++)
      if (control->widget() == fans_[i].editor->pointLayout()->point(p))
        return std::string("point ") + char('0' + p);
  }
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (control == profile_buttons_[i]) return kProfileNamesAscii[i];
  return "?";
}

void CVentraPage::SetPanelActive(bool active) {
  if (panel_active_ == active) return;
  panel_active_ = active;
  // While the fans are being chosen the profiles, the mode switch, the points and the actions rest.
  for (gui::CPushButtonContainer* b : profile_buttons_) SetEnabled(b, active);
  SetEnabled(mode_switch_, active);
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  // Only the points shown: a control's state also shows or hides it.
  for (size_t i = 1; i + 1 < board::kCurvePoints; i++)
    if (gui::CWidget* p = editor->pointLayout()->point(i); p && p->visible())
      if (gui::CContainer* c = p->container())
        if (gui::CControlContainer* point = c->AsControl()) SetEnabled(point, active);
  SetEnabled(undo_, active && undo_apply_enabled_);
  SetEnabled(apply_, active && undo_apply_enabled_);
  UpdateFanOffOption();
  grid_->SetResting(!active);
}

void CVentraPage::OnPointEvent(uint32_t index, uint32_t code) {
  size_t fan = index / board::kCurvePoints, i = index % board::kCurvePoints;
  if (fan != fan_) return;
  gui::CFanCurveContainer* editor = fans_[fan].editor;
  gui::CWidget* point = editor->pointLayout()->point(i);
  using Anchor = gui::CFanCurveContainer::TooltipAnchor;
  switch (code) {
    case gui::owner_event::kPointerIntoButton:
      editor->ShowPointTooltip(point, Anchor::Pointer);
      break;
    case gui::owner_event::kFocusGained:
      SetPanelActive(true);
      editor->ShowPointTooltip(point, Anchor::Point);
      break;
    case gui::owner_event::kPointerOutOfButton:
    case gui::owner_event::kFocusLost:
      editor->HidePointTooltip();
      break;
    default:
      break;
  }
}

void CVentraPage::PressProfile(FanProfile profile) {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  if (profile == FanProfile::kManual) {
    // Manual starts from the fan's stored manual curve in its current mode.
    board::SelectFanTemplate(kFanIds[fan_], fans_[fan_].mode);
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[fan_]);
    if (live) {
      board::CurvePixels px = board::ToFanCurvePixels(live->curve(board::FanCurveIndex::kManual),
                                                      board::kFanEditorWidth, board::kFanEditorHeight);
      for (size_t i = 0; i < board::kCurvePoints; i++)
        if (gui::CWidget* p = editor->pointLayout()->point(i)) p->SetPosition(px.x[i], px.y[i]);
    }
  }
  profile_ = profile;
  editor->SetProfile(ControlProfile(profile));
  fan_off_ticked_ = editor->fanOff();
  UpdateFanOffOption();
  UpdateUndoApply();
  MarkSelected();
  ApplyCurrentFan();
}

void CVentraPage::SwitchMode(bool on) {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  uint32_t mode = board::kFanMode1;
  if (on) {
    mode = board::kFanMode0;
    if (editor->fanOff()) editor->SetFanOff(false);
    fan_off_ticked_ = false;
  }
  board::SelectFanTemplate(kFanIds[fan_], mode);
  fans_[fan_].mode = mode;
  bool fan_off = editor->fanOff();
  LoadEditor(fan_, true);
  editor->SetProfile(ControlProfile(profile_));
  if (fan_off) editor->SetFanOff(true);
  SetUpModeSwitch();
  UpdateFanOffOption();
  UpdateUndoApply();
  ApplyCurrentFan();
}

void CVentraPage::ToggleFanOff() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  fan_off_ticked_ = !fan_off_ticked_;
  editor->SetFanOff(fan_off_ticked_);
  UpdateFanOffOption();
  SetUndoApplyEnabled(true);
}

void CVentraPage::ApplyCurrentFan() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  std::array<uint32_t, 2 * board::kCurvePoints> points = EditedPoints();
  editor->widget()->RequestRender();
  board::ApplyFanMode(kFanIds[fan_], profile_, points.data(), fans_[fan_].mode, editor->fanOff() ? 1 : 0);
  RefreshViewBelow();
  engine::DebugLog("Setup: Ventra applied profile %d to fan %d\n", int(profile_), int(kFanIds[fan_]));
  LogCurves();
  Tick();
}

void CVentraPage::ApplyChanges() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  if (profile_ == FanProfile::kManual) editor->CommitPoints();
  ApplyCurrentFan();
  FocusControl(profile_button(profile_));
  SetUndoApplyEnabled(false);
}

void CVentraPage::Undo() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  if (profile_ == FanProfile::kManual) editor->RevertPoints();
  fan_off_ticked_ = editor->fanOff();
  editor->widget()->RequestRender();
  FocusControl(profile_button(profile_));
  UpdateFanOffOption();
  SetUndoApplyEnabled(false);
  engine::DebugLog("Setup: Ventra undo on fan %d\n", int(kFanIds[fan_]));
}

void CVentraPage::OptimizeAll() {
  // The board's fan tuning runs on this signal; the table is then built from what it left.
  efi::Handle handle = nullptr;
  efi::Ignore(platform::Boot().InstallProtocolInterface(&handle, &efi::kFanOptimizeSignalGuid,
                                                        efi::InterfaceType::Native, nullptr));
  board::BuildFanTable();
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    if (!live) continue;
    fans_[i].mode = live->mode;
    LoadEditor(i, true);
    if (live->fan_off) fans_[i].editor->SetFanOff(true);
  }
  RefreshViewBelow();
  engine::DebugLog("Setup: Ventra optimized all fans\n");
  SelectFan(fan_);
}

void CVentraPage::RefreshViewBelow() {
  if (!one_page_view_) return;
  one_page_view_->RefreshFanGraph();
  const board::FanCurveSet* cpu = board::LiveFanRecord(kFanIds[0]);
  const board::FanCurveSet* chassis = board::LiveFanRecord(kFanIds[1]);
  engine::DebugLog("Setup: Ventra refreshed the one-page view, profiles %d/%d\n", cpu ? int(cpu->profile) : -1,
                   chassis ? int(chassis->profile) : -1);
}

void CVentraPage::Tick() {
  board::HwText text;
  uint32_t item =
      fan_ == 0 ? uint32_t(board::HwItem::kCpuFanSpeed) : uint32_t(board::HwItem::kChassisFanSpeed);
  int64_t rpm = 0;
  if (!board::GetHwInfoItemText(item, &text, &rpm)) {
    // Without the setup's fan variables the reading comes straight from the sensors.
    rpm = board::GetHwValue(fan_ == 0 ? uint32_t(board::HwValue::kCpuFanSpeed)
                                      : uint32_t(board::HwValue::kChassisFanSpeed));
  }
  int64_t celsius = board::GetHwValue(uint32_t(board::HwValue::kCpuTemperature));
  auto clamp = [](int64_t v, double top) {
    return uint16_t(v < 0 ? 0 : v > int64_t(top) ? int64_t(top) : v);
  };
  uint16_t speed = clamp(rpm / kRpmPerUnit, kSpeedScale / kRpmPerUnit),
           degrees = clamp(celsius, kTemperatureScale);
  auto show = [](gui::CGaugeContainer* gauge, uint16_t value) {
    const std::vector<uint8_t>& now = gauge->value();
    if (now.size() != sizeof(uint16_t) || platform::ByteReader(now).U16() != value)
      gauge->SetValue({uint8_t(value), uint8_t(value >> 8)});
  };
  show(speed_gauge_, speed);
  show(temperature_gauge_, degrees);
  // The texts change only with the reading: an unchanged one repaints nothing.
  std::u16string rpm_text = rpm > 0 ? gui::SignedToDecimal(rpm) + u" RPM" : u"N/A";
  std::u16string degrees_text = gui::SignedToDecimal(celsius) + u"\u00B0C";
  if (rpm_text != shown_rpm_) {
    speed_reading_->SetValue(gui::TextValue(shown_rpm_ = rpm_text));
    engine::DebugLog("Setup: Ventra fan %d reads %d RPM\n", int(kFanIds[fan_]), int(rpm));
  }
  if (degrees_text != shown_degrees_)
    temperature_reading_->SetValue(gui::TextValue(shown_degrees_ = degrees_text));
}

}  // namespace frontend
