#include "update/screens/update_dialog.h"

#include "frontend/static_widget.h"
#include "update/net/net_log.h"

namespace update {
namespace {

namespace colour {
inline constexpr uint32_t kShade = 0xC0000000, kBand = 0xFF2B2C2D, kTitle = 0xFF1CECFE, kText = 0xFFFFFFFF,
                          kSeparator = 0xFF777777, kButton = 0xFF3A3B3C, kFocused = 0xFF1CECFE,
                          kFocusedText = 0xFF000000, kBox = 0xFF101418, kBoxFocused = 0xFF1E3A44;
}
namespace place {
inline constexpr int32_t kBandY = 229, kBandHeight = 340, kBoxX = 256, kBoxWidth = 512, kTitleX = 20,
                         kTitleY = 10, kPromptY = 44, kSeparatorY = 100, kNoteY = 112, kNoteHeight = 120,
                         kLineHeight = 26, kPromptHeight = 52, kTextWidth = 472, kCaptionGap = 8,
                         kFontSize = 16, kFieldFontSize = 14, kTextInset = 6;
}
constexpr char16_t kMaskCharacter = u'*';
constexpr size_t kOctetDigits = 3;
constexpr uint16_t kDecimal = 10;

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

// Clears a text's whole buffer, not only its characters, before the text is given up.
void Wipe(std::u16string& text) {
  volatile char16_t* chars = text.data();
  for (size_t i = 0; i < text.capacity(); i++) chars[i] = 0;
  text.clear();
}

}  // namespace

CUpdateDialog::CUpdateDialog(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry,
                             std::u16string_view title, std::u16string_view prompt,
                             std::vector<DialogField> fields, size_t focus)
    : gui_(gui), geometry_(geometry), title_(title), fields_(std::move(fields)), values_(fields_.size()) {
  using namespace place;
  auto* shade = new gui::CWidget(gui_.ContentLayer());
  shade->SetPosition(0, 0);
  shade->SetSize(geometry_.X(frontend::kDesignWidth), geometry_.Y(frontend::kDesignHeight));
  shade->SetBackground(colour::kShade);
  root_ = shade;
  auto* band = new gui::CWidget(shade);
  band->SetPosition(0, geometry_.Y(kBandY));
  band->SetSize(geometry_.X(frontend::kDesignWidth), geometry_.Y(kBandHeight));
  band->SetBackground(colour::kBand);
  auto* box = new gui::CWidget(band);
  box->SetPosition(geometry_.X(kBoxX), 0);
  box->SetSize(geometry_.X(kBoxWidth), geometry_.Y(kBandHeight));
  AddLabel(box, kTitleX, kTitleY, kTextWidth, kLineHeight, kFontSize, colour::kTitle, title);
  gui::CTextLabel* text =
      AddLabel(box, kTitleX, kPromptY, kTextWidth, kPromptHeight, kFontSize, colour::kText, prompt);
  text->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  text->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Top);
  // The note goes under the separator: the latest file's name and the question, or the download's state.
  note_ = AddLabel(box, kTitleX, kNoteY, kTextWidth, kNoteHeight, kFontSize, colour::kText, {});
  note_->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  note_->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Top);
  auto* separator = new gui::CWidget(box);
  separator->SetPosition(geometry_.X(kTitleX), geometry_.Y(kSeparatorY));
  separator->SetSize(geometry_.X(kTextWidth), 1);
  separator->SetBackground(colour::kSeparator);
  for (size_t i = 0; i < fields_.size(); i++) {
    const DialogField& f = fields_[i];
    if (f.kind != FieldKind::Button && !f.label.empty()) {
      gui::CTextLabel* caption = AddLabel(box, kTitleX, f.y, f.x - kTitleX - kCaptionGap, f.height,
                                          kFieldFontSize, colour::kText, f.label);
      caption->SetAlignment(gui::HorizontalAlign::Right, gui::VerticalAlign::Centre);
    }
    gui::CTextLabel* field = AddLabel(box, f.x, f.y, f.width, f.height, kFieldFontSize, colour::kText, {});
    field->SetInsets(geometry_.X(kTextInset), 0);
    if (f.kind == FieldKind::Button)
      field->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    boxes_.push_back(field->widget());
    texts_.push_back(field);
  }
  focus_ = focus < fields_.size() ? focus : 0;
  // A masked box's text has its room from the start, so that typing never moves it and leaves a copy behind.
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i].kind == FieldKind::Secret) values_[i].reserve(kMaxText);
  for (size_t i = 0; i < fields_.size(); i++) Paint(i);
}

CUpdateDialog::~CUpdateDialog() {
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i].kind == FieldKind::Secret) Wipe(values_[i]);
  gui_.application().RemoveKeyListener(this);
  gui_.application().RemovePointerListener(this);
  if (root_) root_->RemoveFromParent();
}

gui::CTextLabel* CUpdateDialog::AddLabel(gui::CWidget* parent, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t font_size, uint32_t colour,
                                         std::u16string_view text) {
  return frontend::AddLabel(parent, geometry_, x, y, width, height, font_size, colour, text);
}

