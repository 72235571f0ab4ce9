// Control conditions: the chain of conditions stored with each control at parse time is evaluated from
// the outermost inward; the access code says whether the control is hidden, grayed, or stops a save.
#include <cstring>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/held_values.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/ifr/expression.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "platform/uefi/regular_expression.h"
#include "platform/uefi/unicode_collation.h"

namespace engine::forms {
namespace {

using ifr::Op;
constexpr size_t kTimeBytes = 3, kDateBytes = 4;  // hour, minute, second; u16 year, month, day

class CacheStorage final : public QuestionStorage {
 public:
  efi::Status Read(uint32_t variable_id, uint16_t offset, uint16_t width, uint8_t* out) override {
    return GetCachedVariableBytes(variable_id, offset, width, out, false);
  }
  efi::Status Write(uint32_t variable_id, uint16_t offset, uint16_t width, const uint8_t* data) override {
    return SetCachedVariableBytes(variable_id, offset, width, data);
  }
};
CacheStorage g_cache_storage;
QuestionStorage* g_storage = &g_cache_storage;
AccessLevel g_access_level = AccessLevel::Administrator;
FormsDialogs g_dialogs;

constexpr uint32_t kAccessBitsShift = 1;
constexpr uint32_t kAccessGrayAtUserLevel = 2, kAccessHideAtUserLevel = 3;
constexpr uint16_t kMaxValueBytes = 8;

// Question values, rules and strings of one control's formset.
class ControlHost final : public ifr::ExpressionHost {
 public:
  explicit ControlHost(const SetupControlRecord* control)
      : control_(control), handle_(reinterpret_cast<efi::HiiHandle>(uintptr_t(control->hii_handle))) {}

  efi::Status QuestionValue(uint16_t question_id, ifr::Value& out) override {
    return ValueOf(FindQuestion(handle_, question_id), out);
  }
  efi::Status OtherFormsetQuestionValue(const efi::Guid& formset, uint16_t device_path, uint16_t question_id,
                                        ifr::Value& out) override {
    uint16_t page = kNoPage;
    if (!(formset == efi::Guid{})) {
      page = FindPageByFormsetGuid(formset);
    } else if (device_path) {
      PoolPtr<efi::Char16> text(GetHiiString(handle_, device_path));
      page = FindPageByDevicePathText(text.get());
    }
    // A formset that is not in the tables leaves the expression's own.
    efi::HiiHandle handle = handle_;
    if (const ParsedPage* found = page == kNoPage ? nullptr : Page(page))
      handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(found->record.hii_handle));
    return ValueOf(FindQuestion(handle, question_id), out);
  }
  efi::Status ThisValue(ifr::Value& out) override { return ValueOf(control_, out); }
  std::span<const uint8_t> RuleExpression(uint8_t rule_id) override {
    const SetupControlRecord* rule = FindRule(handle_, rule_id);
    const ParsedControl* parsed = Parsed(rule);
    if (!parsed || !parsed->item || !parsed->item->package || !parsed->condition_count) return {};
    std::span<const uint8_t> package = ControlBytes(*parsed);
    return package.subspan(parsed->conditions[0].offset);
  }
  efi::Status StringText(uint16_t string_id, ifr::Text& out) override {
    PoolPtr<efi::Char16> text(GetHiiString(handle_, string_id));
    if (!text) return EFI_NOT_FOUND;
    size_t length = 0;
    while (text.get()[length]) length++;
    out.Clear();
    return out.Append(text.get(), length) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  efi::Status NewString(const ifr::Text& text, uint16_t& string_id) override {
    string_id = NewTokenAllLanguages(handle_, text.chars());
    return string_id == kNoString ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  }
  // Case and wildcard matching follow the platform's collation; without one, the evaluator's own a-z rules.
  void ChangeCase(ifr::Text& text, bool upper) override {
    efi::UnicodeCollation* collation = Collation();
    if (!collation) return ifr::ExpressionHost::ChangeCase(text, upper);
    (upper ? collation->StrUpr : collation->StrLwr)(collation, text.chars());
  }
  efi::Status MetaiMatch(const ifr::Text& text, const ifr::Text& pattern, bool& matched) override {
    efi::UnicodeCollation* collation = Collation();
    if (!collation) return ifr::ExpressionHost::MetaiMatch(text, pattern, matched);
    // Both texts are terminated; the service reads them only.
    matched = collation->MetaiMatch(collation, const_cast<efi::Char16*>(text.chars()),
                                    const_cast<efi::Char16*>(pattern.chars())) != 0;
    return EFI_SUCCESS;
  }
  // MATCH2 goes to the platform's regular expression service; without one no syntax is known.
  efi::Status RegexMatch(const efi::Guid& syntax, const ifr::Text& text, const ifr::Text& pattern,
                         bool& matched) override {
    efi::RegularExpression* regex = nullptr;
    if (efi::IsError(platform::Boot().LocateProtocol(&efi::kRegularExpressionProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&regex))) ||
        !regex)
      return EFI_UNSUPPORTED;
    uint8_t result = 0;
    uint64_t captures = 0;
    // Both texts are terminated; the service reads them only.
    EFI_TRY(regex->MatchString(regex, const_cast<efi::Char16*>(text.chars()),
                               const_cast<efi::Char16*>(pattern.chars()), &syntax, &result, nullptr,
                               &captures));
    matched = result != 0;
    return EFI_SUCCESS;
  }
  efi::Status StoreRead(uint16_t store_id, uint16_t info, uint8_t width, uint64_t& out) override {
    uint32_t variable_id = kNoVariable;
    uint16_t offset = 0;
    EFI_TRY(FindStore(store_id, info, variable_id, offset));
    uint8_t bytes[kMaxValueBytes] = {};
    EFI_TRY(g_storage->Read(variable_id, offset, width, bytes));
    out = 0;
    std::memcpy(&out, bytes, width);
    return EFI_SUCCESS;
  }
  efi::Status StoreWrite(uint16_t store_id, uint16_t info, uint8_t width, uint64_t value) override {
    uint32_t variable_id = kNoVariable;
    uint16_t offset = 0;
    EFI_TRY(FindStore(store_id, info, variable_id, offset));
    uint8_t bytes[kMaxValueBytes] = {};
    std::memcpy(bytes, &value, width);
    return g_storage->Write(variable_id, offset, width, bytes);
  }

