#include "update/screens/update_dialog.h"

#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/text/text_label.h"
#include "update/net/net_log.h"
#include "update/update_texts.h"

namespace update {
namespace {

constexpr char16_t kMaskCharacter = u'*';
constexpr int32_t kImageButtonTextSize = 13, kImageButtonTextHeight = 20, kImageButtonTextInset = 4;
constexpr uint32_t kImageButtonText = 0xFFE6ECF2;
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

// `count` marks as a text value: UCS-2 with its terminator.
std::vector<uint8_t> MarkBytes(size_t count) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; i++) bytes.insert(bytes.end(), {uint8_t(kMaskCharacter), 0});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

}  // namespace

CDialogTree::CDialogTree(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, Builder build,
                         std::span<const uint32_t> pages)
    : gui_(gui) {
  covered_chain_.Take(gui_.focus());
  host_.gui = &gui_;
  host_.geometry = geometry;
  host_.content_layer = gui_.ContentLayer();
  tree_ = build(geometry, static_cast<IRowEvents*>(this));
  if (!tree_) return;
  // The flash page below holds the setup page's focus chain and takes no keys while the dialog runs.
  frontend::ShowTree(host_, *tree_, gui_.ContentLayer());
  // The build left every node to be filled: that is done, and the pages hidden below stay hidden.
  Refresh();
  for (uint32_t page : pages) SetRowVisible(page, false);
  LabelImageButtons();
}

// An image button shows its row's string under its picture (the pictures carry no words: the internet's
// picture also stands beside "via Internet" on the method dialog).
void CDialogTree::LabelImageButtons() {
  frontend::ForEachNode(tree_.get(), [&](frontend::GuiItemNode& node) {
    gui::CControlContainer* button = node.control();
    if (node.layout != frontend::LayoutType::ImageButton || !button || !node.record->payload) return;
    gui::CWidget* widget = button->widget();
    auto* label = new gui::CTextLabel(widget);
    label->SetText(UpdateText(StringId(node.record->payload->string_id)));
    label->SetFontSize(host_.geometry.Y(kImageButtonTextSize));
    label->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    int32_t height = host_.geometry.Y(kImageButtonTextHeight);
    label->widget()->SetPosition(0, widget->height() - height - host_.geometry.Y(kImageButtonTextInset));
    label->widget()->SetSize(widget->width(), height);
    label->widget()->SetForeground(kImageButtonText);
  });
}

CDialogTree::~CDialogTree() {
  if (tree_) frontend::DetachTreeWidgets(*tree_);
  covered_chain_.GiveBack(gui_.focus());
}

frontend::GuiItemNode* CDialogTree::Node(uint32_t row) const {
  return tree_ ? frontend::FindNodeById(tree_.get(), row) : nullptr;
}

gui::CControlContainer* CDialogTree::Control(uint32_t row) const {
  frontend::GuiItemNode* node = Node(row);
  return node ? node->control() : nullptr;
}

void CDialogTree::SetRowText(uint32_t row, std::u16string_view text) {
  if (!tree_) return;
  SetRowString(host_, *tree_, row, text);
  gui_.focus().Clear();
}

void CDialogTree::Refresh() {
  if (!tree_) return;
  frontend::RefreshItemTree(host_, *tree_);
  // The dialog reads its keys itself: its controls only show what it does.
  gui_.focus().Clear();
}

void CDialogTree::SetRowVisible(uint32_t row, bool visible) {
  gui::CControlContainer* control = Control(row);
  if (!control) return;
  control->widget()->SetVisible(visible);
  if (visible) control->widget()->BringToFront();
}

void CDialogTree::Hide() {
  if (gui::CControlContainer* root = tree_ ? tree_->control() : nullptr) root->widget()->SetVisible(false);
  gui_.application().RunPaintPass();
}

void CDialogTree::Show() {
  if (gui::CControlContainer* root = tree_ ? tree_->control() : nullptr) root->widget()->SetVisible(true);
}

void CDialogTree::OnRowEvent(uint32_t, const void*) {
  if (running_) running_->Finish();
}

CUpdateDialog::CUpdateDialog(CDialogTree& tree, uint32_t page, std::u16string_view title,
                             std::vector<DialogField> fields, size_t focus)
    : tree_(tree), page_(page), title_(title), fields_(std::move(fields)), values_(fields_.size()) {
  focus_ = focus < fields_.size() ? focus : 0;
  // A masked box's text has its room from the start, so that typing never moves it and leaves a copy behind.
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i].kind == FieldKind::Secret) values_[i].reserve(kMaxText);
  for (size_t i = 0; i < fields_.size(); i++) Paint(i);
  tree_.Show();
  tree_.SetRowVisible(page_, true);
}

