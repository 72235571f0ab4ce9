/*
 * Attributes fill a table of ten pictures, an on and an off entry for each look, and
 * UpdateStateLook chooses from it when the value, control state, hover or focus changes. The
 * chosen picture goes to an inner switch widget that also carries both captions; while neither
 * normal entry names a picture, Draw paints a track and knob instead. Clicks and Enter end in
 * Activate, which only sends the opposite value to the owner. The state itself changes in SetValue
 * alone, so a request the owner ignores leaves the switch as it was.
 */
#include "gui/controls/choice/toggle_switch_container.h"

#include <cmath>
#include <cstring>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kRequestOn = 1, kRequestOff = 0;
constexpr uint32_t kEnteredData = 0, kLeftData = 1;
constexpr double kKnobInset = 3.0, kRingWidth = 2.0;
// The file attributes number the entries: normal, disabled, hover, focused, hover-focused; on, then off.
// The package attributes name them in another order: normal, disabled, hover, hover-focused, focused;
// the id attributes in a third: normal, disabled, hover-focused, hover, focused.
constexpr size_t kPackageEntries[] = {0, 1, 2, 3, 4, 5, 8, 9, 6, 7};
// Indexed by the attribute's offset, giving the place in pictures_. Id attribute 553 has offset 4
// and so lands in entry 8, hover-focused on; package attribute 545 has offset 6 and reaches the
// same entry through the table above.
constexpr size_t kIdEntries[] = {0, 1, 2, 3, 8, 9, 4, 5, 6, 7};

// Adds a closed outline with half-round ends to the path; the caller fills or strokes it. The
// right arc runs from top to bottom and the left one from bottom to top, and cairo joins them with
// the straight edges. For 60 by 24 the radius is 12 and the arc centres lie 48 and 12 from x.
void Capsule(cairo_t* canvas, double x, double y, double w, double h) {
  double r = h / 2;
  cairo_new_sub_path(canvas);
  cairo_arc(canvas, x + w - r, y + r, r, -M_PI / 2, M_PI / 2);
  cairo_arc(canvas, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
  cairo_close_path(canvas);
}
}  // namespace

CToggleSwitchContainer::CToggleSwitchContainer(CWidget* parent) : CControlContainer(parent) {
  SetMargins(0, 0);
  client()->SetPosition(0, 0);
  CWidget* sw = new CWidget(client());
  sw->SetVisible(true);
  switch_ = sw;
  int32_t size = int32_t(ControlServices().VerticalScale() * kCaptionSize);
  for (CTextLabel** caption : {&left_, &right_}) {
    *caption = new CTextLabel(sw);
    (*caption)->SetFontSize(size);
    (*caption)->widget()->SetForeground(kCaptionColour);
    (*caption)->widget()->SetAutoSize(true, false, false);
  }
  widget()->SetNeedsRender(true);
}

// Hands one picture to the switch widget. It uses only the source asked for: an entry with just an
// id fails for Source::File, and id 0 means no package picture. False leaves the current image
// untouched, so the caller can fall back.
bool CToggleSwitchContainer::Show(const Picture& picture, Source source) {
  CWidget* sw = switch_.get();
  CGuiContext* context = widget()->context();
  if (!sw || !context) return false;
  if (source == Source::File && picture.file) {
    sw->SetImage(context->images().ById(*picture.file, 0));
  } else if (source == Source::Package && picture.id != 0) {
    sw->SetImage(context->images().ById(picture.package, picture.id));
  } else {
    return false;
  }
  sw->SetDrawImage(true);
  return true;
}

// Files go before package pictures here. An off file is therefore shown in the on state even when
// the on entry has an id of its own; ids count only when no usable file is named.
bool CToggleSwitchContainer::ShowNormal() {
  const Picture& normal_on = pictures_[kNormal + kOnEntry];
  const Picture& normal_off = pictures_[kNormal + kOffEntry];
  // A single normal-off file stands for both states.
  if (on() && normal_on.file) return Show(normal_on, Source::File);
  if (normal_off.file) return Show(normal_off, Source::File);
  return Show(on() ? normal_on : normal_off, Source::Package);
}

void CToggleSwitchContainer::SetCaptionTexts(std::u16string_view on_text, std::u16string_view off_text) {
  left_->SetText(on_text);
  right_->SetText(off_text);
}

