#include "engine/forms/callbacks.h"

#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/forms/held_values.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/ifr/expression.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "platform/system.h"

namespace engine::forms {
namespace {

using ifr::Op;
using ifr::ValueType;

constexpr uint64_t kNoHandle = ~uint64_t(0);
constexpr uint32_t kContextGrowth = 8, kRefreshGrowth = 8;
constexpr size_t kTerminatorBytes = sizeof(efi::Char16);
constexpr size_t kActionConfigSize = 15, kActionConfigString = 13;
constexpr uint8_t kPasswordRecordId = uint8_t(variable_id::kPasswords),
                  kHddSecurityId = uint8_t(variable_id::kHddSecurity);

struct ContextEntry {
  efi::HiiHandle handle;
  uint32_t variable_id;
};

struct SavedBytes {
  uint8_t* data = nullptr;
  size_t size = 0;
  const SetupControlRecord* control = nullptr;
};

struct RefreshEntry {
  efi::Event event;
  SetupControlRecord* copy;  // the record header; the event's context
  const SetupControlRecord* control;
};

struct CallbackState {
  uint32_t in_callback = 0;  // depth of engine calls into drivers
  uint32_t browser_allowed = 0;
  ContextEntry* context = nullptr;
  uint32_t context_count = 0, context_capacity = 0;
  SavedBytes old_value;
  efi::Char16* new_text = nullptr;
  const SetupControlRecord* new_text_control = nullptr;
  bool ignore_requests = false;
  bool driver_answered = false;  // a driver's Callback ran since the last change began
  RefreshEntry* refresh = nullptr;
  uint32_t refresh_count = 0, refresh_capacity = 0;
};
CallbackState g_state;
TextScreenApplication* g_text_screen = nullptr;

uint8_t& DiscardFlag() { return Ctx().save.discard_during_callback; }

efi::HiiHandle HandleOf(const SetupControlRecord* control) {
  // Every caller holds a question; a null one ends before.
  // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(control->hii_handle));
}

void DropOldValue() {
  FreePool(g_state.old_value.data);
  g_state.old_value = {};
}
void DropNewText() {
  if (g_state.new_text) ZeroFreeString(&g_state.new_text);
  g_state.new_text_control = nullptr;
}

bool IsCorePasswordControl(const SetupControlRecord* control) {
  return control->variable_id == kPasswordRecordId || control->variable_id == kHddSecurityId;
}

// The bytes a callback carries for the question: the value width, with room for the terminator of a text,
// and every container of an ordered list.
uint32_t CallbackWidth(const SetupControlRecord* control, Op op) {
  uint32_t width = GetControlValueWidth(control);
  if (op == Op::Password || op == Op::String) return width + kTerminatorBytes;
  if (op == Op::OrderedList) {
    uint8_t type = 0;
    uint16_t option_width = 1;
    (void)GetOptionValueWidth(control, &type, &option_width);
    return width * option_width;
  }
  return width;
}

// The value buffer handed to the driver: at least one IfrTypeValue, larger for an ordered list's buffer.
struct CallbackValue {
  PoolPtr<uint8_t> storage;
  size_t size = 0;
  uint8_t type = uint8_t(ValueType::Undefined);
  efi::StringId token = 0;  // the string made for a text question
  efi::IfrTypeValue* get() const { return reinterpret_cast<efi::IfrTypeValue*>(storage.get()); }
};

bool ReadCached(const SetupControlRecord* control, uint32_t offset, uint32_t width, uint8_t* out) {
  std::memset(out, 0, width);
  return !efi::IsError(ReadQuestionBytes(control, offset, width, out));
}

// The bytes of a question's value (offset, width), in its store or held — false for a question with none.
bool QuestionPlace(const SetupControlRecord* control, Op op, uint32_t* offset, uint32_t* width) {
  *offset = QuestionValueOffset(control);
  *width = CallbackWidth(control, op);
  return *offset != kNoQuestionOffset && *width &&
         (control->variable_id != kNoVariable || IsHeldQuestion(control));
}

// Builds the typed value. `text` set: a text question takes it rather than the cache.
efi::Status BuildValue(const SetupControlRecord* control, Op op, CallbackKind kind, CallbackValue* out) {
  uint32_t offset = 0, width = 0;
  bool stored = QuestionPlace(control, op, &offset, &width);
  size_t size = sizeof(efi::IfrTypeValue);
  if (stored && width > size) size = width;
  out->storage.reset(static_cast<uint8_t*>(PoolAllocZero(size)));
  if (!out->storage) return EFI_OUT_OF_RESOURCES;
  out->size = size;
  uint8_t* bytes = out->storage.get();
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  if (kind == CallbackKind::FormOpen) {
    out->type = uint8_t(ValueType::Undefined);
    return EFI_SUCCESS;
  }
  switch (op) {
    case Op::Action:
      out->type = uint8_t(ValueType::Other);
      out->get()->string = Field<uint16_t>(opcode, kActionConfigString);
      return EFI_SUCCESS;
    case Op::Ref:
      out->type = uint8_t(ValueType::Ref);
      return EFI_SUCCESS;
    default:
      break;
  }
  bool text = op == Op::Password || op == Op::String;
  if (stored) (void)ReadCached(control, offset, text ? width - kTerminatorBytes : width, bytes);
  switch (op) {
    case Op::OneOf:
    case Op::Numeric:
      out->type = Field<uint8_t>(opcode, kTypeFlags) & kNumericSizeMask;
      break;
    case Op::CheckBox:
      out->type = uint8_t(ValueType::Boolean);
      bytes[0] = bytes[0] ? 1 : 0;
      break;
    case Op::Date:
      out->type = uint8_t(ValueType::Date);
      break;
    case Op::Time:
      out->type = uint8_t(ValueType::Time);
      break;
    case Op::OrderedList:
      out->type = uint8_t(ValueType::Buffer);
      break;
    case Op::Password:
    case Op::String: {
      // The text as a string of the driver's package: the entered text when there is one, else the cache's.
      PoolPtr<efi::Char16> text(static_cast<efi::Char16*>(PoolAllocZero(width + kTerminatorBytes)));
      if (!text) return EFI_OUT_OF_RESOURCES;
      if (g_state.new_text && g_state.new_text_control == control) {
        size_t chars = StrLen(g_state.new_text);
        size_t room = width / sizeof(efi::Char16) - 1;
        std::memcpy(text.get(), g_state.new_text, (chars < room ? chars : room) * sizeof(efi::Char16));
      } else {
        std::memcpy(text.get(), bytes, width - kTerminatorBytes);
      }
      std::memset(bytes, 0, size);
      out->type = uint8_t(ValueType::String);
      out->token = NewTokenAllLanguages(HandleOf(control), text.get());
      std::memset(text.get(), 0, width);
      if (out->token == kNoString) return EFI_OUT_OF_RESOURCES;
      out->get()->string = out->token;
      break;
    }
    default:
      return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

bool Differs(const SetupControlRecord* control, uint32_t offset, uint32_t width, const uint8_t* bytes) {
  PoolPtr<uint8_t> current(static_cast<uint8_t*>(PoolAllocZero(width ? width : 1)));
  if (!current || !ReadCached(control, offset, width, current.get())) return true;
  return CompareBytes(current.get(), bytes, width) != 0;
}

// What the driver left goes back into the cache; only what differs from it is written, so that a callback
// that changed nothing neither marks the values modified nor scrambles a stored password again.
void WriteBack(const SetupControlRecord* control, Op op, const CallbackValue& value) {
  uint32_t offset = 0, width = 0;
  if (!QuestionPlace(control, op, &offset, &width)) return;
  if (op != Op::Password && op != Op::String) {
    uint32_t bytes = width < value.size ? width : uint32_t(value.size);
    if (Differs(control, offset, bytes, value.storage.get()))
      efi::Ignore(WriteQuestionBytes(control, offset, bytes, value.storage.get()));
    return;
  }
  uint32_t text_width = width - kTerminatorBytes;
  efi::StringId returned = value.get()->string;
  PoolPtr<efi::Char16> text(returned ? GetHiiString(HandleOf(control), returned) : nullptr);
  // A string that cannot be read back says nothing about the value: the cache keeps its own.
  if (!text) return;
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(PoolAllocZero(text_width + kTerminatorBytes)));
  if (!bytes) return;
  size_t chars = StrLen(text.get());
  size_t room = text_width / sizeof(efi::Char16);
  std::memcpy(bytes.get(), text.get(), (chars < room ? chars : room) * sizeof(efi::Char16));
  // A stored core password is already converted: only a newly entered one, or one the driver replaced,
  // goes through the conversion.
  bool entered = g_state.new_text && g_state.new_text_control == control;
  PoolPtr<uint8_t> cached(static_cast<uint8_t*>(PoolAllocZero(text_width + kTerminatorBytes)));
  bool changed_by_driver = true;
  if (cached && ReadCached(control, offset, text_width, cached.get()) && !entered) {
    // The driver was sent the stored bytes as a string: up to their first zero character, which a stored
    // password's hash may hold before its end. The same text back is no change.
    size_t sent = 0;
    while (sent < room && (cached.get()[2 * sent] || cached.get()[2 * sent + 1])) sent++;
    changed_by_driver = (chars < room ? chars : room) != sent ||
                        CompareBytes(cached.get(), bytes.get(), sent * sizeof(efi::Char16)) != 0;
  }
  if (!entered && !changed_by_driver) return;
  if (op == Op::Password && IsCorePasswordControl(control) && *text.get()) {
    PoolPtr<uint8_t> stored(static_cast<uint8_t*>(PoolAllocZero(text_width)));
    if (!stored ||
        !MakeStoredPassword(control->variable_id, reinterpret_cast<const efi::Char16*>(bytes.get()),
                            text_width / sizeof(efi::Char16), {stored.get(), text_width})) {
      std::memset(bytes.get(), 0, text_width);
      return;
    }
    std::memcpy(bytes.get(), stored.get(), text_width);
    std::memset(stored.get(), 0, text_width);
  }
  if (Differs(control, offset, text_width, bytes.get()))
    efi::Ignore(WriteQuestionBytes(control, offset, text_width, bytes.get()));
  std::memset(bytes.get(), 0, text_width);
  std::memset(text.get(), 0, StrLen(text.get()) * sizeof(efi::Char16));
}

uint64_t ActionOf(CallbackKind kind) {
  switch (kind) {
    case CallbackKind::Changed:
    case CallbackKind::Changing:
      return efi::browser_action::kChanging;
    case CallbackKind::Retrieve:
      return efi::browser_action::kRetrieve;
    case CallbackKind::FormOpen:
      return efi::browser_action::kFormOpen;
    case CallbackKind::FormClose:
      return efi::browser_action::kFormClose;
    case CallbackKind::Submitted:
      return efi::browser_action::kSubmitted;
    case CallbackKind::DefaultStandard:
      return efi::browser_action::kDefaultStandard;
    case CallbackKind::DefaultManufacturing:
      return efi::browser_action::kDefaultManufacturing;
  }
  return ~uint64_t(0);
}

efi::Status LocateConfigAccess(efi::HiiHandle handle, efi::HiiConfigAccess** access) {
  EFI_TRY(LocateHiiProtocols());
  efi::HiiDatabase* database = Hii().database;
  efi::Handle driver = nullptr;
  EFI_TRY(database->GetPackageListHandle(database, handle, &driver));
  void* found = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(driver, &efi::kHiiConfigAccessProtocolGuid, &found));
  if (!found) return EFI_NOT_FOUND;
  *access = static_cast<efi::HiiConfigAccess*>(found);
  return EFI_SUCCESS;
}

// Calls the driver with the in-callback flag set for the call; a nested call keeps the outer one's.
efi::Status CallAccess(efi::HiiConfigAccess* access, uint64_t action, efi::QuestionId question, uint8_t type,
                       efi::IfrTypeValue* value, uint64_t* request) {
  g_state.in_callback++;
  g_state.browser_allowed++;
  efi::Status status = access->Callback(access, action, question, type, value, request);
  g_state.driver_answered = true;
  g_state.browser_allowed--;
  g_state.in_callback--;
  return status;
}

void FinishTables() {
  if (Page(0)) efi::Ignore(FinishDynamicUpdate());
}

// The refresh entry of a control's event, by the event's context.
void EFIAPI RefreshNotify(efi::Event, void* context) {
  auto* copy = static_cast<SetupControlRecord*>(context);
  for (uint32_t i = 0; i < g_state.refresh_count; i++) {
    RefreshEntry& entry = g_state.refresh[i];
    if (entry.copy != copy) continue;
    // The live record, which the tables own: the copy only names it.
    auto* control = const_cast<SetupControlRecord*>(entry.control);
    if (!IsLiveHandle(control->hii_handle) || control->hii_handle != copy->hii_handle) return;
    efi::Ignore(RefreshControlValue(control));
    if (control->flags & control_flag::kCallback) {
      SaveOldCallbackValue(control);
      efi::Ignore(InvokeQuestionCallback(control, control->question_id, CallbackKind::Changed));
    }
    if (g_text_screen && g_text_screen->running && control->page_index == g_text_screen->page)
      g_text_screen->page_changed = true;
    return;
  }
}

// The REFRESH_ID of a question: its GUID is in the question's scope.
bool FindRefreshGroup(const SetupControlRecord* control, efi::Guid* group) {
  const ParsedControl* parsed = Parsed(control);
  if (!parsed || !parsed->item || !control->opcode) return false;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  auto* at = reinterpret_cast<const uint8_t*>(uintptr_t(control->opcode));
  if (at < package.data() || at >= package.data() + package.size()) return false;
  size_t start = size_t(at - package.data());
  std::span<const uint8_t> question = OpcodeAt(package, start);
  if (!OpensScope(question)) return false;
  size_t depth = 1;
  for (size_t pos = start + question.size(); pos < package.size() && depth;) {
    std::span<const uint8_t> op = OpcodeAt(package, pos);
    if (op.empty()) return false;
    if (depth == 1 && OpOf(op) == Op::RefreshId) {
      *group = Field<efi::Guid>(op, kRefreshIdGuid);
      return true;
    }
    if (OpOf(op) == Op::End) depth--;
    if (OpensScope(op)) depth++;
    pos += op.size();
  }
  return false;
}

}  // namespace

DriverCallScope::DriverCallScope() { g_state.in_callback++; }
DriverCallScope::~DriverCallScope() { g_state.in_callback--; }

bool InCallback() { return g_state.in_callback != 0; }
bool BrowserCallbackAllowed() { return g_state.browser_allowed != 0 || g_state.in_callback != 0; }

bool CallbackStore(uint32_t* variable_id, uint64_t* hii_handle) {
  if (!g_state.context_count) return false;
  const ContextEntry& top = g_state.context[g_state.context_count - 1];
  *variable_id = top.variable_id;
  *hii_handle = reinterpret_cast<uintptr_t>(top.handle);
  return true;
}

void SetCallbackContext(efi::HiiHandle handle, uint32_t variable_id) {
  if (!handle) {
    if (g_state.context_count) g_state.context_count--;
    // Outside every callback the context holds nothing.
    if (!g_state.context_count) {
      efi::Ignore(FreePoolAndClear(&g_state.context));
      g_state.context_capacity = 0;
    }
    return;
  }
  if (g_state.context_count == g_state.context_capacity) {
    void* grown = ResizePool(g_state.context, g_state.context_capacity * sizeof(ContextEntry),
                             (g_state.context_capacity + kContextGrowth) * sizeof(ContextEntry));
    // Without room the entry is not pushed; the pop that follows must not remove the caller's.
    if (!grown) return;
    g_state.context = static_cast<ContextEntry*>(grown);
    g_state.context_capacity += kContextGrowth;
  }
  g_state.context[g_state.context_count++] = {handle, variable_id};
}

efi::Status CallDriverCallback(efi::HiiHandle handle, efi::QuestionId question, uint8_t type,
                               efi::IfrTypeValue* value, uint64_t action) {
  efi::HiiConfigAccess* access = nullptr;
  EFI_TRY(LocateConfigAccess(handle, &access));
  uint64_t request = efi::browser_action_request::kNone;
  EFI_TRY(CallAccess(access, action, question, type, value, &request));
  FinishTables();
  if (request == efi::browser_action_request::kNone) return EFI_SUCCESS;
  if (g_state.ignore_requests) {
    DebugLog("SetupCore: action request %d of a broadcast ignored\n", int(request));
    return EFI_SUCCESS;
  }
  return HandleActionRequest(request);
}

efi::Status InvokeQuestionCallback(SetupControlRecord* control, efi::QuestionId question, CallbackKind kind) {
  uint64_t action = ActionOf(kind);
  if (action == ~uint64_t(0) || !control) return EFI_UNSUPPORTED;
  // A control that no longer names a live formset has nobody to call.
  if (control->hii_handle == kNoHandle || !IsLiveHandle(control->hii_handle)) return EFI_SUCCESS;
  Op op = OpOf(QuestionOpcode(control));
  CallbackValue value;
  efi::Status status = BuildValue(control, op, kind, &value);
  if (efi::IsError(status)) {
    DropOldValue();
    DropNewText();
    return status;
  }
  // The cache holds the old value while the driver sees the new one.
  if (g_state.old_value.data && g_state.old_value.control == control) {
    uint32_t offset = 0, width = 0;
    if (QuestionPlace(control, op, &offset, &width) && g_state.old_value.size <= width)
      efi::Ignore(WriteQuestionBytes(control, offset, uint32_t(g_state.old_value.size),
                                     g_state.old_value.data, true));
  }
  efi::HiiHandle handle = HandleOf(control);
  SetCallbackContext(handle, control->variable_id);
  DiscardFlag() = 0;
  status = CallDriverCallback(handle, question, value.type, value.get(), action);
  // A driver answers CHANGING with EFI_UNSUPPORTED for a change it does not handle: the change stands and
  // CHANGED follows, as after a success. Any other error but EFI_NOT_FOUND refuses it.
  bool changing = kind == CallbackKind::Changed || kind == CallbackKind::Changing;
  bool not_handled = status == EFI_UNSUPPORTED && changing;
  if (changing && status != EFI_SUCCESS)
    DebugLog("SetupCore: the driver of question %d answered the change with %r\n", int(question), status);
  if (not_handled) status = EFI_SUCCESS;
  bool kept = status == EFI_SUCCESS || status == EFI_NOT_FOUND;
  if (op != Op::Ref && kept && op != Op::Action && !DiscardFlag() && kind != CallbackKind::FormOpen)
    WriteBack(control, op, value);
  if (status == EFI_SUCCESS && kind == CallbackKind::Changed && IsQuestionOpcode(op) && op != Op::Ref)
    efi::Ignore(CallDriverCallback(handle, question, value.type, value.get(), efi::browser_action::kChanged));
  SetCallbackContext(nullptr, 0);
  // An entered password stays in the driver's package no longer than the call.
  if (value.token && op == Op::Password) ClearTokenAllLanguages(handle, value.token);
  std::memset(value.storage.get(), 0, value.size);
  DropOldValue();
  DropNewText();
  return status;
}

efi::Status InvokeActivateCallback(SetupControlRecord* control, efi::QuestionId question) {
  if (!control || !IsLiveHandle(control->hii_handle)) return EFI_UNSUPPORTED;
  efi::IfrTypeValue value{};
  value.string = control->prompt_string;
  efi::HiiHandle handle = HandleOf(control);
  SetCallbackContext(handle, control->variable_id);
  efi::Status status =
      CallDriverCallback(handle, question, uint8_t(ValueType::Other), &value, efi::browser_action::kChanging);
  SetCallbackContext(nullptr, 0);
  return status;
}

void SaveOldCallbackValue(const SetupControlRecord* control) {
  DropOldValue();
  if (!control || !(control->flags & control_flag::kCallback)) return;
  Op op = OpOf(QuestionOpcode(control));
  uint32_t offset = 0, width = 0;
  if (!QuestionPlace(control, op, &offset, &width)) return;
  if (op == Op::Password || op == Op::String) width -= kTerminatorBytes;
  auto* copy = static_cast<uint8_t*>(PoolAllocZero(width));
  if (!copy) return;
  (void)ReadCached(control, offset, width, copy);
  g_state.old_value = {copy, width, control};
}

void SaveNewCallbackString(const SetupControlRecord* control, const efi::Char16* text) {
  DropNewText();
  if (!control || !text || !(control->flags & control_flag::kCallback)) return;
  size_t bytes = (StrLen(text) + 1) * sizeof(efi::Char16);
  g_state.new_text = static_cast<efi::Char16*>(PoolAlloc(bytes));
  if (!g_state.new_text) return;
  std::memcpy(g_state.new_text, text, bytes);
  g_state.new_text_control = control;
}

void BroadcastQuestionCallback(CallbackKind kind, ActionRequests requests) {
  bool ignored = g_state.ignore_requests;
  g_state.ignore_requests = requests == ActionRequests::Ignore || kind == CallbackKind::FormClose;
  g_state.browser_allowed++;
  for (uint32_t p = 1; p < PageCount(); p++) {
    ParsedPage* page = Page(p);
    // The page list may change under a driver's callback only through the queue: counts are re-read.
    for (uint32_t c = 0; page && IsLiveHandle(page->record.hii_handle) && c < page->record.control_count;
         c++) {
      SetupControlRecord* control = page->controls[c];
      if (!(control->flags & control_flag::kCallback) || !control->opcode) continue;
      DropOldValue();
      efi::Ignore(InvokeQuestionCallback(control, control->question_id, kind));
    }
  }
  g_state.browser_allowed--;
  g_state.ignore_requests = ignored;
}

efi::Status SendChangedCallback(efi::HiiHandle handle, efi::QuestionId question, uint64_t value) {
  efi::HiiConfigAccess* access = nullptr;
  EFI_TRY(LocateConfigAccess(handle, &access));
  efi::IfrTypeValue typed{};
  typed.u64 = value;
  uint64_t request = 0;
  efi::Status status = CallAccess(access, efi::browser_action::kChanged, question, uint8_t(ValueType::Uint64),
                                  &typed, &request);
  FinishTables();
  return status;
}

efi::Status RunActionConfig(const SetupControlRecord* control) {
  std::span<const uint8_t> opcode = control ? QuestionOpcode(control) : std::span<const uint8_t>{};
  if (opcode.empty()) return EFI_UNSUPPORTED;
  if (OpOf(opcode) != Op::Action || opcode.size() != kActionConfigSize) return EFI_SUCCESS;
  efi::StringId id = Field<uint16_t>(opcode, kActionConfigString);
  if (!id) return EFI_SUCCESS;
  PoolPtr<efi::Char16> text(GetHiiString(HandleOf(control), id));
  if (!text || !*text.get()) return EFI_SUCCESS;
  efi::HiiConfigRouting* routing = Hii().routing;
  if (!routing) return EFI_NOT_READY;
  efi::Char16* progress = nullptr;
  g_state.in_callback++;
  efi::Status status = routing->RouteConfig(routing, text.get(), &progress);
  g_state.in_callback--;
  return status;
}

efi::Status RefreshControlValue(SetupControlRecord* control) {
  if (!control || !IsLiveHandle(control->hii_handle)) return EFI_UNSUPPORTED;
  Op op = OpOf(QuestionOpcode(control));
  uint32_t offset = GetQuestionOffset(control);
  uint32_t width = CallbackWidth(control, op);
  if (op == Op::Password || op == Op::String) width -= kTerminatorBytes;
  if (offset == kNoQuestionOffset || !width) return EFI_SUCCESS;
  if ((op == Op::Date || op == Op::Time) &&
      (Field<uint8_t>(QuestionOpcode(control), kTypeFlags) & kDateTimeStorageMask) != 0)
    return EFI_SUCCESS;  // the clock's value
  switch (ControlType(control->control_type & kControlTypeMask)) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::OrderedList:
    case ControlType::String:
    case ControlType::BoardCheckBox:
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  size_t size = 0;
  PoolPtr<uint8_t> stored(static_cast<uint8_t*>(GetVariableById(control->variable_id, &size)));
  if (!stored || size < size_t(offset) + width) return EFI_SUCCESS;
  PoolPtr<uint8_t> cached(static_cast<uint8_t*>(PoolAllocZero(width)));
  if (!cached) return EFI_OUT_OF_RESOURCES;
  bool have = ReadCached(control, offset, width, cached.get());
  if (!have || CompareBytes(cached.get(), stored.get() + offset, width)) {
    return SetCachedVariableBytesQuiet(control->variable_id, offset, width, stored.get() + offset);
  }
  if (control->flags & control_flag::kCallback)
    return InvokeQuestionCallback(control, control->question_id, CallbackKind::Retrieve);
  return EFI_SUCCESS;
}

efi::Status CreateRefreshEvent(SetupControlRecord* control) {
  efi::Guid group{};
  if (!control || !FindRefreshGroup(control, &group)) return EFI_UNSUPPORTED;
  if (g_state.refresh_count == g_state.refresh_capacity) {
    void* grown = ResizePool(g_state.refresh, g_state.refresh_capacity * sizeof(RefreshEntry),
                             (g_state.refresh_capacity + kRefreshGrowth) * sizeof(RefreshEntry));
    if (!grown) return EFI_OUT_OF_RESOURCES;
    g_state.refresh = static_cast<RefreshEntry*>(grown);
    g_state.refresh_capacity += kRefreshGrowth;
  }
  auto* copy = static_cast<SetupControlRecord*>(PoolAlloc(sizeof(SetupControlRecord)));
  if (!copy) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, control, sizeof *copy);
  efi::Event event = nullptr;
  efi::Status status = platform::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                      RefreshNotify, copy, &group, &event);
  if (efi::IsError(status) || !event) {
    FreePool(copy);
    return EFI_UNSUPPORTED;
  }
  g_state.refresh[g_state.refresh_count++] = {event, copy, control};
  return EFI_SUCCESS;
}

