#include "gui/controls/entry/date_time_container.h"

#include <cstring>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr char16_t kSetText[] = u"Set", kCancelText[] = u"Cancel";
constexpr char16_t kIncreaseText[] = u"+", kDecreaseText[] = u"-";
constexpr size_t kIncreaseGroup = 0, kDecreaseGroup = 1, kSetGroup = 2, kCancelGroup = 3;
// Step buttons are two thirds of a field's height; Set and Cancel share the width of the three fields.
constexpr int32_t kStepHeightNumerator = 2, kStepHeightDenominator = 3;
constexpr size_t kButtonsPerRow = 2;

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
uint16_t U16(std::span<const uint8_t> v) { return platform::ByteReader(v).U16(); }

std::u16string Decimal(int32_t value, int32_t digits, bool padded) {
  std::u16string text = SignedToDecimal(value);
  if (value >= 0)
    while (int32_t(text.size()) < digits) text.insert(text.begin(), u'0');
  return padded ? u" " + text + u" " : text;
}

efi::Time ReadTime(const std::vector<uint8_t>& value) {
  efi::Time time{};
  if (value.size() >= sizeof(time)) std::memcpy(&time, value.data(), sizeof(time));
  return time;
}
}  // namespace

CDateTimeContainer::CDateTimeContainer(CWidget* parent, uint32_t value_colour) : CControlContainer(parent) {
  double scale = ControlServices().VerticalScale();
  int32_t text_size = int32_t(kTextSize * scale);
  value_label_ = new CTextLabel(client());
  value_label_->SetFontSize(text_size);
  value_label_->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Centre);
  value_label_->SetWrap(Lines::Single, BreakAt::Characters);
  value_label_->widget()->SetAutoSize(false, false, true);
  value_label_->widget()->SetWidth(kValueWidth);
  value_label_->widget()->SetForeground(value_colour);

  CWidget* panel = new CWidget(client());
  panel_ = panel;
  panel->SetVisible(false);
  auto button = [&](Button role, const char16_t* caption) {
    auto* b = new CPushButtonContainer(panel);
    b->SetOwnerValue(uint64_t(role));
    b->SetOwner(this);
    b->SetCaption(caption);
    b->SetState(ControlState::Hidden);
    // Framed, so that the editor's buttons read as buttons until pictures are given for them.
    b->widget()->SetBorder(true);
    b->widget()->SetFill(true);
    return b;
  };
  for (size_t i = 0; i < kFields; i++)
    increase_[i] = button(Button(uint64_t(Button::Increase) + i), kIncreaseText);
  for (size_t i = 0; i < kFields; i++) {
    auto* label = new CTextLabel(panel);
    label->SetFontSize(text_size);
    label->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Centre);
    label->SetWrap(Lines::Single, BreakAt::Characters);
    label->widget()->SetForeground(kFieldText);
    label->widget()->SetEnabled(true);
    label->widget()->SetVisible(false);
    fields_[i] = label;
  }
  for (size_t i = 0; i < kFields; i++)
    decrease_[i] = button(Button(uint64_t(Button::Decrease) + i), kDecreaseText);
  set_ = button(Button::Set, kSetText);
  cancel_ = button(Button::Cancel, kCancelText);
  widget()->SetEnabled(true);
  LayOutPanel();
}

std::vector<CPushButtonContainer*> CDateTimeContainer::Buttons() const {
  std::vector<CPushButtonContainer*> all(increase_.begin(), increase_.end());
  all.insert(all.end(), decrease_.begin(), decrease_.end());
  all.push_back(set_);
  all.push_back(cancel_);
  return all;
}

std::vector<CPushButtonContainer*> CDateTimeContainer::Group(size_t group) const {
  if (group == kIncreaseGroup) return {increase_.begin(), increase_.end()};
  if (group == kDecreaseGroup) return {decrease_.begin(), decrease_.end()};
  if (group == kSetGroup) return {set_};
  return {cancel_};
}

