/*
 * Shows the options of a one-of question as a scrolling column of rows and turns keys and clicks
 * into one reported choice. SetConstraints builds or reuses the rows from the option record, and
 * SetValue then marks the current one. Two row numbers carry the state: selected_ is the current
 * choice, highlighted_ is the row that the keys move over. A click, Enter, plus or minus runs a
 * row's action, which ends in ChooseOption and goes to a modal loop or to the owner. Reporting can
 * make the owner drop the list, so code around a report holds a reference to it.
 */
#include "gui/controls/choice/option_list_container.h"

#include <algorithm>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
// Fixed places in the markup header: two digits at 4, eight at 7 and eight at 16. The characters
// between them, at 3, 6 and 15, are not checked.
constexpr size_t kCountDigits = 4, kTextColourDigits = 7, kBackgroundDigits = 16, kColourDigitCount = 8,
                 kCountDigitCount = 2;
constexpr size_t kMarkerClose = 12;
constexpr char16_t kMarkupIntro[] = u"[:C";

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }

// The looks that items take colours for, with the attribute pair of each (text, then background).
constexpr Look kItemLooks[] = {Look::Normal, Look::Focused, Look::Hover, Look::HoverFocused};
}  // namespace

// Each digit shifts the value left by four bits, so "1F" gives 1, then 1 * 16 + 15 = 31. A
// character other than 0-9 or A-F, lower case included, counts as a zero digit and still takes its
// place. Beyond eight digits the highest ones are shifted out.
uint32_t MarkupHex(std::u16string_view digits) {
  uint32_t value = 0;
  for (char16_t c : digits) {
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    value = value << 4 | digit;
  }
  return value;
}

std::optional<OptionMarkup> ReadOptionMarkup(std::u16string_view text) {
  // The length test keeps the substr at kHeaderLength from starting past the end, which would
  // throw.
  if (text.size() < OptionMarkup::kHeaderLength || !text.starts_with(kMarkupIntro)) return std::nullopt;
  OptionMarkup markup;
  markup.count = MarkupHex(text.substr(kCountDigits, kCountDigitCount));
  markup.text_colour = MarkupHex(text.substr(kTextColourDigits, kColourDigitCount));
  markup.background = MarkupHex(text.substr(kBackgroundDigits, kColourDigitCount));
  std::u16string_view rest = text.substr(OptionMarkup::kHeaderLength);
  // The count limits the text: a count of 3 before "Yes, always" leaves "Yes". A count larger than
  // what follows takes all the rest.
  markup.text = rest.substr(0, std::min<size_t>(markup.count, rest.size()));
  return markup;
}

bool IsStatusMarker(std::u16string_view text) {
  // The size test must come first: it guarantees that index 12 exists, so a marker has at least 13
  // characters.
  return text.size() > kMarkerClose && text[0] == u'[' && text[1] == u':' && text[kMarkerClose] == u']';
}

COptionListContainer::COptionListContainer(CWidget* parent) : CControlContainer(parent) {
  ScrolledList list = MakeScrolledList(client(), DragAxis::Vertical);
  view_ = list.view, content_ = list.content, layout_ = list.layout;
  layout_->SetStartOffset(0);
  layout_->SetSpacing(0);
  SetInset(kListInset);
  // The list shows no text itself: its rows keep their own colours unless attributes give the list some.
  SetTextColour(Look::Normal, 0);
  SetBoxColours(kListFill, kListBorder);
  widget()->SetGlow(true, 0);
  widget()->SetBorder(true);
  widget()->SetFill(true);
}

// Returns null for a row number out of range and for a row that is gone, so callers may pass an
// unchecked number but must test the result.
COptionItemContainer* COptionListContainer::Item(int32_t index) const {
  if (index < 0 || size_t(index) >= items_.size()) return nullptr;
  return items_[size_t(index)].get();
}

