/*
 * Maps a bound 16-bit value to an angle on an arc, turns both needle layers to it, and paints the
 * ticks and numbers that belong to that arc. ApplyAttributes supplies the pictures and the arc's
 * two ends, SetFullScale the value at its far end, and SetValue combines them into the needle
 * angle. That angle is worked out only in SetValue, so the arc and full scale have to be in place
 * before the value arrives. Draw rebuilds the scale and the tick list from the same fields on each
 * call, and paints a line as needle when no needle picture is set.
 */
#include "gui/controls/display/gauge_container.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr double kFullCircle = 360.0, kHalfCircle = 180.0;

double Radians(double degrees) { return degrees * std::numbers::pi / kHalfCircle; }

// Cairo transforms accumulate, so repeated calls about the same centre add their angles; Draw
// relies on this to walk along the arc. Moving the origin to the centre and back keeps the centre
// fixed.
void RotateAbout(cairo_t* canvas, double cx, double cy, double degrees) {
  cairo_translate(canvas, cx, cy);
  cairo_rotate(canvas, Radians(degrees));
  cairo_translate(canvas, -cx, -cy);
}
}  // namespace

CGaugeContainer::CGaugeContainer(CWidget* parent) : CControlContainer(parent) {
  needle_ = new CWidget(client());
  overlay_ = new CWidget(client());
  label_ = new CTextLabel(client());
  label_->SetFontSize(kLabelSize);
  label_->SetWrap(Lines::Single, BreakAt::Characters);
  label_->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Centre);
  label_->widget()->SetForeground(kLabelColour);
  label_->widget()->SetAutoSize(true, false, false);
  label_->SetText(u"0");
  widget()->SetNeedsRender(true);
}

void CGaugeContainer::Show(CWidget* target, const efi::Guid& guid, uint16_t id) {
  CGuiContext* context = widget()->context();
  if (!context) return;
  target->SetImage(context->images().ById(guid, id));
  target->SetDrawImage(true);
}

void CGaugeContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  // The order must match the attribute ids, because an id's distance from the first of its group
  // is the index: 515 - 514 = 1 is the needle. pictures_ uses the same order.
  CWidget* targets[] = {widget(), needle_.get(), overlay_.get()};
  for (const AttributeEntry& a : attributes) {
    uint32_t id = a.id;
    if (id >= attribute::kDialFile && id <= attribute::kNeedleOverlayFile) {
      // The size must match exactly before the copy; an entry of another length is skipped and the
      // layer keeps its picture.
      if (a.value.size() != sizeof(efi::Guid)) continue;
      efi::Guid file{};
      std::memcpy(&file, a.value.data(), sizeof(file));
      Show(targets[id - attribute::kDialFile], file, 0);
    } else if (id == attribute::kStartAngle) {
      start_ = int32_t(platform::ByteReader(a.value).U32());
    } else if (id == attribute::kEndAngle) {
      end_ = int32_t(platform::ByteReader(a.value).U32());
    } else if (id >= attribute::kDialGuid && id <= attribute::kNeedleOverlayId) {
      // GUID and id of a package picture arrive apart; the picture shows once it has an id.
      size_t which =
          id <= attribute::kNeedleOverlayGuid ? id - attribute::kDialGuid : id - attribute::kDialId;
      // Both groups map to the same slot: the needle's GUID gives 560 - 559 = 1 and its id 563 -
      // 562 = 1.
      Picture& p = pictures_[which];
      if (id <= attribute::kNeedleOverlayGuid) {
        if (a.value.size() == sizeof(efi::Guid)) std::memcpy(&p.guid, a.value.data(), sizeof(efi::Guid));
      } else {
        p.id = platform::ByteReader(a.value).U16();
      }
      // If the GUID comes first, the id is still 0 and nothing is shown yet. If the id comes
      // first, the picture is looked up under the default GUID and again when the GUID arrives.
      if (p.id != 0) Show(targets[which], p.guid, p.id);
    }
  }
  widget()->RequestRender();
}

void CGaugeContainer::SetFullScale(double full_scale) {
  // Zero and negative scales are ignored, which keeps the divisor in SetValue above zero.
  if (full_scale > kRangeMin) full_scale_ = full_scale;
  widget()->RequestRender();
}

