#include "frontend/screens/password_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot/password/hdd_security.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/entry/edit_box_container.h"

namespace frontend {
namespace {

namespace row {
inline constexpr uint32_t kRoot = 24, kBackdrop = 25, kBand = 26, kTitle = 27, kRows = 28, kCurrentRow = 29,
                          kCurrentCaption = 30, kCurrent = 31, kNewRow = 32, kNewCaption = 33, kNew = 34,
                          kConfirmRow = 35, kConfirmCaption = 36, kConfirm = 37, kOk = 38, kCancel = 39;
}
namespace set {
inline constexpr uint32_t kScreen = 8192, kBackdrop = 8193, kBand = 8194, kTitle = 8195, kRows = 8196,
                          kCurrentRow = 8197, kCurrentCaption = 8198, kCurrent = 8199, kNewRow = 8200,
                          kNewCaption = 8201, kNew = 8208, kConfirmRow = 8209, kConfirmCaption = 8210,
                          kConfirm = 8211, kOk = 8212, kCancel = 8213;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kEnterPassword = 19, kCurrent = 67, kNew = 68,
                          kConfirm = 69, kInvalidPassword = 20, kErrorTitle = 71, kWarningTitle = 72,
                          kClearOld = 70, kInvalidCurrent = 520, kNotStored = 523;
}
// The dialog's own item types.
inline constexpr uint32_t kPasswordRoot = 0x10140;

void PasswordDialogOk(GuiItemRecord& record, const void* data);
void PasswordDialogCancel(GuiItemRecord& record, const void* data);
void PasswordFieldCommitted(GuiItemRecord& record, const void* data);

// Value types of the rows (named apart from the attribute codes, which the sets below read unqualified).
constexpr uint32_t kTextValue = uint32_t(gui::ValueType::Text),
                   kMaskedValue = uint32_t(gui::ValueType::Password);
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, LayoutType::Popup, 0, row::kRoot, set::kScreen},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBackdrop, set::kBackdrop},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBand, set::kBand},
    {nullptr, own::kEnterPassword, kTextValue, LayoutType::Caption, row::kRoot, row::kTitle, set::kTitle},
    {nullptr, 0, 0, LayoutType::VerticalList, row::kRoot, row::kRows, set::kRows},
    {nullptr, 0, 0, LayoutType::ControlRow, row::kRows, row::kCurrentRow, set::kCurrentRow},
    {nullptr, own::kCurrent, kTextValue, LayoutType::Caption, row::kCurrentRow, row::kCurrentCaption,
     set::kCurrentCaption},
    {nullptr, 0, kMaskedValue, LayoutType::EditBox, row::kCurrentRow, row::kCurrent, set::kCurrent},
    {nullptr, 0, 0, LayoutType::ControlRow, row::kRows, row::kNewRow, set::kNewRow},
    {nullptr, own::kNew, kTextValue, LayoutType::Caption, row::kNewRow, row::kNewCaption, set::kNewCaption},
    {nullptr, 0, kMaskedValue, LayoutType::EditBox, row::kNewRow, row::kNew, set::kNew},
    {nullptr, 0, 0, LayoutType::ControlRow, row::kRows, row::kConfirmRow, set::kConfirmRow},
    {nullptr, own::kConfirm, kTextValue, LayoutType::Caption, row::kConfirmRow, row::kConfirmCaption,
     set::kConfirmCaption},
    {nullptr, 0, kMaskedValue, LayoutType::EditBox, row::kConfirmRow, row::kConfirm, set::kConfirm},
    {PasswordDialogOk, own::kOk, kTextValue, LayoutType::PushButton, row::kRoot, row::kOk, set::kOk},
    {PasswordDialogCancel, own::kCancel, kTextValue, LayoutType::PushButton, row::kRoot, row::kCancel,
     set::kCancel},
};
constexpr int32_t kPasswordTitleFont = 25, kPasswordFont = 15;
// A row of the list: a caption and its field side by side, 10 in from the row's edges and 10 apart, as high
// as what it holds; the list stacks the rows from its top.
constexpr std::array<AttributeSetRow, 9> RowSet(uint32_t key, int32_t left, int32_t top, int32_t width) {
  using namespace style::code;
  return style::Run(Attr(key, kLeft, uint32_t(left)), Attr(key, kTop, uint32_t(top)),
                    Attr(key, kWidth, uint32_t(width)), Attr(key, kAutoHeight, 1), Attr(key, 342, 10),
                    Attr(key, 343, 10), Attr(key, 344, 10), Attr(key, 345, 10), EndSet(key));
}
// A password field: white text in a white frame that lights in the accent colour with the focus, on the
// popups' dark field fill (on the band's own grey the field would not read as one).
constexpr std::array<AttributeSetRow, 21> PasswordField(uint32_t key) {
  using namespace style::code;
  return style::Run(
      Attr(key, kMarginX, 10), Attr(key, kMarginY, 10), Attr(key, kFontSize, kPasswordFont),
      Attr(key, kWidth, 280), Attr(key, kHeight, 30), Attr(key, kEditTextLeft, 5),
      Attr(key, kText, style::kWhite), Attr(key, kFocusedText, style::kAccent),
      Attr(key, kDisabledText, style::kDisabled), Attr(key, kBorder, 1),
      Attr(key, kBorderColours + 0, style::kWhite), Attr(key, kBorderColours + 1, style::kAccentFill),
      Attr(key, kBorderColours + 2, style::kDisabled), Attr(key, kBorderColours + 3, style::kAccentFill),
      Attr(key, kBorderColours + 4, style::kAccentFill), Attr(key, kDisabledText, style::kDisabled),
      Attr(key, kFillColours + 0, style::kFieldFill), Attr(key, kFillColours + 1, style::kFieldFocusedFill),
      Attr(key, kFillColours + 3, style::kFieldFill), Attr(key, kFillColours + 4, style::kFieldFocusedFill),
      EndSet(key));
}
constexpr auto kSets = style::TableOf(
    style::ScreenSet(set::kScreen), style::BackdropSet(set::kBackdrop), style::BandSet(set::kBand, 229, 350),
    style::TextSet(set::kTitle, 200, 244, 600, kPasswordTitleFont),
    style::Run(Attr(set::kRows, style::code::kLeft, 200), Attr(set::kRows, style::code::kTop, 350),
               Attr(set::kRows, style::code::kWidth, 900), Attr(set::kRows, style::code::kHeight, 700),
               EndSet(set::kRows)),
    RowSet(set::kCurrentRow, 50, 380, 800),
    style::TextSet(set::kCurrentCaption, 200, 380, 200, kPasswordFont), PasswordField(set::kCurrent),
    RowSet(set::kNewRow, 50, 450, 600), style::TextSet(set::kNewCaption, 100, 450, 200, kPasswordFont),
    style::Placed(300, 450, PasswordField(set::kNew)), RowSet(set::kConfirmRow, 50, 500, 600),
    style::TextSet(set::kConfirmCaption, 100, 500, 200, kPasswordFont), PasswordField(set::kConfirm),
    style::ButtonSet(set::kOk, 500, 526, 100, 36), style::ButtonSet(set::kCancel, 636, 526, 100, 36));