void CloseRefreshEvents(uint64_t hii_handle) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_state.refresh_count; i++) {
    RefreshEntry& entry = g_state.refresh[i];
    if (hii_handle && entry.copy->hii_handle != hii_handle) {
      g_state.refresh[kept++] = entry;
      continue;
    }
    efi::Ignore(platform::Boot().CloseEvent(entry.event));
    FreePool(entry.copy);
  }
  g_state.refresh_count = kept;
  if (!kept) {
    efi::Ignore(FreePoolAndClear(&g_state.refresh));
    g_state.refresh_capacity = 0;
  }
}

size_t RefreshEventCount() { return g_state.refresh_count; }

efi::Status ChangeQuestionValue(SetupControlRecord* control, const void* value, size_t size) {
  g_state.driver_answered = false;
  if (!control || !value) return EFI_INVALID_PARAMETER;
  Op op = OpOf(QuestionOpcode(control));
  uint32_t offset = 0, width = 0;
  if (!QuestionPlace(control, op, &offset, &width)) return EFI_UNSUPPORTED;
  bool text = op == Op::Password || op == Op::String;
  if (text) width -= kTerminatorBytes;
  // The value in the question's own layout: zero-padded or cut to its width.
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(PoolAllocZero(width + kTerminatorBytes)));
  if (!bytes) return EFI_OUT_OF_RESOURCES;
  std::memcpy(bytes.get(), value, size < width ? size : width);
  efi::Status status = EFI_SUCCESS;
  if (control->flags & control_flag::kCallback) {
    SaveOldCallbackValue(control);
    if (text) {
      SaveNewCallbackString(control, reinterpret_cast<const efi::Char16*>(bytes.get()));
    } else {
      status = WriteQuestionBytes(control, offset, width, bytes.get());
    }
    if (!efi::IsError(status))
      status = InvokeQuestionCallback(control, control->question_id, CallbackKind::Changed);
    else {
      DropOldValue();
      DropNewText();
    }
    // A driver that does not know the question lets the change stand.
    if (status == EFI_NOT_FOUND) status = EFI_SUCCESS;
  } else if (op == Op::Password && IsCorePasswordControl(control) &&
             *reinterpret_cast<efi::Char16*>(bytes.get())) {
    PoolPtr<uint8_t> stored(static_cast<uint8_t*>(PoolAllocZero(width)));
    const auto* typed = reinterpret_cast<const efi::Char16*>(bytes.get());
    status =
        !stored ? EFI_OUT_OF_RESOURCES
        : MakeStoredPassword(control->variable_id, typed, width / sizeof(efi::Char16), {stored.get(), width})
            ? WriteQuestionBytes(control, offset, width, stored.get())
            : EFI_BAD_BUFFER_SIZE;
    if (stored) std::memset(stored.get(), 0, width);
  } else {
    status = WriteQuestionBytes(control, offset, width, bytes.get());
  }
  std::memset(bytes.get(), 0, width);
  if (status == EFI_SUCCESS && (control->flags & control_flag::kResetRequired)) ResetRequiredFlag() = 1;
  return status;
}