// Counts every option of the record, a trailing status marker included, whereas count_ leaves the
// marker out.
int32_t COptionListContainer::RecordCount() const {
  const Constraints* c = constraints();
  return c && c->kind == ValueKind::OneOf ? int32_t(c->options.size()) : 0;
}

// A colour for items wins over the list's own colour for the same look. Zero means not set and
// leaves the row's own colour alone. SetConstraints calls this just for rows it creates, so
// colours must be known before the rows are built.
void COptionListContainer::StyleNewItem(COptionItemContainer& item) {
  for (Look look : kItemLooks) {
    size_t i = size_t(look);
    uint32_t text = item_text_[i] ? item_text_[i] : TextColour(look);
    uint32_t background = item_background_[i] ? item_background_[i] : Background(look);
    if (text) item.SetTextColour(look, text);
    if (background) item.SetBackgroundColour(look, background);
  }
  if (TextColour(Look::Disabled)) item.SetTextColour(Look::Disabled, TextColour(Look::Disabled));
  ApplyFont(item.label());
  item.UpdateStateLook();
}

void COptionListContainer::SetConstraints(std::unique_ptr<Constraints> record) {
  CControlContainer::SetConstraints(std::move(record));
  const Constraints* c = constraints();
  CWidget* content = content_.get();
  if (!c || c->kind != ValueKind::OneOf || !content) return;
  int32_t total = int32_t(c->options.size());
  // With exactly kMarkerOptions options and a marker as the last, the marker gets no row: three
  // options then give a count_ of 2.
  count_ = total == kMarkerOptions && IsStatusMarker(c->options[kMarkerOptions - 1].text) ? total - 1 : total;
  // Doubles as the page size for Page Up and Page Down and as the number of rows that set the
  // list's height.
  visible_rows_ = int16_t(std::min<int32_t>(kMostRows, count_));

  // Rows are reused in order; rows past the options go, so that none outlives its option.
  std::vector<CRefPtr<CWidget>> rows(content->children().begin(), content->children().end());
  // The copy in rows holds references and stays fixed while rows are added to and removed from the
  // content's own child list.
  items_.clear();
  items_.reserve(size_t(count_));
  int32_t total_height = 0;
  for (int32_t i = 0; i < count_; i++) {
    COptionItemContainer* item;
    if (size_t(i) < rows.size()) {
      // The cast is unchecked: nothing but option rows may be a child of the content widget.
      item = static_cast<COptionItemContainer*>(rows[size_t(i)]->container());
    } else {
      int32_t width = client()->width() - kContentShrink;
      item = new COptionItemContainer(content, width);
      item->label()->widget()->SetWidth(width - kItemLeft);
      StyleNewItem(*item);
      // The index is bound once. A reused row keeps its position, so its index stays right without
      // setting the action again.
      item->SetAction([this](uint32_t index) { ChooseOption(index); }, uint32_t(i));
    }
    // While the rows are filled, their size changes do not lay the column out again: once at the end.
    item->widget()->SetNoParentRelayout(true);
    items_.push_back(item);
    item->SetValueType(ValueType::Text);
    const std::u16string& text = c->options[size_t(i)].text;
    if (auto markup = ReadOptionMarkup(text)) {
      if (markup->count != 0) {
        item->SetValue(TextValue(markup->text));
        item->SetTextColour(Look::Normal, markup->text_colour);
        item->SetBackgroundColour(Look::Normal, markup->background);
        item->UpdateStateLook();
      }
    } else {
      item->SetValue(TextValue(text));
    }
    // Rows past the visible ones add no height; they are reached by scrolling.
    if (i < visible_rows_) total_height += item->label()->widget()->height();
    item->label()->widget()->SetLeft(kItemLeft);
  }
  for (size_t i = size_t(count_); i < rows.size(); i++) rows[i]->RemoveFromParent();
  for (auto& item : items_)
    if (COptionItemContainer* i = item.get()) i->widget()->SetNoParentRelayout(false);
  // With no rows the upper bound is max(-1, 0) = 0, which keeps the clamp valid, and Item(0) then
  // gives null. After a shrink to 3 options, a selected row of 5 becomes 2.
  selected_ = int16_t(std::clamp<int32_t>(selected_, 0, std::max(count_ - 1, 0)));
  highlighted_ = int16_t(std::clamp<int32_t>(highlighted_, 0, std::max(count_ - 1, 0)));
  content->FitAndRelayout();
  // Content without automatic height takes its height from the list, so the list keeps the
  // client's height. Otherwise the list is sized to its visible rows, and a total of zero leaves
  // the height as it was.
  if (!content->AutoHeight())
    widget()->SetHeight(client()->height() + kExtraHeight);
  else if (total_height > 0)
    widget()->SetHeight(total_height + kExtraHeight);
}