uint32_t ItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return kPasswordRoot;
    case row::kTitle:
    case row::kCurrentCaption:
    case row::kNewCaption:
    case row::kConfirmCaption:
    case row::kOk:
    case row::kCancel:
      return item_type::kDialogText;
    case row::kCurrent:
    case row::kNew:
    case row::kConfirm:
      // A field that starts empty and takes at most the question's length: the typed text stays in the
      // field until the check takes it.
      return item_type::kEditBoxText;
    default:
      return 0;
  }
}

// A driver's callback hears the change before it is kept.
constexpr uint64_t kActionChanging = 0;

struct Storage {
  uint16_t offset = 0, width = 0;
  uint16_t min_chars = 0, max_chars = 0;
  bool ok() const { return width != 0 && offset != engine::forms::kNoQuestionOffset; }
};

Storage StorageOf(const engine::SetupControlRecord& q) {
  Storage s;
  s.offset = engine::forms::GetQuestionOffset(&q);
  s.width = engine::forms::GetControlValueWidth(&q);
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  s.min_chars = uint16_t(engine::forms::GetQuestionMinimum(opcode));
  s.max_chars = uint16_t(std::min<uint64_t>(engine::forms::GetQuestionMaximum(opcode), s.width / 2));
  return s;
}

void Upcase(std::u16string& text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
}