// Stores what the attributes name, then refreshes captions, look and layout. The base class goes
// first, and the texts are set before the size handlers because PlaceCaptions centres the labels
// by their current size.
void CToggleSwitchContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    // An empty value reads as 0 and turns the captions off. Below, 1 selects the on/off texts and
    // any other non-zero mode selects PWM and DC.
    if (a.id == attribute::kCaptionMode) captions_ = Captions(a.value.empty() ? 0 : a.value[0]);
    if (a.id >= attribute::kFirstSwitchPackage &&
        a.id < attribute::kFirstSwitchPackage + attribute::kSwitchEntries &&
        a.value.size() == sizeof(efi::Guid))
      std::memcpy(&pictures_[kPackageEntries[a.id - attribute::kFirstSwitchPackage]].package, a.value.data(),
                  sizeof(efi::Guid));
    if (a.id >= attribute::kFirstSwitchFile &&
        a.id < attribute::kFirstSwitchFile + attribute::kSwitchEntries) {
      Picture& p = pictures_[a.id - attribute::kFirstSwitchFile];
      // The old file is dropped before the size check, so a value that is not exactly one GUID
      // long clears the entry. A package attribute of the wrong length, by contrast, keeps the
      // previous package.
      p.file.reset();
      if (a.value.size() == sizeof(efi::Guid)) {
        efi::Guid file;
        std::memcpy(&file, a.value.data(), sizeof(file));
        p.file = file;
      }
    }
    if (a.id >= attribute::kFirstSwitchId && a.id < attribute::kFirstSwitchId + attribute::kSwitchEntries)
      pictures_[kIdEntries[a.id - attribute::kFirstSwitchId]].id = platform::ByteReader(a.value).U16();
    // Tested after each entry is stored, because the two halves of a pair arrive as separate
    // attributes. Once set, neither flag is cleared again, even if a later attribute removes a
    // file.
    if (BothAny(kHover)) hover_uses_image_ = true;
    if (BothAny(kDisabled)) disabled_uses_image_ = true;
  }
  if (captions_ == Captions::None) {
    left_->widget()->SetVisible(false);
    right_->widget()->SetVisible(false);
    return;
  }
  if (captions_ == Captions::OnOff)
    SetCaptionTexts(ControlServices().SwitchCaption(true), ControlServices().SwitchCaption(false));
  else
    SetCaptionTexts(u"PWM", u"DC");
  UpdateStateLook();
  OnWidthChanged();
  OnHeightChanged();
}

// Only the first byte decides: 02 means on, while 00 01 means off. An empty value keeps the
// present state. Emptiness is noted before the move, since the parameter must not be relied on
// afterwards.
void CToggleSwitchContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (present) on_ = this->value()[0] != 0 ? State::On : State::Off;
  // A value bound before any attributes shows the captions in capitals.
  if (captions_ != Captions::None && left_->text().empty()) {
    if (captions_ == Captions::OnOff)
      SetCaptionTexts(u"ON", u"OFF");
    else
      SetCaptionTexts(u"PWM", u"DC");
  }
  UpdateStateLook();
  widget()->RequestRender();
}

void CToggleSwitchContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (CWidget* sw = switch_.get()) sw->SetVisible(state != ControlState::Hidden);
  if (state != ControlState::Hidden) UpdateStateLook();
  widget()->RequestRender();
}

// Disabled or greyed wins over hover with focus, then hover, then focus. Files are used only when
// both states have one. If the hover pair has a file for on and an id for off, the package source
// is chosen: off shows its id, while on has id 0, so Show fails and the normal picture is used.
void CToggleSwitchContainer::UpdateStateLook() {
  // A look whose pictures are missing shows the normal picture of the state, never the other state's.
  Look look = Look::Normal;
  bool shown = false;
  if (state() == ControlState::Disabled || greyed()) {
    look = Look::Disabled;
    if (disabled_uses_image_)
      shown = Show(Of(kDisabled), BothFiles(kDisabled) ? Source::File : Source::Package);
  } else if (hovered() && focused()) {
    look = Look::HoverFocused;
    if (BothFiles(kHoverFocused))
      shown = Show(Of(kHoverFocused), Source::File);
    else if (BothIds(kHoverFocused))
      shown = Show(Of(kHoverFocused), Source::Package);
  } else if (hovered()) {
    look = Look::Hover;
    if (hover_uses_image_) shown = Show(Of(kHover), BothFiles(kHover) ? Source::File : Source::Package);
  } else if (focused()) {
    look = Look::Focused;
    shown = Show(Of(kFocused), BothFiles(kFocused) ? Source::File : Source::Package);
  }
  if (!shown) ShowNormal();
  // Drawn by itself, the knob covers the half of the other state: only the current state's caption shows.
  if (captions_ != Captions::None && !HasNormalPicture()) {
    left_->widget()->SetVisible(on());
    right_->widget()->SetVisible(!on());
  }
  // Colour 0 means that the look names none, so the captions keep the colour they have.
  uint32_t text = TextColour(look);
  for (CTextLabel* caption : {left_, right_})
    if (text && text != caption->widget()->foreground()) caption->widget()->SetForeground(text);
  widget()->RequestRender();
}