efi::Status ApplyFirstBootDefaults() {
  efi::Status status = ParseAllFormsets();
  if (efi::IsError(status)) return status;
  BroadcastQuestionCallback(CallbackKind::FormOpen);
  status = ApplyDefaultCachesAndOrders();
  efi::Ignore(LoadVariableCache(VariableCaches().std_defaults));
  BroadcastQuestionCallback(CallbackKind::Retrieve);
  VariableCacheState& caches = Ctx().variables;
  // A short or missing stored record (that is what made this the first boot) is written whole, from the
  // cache, which holds the stored fields or the forms' defaults, cut or zero-padded to the full record. The
  // defaults caches were read from the short record: they take the stored one again, so that loading
  // defaults keeps the record's fields as storage now has them.
  if (caches.cache && variable_id::kPasswords < caches.cache_count && FirstBootDefaultsPending()) {
    const VariableCacheEntry& record = caches.cache[variable_id::kPasswords];
    uint8_t full[kPasswordFieldsSize + 1] = {};
    if (record.data) std::memcpy(full, record.data, std::min<size_t>(record.size, sizeof full));
    efi::Status written = SetVariableById(variable_id::kPasswords, full, sizeof full);
    if (efi::IsError(written)) status = written;
    std::memset(full, 0, sizeof full);
    if (variable_id::kPasswords < caches.defaults_count)
      for (VariableCacheEntry* defaults : {caches.std_defaults, caches.mfg_defaults})
        RefreshCacheEntry(&defaults[variable_id::kPasswords], variable_id::kPasswords);
  }
  FreeVariableCache();
  return status;
}

bool FirstBootDefaultsPending() {
  size_t size = 0;
  void* record = GetVariableById(variable_id::kPasswords, &size);
  FreePool(record);
  return size <= kPasswordFieldsSize;
}

void SetCurrentTextScreen(TextScreenApplication* application) { g_text_screen = application; }
TextScreenApplication* CurrentTextScreen() { return g_text_screen; }

bool DriverAnsweredLastChange() { return g_state.driver_answered; }

void ResetCallbackState() {
  CloseRefreshEvents(0);
  ForgetHeldValues();
  DropOldValue();
  DropNewText();
  efi::Ignore(FreePoolAndClear(&g_state.context));
  g_state = CallbackState{};
}

}  // namespace engine::forms