CUpdateDialog::~CUpdateDialog() {
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i].kind == FieldKind::Secret) Wipe(values_[i]);
  tree_.gui().application().RemoveKeyListener(this);
  tree_.gui().application().RemovePointerListener(this);
  tree_.SetRowVisible(page_, false);
}

// The settings page's fields show what the dialog's values say (through the item model): the account, the
// octets, and for the password only as many marks as it has characters, so that the text itself never
// leaves the dialog's own buffer.
void CUpdateDialog::Paint(size_t index) {
  const DialogField& f = fields_[index];
  frontend::GuiItemNode* node = tree_.Node(f.row);
  gui::CControlContainer* control = node ? node->control() : nullptr;
  if (!control) return;
  control->SetFocused(index == focus_);
  if (f.kind != FieldKind::Button) {
    frontend::DialogValues& shown = frontend::CurrentDialogValues();
    uint32_t type = node->record->item_type;
    const std::u16string& value = values_[index];
    if (type == frontend::item_type::kNetworkText || type == frontend::item_type::kNetworkTextToo) {
      size_t which = type == frontend::item_type::kNetworkText ? 0 : 1;
      shown.network_text_max[which] = uint16_t(kMaxText);
      if (f.kind == FieldKind::Secret)
        shown.network_text[which].assign(value.size(), kMaskCharacter);
      else
        shown.network_text[which] = value;
    } else if (type >= frontend::item_type::kFirstAddressField &&
               type <= frontend::item_type::kLastAddressField) {
      uint16_t number = 0;
      for (char16_t c : value) number = uint16_t(number * kDecimal + (c - u'0'));
      shown.network_address[type - frontend::item_type::kFirstAddressField] = number;
    }
    node->Raise(frontend::RedrawLevel::ValueText);
    tree_.Refresh();
    // A password box shows marks only while it edits on its own: the dialog's marks are shown as its text.
    if (f.kind == FieldKind::Secret) {
      control->SetValueType(gui::ValueType::Text);
      control->SetValue(MarkBytes(value.size()));
    }
  }
  control->UpdateStateLook();
}

void CUpdateDialog::SetValue(size_t field, std::u16string_view text) {
  if (field >= values_.size()) return;
  // Within the room a masked box was given: a longer text would move it.
  if (fields_[field].kind == FieldKind::Secret) text = text.substr(0, kMaxText);
  values_[field] = text;
  Paint(field);
}

void CUpdateDialog::PaintOnly() { tree_.gui().application().RunPaintPass(); }

int CUpdateDialog::Run() {
  gui::CGuiApplication& app = tree_.gui().application();
  // The page is on the screen when the log says so.
  app.RunPaintPass();
  net::Log("PimFlash: dialog \"%s\" shown\n", Narrow(title_).c_str());
  app.CancelPointerInput();
  app.AddKeyListener(this);
  app.AddPointerListener(this);
  running_ = true;
  result_ = kDismissed;
  tree_.SetRunning(this);
  app.RunModalLoop();
  tree_.SetRunning(nullptr);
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

// A button hands its press to its row's handler, which ends the page's loop.
void CUpdateDialog::Press(size_t index) {
  if (!running_ || fields_[index].kind != FieldKind::Button) return;
  pressed_ = int(index);
  frontend::GuiItemNode* node = tree_.Node(fields_[index].row);
  if (node && node->record->payload && node->record->payload->handler)
    node->record->payload->handler(*node->record, nullptr);
  else
    Finish();
}

void CUpdateDialog::Finish() {
  if (!running_) return;
  result_ = pressed_;
  running_ = false;
  tree_.gui().application().EndModal();
}

void CUpdateDialog::OnAction(gui::ActionCode action) {
  if (!running_ || fields_.empty()) return;
  DialogField& f = fields_[focus_];
  std::u16string& value = values_[focus_];
  char16_t typed = tree_.gui().application().LastKey().character;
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
      pressed_ = kDismissed;
      return Finish();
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
  for (size_t i = 0; i < fields_.size(); i++) {
    gui::CControlContainer* control = tree_.Control(fields_[i].row);
    if (!control || !control->widget()->visible() || !control->widget()->PointInside(x, y)) continue;
    Focus(i);
    return Press(i);
  }
}

}  // namespace update