 private:
  efi::Status ValueOf(const SetupControlRecord* question, ifr::Value& out) {
    if (!question) return EFI_NOT_FOUND;
    uint16_t width = GetValueWidth(QuestionOpcode(question));
    uint32_t offset = QuestionValueOffset(question);
    bool held = IsHeldQuestion(question);
    if (!width || offset == kNoQuestionOffset || (question->variable_id == kNoVariable && !held))
      return EFI_NOT_FOUND;
    uint8_t bytes[kMaxValueBytes] = {};
    uint16_t read = width < kMaxValueBytes ? width : kMaxValueBytes;
    if (held)
      EFI_TRY(ReadQuestionBytes(question, offset, read, bytes));
    else
      EFI_TRY(g_storage->Read(question->variable_id, uint16_t(offset), read, bytes));
    uint64_t number = 0;
    std::memcpy(&number, bytes, read);
    switch (ControlType(question->control_type & kControlTypeMask)) {
      case ControlType::CheckBox:
      case ControlType::BoardCheckBox:
        out = {ifr::ValueType::Boolean, number ? 1u : 0u};
        return EFI_SUCCESS;
      case ControlType::Date:
        out = {ifr::ValueType::Date, number};
        return EFI_SUCCESS;
      case ControlType::Time:
        out = {ifr::ValueType::Time, number};
        return EFI_SUCCESS;
      default:
        break;
    }
    out.number = number;
    out.type = read == 1   ? ifr::ValueType::Uint8
               : read == 2 ? ifr::ValueType::Uint16
               : read <= 4 ? ifr::ValueType::Uint32
                           : ifr::ValueType::Uint64;
    return EFI_SUCCESS;
  }

