#include "frontend/screens/password_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"

namespace frontend {
namespace {

namespace id {
inline constexpr uint32_t kCurrent = 31, kNew = 34, kConfirm = 37, kOk = 38, kCancel = 39;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kEnterPassword = 19, kCurrent = 67, kNew = 68,
                          kConfirm = 69, kInvalidPassword = 20, kErrorTitle = 71, kWarningTitle = 72,
                          kClearOld = 70, kInvalidCurrent = 520, kNotStored = 523;
}
constexpr int32_t kBandTop = 229, kBandHeight = 350;
constexpr DesignBox kTitleBox{200, 244, 600, 36};
constexpr int32_t kCaptionLeft = 200, kCaptionWidth = 260, kFieldLeft = 470, kFieldWidth = 280,
                  kFieldHeight = 30;
constexpr int32_t kRowTops[] = {310, 360, 410};
constexpr DesignBox kOkBox{500, 526, 100, 36}, kCancelBox{636, 526, 100, 36};
constexpr int32_t kPasswordTitleFont = 25, kPasswordFont = 15;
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

efi::Status Store(const engine::SetupControlRecord& q, const Storage& s, std::vector<uint8_t>& bytes) {
  if (bytes.size() != s.width) return EFI_BAD_BUFFER_SIZE;
  efi::Status status = engine::SetCachedVariableBytes(q.variable_id, s.offset, s.width, bytes.data());
  Wipe(bytes);
  if (efi::IsError(status)) return status;
  const engine::SaveServices& hooks = engine::SaveHooks();
  if ((q.flags & engine::control_flag::kCallback) && hooks.question_callback)
    efi::Ignore(hooks.question_callback(q, kActionChanging));
  return EFI_SUCCESS;
}

class CPasswordDialog : public CModalDialog {
 public:
  CPasswordDialog(const DialogContext& context, bool current_required, uint16_t max_chars)
      : CModalDialog(context) {
    SetKeyboardUse(KeyboardUse::None);
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, kPasswordTitleFont, OwnText(own::kEnterPassword));
    size_t row = 0;
    if (current_required) current_ = AddRow(row++, own::kCurrent, id::kCurrent, max_chars);
    typed_ = AddRow(row++, own::kNew, id::kNew, max_chars);
    confirm_ = AddRow(row++, own::kConfirm, id::kConfirm, max_chars);
    SetInitialFocus(current_ ? current_ : typed_);
    AddButton(kOkBox, OwnText(own::kOk), id::kOk);
    AddButton(kCancelBox, OwnText(own::kCancel), id::kCancel);
  }
  bool confirmed() const { return confirmed_; }
  // The typed texts, moved out (the boxes wipe their own when they go).
  void Take(std::u16string& current, std::u16string& typed, std::u16string& confirmation) {
    current = Text(current_), typed = Text(typed_), confirmation = Text(confirm_);
  }

 protected:
  void OnChosen(uint32_t control, uint32_t) override {
    confirmed_ = control == id::kOk;
    End();
  }

 private:
  gui::CEditBoxContainer* AddRow(size_t row, uint16_t caption, uint32_t field, uint16_t max_chars) {
    int32_t top = kRowTops[row];
    AddCaption({kCaptionLeft, top + 5, kCaptionWidth, kFieldHeight}, kPasswordFont, OwnText(caption));
    return AddEditBox({kFieldLeft, top, kFieldWidth, kFieldHeight}, kPasswordFont, gui::ValueType::Password,
                      max_chars, field);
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

bool Confirmed(uint16_t title, uint16_t message) {
  return GuiMessageBox({title, message}, kBoxOkCancel) == kBoxConfirmed;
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
    std::vector<uint8_t> stored(s.width, 0);
    efi::Ignore(engine::GetCachedVariableBytes(q.variable_id, s.offset, s.width, stored.data(), false));
    bool matches = engine::StoredPasswordMatches(q.variable_id, stored, current.c_str(), current.size());
    Wipe(stored);
    if (!matches)
      result = PasswordResult::WrongCurrent;
    else if (typed.empty() && confirmation.empty())
      result = PasswordResult::ClearRequested;
    else if (in_range(typed) && in_range(confirmation) && typed == confirmation) {
      std::vector<uint8_t> bytes = StoredForm(q, s, typed);
      result = efi::IsError(Store(q, s, bytes)) ? PasswordResult::NotStored : PasswordResult::Stored;
    }
  } else if (!current_required && in_range(typed) && in_range(confirmation) && typed == confirmation) {
    std::vector<uint8_t> bytes = StoredForm(q, s, typed);
    result = efi::IsError(Store(q, s, bytes)) ? PasswordResult::NotStored : PasswordResult::Stored;
  }
  WipeText(current), WipeText(typed), WipeText(confirmation);
  return result;
}

efi::Status ClearPassword(const engine::SetupControlRecord& question) {
  Storage s = StorageOf(question);
  if (!s.ok()) return EFI_NOT_FOUND;
  std::vector<uint8_t> zero(s.width, 0);
  return Store(question, s, zero);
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
    bool current_required = PasswordIsSet(*q);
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
        if (!Confirmed(own::kWarningTitle, own::kClearOld)) continue;
        const engine::SetupControlRecord* again = FindPasswordQuestion(page_number, question_id);
        if (!again || efi::IsError(ClearPassword(*again)))
          GuiMessageBox({own::kErrorTitle, own::kNotStored}, kBoxOk);
        return EFI_SUCCESS;
      }
      case PasswordResult::Invalid:
        if (Confirmed(own::kErrorTitle, own::kInvalidPassword)) continue;
        return EFI_SUCCESS;
      case PasswordResult::WrongCurrent:
        if (Confirmed(own::kErrorTitle, own::kInvalidCurrent)) continue;
        return EFI_SUCCESS;
      case PasswordResult::NotStored:
        GuiMessageBox({own::kErrorTitle, own::kNotStored}, kBoxOk);
        return EFI_DEVICE_ERROR;
    }
  }
}

}  // namespace frontend
