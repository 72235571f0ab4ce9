#include "frontend/screens/ventra_page.h"

#include <cairo.h>

#include "engine/core/debug_print.h"
#include "frontend/board/fan_pixels.h"
#include "frontend/board/hardware_info.h"
#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/core/container.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kBand = 0xFF17202A, kPanel = 0xFF151B22, kText = 0xFFE6ECF2,
                          kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0, kSelected = 0xFF2E6DB4,
                          kGrid = 0xFF26313D;
}

constexpr uint32_t kFanIds[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
constexpr const char16_t* kFanNames[board::kFanCount] = {u"CPU FAN", u"CHA1 FAN"};
// The profile buttons in their order on the page, with the profile each applies.
constexpr board::FanProfile kButtonProfiles[board::kFanProfileCount] = {
    board::FanProfile::kStandard, board::FanProfile::kSilent, board::FanProfile::kTurbo,
    board::FanProfile::kFullSpeed, board::FanProfile::kManual};
constexpr const char16_t* kButtonNames[board::kFanProfileCount] = {u"Standard", u"Silent", u"Turbo",
                                                                   u"Full Speed", u"Manual"};
constexpr int32_t kCurveX = 300, kCurveY = 200, kGridLines = 5;

size_t ButtonOf(board::FanProfile p) {
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (kButtonProfiles[i] == p) return i;
  return 0;
}

}  // namespace

// The chosen profile's curve over a grid of 0 to 100 degrees and 0 to 100 % duty.
class CFanCurveView : public gui::CContainer {
 public:
  explicit CFanCurveView(gui::CWidget* parent) : CContainer(parent) { widget()->SetNeedsRender(true); }
  void SetCurve(const board::FanCurve& curve) {
    curve_ = curve;
    widget()->RequestRender();
  }
  void Draw(cairo_t* canvas) override {
    // The plot keeps a margin, so that a curve along an edge stays in sight.
    constexpr int32_t kMargin = 8;
    int32_t w = widget()->width() - 2 * kMargin, h = widget()->height() - 2 * kMargin;
    auto rgb = [&](uint32_t c) {
      cairo_set_source_rgb(canvas, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    };
    rgb(colour::kPanel);
    cairo_paint(canvas);
    cairo_translate(canvas, kMargin, kMargin);
    rgb(colour::kGrid);
    cairo_set_line_width(canvas, 1);
    for (int i = 0; i <= kGridLines; i++) {
      double x = 0.5 + double(w - 1) * i / kGridLines, y = 0.5 + double(h - 1) * i / kGridLines;
      cairo_move_to(canvas, x, 0);
      cairo_line_to(canvas, x, h);
      cairo_move_to(canvas, 0, y);
      cairo_line_to(canvas, w, y);
    }
    cairo_stroke(canvas);
    board::CurvePixels px = board::ToFanCurvePixels(curve_, uint32_t(w), uint32_t(h));
    rgb(colour::kAccent);
    cairo_set_line_width(canvas, 3);
    cairo_move_to(canvas, 0, px.y[0]);
    for (size_t i = 0; i < board::kCurvePoints; i++) cairo_line_to(canvas, px.x[i], px.y[i]);
    cairo_line_to(canvas, w, px.y[board::kCurvePoints - 1]);
    cairo_stroke(canvas);
    for (size_t i = 0; i < board::kCurvePoints; i++) {
      cairo_arc(canvas, px.x[i], px.y[i], 5, 0, 6.2832);
      cairo_fill(canvas);
    }
  }

 private:
  board::FanCurve curve_{};
};

CVentraPage::CVentraPage(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  root_ = new gui::CWidget(gui_.ContentLayer());
  gui::CWidget* root = root_.get();
  root->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root->SetBackground(colour::kBackdrop);
  root->SetVisible(false);
  auto place = [&](gui::CWidget* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    w->SetPosition(geometry_.X(x), geometry_.Y(y));
    w->SetSize(geometry_.X(width), geometry_.Y(height));
  };
  auto label = [&](gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                   uint32_t fg, std::u16string_view text) {
    auto* l = new gui::CTextLabel(parent);
    l->SetText(text);
    l->SetFontSize(geometry_.Y(size));
    l->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
    l->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
    place(l->widget(), x, y, w, h);
    l->widget()->SetForeground(fg);
    return l;
  };
  auto panel = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bg) {
    auto* p = new gui::CWidget(root);
    place(p, x, y, w, h);
    p->SetBackground(bg);
    return p;
  };
  gui::CWidget* header = panel(0, 0, 1024, 70, colour::kBand);
  label(header, 24, 0, 400, 70, 24, colour::kText, u"Ventra Control");
  gui::CWidget* help = panel(0, 82, 1024, 60, colour::kBackdrop);
  label(help, 24, 0, 980, 60, 14, colour::kDimText,
        u"Select your target fan and then choose one of its profiles: Standard, Silent, Turbo, Full Speed or "
        u"Manual.");
  gui::CWidget* fans = panel(24, 150, 240, 500, colour::kPanel);
  label(fans, 16, 10, 200, 30, 16, colour::kAccent, u"Fans");
  for (size_t i = 0; i < board::kFanCount; i++) {
    fan_labels_[i] = label(fans, 8, 50 + int32_t(i) * 40, 224, 34, 18, colour::kText, kFanNames[i]);
    fan_labels_[i]->SetInsets(geometry_.X(10), 0);
  }
  gui::CWidget* area = panel(kCurveX - 20, 150, 720, 500, colour::kPanel);
  curve_ = new CFanCurveView(area);
  place(curve_->widget(), 20, 40, int32_t(board::kFanEditorWidth), int32_t(board::kFanEditorHeight));
  label(area, 20, 6, 400, 30, 16, colour::kAccent, u"Fan curve (0-100 \u00B0C, 0-100 %)");
  speed_ = label(area, 540, 40, 170, 30, 16, colour::kText, u"N/A");
  label(area, 540, 70, 170, 24, 13, colour::kDimText, u"Fan speed");
  for (size_t i = 0; i < board::kFanProfileCount; i++) {
    profile_labels_[i] = label(area, 20 + int32_t(i) * 100, 310, 94, 40, 15, colour::kText, kButtonNames[i]);
    profile_labels_[i]->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  }
  status_ = label(area, 20, 380, 680, 30, 14, colour::kDimText, u"");
  gui::CWidget* legend = panel(0, 708, 1024, 60, colour::kBand);
  label(legend, 24, 0, 976, 60, 15, colour::kDimText,
        u"Up/Down: Select Fan    Left/Right: Select Profile    Enter: Apply    Exit (ESC)");
}