void CToggleSwitchContainer::Draw(cairo_t* canvas) {
  if (HasNormalPicture()) return;
  // Without pictures the switch draws itself: a track in the state's colour and a knob on its side.
  CWidget* w = widget();
  double width = w->width(), height = w->height();
  // Each side must exceed twice the inset, 6 pixels, or there is no room between the insets for a
  // knob.
  if (width <= 2 * kKnobInset || height <= 2 * kKnobInset) return;
  bool disabled = state() == ControlState::Disabled;
  Capsule(canvas, 0, 0, width, height);
  SetSourceArgb(canvas, disabled ? kDisabledTrack : on() ? kTrackOn : kTrackOff);
  cairo_fill(canvas);
  if (focused()) {
    // A stroke is centred on its path, so moving the path in by half the line width keeps the
    // whole ring inside the widget.
    Capsule(canvas, kRingWidth / 2, kRingWidth / 2, width - kRingWidth, height - kRingWidth);
    SetSourceArgb(canvas, kFocusRing);
    cairo_set_line_width(canvas, kRingWidth);
    cairo_stroke(canvas);
  }
  double knob = height - 2 * kKnobInset;
  double half = width / 2;
  // At 60 by 24 the knob is 24 wide and 18 high, and starts at x 33 when on or 3 when off.
  double x = on() ? half + kKnobInset : kKnobInset;
  Capsule(canvas, x, kKnobInset, half - 2 * kKnobInset, knob);
  SetSourceArgb(canvas, kKnob);
  cairo_fill(canvas);
}

// Sends the value opposite to the current one and leaves on_ alone. The owner may let go of this
// control while handling the event, hence the extra reference. The data points to a local variable
// and is valid only during the call.
void CToggleSwitchContainer::Activate() {
  if (!owner() || !widget()->enabled()) return;
  CRefPtr<CContainer> keep(this);
  uint32_t requested = on() ? kRequestOff : kRequestOn;
  owner()->OnControlEvent(OwnerValue(), owner_event::kChosen, &requested);
}

void CToggleSwitchContainer::OnClick(const PointerArgs& at) {
  // The knob's half asks for the other state: the right half while on, the left half while off. The other
  // half, and the exact middle, leave the switch as it is.
  if (Inert()) return;
  // Doubling x avoids rounding half of an odd width. At width 61, x 30 gives 60 and is left, x 31
  // gives 62 and is right; at width 60, x 30 is the exact middle and does nothing. The 64-bit type
  // keeps the doubling from overflowing.
  int64_t twice_x = 2 * int64_t(at.x), width = widget()->width();
  if (on() ? twice_x > width : twice_x < width) Activate();
}

// Enter counts as handled even when Activate sends nothing because there is no owner or the widget
// is disabled.
bool CToggleSwitchContainer::OnKey(ActionCode action) {
  if (action != action::kEnter) return CControlContainer::OnKey(action);
  Activate();
  return true;
}

// The hovered() test keeps repeated enter events from being reported twice. The look is chosen
// after the base handler has run, because UpdateStateLook reads the hover state.
void CToggleSwitchContainer::OnEnter(const PointerArgs& at) {
  if (Inert() || hovered()) return;
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnEnter(at);
  UpdateStateLook();
  uint32_t data = kEnteredData;
  Report(owner_event::kPointerIn, &data);
}

void CToggleSwitchContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnLeave(at);
  UpdateStateLook();
  uint32_t data = kLeftData;
  Report(owner_event::kPointerOut, &data);
}

void CToggleSwitchContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CToggleSwitchContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  UpdateStateLook();
}

// Centres the captions on the quarter points of the switch. At width 120 with labels 30 wide, they
// start at 15 and 75. It must run again whenever the switch size or a caption text changes.
void CToggleSwitchContainer::PlaceCaptions() {
  CWidget* sw = switch_.get();
  if (!sw || captions_ == Captions::None) return;
  int32_t width = sw->width(), height = sw->height();
  CWidget* l = left_->widget();
  CWidget* r = right_->widget();
  l->SetPosition(width / 4 - l->width() / 2, height / 2 - l->height() / 2);
  r->SetPosition(width * 3 / 4 - r->width() / 2, height / 2 - r->height() / 2);
}

void CToggleSwitchContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* sw = switch_.get()) sw->SetWidth(client()->width());
  PlaceCaptions();
}

void CToggleSwitchContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* sw = switch_.get()) sw->SetHeight(client()->height());
  PlaceCaptions();
}

}  // namespace gui