void Wipe(std::vector<uint8_t>& bytes) {
  volatile uint8_t* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); i++) p[i] = 0;
}

// The bytes a text is stored as, at the question's width: for the setup's own record a salted hash, never
// the text. Empty when they cannot be made.
std::vector<uint8_t> StoredForm(const engine::SetupControlRecord& q, const Storage& s,
                                const std::u16string& text) {
  std::vector<uint8_t> bytes(s.width, 0);
  if (!engine::MakeStoredPassword(q.variable_id, text.c_str(), text.size(), bytes)) bytes.clear();
  return bytes;
}

bool IsDrivePassword(const engine::SetupControlRecord& q) {
  return q.variable_id == engine::variable_id::kHddSecurity;
}

// A drive's password goes to the drive itself and never into the variable; any other password is stored at
// the question's place in its variable. Either way the drive items are shown afresh and a driver that asked
// for it hears of the change.
enum class StoreForm : uint8_t { Typed, Cleared };
efi::Status StorePassword(const engine::SetupControlRecord& q, const Storage& s, const std::u16string& text,
                          StoreForm form = StoreForm::Typed) {
  efi::Status status;
  if (IsDrivePassword(q)) {
    status = boot::StoreHddPassword(q.variable_id, s.offset, text.c_str());
  } else {
    std::vector<uint8_t> bytes =
        form == StoreForm::Cleared ? std::vector<uint8_t>(s.width, 0) : StoredForm(q, s, text);
    status = bytes.size() == s.width
                 ? engine::SetCachedVariableBytes(q.variable_id, s.offset, s.width, bytes.data())
                 : EFI_BAD_BUFFER_SIZE;
    Wipe(bytes);
  }
  if (efi::IsError(status)) return status;
  boot::RefreshHddSecurityItem();
  const engine::SaveServices& hooks = engine::SaveHooks();
  if ((q.flags & engine::control_flag::kCallback) && hooks.question_callback)
    efi::Ignore(hooks.question_callback(q, kActionChanging));
  return EFI_SUCCESS;
}

// Whether the current password must be given first: a drive answers for itself, any other question by
// what it stores.
bool CurrentPasswordRequired(const engine::SetupControlRecord& q) {
  if (!IsDrivePassword(q)) return PasswordIsSet(q);
  Storage s = StorageOf(q);
  return s.ok() && !efi::IsError(boot::CheckHddPasswordEntry(s.offset, nullptr, false));
}

// The typed current password against the stored one; a drive checks it itself (which unlocks it for the
// change that follows).
bool CurrentPasswordMatches(const engine::SetupControlRecord& q, const Storage& s,
                            const std::u16string& typed) {
  if (IsDrivePassword(q)) return !efi::IsError(boot::CheckHddPasswordEntry(s.offset, typed.c_str(), true));
  std::vector<uint8_t> stored(s.width, 0);
  efi::Ignore(engine::GetCachedVariableBytes(q.variable_id, s.offset, s.width, stored.data(), false));
  bool matches = engine::StoredPasswordMatches(q.variable_id, stored, typed.c_str(), typed.size());
  Wipe(stored);
  return matches;
}