void COptionListContainer::SetValue(std::vector<uint8_t> value) {
  CControlContainer::SetValue(std::move(value));
  if (valueType() != ValueType::OneOfText || this->value().size() < sizeof(int16_t)) return;
  // Read as signed, so 0xFFFF becomes -1 and is refused. An index outside count_ changes no row,
  // which is why the constraints must be set before the value.
  int16_t index = int16_t(platform::ByteReader(this->value()).U16());
  if (index < 0 || index >= count_) return;
  selected_ = index;
  // The old row loses its look before highlighted_ changes, as its number would be lost
  // afterwards. The new row gets no focused look here; that comes with OnFocusIn,
  // HighlightSelected or a key.
  FocusItem(highlighted_, false);
  highlighted_ = index;
}

void COptionListContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    uint32_t v = U32(a.value);
    switch (a.id) {
      case attribute::kFitContent:
        if (CWidget* content = content_.get()) content->SetAutoSize(false, false, Flag(a.value));
        break;
      case attribute::kReportDismissal:
        report_dismissal_ = Flag(a.value);
        break;
      case attribute::kListNormalText:
        SetTextColour(Look::Normal, v);
        break;
      case attribute::kListNormalBackground:
        SetBackgroundColour(Look::Normal, v);
        break;
      case attribute::kListFocusedText:
        SetTextColour(Look::Focused, v);
        break;
      case attribute::kListFocusedBackground:
        SetBackgroundColour(Look::Focused, v);
        break;
      case attribute::kListHoverText:
        SetTextColour(Look::Hover, v);
        break;
      case attribute::kListHoverBackground:
        SetBackgroundColour(Look::Hover, v);
        break;
      default:
        if (a.id >= attribute::kFirstItemColour && a.id <= attribute::kLastItemColour) {
          // Attribute ids run in pairs, text then background, in the order of kItemLooks. An
          // offset of 5 gives pair 2, the hover look, and being odd it sets the background.
          // Reordering kItemLooks would move colours to other looks.
          size_t pair = (a.id - attribute::kFirstItemColour) / 2;
          size_t look = size_t(kItemLooks[pair]);
          ((a.id - attribute::kFirstItemColour) % 2 ? item_background_ : item_text_)[look] = v;
        }
        break;
    }
  }
}

void COptionListContainer::ChooseOption(uint32_t index) {
  if (!owner() || !widget()->enabled()) return;
  // A modal selection list takes the choice itself and ends its loop; nothing is reported then.
  if (ControlServices().TakeModalChoice(int16_t(index))) return;
  CRefPtr<CContainer> keep(this);
  // The owner gets a pointer to this function's parameter, valid only until Report returns.
  Report(owner_event::kChosen, &index);
}

// Changes how the row looks; the list keeps the focus. A row that does not exist is ignored.
void COptionListContainer::FocusItem(int32_t row, bool in) {
  COptionItemContainer* item = Item(row);
  if (!item) return;
  if (in)
    item->OnFocusIn();
  else
    item->OnFocusOut();
}

void COptionListContainer::HighlightSelected() {
  FocusItem(highlighted_, false);
  highlighted_ = selected_;
  FocusItem(highlighted_, true);
}