void CDateTimeContainer::ApplyImageAttribute(const AttributeEntry& a) {
  // The attributes of one button look: its firmware file, its package GUID and its package id.
  struct LookAttributes {
    uint32_t file, guid, id;
    size_t group, look;
  };
  enum : size_t { kNormal, kHover, kFocused };
  static constexpr LookAttributes kLooks[] = {
      {attribute::kIncreaseFile, attribute::kIncreaseGuid, attribute::kIncreaseId, kIncreaseGroup, kNormal},
      {attribute::kIncreaseHoverFile, attribute::kIncreaseHoverGuid, attribute::kIncreaseHoverId,
       kIncreaseGroup, kHover},
      {attribute::kIncreaseFocusedFile, attribute::kIncreaseFocusedGuid, attribute::kIncreaseFocusedId,
       kIncreaseGroup, kFocused},
      {attribute::kDecreaseFile, attribute::kDecreaseGuid, attribute::kDecreaseId, kDecreaseGroup, kNormal},
      {attribute::kDecreaseHoverFile, attribute::kDecreaseHoverGuid, attribute::kDecreaseHoverId,
       kDecreaseGroup, kHover},
      {attribute::kDecreaseFocusedFile, attribute::kDecreaseFocusedGuid, attribute::kDecreaseFocusedId,
       kDecreaseGroup, kFocused},
      {attribute::kSetFile, attribute::kSetGuid, attribute::kSetId, kSetGroup, kNormal},
      {attribute::kSetHoverFile, attribute::kSetHoverGuid, attribute::kSetHoverId, kSetGroup, kHover},
      {attribute::kSetFocusedFile, attribute::kSetFocusedGuid, attribute::kSetFocusedId, kSetGroup, kFocused},
      {attribute::kCancelFile, attribute::kCancelGuid, attribute::kCancelId, kCancelGroup, kNormal},
      {attribute::kCancelHoverFile, attribute::kCancelHoverGuid, attribute::kCancelHoverId, kCancelGroup,
       kHover},
      {attribute::kCancelFocusedFile, attribute::kCancelFocusedGuid, attribute::kCancelFocusedId,
       kCancelGroup, kFocused},
  };
  for (const LookAttributes& l : kLooks) {
    if (a.id != l.file && a.id != l.guid && a.id != l.id) continue;
    auto give = [&](std::span<const uint8_t> guid, uint16_t id) {
      for (CPushButtonContainer* b : Group(l.group)) {
        if (!b) continue;
        if (l.look == kNormal) b->SetNormalImage(guid, id);
        if (l.look == kHover) b->SetHoverImage(guid, id);
        if (l.look == kFocused) b->SetFocusImage(guid, id);
        b->UpdateStateLook();
      }
    };
    if (a.id == l.file) {
      // A firmware file is the picture itself.
      if (a.value.size() == sizeof(efi::Guid)) give(a.value, 0);
      return;
    }
    PackageImage& image = images_[l.group][l.look];
    if (a.id == l.guid && a.value.size() == sizeof(efi::Guid))
      std::memcpy(&image.guid, a.value.data(), sizeof(efi::Guid));
    if (a.id == l.id) image.id = U16(a.value);
    if (image.id != 0) give({reinterpret_cast<const uint8_t*>(&image.guid), sizeof(image.guid)}, image.id);
    return;
  }
}

void CDateTimeContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  std::vector<AttributeEntry> for_buttons, pictures;
  for (const AttributeEntry& a : attributes) {
    switch (a.id) {
      case attribute::kTextColour:
      case attribute::kBackground:
      case attribute::kFont:
      case attribute::kFontSize:
      case attribute::kFocusedText:
      case attribute::kDisabledText:
      case attribute::kHoverText:
        for_buttons.push_back(a);
        break;
      case attribute::kTextAlignment:
        if (!a.value.empty())
          value_label_->SetAlignment(HorizontalAlign(a.value[0] % 3), VerticalAlign::Centre);
        break;
      case attribute::kValueLeft:
        value_label_->widget()->SetLeft(int32_t(U32(a.value)));
        break;
      case attribute::kFieldWidth:
        field_width_ = int32_t(U32(a.value));
        break;
      case attribute::kFieldHeight:
        field_height_ = int32_t(U32(a.value));
        break;
      default:
        pictures.push_back(a);
        break;
    }
  }
  // The step buttons take the same colours, so that their signs read on the page like Set and Cancel. Their
  // pictures come after: a button's own attribute list starts its pictures afresh.
  for (CPushButtonContainer* b : Buttons()) b->ApplyAttributes(for_buttons);
  for (const AttributeEntry& a : pictures) ApplyImageAttribute(a);
  ApplyFont(value_label_);
  if (uint32_t background = Background(Look::Normal)) {
    value_label_->widget()->SetBackground(background);
    for (CTextLabel* f : fields_) f->widget()->SetBackground(background);
  }
  value_label_->widget()->SetWidth(widget()->width());
  double v = ControlServices().VerticalScale(), h = ControlServices().HorizontalScale();
  panel_left_ = int32_t(LayoutParameter(attribute::kPanelLeft - attribute::kFirstLayoutParameter) * h);
  panel_gap_x_ =
      int32_t(LayoutParameter(attribute::kPanelHorizontalGap - attribute::kFirstLayoutParameter) * h);
  panel_top_ = int32_t(LayoutParameter(attribute::kPanelTop - attribute::kFirstLayoutParameter) * v);
  panel_gap_y_ =
      int32_t(LayoutParameter(attribute::kPanelVerticalGap - attribute::kFirstLayoutParameter) * v);
  LayOutPanel();
  OnWidthChanged();
  OnHeightChanged();
}

void CDateTimeContainer::LayOutPanel() {
  // Rows: increase buttons, fields, decrease buttons, then Set and Cancel under the three columns.
  int32_t step_height = field_height_ * kStepHeightNumerator / kStepHeightDenominator;
  int32_t columns_width = int32_t(kFields) * field_width_ + int32_t(kFields - 1) * panel_gap_x_;
  int32_t y = panel_top_;
  auto row = [&](auto place, int32_t height) {
    for (size_t i = 0; i < kFields; i++)
      place(i, panel_left_ + int32_t(i) * (field_width_ + panel_gap_x_), y);
    y += height + panel_gap_y_;
  };
  row(
      [&](size_t i, int32_t x, int32_t top) {
        increase_[i]->widget()->SetPosition(x, top);
        increase_[i]->widget()->SetSize(field_width_, step_height);
      },
      step_height);
  row(
      [&](size_t i, int32_t x, int32_t top) {
        fields_[i]->widget()->SetPosition(x, top);
        fields_[i]->widget()->SetSize(field_width_, field_height_);
      },
      field_height_);
  row(
      [&](size_t i, int32_t x, int32_t top) {
        decrease_[i]->widget()->SetPosition(x, top);
        decrease_[i]->widget()->SetSize(field_width_, step_height);
      },
      step_height);
  int32_t button_width = (columns_width - panel_gap_x_) / int32_t(kButtonsPerRow);
  set_->widget()->SetPosition(panel_left_, y);
  cancel_->widget()->SetPosition(panel_left_ + button_width + panel_gap_x_, y);
  for (CPushButtonContainer* b : {set_, cancel_}) b->widget()->SetSize(button_width, field_height_);
  // The extent of the parts and the top margin once more below them.
  content_height_ = y + field_height_ + panel_top_;
}

void CDateTimeContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (!present) return;
  std::optional<std::u16string> text = FormatValue(this->value(), valueType(), DisplayFlag::Signed);
  if (!text) return;
  value_text_ = std::move(*text);
  if (!value_text_.empty()) value_label_->SetText(value_text_);
  CWidget* lw = value_label_->widget();
  if (lw->AutoHeight() && !editing_)
    widget()->SetHeight(value_text_.empty() ? 0 : lw->height() + 2 * VerticalMargin());
}

void CDateTimeContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state == ControlState::Hidden) return;
  widget()->SetVisible(true);
  UpdateStateLook();
}