  // The variable that the form set declares as `store_id`, and the offset of `info` in it: a byte offset,
  // or for a name/value store the string id of the value's name (its value then starts at 0).
  efi::Status FindStore(uint16_t store_id, uint16_t info, uint32_t& variable_id, uint16_t& offset) {
    uint64_t handle = control_->hii_handle;
    const ParseTables& tables = Tables();
    PoolPtr<efi::Char16> name;
    for (uint32_t id = 0; id < tables.variable_count; id++) {
      const SetupVariableRecord* v = tables.variables[id];
      if (!v || v->hii_handle != handle || v->store_id != store_id) continue;
      if (!(v->flags & variable_flag::kNameValue)) {
        variable_id = id;
        offset = info;
        return EFI_SUCCESS;
      }
      if (!name) name.reset(GetHiiString(handle_, info));
      if (!name) return EFI_NOT_FOUND;
      if (SameVariableName(v->name, name.get())) {
        variable_id = id;
        offset = 0;
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }

  static efi::UnicodeCollation* Collation() {
    void* collation = nullptr;
    return efi::IsError(LocateUnicodeCollation(&collation)) ? nullptr
                                                            : static_cast<efi::UnicodeCollation*>(collation);
  }

  static bool SameVariableName(const efi::Char16* stored, const efi::Char16* text) {
    for (size_t i = 0; i < kVariableNameChars; i++) {
      if (stored[i] != text[i]) return false;
      if (!stored[i]) return true;
    }
    return false;  // a name that does not fit is no stored name
  }

  const SetupControlRecord* control_;
  efi::HiiHandle handle_;
};

Access CodeOf(Op op) {
  switch (op) {
    case Op::SuppressIf:
    case Op::DisableIf:
      return Access::Suppressed;
    case Op::GrayOutIf:
      return Access::GrayedOut;
    case Op::InconsistentIf:
      return Access::Inconsistent;
    case Op::NoSubmitIf:
      return Access::NoSubmit;
    default:
      return Access::Normal;
  }
}

// Whether the condition at `offset` holds; one that cannot be evaluated does not.
bool Holds(std::span<const uint8_t> package, uint32_t offset, ifr::ExpressionHost& host) {
  if (offset >= package.size()) return false;
  ifr::Evaluation e = ifr::EvaluateExpression(package.subspan(offset), host);
  return e.status == EFI_SUCCESS && e.value.type == ifr::ValueType::Boolean && e.value.number != 0;
}

Access ApplyAccessBits(const SetupControlRecord* control, Access code) {
  uint32_t bits = (control->flags & control_flag::kAccessBits) >> kAccessBitsShift;
  if (!bits) return code;
  if (g_access_level == AccessLevel::User) {
    if (bits == kAccessGrayAtUserLevel) return Access::GrayedOut;
    if (bits == kAccessHideAtUserLevel) return Access::Suppressed;
  }
  return Access::Normal;
}

// Folds the chain: a holding suppress anywhere wins, then a gray-out, then the control's own
// INCONSISTENT_IF or NO_SUBMIT_IF.
Access EvaluateChain(const ParsedControl* parsed, const SetupControlRecord* control, int64_t extra_offset) {
  std::span<const uint8_t> package = ControlBytes(*parsed);
  if (package.empty()) return Access::Normal;
  ControlHost host(control);
  Access result = Access::Normal;
  auto fold = [&](uint32_t offset) {
    Access code = CodeOf(Op(package[offset]));
    if (code == Access::Normal || !Holds(package, offset, host)) return false;
    if (code == Access::Suppressed) {
      result = code;
      return true;
    }
    if (code == Access::GrayedOut || result == Access::Normal) result = code;
    return false;
  };
  for (uint32_t i = 0; i < parsed->condition_count; i++)
    if (parsed->conditions[i].offset < package.size() && fold(parsed->conditions[i].offset)) return result;
  if (extra_offset >= 0 && uint64_t(extra_offset) < package.size()) fold(uint32_t(extra_offset));
  return result;
}

}  // namespace

void BindQuestionStorage(QuestionStorage* storage) { g_storage = storage ? storage : &g_cache_storage; }
void SetAccessLevel(AccessLevel level) { g_access_level = level; }

namespace {

// The question's value from a READ expression, into its storage.
void StoreQuestionValue(const SetupControlRecord* question, const ifr::Value& value) {
  uint16_t width = GetValueWidth(QuestionOpcode(question));
  uint16_t offset = GetQuestionOffset(question);
  if (!width || offset == kNoQuestionOffset || question->variable_id == kNoVariable) return;
  if (value.type > ifr::ValueType::Date) return;  // undefined, a text or a buffer: nothing to store
  uint8_t bytes[kMaxValueBytes] = {};
  uint16_t size = width < kMaxValueBytes ? width : kMaxValueBytes;
  std::memcpy(bytes, &value.number, size);
  efi::Ignore(g_storage->Write(question->variable_id, offset, size, bytes));
}

// A form map question's expressions, before its conditions: each READ gives the question its value, each
// WRITE and each VALUE under a DEFAULT runs for what it sets.
void RunFormMapExpressions(const SetupControlRecord* control) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !parsed->item || !parsed->item->package || question.empty() || !OpensScope(question)) return;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  ControlHost host(control);
  size_t at = size_t(question.data() - package.data()) + question.size();
  bool after_default = false;
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> o = OpcodeAt(package, at);
    if (o.empty()) return;
    Op op = OpOf(o);
    bool runs = (depth == 1 && (op == Op::Read || op == Op::Write)) ||
                (depth == 2 && after_default && op == Op::Value);
    after_default = depth == 1 && op == Op::Default && OpensScope(o);
    if (runs) {
      ifr::Evaluation e = ifr::EvaluateExpression(package.subspan(at), host);
      if (op == Op::Read && !efi::IsError(e.status)) StoreQuestionValue(control, e.value);
      // The walk goes on after the expression's END; one that could not be walked is stepped over whole.
      std::span<const uint8_t> last = e.length >= o.size() + ifr::kHeaderSize
                                          ? OpcodeAt(package, at + e.length - ifr::kHeaderSize)
                                          : std::span<const uint8_t>{};
      if (!efi::IsError(e.status) && e.length > o.size() && OpOf(last) == Op::End) {
        at += e.length;
        continue;
      }
    }
    if (op == Op::End) depth--;
    if (OpensScope(o)) depth++;
    at += o.size();
  }
}

}  // namespace