// Moves the highlight without choosing: selected_ stays and nothing is reported. The target is not
// clamped, so callers pass a row in range.
void COptionListContainer::Move(int32_t to) {
  FocusItem(highlighted_, false);
  highlighted_ = int16_t(to);
  FocusItem(highlighted_, true);
}

bool COptionListContainer::AboveView(int32_t row) const {
  COptionItemContainer* item = Item(row);
  return item && item->label()->widget()->AbsoluteY() < client()->AbsoluteY();
}

// A row counts as below as soon as its label is partly cut off: a label from 190 to 210 in a
// client ending at 200 does, one ending exactly at 200 does not.
bool COptionListContainer::BelowView(int32_t row) const {
  COptionItemContainer* item = Item(row);
  if (!item) return false;
  CWidget* lw = item->label()->widget();
  return lw->AbsoluteY() + lw->height() > client()->AbsoluteY() + client()->height();
}

void COptionListContainer::BringIntoView(int32_t row, ScrollAlign align) {
  COptionItemContainer* item = Item(row);
  if (!item || !content_.get()) return;
  int32_t offset = int32_t(kListInset * ControlServices().VerticalScale());
  AnimateScrollToChild(content_.get(), item->label()->widget(), client(), offset, ScrollAxis::Vertical,
                       align);
}

// Unlike the arrow keys, this wraps around and chooses at once. With a last row of 4, a step of 1
// from row 4 goes to 0, and a step of -1 from row 0 goes to 4.
void COptionListContainer::Step(int32_t by) {
  int32_t last = LastShown();
  int32_t next = highlighted_ + by;
  if (next > last) next = 0;
  if (next < 0) next = last;
  FocusItem(highlighted_, false);
  selected_ = highlighted_ = int16_t(next);
  FocusItem(highlighted_, true);
  // A stand-alone list may be disabled while it steps; the earlier state comes back afterwards.
  CRefPtr<CContainer> keep(this);
  // ChooseOption drops a choice while the widget is disabled, so the widget is enabled for the
  // length of the activation.
  bool was_enabled = widget()->enabled();
  widget()->SetEnabled(true);
  if (COptionItemContainer* item = Item(next)) item->Activate();
  // The widget is fetched again because the owner may have taken the list down meanwhile; keep
  // holds the container, not its widget.
  if (CWidget* w = widget()) w->SetEnabled(was_enabled);
}