void CGaugeContainer::SetNumberEvery(uint32_t every) {
  // Draw takes a remainder by this number, so 0 is stored as 1.
  number_every_ = every ? every : 1;
  widget()->RequestRender();
}

// Works inwards from the outer ends of the ticks. At a height of 200 the outer radius is 80, less
// 8 for the tick, 4 for the gap and 6 for half a digit's size: 62.
double CGaugeContainer::NumberRadius() const {
  double outer = widget()->height() * kScaleRatio * 0.5;
  return outer - kMajorLength - kNumberGap - kNumberSize * 0.5;
}

void CGaugeContainer::SetConstraints(std::unique_ptr<Constraints> constraints) {
  // The display flag is copied out first, since the pointer is empty after the move below.
  if (constraints) display_ = constraints->display;
  CControlContainer::SetConstraints(std::move(constraints));
}

void CGaugeContainer::SetValue(std::vector<uint8_t> value) {
  CControlContainer::SetValue(std::move(value));
  uint16_t v = platform::ByteReader(this->value()).U16();
  // With an arc from 0 to 180 and a full scale of 900, a value of 450 gives 0 + 90 + 180 * 450 /
  // 900 = 180 degrees. Fractions of a degree are cut off.
  int32_t angle = int32_t(start_ + kNeedleBase + double(end_ - start_) * v / full_scale_);
  needle_->SetAngle(angle);
  overlay_->SetAngle(angle);
  widget()->RequestRender();
  // The number is handed over at the widest width, so a 64-bit value type reads no bytes past it.
  std::vector<uint8_t> wide(sizeof(uint64_t), 0);
  // Low byte first, with the upper six bytes left at zero. A bound type that is no integer is
  // formatted as U32, and if formatting yields nothing the label keeps its last text.
  wide[0] = uint8_t(v), wide[1] = uint8_t(v >> 8);
  ValueType type = IsInteger(valueType()) ? valueType() : ValueType::U32;
  if (auto text = FormatValue(wide, type, display_)) label_->SetText(*text);
}