void CDateTimeContainer::UpdateStateLook() {
  if (editing_) return;
  uint32_t colour = TextColour(Look::Normal);
  if (state() == ControlState::Disabled && TextColour(Look::Disabled))
    colour = TextColour(Look::Disabled);
  else if (hovered() && TextColour(Look::Hover))
    colour = TextColour(Look::Hover);
  else if (focused() && TextColour(Look::Focused))
    colour = TextColour(Look::Focused);
  if (!colour) return;
  if (value_label_->widget()->foreground() != colour) value_label_->widget()->SetForeground(colour);
  for (CTextLabel* f : fields_)
    if (f->widget()->foreground() != colour) f->widget()->SetForeground(colour);
}

void CDateTimeContainer::ReportState(uint32_t state) { Report(owner_event::kEditorState, &state); }

std::vector<CWidget*> CDateTimeContainer::FocusList() const {
  // The fields, then Set and Cancel, so that the arrows can move between the two buttons.
  return {fields_[0]->widget(), fields_[1]->widget(), fields_[2]->widget(), set_->widget(),
          cancel_->widget()};
}

void CDateTimeContainer::Open() {
  CRefPtr<CContainer> keep(this);
  UpdateStateLook();
  editing_ = true;
  ReportState(owner_event::kEditorOpened);
  if (!widget() || !editing_) return;
  value_label_->widget()->SetVisible(false);
  content_height_ = -1;
  LayOutPanel();
  OnHeightChanged();
  for (CPushButtonContainer* b : Buttons()) b->SetState(ControlState::Normal);
  for (CTextLabel* f : fields_) f->widget()->SetVisible(true);
  panel_->SetVisible(true);
  working_ = Read(ReadTime(value()));
  for (size_t i = 0; i < kFields; i++) ShowField(i);
  for (CPushButtonContainer* b : {set_, cancel_}) b->label()->widget()->SetAutoSize(true, false, false);
  set_->SetCaption(kSetText);
  cancel_->SetCaption(kCancelText);
  if (CGuiContext* context = widget()->context()) {
    std::vector<CWidget*> list = FocusList();
    context->focus().InsertAfter(widget(), list);
  }
  for (size_t i = 0; i < kFields; i++) {
    fields_[i]->widget()->SetHalo(false);
    fields_[i]->widget()->SetForeground(TextColour(Look::Normal));
  }
  Select(0);
}

void CDateTimeContainer::Close() {
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  editing_ = false;
  for (CPushButtonContainer* b : Buttons()) b->SetState(ControlState::Hidden);
  for (CTextLabel* f : fields_) f->widget()->SetVisible(false);
  panel_->SetVisible(false);
  if (CGuiContext* context = widget()->context()) {
    context->focus().SetFocus(widget());
    std::vector<CWidget*> list = FocusList();
    context->focus().RemoveAfter(widget(), list);
  }
  value_label_->widget()->SetVisible(true);
  ReportState(owner_event::kEditorClosed);
}

void CDateTimeContainer::Commit() {
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  std::vector<uint8_t> record = value();
  if (record.size() < sizeof(efi::Time)) record.resize(sizeof(efi::Time));
  efi::Time time = ReadTime(record);
  Write(time, working_);
  std::memcpy(record.data(), &time, sizeof(time));
  CControlContainer::SetValue(record);
  Report(owner_event::kChosen, this->value().data());
  // The owner may have rebound the control; it closes on what it holds now.
  if (editing_) Close();
}

void CDateTimeContainer::Cancel() {
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  Report(owner_event::kChosen, nullptr);
  if (editing_) Close();
}

void CDateTimeContainer::ShowField(size_t field) {
  fields_[field]->SetText(Decimal(working_[field], Digits(field), Padded(field)));
}

void CDateTimeContainer::StepField(size_t field, bool up) {
  working_[field] = Step(field, up, working_);
  ShowField(field);
}

void CDateTimeContainer::Select(size_t field) {
  CWidget* old = fields_[selected_]->widget();
  old->SetHalo(false);
  old->SetForeground(TextColour(Look::Normal));
  selected_ = field;
  CWidget* now = fields_[field]->widget();
  now->SetHalo(true);
  now->SetForeground(TextColour(Look::Focused));
  if (CGuiContext* context = widget()->context()) context->focus().SetFocus(now);
}