class CPasswordDialog : public CModalDialog {
 public:
  CPasswordDialog(const DialogContext& context, bool current_required, uint16_t max_chars)
      : CModalDialog(context, {kRows, kSets.sets(), ItemType}) {
    SetKeyboardUse(KeyboardUse::None);
    GuiItemNode* rows = Node(row::kRows);
    if (!rows) return;
    // Without a password set there is no current one to give: its row is not shown.
    if (!current_required) (void)RemoveChildNode(*rows, Node(row::kCurrentRow));
    DialogValues& values = CurrentDialogValues();
    values.edit_text.clear();
    values.edit_max = max_chars;
    for (uint32_t id : {row::kCurrent, row::kNew, row::kConfirm}) {
      GuiItemNode* field = Node(id);
      if (!field) continue;
      field->value_kind = uint32_t(gui::ValueKind::TextLength), field->has_callback = true;
      if (StaticItemPayload* payload = field->record ? field->record->static_payload() : nullptr)
        payload->second = &PasswordFieldCommitted;
    }
    CreateWidgets();
    current_ = Field(row::kCurrent), typed_ = Field(row::kNew), confirm_ = Field(row::kConfirm);
    SetInitialFocus(current_ ? current_ : typed_);
  }
  bool confirmed() const { return confirmed_; }
  void Answer(bool confirmed) {
    confirmed_ = confirmed;
    End();
  }
  // The typed texts, moved out (the boxes wipe their own when they go).
  void Take(std::u16string& current, std::u16string& typed, std::u16string& confirmation) {
    current = Text(current_), typed = Text(typed_), confirmation = Text(confirm_);
  }

 private:
  gui::CEditBoxContainer* Field(uint32_t id) const {
    return static_cast<gui::CEditBoxContainer*>(ControlOf(id));
  }
  static std::u16string Text(gui::CEditBoxContainer* box) {
    if (!box) return {};
    // The box hands out a copy: that copy is wiped too once the text is taken.
    std::optional<std::u16string> typed = box->EditText();
    if (!typed) return {};
    std::u16string text = *typed;
    WipeText(*typed);
    return text;
  }
  gui::CEditBoxContainer *current_ = nullptr, *typed_ = nullptr, *confirm_ = nullptr;
  bool confirmed_ = false;
};

void PasswordDialogOk(GuiItemRecord& record, const void*) {
  if (auto* dialog = static_cast<CPasswordDialog*>(CModalDialog::Of(record))) dialog->Answer(true);
}

void PasswordDialogCancel(GuiItemRecord& record, const void*) {
  if (auto* dialog = static_cast<CPasswordDialog*>(CModalDialog::Of(record))) dialog->Answer(false);
}

// A field that commits (Enter in it) hands its text to the dialog values like every text field: a password
// stays in its box until the check takes it, so that copy is wiped at once.
void PasswordFieldCommitted(GuiItemRecord&, const void*) { WipeText(CurrentDialogValues().edit_text); }

bool Confirmed(ConfirmMessagePair pair, uint32_t action) {
  return AskConfirmDialog(pair, action) == kBoxConfirmed;
}

}  // namespace

void WipeText(std::u16string& text) {
  volatile char16_t* p = text.data();
  for (size_t i = 0; i < text.size(); i++) p[i] = 0;
  text.clear();
}

bool PasswordIsSet(const engine::SetupControlRecord& question) {
  Storage s = StorageOf(question);
  if (!s.ok()) return false;
  std::vector<uint8_t> bytes(s.width, 0);
  bool set = !efi::IsError(engine::GetCachedVariableBytes(question.variable_id, s.offset, s.width,
                                                          bytes.data(), false)) &&
             engine::StoredPasswordIsSet(question.variable_id, bytes);
  Wipe(bytes);
  return set;
}

