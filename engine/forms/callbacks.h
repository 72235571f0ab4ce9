// The drivers' Config Access callbacks: a question with the callback flag belongs to a driver that wants to
// see its changes. The engine builds the typed value from the variable cache, calls the driver, writes back
// what the driver left, and keeps the callback context that BrowserCallback serves. Questions with a
// REFRESH_ID re-read their value when their event group is signalled.
//
// The front end changes a question's value through ChangeQuestionValue: it commits the value to the cache
// and, for a callback question, asks the driver first (CHANGING) and tells it afterwards (CHANGED).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"

namespace engine::forms {

// What a callback request sends (the UEFI browser actions).
enum class CallbackKind : uint32_t {
  Changed = 1,  // CHANGING, then CHANGED when CHANGING succeeded
  // CHANGING alone: the current value handed to the driver, which puts what it reads now into the cache
  // (a polled question, a link).
  Changing = 6,
  Retrieve = 2,
  FormOpen = 3,
  FormClose = 4,
  Submitted = 5,  // after a save wrote the values
  DefaultStandard = 0x1000,
  DefaultManufacturing = 0x1001,
};

// Set while the engine calls into a driver (nested calls keep it set); queued HII changes wait until it
// is clear.
bool InCallback();
// BrowserCallback serves a driver only while one of its callbacks or a broadcast runs.
bool BrowserCallbackAllowed();
// The store on top of the callback context; false outside every callback.
bool CallbackStore(uint32_t* variable_id, uint64_t* hii_handle);
// Pushes (handle, variable id); a null handle pops.
void SetCallbackContext(efi::HiiHandle handle, uint32_t variable_id);
// Marks a call into another driver (configuration routing) for its length.
class DriverCallScope {
 public:
  DriverCallScope();
  ~DriverCallScope();
  DriverCallScope(const DriverCallScope&) = delete;
  DriverCallScope& operator=(const DriverCallScope&) = delete;
};

// Calls the Config Access Callback of the driver behind the handle. A non-zero action request is handled
// (reset, submit, exit, form submit or discard) and its status returned, unless requests are ignored.
efi::Status CallDriverCallback(efi::HiiHandle handle, efi::QuestionId question, uint8_t type,
                               efi::IfrTypeValue* value, uint64_t action);
efi::Status InvokeQuestionCallback(SetupControlRecord* control, efi::QuestionId question, CallbackKind kind);
// An ACTION question pressed: CHANGING with its prompt string id.
efi::Status InvokeActivateCallback(SetupControlRecord* control, efi::QuestionId question);
// The old value of the question being changed, and the new text of a string or password question, for
// the next InvokeQuestionCallback. Nothing for a control without the callback flag.
void SaveOldCallbackValue(const SetupControlRecord* control);
void SaveNewCallbackString(const SetupControlRecord* control, const efi::Char16* text);
// The request to every callback question of every live page. Action requests that drivers return to a
// broadcast are handled only when asked: at the first boot and at form close no front end can carry them.
enum class ActionRequests : uint8_t { Ignore, Handle };
void BroadcastQuestionCallback(CallbackKind kind, ActionRequests requests = ActionRequests::Ignore);
efi::Status SendChangedCallback(efi::HiiHandle handle, efi::QuestionId question, uint64_t value);
// An ACTION question's configuration string, routed.
efi::Status RunActionConfig(const SetupControlRecord* control);

// Refresh events.
efi::Status RefreshControlValue(SetupControlRecord* control);
efi::Status CreateRefreshEvent(SetupControlRecord* control);
// Closes the refresh events of the handle's controls (null: all).
void CloseRefreshEvents(uint64_t hii_handle);
size_t RefreshEventCount();

// The text setup screen while it runs. A refresh signal for a question on the page it shows sets its
// page-changed mark (its rows take the new values on its next pass); releasing the setup core clears its
// running flag, which ends it.
struct TextScreenApplication {
  uint32_t page = 0;
  bool running = false;
  bool page_changed = false;
};
void SetCurrentTextScreen(TextScreenApplication* application);  // null: none
TextScreenApplication* CurrentTextScreen();

// The front end's one road for a changed value: `value` holds `size` bytes in the question's layout (text
// for STRING and PASSWORD). A callback question sees CHANGING with the new value; an error other than
// EFI_NOT_FOUND leaves the old value and sends nothing more; otherwise the value that the driver left is
// committed and CHANGED follows. A question that asks for a reset marks one.
efi::Status ChangeQuestionValue(SetupControlRecord* control, const void* value, size_t size);
// Whether the last ChangeQuestionValue reached a driver: only then is its failure the driver's answer.
bool DriverAnsweredLastChange();

// The first boot with an empty password record: every formset parsed, FORM_OPEN, the standard defaults,
// RETRIEVE, and the password record written at its full size; the parse is released again.
efi::Status ApplyFirstBootDefaults();
// Whether the password record is still shorter than its full size (the first boot).
bool FirstBootDefaultsPending();

// Drops the saved values and the context (session end, tests).
void ResetCallbackState();

}  // namespace engine::forms