Access EvaluateControlAccess(const SetupControlRecord* control) {
  if (!control) return Access::Normal;
  if (control->flags & control_flag::kFormMap) RunFormMapExpressions(control);
  const ParsedControl* parsed = Parsed(control);
  if (!parsed || !IsLiveHandle(control->hii_handle) ||
      ControlType(control->control_type & kControlTypeMask) == ControlType::Rule)
    return ApplyAccessBits(control, Access::Normal);
  return ApplyAccessBits(control, EvaluateChain(parsed, control, -1));
}

Access EvaluateOptionAccess(const SetupControlRecord* control, uint32_t condition_offset) {
  const ParsedControl* parsed = Parsed(control);
  if (!parsed || !parsed->item || !parsed->item->package) return Access::Normal;
  ControlHost host(control);
  std::span<const uint8_t> bytes = ControlBytes(*parsed);
  return condition_offset < bytes.size() && Holds(bytes, condition_offset, host)
             ? CodeOf(Op(bytes[condition_offset]))
             : Access::Normal;
}

bool FindQuestionWarning(const SetupControlRecord* control, QuestionWarning* warning) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !parsed->item || !parsed->item->package || !OpensScope(question) || !warning) return false;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(question.data() - package.data()) + question.size();
  ControlHost host(control);
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> o = OpcodeAt(package, at);
    if (o.empty()) return false;
    if (depth == 1 && OpOf(o) == Op::WarningIf && o.size() > kWarningIfTimeout &&
        Holds(package, uint32_t(at), host)) {
      warning->text = Field<uint16_t>(o, kWarningIfText);
      warning->timeout = Field<uint8_t>(o, kWarningIfTimeout);
      return true;
    }
    if (OpOf(o) == Op::End) depth--;
    if (OpensScope(o)) depth++;
    at += o.size();
  }
  return false;
}