void CGaugeContainer::DrawOwnNeedle(cairo_t* canvas) {
  // Without a needle picture the dial still shows where the value points: a line from the centre.
  if (needle_->image()) return;
  int32_t w = widget()->width(), h = widget()->height();
  double cx = w / 2, cy = h / 2;
  cairo_save(canvas);
  // The angle is kept on the needle layer even when that layer has no picture, so the line drawn
  // straight up here turns exactly as a picture would.
  RotateAbout(canvas, cx, cy, needle_->angle());
  SetSourceArgb(canvas, kMajorColour);
  cairo_set_line_width(canvas, kMajorWidth);
  cairo_set_line_cap(canvas, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(canvas, cx, cy);
  // At a height of 200 the first limit is 64 and the second 62 - 12 = 50, so the needle is 50
  // long.
  double length = std::min(h * kScaleRatio * kNeedleLength, NumberRadius() - kNumberSize);
  cairo_line_to(canvas, cx, cy - length);
  cairo_stroke(canvas);
  cairo_arc(canvas, cx, cy, kMajorLength / 2, 0, 2 * std::numbers::pi);
  cairo_fill(canvas);
  cairo_restore(canvas);
}

void CGaugeContainer::Draw(cairo_t* canvas) {
  // Cleared before the early return, so an empty arc reports no ticks instead of those from an
  // earlier drawing.
  ticks_.clear();
  DrawOwnNeedle(canvas);
  // An empty arc has no room for a scale.
  if (end_ == start_) return;
  int32_t w = widget()->width(), h = widget()->height();
  double cx = w / 2, cy = h / 2;
  float start = float(start_), end = float(end_);
  // The value gained per major tick: an arc of 270 degrees with a full scale of 900 gives 900 * 30
  // / 270 = 100.
  double per_major = (full_scale_ - kRangeMin) * kMajorStep / (end - start);
  double y0 = h * (1.0 - kScaleRatio) * 0.5;
  bool full_circle = std::fabs(end - start) == kFullCircle;
  CGuiContext* context = widget()->context();
  CFontFace* face = context ? context->fonts().Find(nullptr) : nullptr;
  cairo_save(canvas);
  cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
  RotateAbout(canvas, cx, cy, kNeedleBase);
  // From here the canvas is turned so that "straight up" is the start of the arc. Each tick is
  // then the same vertical line at the top, and the rotation at the end of the loop brings the
  // next one there.
  RotateAbout(canvas, cx, cy, start);
  double label_value = 0;
  uint32_t major_index = 0;
  struct Number {
    float angle;
    std::string text;
  };
  std::vector<Number> numbers;
  // A falling arc steps backwards; the loop ends either way.
  float step = end > start ? kMinorStep : -kMinorStep;
  // Angles are whole degrees and the step is 6, so the float sums stay exact for ordinary angles
  // and the equality tests below can be trusted. An arc that is no multiple of 6 ends at the last
  // step inside it: 100 degrees stops at 96.
  for (float a = start; end > start ? a <= end : a >= end; a += step) {
    float from_start = std::fabs(a - start);
    // Major means a whole multiple of 30 from the start: 60 gives 2 * 30 = 60 and matches, while
    // 66 also gives 60 and does not.
    bool major = std::trunc(from_start / kMajorStep) * kMajorStep == from_start;
    double length = major ? kMajorLength : kMinorLength;
    cairo_set_line_width(canvas, major ? kMajorWidth : kMinorWidth);
    SetSourceArgb(canvas, major ? kMajorColour : kMinorColour);
    cairo_move_to(canvas, w / 2, y0);
    cairo_line_to(canvas, w / 2, y0 + length);
    cairo_stroke(canvas);
    Tick tick{a, major, {}};
    if (major) {
      // The last number of a full circle would print over the first.
      if (!(a == end && full_circle) && major_index % number_every_ == 0) {
        std::u16string digits = SignedToDecimal(int64_t(label_value));
        tick.number = digits;
        numbers.push_back({a, std::string(digits.begin(), digits.end())});
      }
      // Advances at unnumbered major ticks too, so with 100 per tick and every second one numbered
      // the scale reads 0, 200, 400.
      label_value += per_major;
      major_index++;
    }
    ticks_.push_back(std::move(tick));
    RotateAbout(canvas, cx, cy, step);
  }
  cairo_restore(canvas);
  // The ticks need no font; without a face only the numbers are left out.
  if (!face) return;
  // Upright numbers, each centred on its tick's direction.
  cairo_set_font_face(canvas, face->cairo_face());
  cairo_set_font_size(canvas, kNumberSize);
  SetSourceArgb(canvas, kNumberColour);
  double radius = NumberRadius();
  for (const Number& n : numbers) {
    // The canvas is unrotated again, so positions are computed by hand. The turn is clockwise from
    // straight up, hence sine for x and minus cosine for y: angle 0 becomes 90 degrees, directly
    // right of the centre.
    double turn = Radians(kNeedleBase + n.angle);
    cairo_text_extents_t extents;
    cairo_text_extents(canvas, n.text.c_str(), &extents);
    double x = cx + radius * std::sin(turn), y = cy - radius * std::cos(turn);
    // Cairo places text by its baseline origin, so the bearing and half the extent are taken off
    // to centre the inked box.
    cairo_move_to(canvas, x - extents.x_bearing - extents.width / 2,
                  y - extents.y_bearing - extents.height / 2);
    cairo_show_text(canvas, n.text.c_str());
  }
}

void CGaugeContainer::OnWidthChanged() {
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  for (CWidget* n : {needle_.get(), overlay_.get()}) {
    n->SetWidth(client()->width());
    // Only the horizontal pivot is set here; the vertical one is passed back unchanged and belongs
    // to OnHeightChanged.
    n->SetPivot(kPivot, n->PivotY());
  }
  label_->widget()->SetLeft(int32_t(client()->width() * kLabelPlace));
}

void CGaugeContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  for (CWidget* n : {needle_.get(), overlay_.get()}) {
    n->SetHeight(client()->height());
    n->SetPivot(n->PivotX(), kPivot);
  }
  label_->widget()->SetTop(int32_t(client()->height() * kLabelPlace));
}

}  // namespace gui