// True means the key is used up. Keys the list knows return true even when it is empty or already
// at its end, except Tab, which goes to the base class.
bool COptionListContainer::OnKey(ActionCode action) {
  bool any = count_ > 0;
  switch (action) {
    case action::kUp:
      if (!any) return true;
      if (highlighted_ > 0) Move(highlighted_ - 1);
      // Repeated even when the highlight did not move, since SetValue may have left the row
      // without its focused look.
      FocusItem(highlighted_, true);
      if (AboveView(highlighted_)) BringIntoView(highlighted_, ScrollAlign::Start);
      return true;
    case action::kDown:
      if (!any) return true;
      if (highlighted_ < LastShown()) Move(highlighted_ + 1);
      FocusItem(highlighted_, true);
      if (BelowView(highlighted_)) BringIntoView(highlighted_, ScrollAlign::End);
      return true;
    case action::kPageUp: {
      if (!any || Marked() || highlighted_ == 0) return true;
      int32_t row = highlighted_;
      while (row >= 0 && !AboveView(row)) row--;
      // With no row hidden above, the highlight stays where it is.
      if (row < 0) return true;
      // The first hidden row becomes the last of the new page: with rows 5 to 9 in view and 5
      // visible rows, the search stops at 4 and the highlight goes to 4 - 5 + 1 = 0.
      Move(std::max(row - visible_rows_ + 1, 0));
      if (AboveView(highlighted_)) BringIntoView(highlighted_, ScrollAlign::Start);
      return true;
    }
    case action::kPageDown: {
      if (!any || Marked()) return true;
      int32_t row = highlighted_;
      while (row < count_ && !BelowView(row)) row++;
      // The first hidden row starts the new page: with rows 0 to 4 in view, the search stops at 5
      // and the highlight goes to 5 + 5 - 1 = 9, or to the last row if that is nearer. With
      // nothing hidden below, it goes straight to the last row.
      Move(std::min(row + visible_rows_ - 1, LastShown()));
      if (BelowView(highlighted_)) BringIntoView(highlighted_, ScrollAlign::End);
      return true;
    }
    case action::kEnter:
      // Only the action runs here; selected_ does not change until SetValue brings the new value.
      if (COptionItemContainer* item = Item(highlighted_)) item->Activate();
      return true;
    case action::kPlus:
      if (any) Step(1);
      return true;
    case action::kMinus:
      if (any) Step(-1);
      return true;
    case action::kEscape: {
      // The owner may close the list on this report, and the rows are still touched afterwards.
      CRefPtr<CContainer> keep(this);
      Report(owner_event::kDismissed);
      if (any) FocusItem(highlighted_, false), FocusItem(selected_, true);
      return true;
    }
    case action::kHome:
      if (!any) return true;
      Move(0);
      if (AboveView(0)) BringIntoView(0, ScrollAlign::Start);
      return true;
    case action::kEnd:
      if (!any) return true;
      Move(LastShown());
      if (BelowView(highlighted_)) BringIntoView(highlighted_, ScrollAlign::End);
      return true;
    case action::kTab:
      return CControlContainer::OnKey(action);
    default:
      return false;
  }
}

void COptionListContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  // highlighted_ outlasts a loss of focus, so the same row lights up again when the focus returns.
  if (count_ > 0) FocusItem(highlighted_, true);
}

void COptionListContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  if (count_ > 0) FocusItem(highlighted_, false);
}

void COptionListContainer::OnReleaseElsewhere(const PointerArgs& at) {
  // A release outside is reported only if the attribute asked for it, whereas Escape reports a
  // dismissal regardless.
  if (!report_dismissal_) return;
  CRefPtr<CContainer> keep(this);
  Report(owner_event::kDismissed);
}

void COptionListContainer::OnXChanged() {
  int32_t left = client()->left() + kContentLeft;
  if (auto* view = view_.get()) view->widget()->SetLeft(left);
  if (CWidget* content = content_.get()) content->SetLeft(0);
}

void COptionListContainer::OnYChanged() {
  if (auto* view = view_.get()) view->widget()->SetTop(client()->top() + kListInset);
}

void COptionListContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  int32_t width = client()->width() - kContentShrink;
  CWidget* content = content_.get();
  if (content && !content->AutoWidth()) content->SetWidth(width);
  if (auto* view = view_.get()) view->widget()->SetWidth(width);
  if (!content) return;
  // Rows follow the list's width; a narrower row may wrap to more lines.
  for (auto& item : items_)
    if (COptionItemContainer* i = item.get()) {
      // Each width change would otherwise lay out the whole column again; the one pass after the
      // loop does it for all rows.
      i->widget()->SetNoParentRelayout(true);
      i->widget()->SetWidth(width);
      i->label()->widget()->SetWidth(width - kItemLeft);
      // The label measures its text again in the new width.
      if (!i->text().empty()) i->label()->SetText(i->text());
      // Must follow the new width and text, as the row is fitted to the label's new size.
      i->FitToLabel();
      i->widget()->SetNoParentRelayout(false);
    }
  content->FitAndRelayout();
}

void COptionListContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  CWidget* content = content_.get();
  if (content && !content->AutoHeight()) content->SetHeight(client()->height());
  // The inset is taken off twice, for top and bottom, to match the top offset set in OnYChanged:
  // with an inset of 2, a client 200 high leaves a view of 196.
  if (auto* view = view_.get()) view->widget()->SetHeight(client()->height() - 2 * kListInset);
}

}  // namespace gui