bool CDateTimeContainer::OnKey(ActionCode action) {
  if (!editing_) {
    if (action == action::kEnter) {
      if (state() != ControlState::Normal) return false;
      Open();
      return true;
    }
    if (action == action::kEscape) return false;
    return CControlContainer::OnKey(action);
  }
  CWidget* current = FocusNavigate(Navigate::Current);
  if (!current) return false;
  bool on_field = false;
  for (CTextLabel* f : fields_) on_field |= f->widget() == current;
  bool on_button = current == set_->widget() || current == cancel_->widget();
  switch (action) {
    case action::kLeft:
    case action::kRight:
      if (on_field) Select((selected_ + (action == action::kRight ? 1 : kFields - 1)) % kFields);
      if (on_button && widget()->context())
        widget()->context()->focus().SetFocus(current == set_->widget() ? cancel_->widget() : set_->widget());
      return true;
    case action::kUp:
    case action::kDown:
      if (on_field || on_button) StepField(selected_, action == action::kUp);
      return true;
    case action::kEnter:
      Commit();
      return true;
    case action::kEscape:
      Close();
      return true;
    default:
      return false;
  }
}

void CDateTimeContainer::OnMessage(uint32_t code) {
  // Set and Cancel turn their arrows into navigation messages; in the editor these are the editor's keys.
  static constexpr struct {
    uint32_t message;
    ActionCode action;
  } kArrows[] = {
      {0x9006, action::kLeft}, {0x9007, action::kRight}, {0x9008, action::kUp}, {0x9009, action::kDown}};
  if (editing_)
    for (const auto& arrow : kArrows)
      if (arrow.message == code) {
        OnKey(arrow.action);
        return;
      }
  CControlContainer::OnMessage(code);
}

void CDateTimeContainer::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  if (code == owner_event::kDismissed &&
      (owner_value == uint64_t(Button::Set) || owner_value == uint64_t(Button::Cancel))) {
    if (editing_) Close();
    return;
  }
  if (code != owner_event::kChosen || !editing_) return;
  uint64_t inc = uint64_t(Button::Increase), dec = uint64_t(Button::Decrease);
  if (owner_value >= inc && owner_value < inc + kFields) StepField(size_t(owner_value - inc), true);
  if (owner_value >= dec && owner_value < dec + kFields) StepField(size_t(owner_value - dec), false);
  if (owner_value == uint64_t(Button::Set)) Commit();
  if (owner_value == uint64_t(Button::Cancel)) Cancel();
}

bool CDateTimeContainer::IsEditorPart(const CWidget* w) const {
  for (; w; w = w->parent())
    if (w == widget()) return true;
  return false;
}

void CDateTimeContainer::OnReleaseElsewhere(const PointerArgs& at) {
  CGuiContext* context = widget()->context();
  if (!context || state() != ControlState::Normal || !editing_) return;
  CWidget* hit = context->pointer().hovered();
  if (!hit || IsEditorPart(hit)) return;
  Close();
}

void CDateTimeContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CDateTimeContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  UpdateStateLook();
}

void CDateTimeContainer::OnWidthChanged() {
  CWidget* c = client();
  c->SetWidth(widget()->width() - 2 * HorizontalMargin());
  if (!value_label_->widget()->AutoWidth()) {
    value_label_->widget()->SetWidth(c->width() - value_label_->widget()->left());
    panel_->SetWidth(c->width());
  }
}

void CDateTimeContainer::OnHeightChanged() {
  CWidget* c = client();
  if (editing_) {
    // A widget reports every height it is given, even the same one: only changes are passed on.
    int32_t height = content_height_ < 0 ? 0 : content_height_;
    if (c->height() != height) c->SetHeight(height);
    if (panel_->height() != height) panel_->SetHeight(height);
    if (widget()->height() != height + 2 * VerticalMargin())
      widget()->SetHeight(height + 2 * VerticalMargin());
    return;
  }
  c->SetHeight(widget()->height() - 2 * VerticalMargin());
  if (!value_label_->widget()->AutoHeight()) value_label_->widget()->SetHeight(c->height());
}

}  // namespace gui