void CUpdateDialog::Paint(size_t index) {
  const DialogField& f = fields_[index];
  bool focused = index == focus_;
  std::u16string shown;
  switch (f.kind) {
    case FieldKind::Button:
      shown = f.label;
      break;
    case FieldKind::Secret:
      shown.assign(values_[index].size(), kMaskCharacter);
      break;
    default:
      shown = values_[index];
      break;
  }
  texts_[index]->SetText(shown);
  gui::CWidget* box = boxes_[index].get();
  if (!box) return;
  if (f.kind == FieldKind::Button) {
    box->SetBackground(focused ? colour::kFocused : colour::kButton);
    box->SetForeground(focused ? colour::kFocusedText : colour::kText);
  } else {
    box->SetBackground(focused ? colour::kBoxFocused : colour::kBox);
    box->SetForeground(colour::kText);
  }
}

void CUpdateDialog::SetValue(size_t field, std::u16string_view text) {
  if (field >= values_.size()) return;
  // Within the room a masked box was given: a longer text would move it.
  if (fields_[field].kind == FieldKind::Secret) text = text.substr(0, kMaxText);
  values_[field] = text;
  Paint(field);
}

void CUpdateDialog::SetNote(std::u16string_view text, uint32_t colour) {
  note_->SetText(text);
  note_->widget()->SetForeground(colour);
}

void CUpdateDialog::PaintOnly() { gui_.application().RunPaintPass(); }

void CUpdateDialog::Hide() {
  if (root_) root_->SetVisible(false);
  PaintOnly();
}

int CUpdateDialog::Run() {
  gui::CGuiApplication& app = gui_.application();
  net::Log("PimFlash: dialog \"%s\" shown\n", Narrow(title_).c_str());
  app.CancelPointerInput();
  app.AddKeyListener(this);
  app.AddPointerListener(this);
  running_ = true;
  result_ = kDismissed;
  app.RunModalLoop();
  running_ = false;
  app.RemoveKeyListener(this);
  app.RemovePointerListener(this);
  net::Log("PimFlash: dialog \"%s\" answered %d\n", Narrow(title_).c_str(), result_);
  return result_;
}

void CUpdateDialog::Focus(size_t index) {
  size_t old = focus_;
  focus_ = index % fields_.size();
  Paint(old);
  Paint(focus_);
  net::Log("PimFlash: dialog \"%s\" focus %d\n", Narrow(title_).c_str(), int(focus_));
}

void CUpdateDialog::Press(size_t index) {
  if (!running_ || fields_[index].kind != FieldKind::Button) return;
  result_ = int(index);
  running_ = false;
  gui_.application().EndModal();
}

void CUpdateDialog::OnAction(gui::ActionCode action) {
  if (!running_ || fields_.empty()) return;
  DialogField& f = fields_[focus_];
  std::u16string& value = values_[focus_];
  char16_t typed = gui_.application().LastKey().character;
  switch (action) {
    case gui::action::kTab:
    case gui::action::kRight:
    case gui::action::kDown:
      return Focus(focus_ + 1);
    case gui::action::kShiftTab:
    case gui::action::kLeft:
    case gui::action::kUp:
      return Focus(focus_ + fields_.size() - 1);
    case gui::action::kEnter:
      if (f.kind == FieldKind::Button) return Press(focus_);
      return Focus(focus_ + 1);
    case gui::action::kEscape:
      running_ = false;
      result_ = kDismissed;
      gui_.application().EndModal();
      return;
    case gui::action::kBackspace:
      if (f.kind != FieldKind::Button && !value.empty()) {
        value.back() = 0;
        value.pop_back();
      }
      Paint(focus_);
      return LogField(focus_);
    default:
      break;
  }
  if (f.kind == FieldKind::Button || typed < u' ') return;
  if (f.kind == FieldKind::Octet) {
    if (typed < u'0' || typed > u'9' || value.size() >= kOctetDigits) return;
    uint32_t number = 0;
    for (char16_t c : value + typed) number = number * kDecimal + uint32_t(c - u'0');
    if (number > f.max_value) return;
  } else if (value.size() >= kMaxText) {
    return;
  }
  value.push_back(typed);
  Paint(focus_);
  LogField(focus_);
}

// A box's text after each change, so that a scripted run can tell a typed character landed. A masked box
// tells only how many characters it holds, as many as its mask shows.
void CUpdateDialog::LogField(size_t index) const {
  FieldKind kind = fields_[index].kind;
  if (kind == FieldKind::Button) return;
  if (kind == FieldKind::Secret) {
    net::Log("PimFlash: dialog \"%s\" field %d holds %d characters\n", Narrow(title_).c_str(), int(index),
             int(values_[index].size()));
    return;
  }
  net::Log("PimFlash: dialog \"%s\" field %d \"%s\"\n", Narrow(title_).c_str(), int(index),
           Narrow(values_[index]).c_str());
}

void CUpdateDialog::OnLeftRelease(int32_t x, int32_t y) {
  if (!running_) return;
  for (size_t i = 0; i < boxes_.size(); i++) {
    if (!boxes_[i] || !boxes_[i]->PointInside(x, y)) continue;
    Focus(i);
    return Press(i);
  }
}

}  // namespace update