PasswordResult CheckPasswordEntries(const engine::SetupControlRecord& q, bool current_required,
                                    std::u16string& current, std::u16string& typed,
                                    std::u16string& confirmation) {
  Storage s = StorageOf(q);
  if (engine::IsPasswordVariable(q.variable_id)) Upcase(current), Upcase(typed), Upcase(confirmation);
  auto in_range = [&](const std::u16string& t) { return t.size() >= s.min_chars && t.size() <= s.max_chars; };
  PasswordResult result = PasswordResult::Invalid;
  if (!s.ok()) {
    result = PasswordResult::NotStored;
  } else if (!current.empty()) {
    if (!CurrentPasswordMatches(q, s, current))
      result = PasswordResult::WrongCurrent;
    else if (typed.empty() && confirmation.empty() && !IsDrivePassword(q))
      result = PasswordResult::ClearRequested;
    else if (in_range(typed) && in_range(confirmation) && typed == confirmation)
      result = efi::IsError(StorePassword(q, s, typed)) ? PasswordResult::NotStored : PasswordResult::Stored;
  } else if (!current_required && in_range(typed) && in_range(confirmation) && typed == confirmation) {
    result = efi::IsError(StorePassword(q, s, typed)) ? PasswordResult::NotStored : PasswordResult::Stored;
  }
  WipeText(current), WipeText(typed), WipeText(confirmation);
  return result;
}

efi::Status ClearPassword(const engine::SetupControlRecord& question) {
  Storage s = StorageOf(question);
  if (!s.ok()) return EFI_NOT_FOUND;
  return StorePassword(question, s, std::u16string(), StoreForm::Cleared);
}

namespace {
// The question behind (page, question id) as the tables hold it now: a driver's callback may rebuild them,
// so no record is kept across one.
const engine::SetupControlRecord* FindPasswordQuestion(uint16_t page_number, uint16_t question_id) {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  uint32_t position = 0;
  if (!page ||
      efi::IsError(engine::forms::FindPageControlByQuestionId(page_number, question_id, &position)) ||
      position >= page->record.control_count)
    return nullptr;
  return page->controls[position];
}
}  // namespace

efi::Status ShowPasswordDialog(uint16_t page_number, uint16_t question_id) {
  DialogContext context = CurrentDialogContext();
  if (!FindPasswordQuestion(page_number, question_id)) return EFI_NOT_FOUND;
  if (!context.gui) return EFI_NOT_READY;
  for (;;) {
    const engine::SetupControlRecord* q = FindPasswordQuestion(page_number, question_id);
    if (!q) return EFI_NOT_FOUND;
    // Whether the current password is asked is decided afresh at every opening.
    bool current_required = CurrentPasswordRequired(*q);
    std::u16string current, typed, confirmation;
    bool confirmed;
    {
      CPasswordDialog dialog(context, current_required, StorageOf(*q).max_chars);
      dialog.Run();
      confirmed = dialog.confirmed();
      dialog.Take(current, typed, confirmation);
    }
    if (!confirmed) {
      WipeText(current), WipeText(typed), WipeText(confirmation);
      return EFI_SUCCESS;
    }
    PasswordResult result = CheckPasswordEntries(*q, current_required, current, typed, confirmation);
    switch (result) {
      case PasswordResult::Stored:
        return EFI_SUCCESS;
      case PasswordResult::ClearRequested: {
        if (!Confirmed({own::kWarningTitle, own::kClearOld}, confirm_action::kClearPassword)) continue;
        const engine::SetupControlRecord* again = FindPasswordQuestion(page_number, question_id);
        if (!again || efi::IsError(ClearPassword(*again)))
          GuiMessageBox({own::kErrorTitle, own::kNotStored}, kBoxOk);
        return EFI_SUCCESS;
      }
      case PasswordResult::Invalid:
        if (Confirmed({own::kErrorTitle, own::kInvalidPassword}, confirm_action::kRetryPassword)) continue;
        return EFI_SUCCESS;
      case PasswordResult::WrongCurrent:
        if (Confirmed({own::kErrorTitle, own::kInvalidCurrent}, confirm_action::kRetryPassword)) continue;
        return EFI_SUCCESS;
      case PasswordResult::NotStored:
        GuiMessageBox({own::kErrorTitle, own::kNotStored}, kBoxOk);
        return EFI_DEVICE_ERROR;
    }
  }
}

}  // namespace frontend
