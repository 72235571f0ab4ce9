/*
 * Shows time, date and weekday in three labels beside a settings button, and reports to its owner
 * when the clock or the button is activated. Refresh reads the clock once and passes each text
 * through Show, which touches a label only when its text differs. The button is a full control
 * owned by the clock, so its events arrive in OnControlEvent and leave as the clock's own.
 * Attributes place the labels and choose the button's picture.
 */
#include "gui/controls/display/clock_container.h"

#include <cstring>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr int32_t kEveryTick = 1;
// The settings button's pictures: the attributes name an image slot of the clock each (icon, id).
struct ButtonPicture {
  // Either attribute of a row triggers loading from the row's slot.
  uint32_t guid_attribute, id_attribute;
  size_t slot;
};
// The third pair fills slot 9 but the button takes slot 7's picture, as the board's forms expect.
constexpr ButtonPicture kButtonPictures[] = {{377, 382, 5}, {378, 383, 6}, {381, 386, 7}};

// Copies the time structure byte for byte, because FormatValue takes a value as raw bytes.
std::vector<uint8_t> TimeBytes(const efi::Time& time) {
  std::vector<uint8_t> bytes(sizeof(time));
  std::memcpy(bytes.data(), &time, sizeof(time));
  return bytes;
}
}  // namespace

CClockContainer::CClockContainer(CWidget* parent) : CControlContainer(parent) {
  double scale = ControlServices().VerticalScale();
  auto make = [&](double size) {
    auto* label = new CTextLabel(client());
    label->SetFontSize(int32_t(scale * size));
    label->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Top);
    label->SetWrap(Lines::Single, BreakAt::Characters);
    label->widget()->SetForeground(kTextColour);
    return label;
  };
  time_ = make(kTimeSize);
  date_ = make(kSmallSize);
  weekday_ = make(kSmallSize);
  widget()->SetEnabled(true);
  double horizontal = ControlServices().HorizontalScale();
  auto* button = new CPushButtonContainer(client());
  settings_ = button;
  // The clock is both the button's owner and, as an address, its owner value. This must be in
  // place before the button can send events.
  button->SetOwnerValue(uint64_t(uintptr_t(this)));
  button->SetOwner(this);
  button->widget()->SetSize(int32_t(kButtonSize * horizontal), int32_t(kButtonSize * scale));
  button->widget()->SetPosition(int32_t(kButtonLeft * horizontal), 0);
  // Without a context no timer is added, so the texts then change only when Refresh is called from
  // elsewhere.
  if (CGuiContext* context = widget()->context())
    timer_ = context->timers().AddCallbackTimer(this, kEveryTick);
}

// Works by exclusion: a code that is not one of the four pointer and focus codes named here
// activates the clock. An additional button event that is no request must be excluded here too.
void CClockContainer::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  // Only the pointer passing over the button is not a request.
  if (code == owner_event::kPointerIntoButton || code == owner_event::kPointerOutOfButton) return;
  if (code == owner_event::kFocusGained || code == owner_event::kFocusLost) return;
  Activate();
}

// The timer table holds the clock weakly: its entry is free from the moment the clock goes.
CClockContainer::~CClockContainer() = default;

// The cached string must match what the label shows, so label texts have to be set through here;
// otherwise an equal text would be skipped while the label shows something else.
void CClockContainer::Show(CTextLabel* label, std::u16string& shown, std::u16string text) {
  if (text == shown) return;
  shown = std::move(text);
  label->SetText(shown);
}

// All three texts come from one reading, so they cannot disagree around midnight. Date and time
// are formatted separately, and one that cannot be formatted keeps its old text.
void CClockContainer::Refresh() {
  efi::Time now{};
  // An unreadable clock keeps the texts of the last good reading.
  if (!ControlServices().ReadTime(now)) return;
  std::vector<uint8_t> bytes = TimeBytes(now);
  if (auto date = FormatValue(bytes, ValueType::Date, DisplayFlag::Signed)) Show(date_, date_text_, *date);
  if (auto time = FormatValue(bytes, ValueType::ShortTime, DisplayFlag::Signed))
    Show(time_, time_text_, *time);
  size_t day = textui::DayOfWeek(&now);
  // The fallback works day by day: a missing name uses the built-in one while the other days keep
  // theirs.
  Show(weekday_, weekday_text_,
       weekday_names_[day].empty() ? textui::kWeekdayNames[day] : weekday_names_[day]);
}

