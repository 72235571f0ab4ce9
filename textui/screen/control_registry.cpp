#include "textui/screen/control_registry.h"

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "textui/controls/button_control.h"
#include "textui/controls/date_time_control.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/ordered_list_control.h"
#include "textui/controls/password_control.h"
#include "textui/controls/popup_select_control.h"
#include "textui/controls/string_control.h"
#include "textui/controls/submenu_control.h"
#include "textui/controls/text_control.h"
#include "textui/dialog_environment.h"
#include "textui/option_lists.h"
#include "textui/paragraph.h"
#include "textui/post_dialogs.h"
#include "textui/screen/screen_app.h"

namespace textui {
namespace {

using engine::forms::ControlType;
constexpr efi::StringId kWarningTitle = 72;

int32_t IndexOf(const ControlPane& pane, const UiObject* sender) {
  for (uint32_t i = 0; i < pane.control_count; i++)
    if (pane.controls[i] == sender) return int32_t(i);
  return -1;
}

// A language chosen on the page applies at once: the screen's strings come from the engine's copy of it.
void FollowLanguage() { engine::SetCurrentLanguage(engine::CachedPlatformLanguage(true)); }

size_t TextBytes(const efi::Char16* text, uint32_t width) {
  size_t bytes = (engine::StrLen(text) + 1) * sizeof(efi::Char16);
  return bytes < width ? bytes : width;
}

// The warning that the question's form gives for the value just stored, in the question's own words; the
// value stays. The box closes on a key, or by itself after the warning's time-out when it has one.
void TellStoredValueWarning(const engine::SetupControlRecord& record) {
  engine::forms::QuestionWarning warning;
  if (!engine::forms::FindQuestionWarning(&record, &warning)) return;
  engine::PoolPtr<efi::Char16> text(
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(record.hii_handle)), warning.text));
  if (!text) return;
  engine::PoolPtr<efi::Char16> title(engine::GetHiiString(engine::kOwnPackage, kWarningTitle));
  efi::Ignore(ShowTimedMessageBox(title.get(), text.get(), warning.timeout));
}

void ChangeListRow(ControlPane& pane, int32_t index, ValueChangeCookie* change) {
  // A row of a list reports the chosen option's place in the row; the list stores it (a new order, a deleted
  // option, a language) and the page's rows are built again, as their count or texts may change.
  const engine::SetupControlRecord& record = *pane.records[index];
  uint64_t chosen = 0;
  std::memcpy(&chosen, change->text, sizeof(chosen));
  efi::Status status = CommitOptionListRow(record, pane.rows[index], uint16_t(chosen));
  engine::DebugLog("Setup: row %d of list question %d took option %d: %r\n", int(pane.rows[index]),
                   int(record.question_id), int(chosen), status);
  if (!efi::IsError(status) && record.variable_id == engine::variable_id::kLanguage) FollowLanguage();
  change->refused = efi::IsError(status);
  pane.app->pending_rebuild = !change->refused;
}

// What a question control reports goes through the engine's change road; a refusal goes back in the cookie.
void ChangeValue(void* context, UiObject* sender, void* cookie) {
  auto* pane = static_cast<ControlPane*>(context);
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  int32_t index = pane && header ? IndexOf(*pane, sender) : -1;
  if (index < 0) return;
  auto* record = const_cast<engine::SetupControlRecord*>(pane->records[index]);
  auto type = ControlType(record->control_type & engine::forms::kControlTypeMask);
  efi::Status status = EFI_UNSUPPORTED;
  if (header->kind == CookieKind::ValueChange && header->size == sizeof(ValueChangeCookie)) {
    auto* change = static_cast<ValueChangeCookie*>(cookie);
    if (!change->text || !change->storage_width) return;
    if (pane->rows[index] != kNotListRow) return ChangeListRow(*pane, index, change);
    // A text is handed over up to its terminator: the bytes behind it are not the control's.
    size_t size =
        type == ControlType::String ? TextBytes(change->text, change->storage_width) : change->storage_width;
    status = engine::forms::ChangeQuestionValue(record, change->text, size);
    if (!efi::IsError(status) && record->variable_id == engine::variable_id::kLanguage) FollowLanguage();
    change->refused = efi::IsError(status);
    if (!change->refused) TellStoredValueWarning(*record);
  } else if (header->kind == CookieKind::PasswordChange && header->size == sizeof(PasswordChangeCookie)) {
    auto* change = static_cast<PasswordChangeCookie*>(cookie);
    const efi::Char16* text = change->text ? change->text : u"";
    const DialogEnvironment& env = BoundDialogEnvironment();
    if (record->variable_id == engine::variable_id::kHddSecurity && env.store_hdd_password)
      status = env.store_hdd_password(record->variable_id, uint16_t(change->storage_offset), text);
    else
      status = engine::forms::ChangeQuestionValue(record, text, TextBytes(text, change->storage_width));
    change->refused = efi::IsError(status);
  }
}

