/*
 * Adds a single-line label to the picture's image layer and keeps it positioned. Attributes supply
 * its coordinates, font and colours, a value supplies its text, and both paths end in Place, which
 * needs the label's final size in order to centre it.
 */
#include "gui/controls/display/caption_picture_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
// The caption is centred in the client less the picture's three-pixel frame.
constexpr int32_t kFrame = 3;
}  // namespace

CCaptionPictureContainer::CCaptionPictureContainer(CWidget* parent) : CPictureContainer(parent) {
  caption_ = new CTextLabel(imageLayer());
  caption_->SetWrap(Lines::Single, BreakAt::Characters);
}

void CCaptionPictureContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CPictureContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    // The unsigned number is reinterpreted as signed, so 0xFFFFFFFF becomes -1, the mark for not
    // placed.
    if (a.id == attribute::kCaptionX) x_ = int32_t(platform::ByteReader(a.value).U32());
    if (a.id == attribute::kCaptionY) y_ = int32_t(platform::ByteReader(a.value).U32());
  }
  CWidget* lw = caption_->widget();
  if (uint32_t background = Background(Look::Normal)) lw->SetBackground(background);
  double scale = ControlServices().VerticalScale();
  // The fraction is cut off: the default 9 at scale 1.5 gives 13.
  caption_->SetFontSize(int32_t((FontSize() ? double(FontSize()) : kDefaultTextSize) * scale));
  if (const efi::Guid* face = FontGuid()) caption_->SetFont(*face);
  caption_->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Centre);
  lw->SetAutoSize(false, false, true);
  lw->SetWidth(kCaptionWidth);
  // White reads on the pictures; a text colour from the attributes wins.
  lw->SetForeground(TextColour(Look::Normal) ? TextColour(Look::Normal) : kCaptionText);
  Place();
}

// The value is always formatted as text, whatever its declared type. Without a text form the old
// caption stays.
void CCaptionPictureContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CPictureContainer::SetValue(std::move(value));
  if (present)
    if (auto text = FormatValue(this->value(), ValueType::Text, DisplayFlag::Signed))
      caption_->SetText(*text);
  Place();
}

void CCaptionPictureContainer::Place() {
  CWidget* lw = caption_->widget();
  // One given coordinate is enough to turn centring off; the other is then used as it stands, even
  // if it is still -1.
  if (x_ != kNotPlaced || y_ != kNotPlaced) {
    lw->SetPosition(x_, y_);
    return;
  }
  CWidget* c = client();
  // The frame is taken from the width only. For a client of 103 by 60 and a label of 50 by 12, the
  // caption goes to 25, 24.
  lw->SetPosition((c->width() - kFrame) / 2 - lw->width() / 2, c->height() / 2 - lw->height() / 2);
}

void CCaptionPictureContainer::SetState(ControlState state) {
  CPictureContainer::SetState(state);
  caption_->widget()->SetVisible(state != ControlState::Hidden);
}

}  // namespace gui