void CClockContainer::SetWeekdayNames(std::array<std::u16string, kDaysInWeek> names) {
  weekday_names_ = std::move(names);
  Refresh();
}

// The base class must run first, since the slots read below are filled from the same attributes.
void CClockContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  CGuiContext* context = widget()->context();
  CPushButtonContainer* button = settings_.get();
  for (const AttributeEntry& a : attributes)
    for (const ButtonPicture& p : kButtonPictures)
      if ((a.id == p.guid_attribute || a.id == p.id_attribute) && button && context && SlotId(p.slot) != 0) {
        // Every row writes to the same button, so the last matching attribute wins: if 386 follows
        // 377 and both slots have an id, slot 7's picture stays. Id 0 means an empty slot and is
        // skipped.
        button->widget()->SetImage(context->images().ById(SlotGuid(p.slot), SlotId(p.slot)));
        button->widget()->SetDrawImage(true);
      }
  for (CTextLabel* label : {date_, time_, weekday_})
    if (const efi::Guid* font = FontGuid()) label->SetFont(*font);
  double v = ControlServices().VerticalScale(), h = ControlServices().HorizontalScale();
  int32_t height = widget()->height();
  date_->widget()->SetSize(int32_t(kSideWidth * h), int32_t(kSideHeight * v));
  // The sample date is a placeholder. Refresh at the end replaces it, unless the clock cannot be
  // read or the date cannot be formatted.
  Show(date_, date_text_, kSampleDate);
  date_->widget()->SetPosition(0, int32_t((height / 4 - date_->widget()->height() / 2 + kDateNudge) * v));
  time_->widget()->SetSize(int32_t(kTimeWidth * h), int32_t(kTimeHeight * v));
  time_->widget()->SetPosition(int32_t(kTimeLeft * h),
                               int32_t((height / 2 - time_->widget()->height() / 2 - kTimeNudge) * v));
  weekday_->widget()->SetSize(int32_t(kSideWidth * h), int32_t(kSideHeight * v));
  // The labels are centred on the quarter lines of the height. With height 80 at scale 1 these are
  // 20 for the date, 40 for the time and 60 for the weekday; date and time are then shifted by
  // their nudges.
  weekday_->widget()->SetPosition(0,
                                  int32_t((height / 4 + height / 2 - weekday_->widget()->height() / 2) * v));
  Refresh();
}

void CClockContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  // The button keeps a control state of its own, so it has to be told separately.
  if (CPushButtonContainer* button = settings_.get()) button->SetState(state);
  UpdateStateLook();
}

// Hover takes precedence over focus, and there is no separate disabled colour. Colour 0 leaves the
// labels as they are.
void CClockContainer::UpdateStateLook() {
  uint32_t colour = hovered()   ? TextColour(Look::Hover)
                    : focused() ? TextColour(Look::Focused)
                                : TextColour(Look::Normal);
  for (CTextLabel* label : {date_, time_, weekday_})
    if (colour && colour != label->widget()->foreground()) label->widget()->SetForeground(colour);
}

// Shared end point for a click, Enter and the button. The reference keeps the clock alive if the
// owner releases it during the report.
void CClockContainer::Activate() {
  CRefPtr<CContainer> keep(this);
  Report(owner_event::kChosen);
}

void CClockContainer::OnClick(const PointerArgs& at) {
  if (!Inert()) Activate();
}

bool CClockContainer::OnKey(ActionCode action) {
  if (action != action::kEnter) return CControlContainer::OnKey(action);
  Activate();
  return true;
}

void CClockContainer::OnEnter(const PointerArgs& at) {
  // A repeated enter event while already hovered is dropped, as is one in an inert state.
  if (Inert() || hovered()) return;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CClockContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CClockContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CClockContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  UpdateStateLook();
}

}  // namespace gui