CVentraPage::~CVentraPage() {
  Hide();
  if (root_) root_->RemoveFromParent();
}

void CVentraPage::Show() {
  if (shown_) return;
  board::BuildFanTable();
  root_->SetVisible(true);
  root_->BringToFront();
  shown_ = true;
  gui_.application().AddPeriodicTimer(this, kSpeedRefreshMs);
  SelectFan(fan_);
  engine::DebugLog("Setup: Ventra page shown\n");
}

void CVentraPage::Hide() {
  if (!shown_) return;
  gui_.application().RemovePeriodicTimer(this);
  root_->SetVisible(false);
  shown_ = false;
  engine::DebugLog("Setup: Ventra page left\n");
}

bool CVentraPage::OnAction(gui::ActionCode action) {
  uint16_t scan = gui_.application().LastKey().scan_code;
  if (!shown_) return false;
  if (scan == efi::scan::kF6 || action == gui::action::kEscape) {
    Hide();
  } else if (action == gui::action::kUp || action == gui::action::kDown) {
    SelectFan(action == gui::action::kUp ? (fan_ + board::kFanCount - 1) % board::kFanCount
                                         : (fan_ + 1) % board::kFanCount);
  } else if (action == gui::action::kLeft || action == gui::action::kRight) {
    size_t b = ButtonOf(profile_);
    b = action == gui::action::kLeft ? (b + board::kFanProfileCount - 1) % board::kFanProfileCount
                                     : (b + 1) % board::kFanProfileCount;
    SelectProfile(kButtonProfiles[b]);
  } else if (action == gui::action::kEnter) {
    Apply();
  } else {
    return false;
  }
  return true;
}

void CVentraPage::SelectFan(size_t fan) {
  fan_ = fan;
  const board::FanCurveSet* record = board::LiveFanRecord(kFanIds[fan_]);
  profile_ = record && record->profile < board::kFanProfileCount ? board::FanProfile(record->profile)
                                                                 : board::FanProfile::kStandard;
  status_->SetText(u"");
  Paint();
  Tick();
}

void CVentraPage::SelectProfile(board::FanProfile profile) {
  profile_ = profile;
  status_->SetText(u"Enter applies this profile.");
  Paint();
}

void CVentraPage::Apply() {
  const board::FanCurveSet* record = board::LiveFanRecord(kFanIds[fan_]);
  if (!record) return;
  if (profile_ == board::FanProfile::kManual) board::SelectFanTemplate(kFanIds[fan_], record->mode);
  record = board::LiveFanRecord(kFanIds[fan_]);
  const board::FanCurve& manual = record->curve(board::FanCurveIndex::kManual);
  uint32_t points[2 * board::kCurvePoints];
  for (size_t i = 0; i < board::kCurvePoints; i++) {
    points[i] = manual.t[i];
    points[board::kCurvePoints + i] = manual.d[i];
  }
  board::ApplyFanMode(kFanIds[fan_], profile_, points, record->mode, record->fan_off);
  engine::DebugLog("Setup: Ventra applied profile %d to fan %d\n", int(profile_), int(kFanIds[fan_]));
  status_->SetText(u"Applied. The change is kept when the settings are saved.");
  Paint();
}

void CVentraPage::Paint() {
  for (size_t i = 0; i < board::kFanCount; i++)
    fan_labels_[i]->widget()->SetBackground(i == fan_ ? colour::kSelected : 0);
  size_t chosen = ButtonOf(profile_);
  for (size_t i = 0; i < board::kFanProfileCount; i++) {
    profile_labels_[i]->widget()->SetBackground(i == chosen ? colour::kSelected : 0);
    profile_labels_[i]->widget()->RequestRender();
  }
  const board::FanCurveSet* record = board::LiveFanRecord(kFanIds[fan_]);
  if (record) curve_->SetCurve(record->curve(board::CurveOfProfile(profile_)));
}

void CVentraPage::Tick() {
  board::HwText text;
  uint32_t item =
      fan_ == 0 ? uint32_t(board::HwItem::kCpuFanSpeed) : uint32_t(board::HwItem::kChassisFanSpeed);
  int64_t rpm = 0;
  if (!board::GetHwInfoItemText(item, &text, &rpm)) {
    // Without the setup's fan variables the reading is shown plainly.
    rpm = board::GetHwValue(fan_ == 0 ? uint32_t(board::HwValue::kCpuFanSpeed)
                                      : uint32_t(board::HwValue::kChassisFanSpeed));
  }
  std::u16string shown = rpm ? gui::SignedToDecimal(int32_t(rpm)) + u" RPM" : u"N/A";
  if (speed_->text() != shown) speed_->SetText(shown);
}

}  // namespace frontend