uint16_t EvaluateDefaultValue(const SetupControlRecord* control, uint8_t* out, size_t out_size) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !parsed->item || !parsed->item->package || question.empty() || !out) return 0;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(question.data() - package.data()) + question.size();
  // The question's first DEFAULT, within its scope: its VALUE holds the expression.
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> o = OpcodeAt(package, at);
    if (o.empty()) return 0;
    if (depth == 1 && OpOf(o) == Op::Default) {
      std::span<const uint8_t> value = OpcodeAt(package, at + o.size());
      if (!OpensScope(o) || OpOf(value) != Op::Value) return 0;
      ControlHost host(control);
      ifr::Evaluation e = ifr::EvaluateExpression(package.subspan(at + o.size()), host);
      if (efi::IsError(e.status)) return 0;
      size_t width;
      switch (e.value.type) {
        case ifr::ValueType::Uint8:
        case ifr::ValueType::Boolean:
          width = sizeof(uint8_t);
          break;
        case ifr::ValueType::Uint16:
        case ifr::ValueType::String:  // the string's id
          width = sizeof(uint16_t);
          break;
        case ifr::ValueType::Uint32:
          width = sizeof(uint32_t);
          break;
        case ifr::ValueType::Uint64:
          width = sizeof(uint64_t);
          break;
        case ifr::ValueType::Time:
          width = kTimeBytes;
          break;
        case ifr::ValueType::Date:
          width = kDateBytes;
          break;
        default:
          return 0;  // undefined, or a kind the evaluator keeps no bytes of
      }
      if (width > out_size) width = out_size;
      // Little endian, as the stores keep numbers.
      for (size_t i = 0; i < width; i++) out[i] = uint8_t(e.value.number >> (8 * i));
      return uint16_t(width);
    }
    if (OpOf(o) == Op::End) depth--;
    if (OpensScope(o)) depth++;
    at += o.size();
  }
  return 0;
}

uint32_t FindVisibleControlRange(const ControlPane& pane, PaneEnd wanted) {
  if (!pane.control_count || !pane.access || !pane.rows) return 0;
  uint32_t last = pane.control_count - 1;
  uint32_t start = wanted == PaneEnd::Last ? pane.first_shown : pane.last_shown;
  if (start > last) start = last;
  uint32_t index = start, used = 0;
  for (uint32_t i = start;; wanted == PaneEnd::Last ? i++ : i--) {
    Access code = pane.access(pane.context, i);
    if (code == Access::Normal || code == Access::GrayedOut) {
      uint32_t rows = pane.rows(pane.context, i);
      // A pane of h rows holds controls of h rows together: only one that would pass the end stops it.
      if (used + rows > pane.height && i != start) break;
      used += rows;
    }
    index = i;
    if (wanted == PaneEnd::Last ? i == last : i == 0) break;
  }
  return index;
}

void BindFormsDialogs(const FormsDialogs& dialogs) { g_dialogs = dialogs; }

namespace {

// The first record of the page of this type whose own condition holds; null when none.
const SetupControlRecord* FirstFailing(const ParsedPage* page, ControlType type, Access failing) {
  if (!page || !PageHasHandle(page->record)) return nullptr;
  for (uint32_t i = 0; i < page->record.control_count; i++) {
    const SetupControlRecord* control = page->controls[i];
    if (ControlType(control->control_type & kControlTypeMask) == type &&
        EvaluateControlAccess(control) == failing)
      return control;
  }
  return nullptr;
}

bool Report(const SetupControlRecord* failing, efi::StringId title) {
  if (!failing) return false;
  if (g_dialogs.message_box)
    g_dialogs.message_box(title, reinterpret_cast<efi::HiiHandle>(uintptr_t(failing->hii_handle)),
                          failing->prompt_string);
  return true;
}

}  // namespace

bool ReportInconsistentIf(uint32_t page_number) {
  return Report(FirstFailing(Page(page_number), ControlType::InconsistentIf, Access::Inconsistent),
                kInconsistentTitle);
}

bool CheckNoSubmitIf() {
  for (uint32_t p = 1; p < PageCount(); p++)
    if (Report(FirstFailing(Page(p), ControlType::NoSubmitIf, Access::NoSubmit), kNoSubmitTitle)) return true;
  return false;
}

}  // namespace engine::forms