// The page opens once the control's key is done: the control must not be destroyed under its own call.
void GoToPage(void* context, UiObject* sender, void* cookie) {
  auto* pane = static_cast<ControlPane*>(context);
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  if (!pane || !header || header->kind != CookieKind::GoToPage) return;
  ScreenApp* app = pane->app;
  app->pending_page = PageNumberOfIndex(static_cast<GoToPageCookie*>(cookie)->page);
  app->pending_tab = false;
  // A link may name the question of its page that takes the focus there.
  int32_t index = IndexOf(*pane, sender);
  app->pending_question = index >= 0 && pane->records[index] ? pane->records[index]->ref_question : 0;
}

void SelectPage(void* context, UiObject*, void* cookie) {
  auto* pane = static_cast<ControlPane*>(context);
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  if (!pane || !header || header->kind != CookieKind::PageSelect) return;
  pane->app->pending_page = static_cast<PageSelectCookie*>(cookie)->page;
  pane->app->pending_tab = true;
}

void NoReport(void*, UiObject*, void*) {}

constexpr uint64_t kReports = 1, kSilent = 0;
constexpr ControlCallbackCookie kNoCookie{CookieKind(0), 0};
constexpr ControlCallbackCookie kPageSelect{CookieKind::PageSelect, sizeof(PageSelectCookie)};
constexpr ControlCallbackCookie kGoToPage{CookieKind::GoToPage, sizeof(GoToPageCookie)};
constexpr ControlCallbackCookie kValueChange{CookieKind::ValueChange, sizeof(ValueChangeCookie)};
constexpr ControlCallbackCookie kPasswordChange{CookieKind::PasswordChange, sizeof(PasswordChangeCookie)};

uint64_t TypeOf(ControlType type) { return uint64_t(type); }

const ControlTypeRow kRegistry[] = {
    {kPageTabBarControlType, PageTabBarTable, kReports, SelectPage, kPageSelect},
    {TypeOf(ControlType::Ref), SubmenuControlTable, kReports, GoToPage, kGoToPage},
    {kLabelControlType, LabelControlTable, kReports, NoReport, kNoCookie},
    {TypeOf(ControlType::Text), TextControlTable, kSilent, nullptr, kNoCookie},
    {TypeOf(ControlType::String), StringControlTable, kReports, ChangeValue, kValueChange},
    {TypeOf(ControlType::Date), DateControlTable, kSilent, nullptr, kNoCookie},
    {TypeOf(ControlType::Time), TimeControlTable, kSilent, nullptr, kNoCookie},
    {TypeOf(ControlType::OneOf), PopupSelectControlTable, kReports, ChangeValue, kValueChange},
    {TypeOf(ControlType::CheckBox), PopupSelectControlTable, kReports, ChangeValue, kValueChange},
    // The board's own checkbox is shown as the checkbox it is.
    {TypeOf(ControlType::BoardCheckBox), PopupSelectControlTable, kReports, ChangeValue, kValueChange},
    {TypeOf(ControlType::Subtitle), ParagraphTable, kSilent, nullptr, kNoCookie},
    {TypeOf(ControlType::Numeric), NumericControlTable, kReports, ChangeValue, kValueChange},
    {TypeOf(ControlType::OrderedList), OrderedListControlTable, kReports, ChangeValue, kValueChange},
    {TypeOf(ControlType::Password), PasswordControlTable, kReports, ChangeValue, kPasswordChange},
    {TypeOf(ControlType::Action), ActionControlTable, kReports, NoReport, kNoCookie},
    {TypeOf(ControlType::ResetButton), ResetButtonControlTable, kReports, NoReport, kNoCookie},
};

// The rows of a link list are links, whether their question is a link or an action.
const ControlTypeRow kLinkRow = {TypeOf(ControlType::Ref), SubmenuControlTable, kReports, GoToPage,
                                 kGoToPage};

}  // namespace

const ControlTypeRow* FindControlType(uint16_t control_type) {
  for (const ControlTypeRow& row : kRegistry)
    if (row.control_type == (control_type & engine::forms::kControlTypeMask)) return &row;
  return nullptr;
}

const ControlTypeRow& LinkRowType() { return kLinkRow; }

}  // namespace textui
