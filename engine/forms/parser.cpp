// One forms package becomes pages, controls and variables. The package was validated before the walk,
// so every opcode here has its fixed fields and every scope its END.
#include <cstring>

#include "engine/browser/form_browser.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/forms/tables.h"
#include "engine/hii/strings.h"
#include "engine/ifr/expression.h"
#include "engine/vars/cache.h"

namespace engine::forms {
namespace {

using ifr::Op;

// Everything the parser walks starts right behind this header: Run takes the offset of the FORMSET
// opcode from it.
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
constexpr uint32_t kGrowthStep = 16;
// An interval of 51 gives 51 * 5 = 255, the largest value the eight bits in the flags can hold.
// From 52 on the product would pass that, so 255 is stored instead.
constexpr uint8_t kRefreshScale = 5, kRefreshLimit = 52, kRefreshMaximum = 255, kClockRefresh = 5;
// An ACTION hidden by a SUPPRESS_IF that tests a question for this value is the board's periodic tick: the
// screens run it at the shortest interval.
constexpr uint16_t kTickSuppressValue = 11;
constexpr uint8_t kTickRefresh = 1;
constexpr uint8_t kDateTimeClockStorage = 0x10;
// The interval takes bits 8 to 15 of the record's flags. Its cap of 255 keeps it from running into
// bit 16.
constexpr uint32_t kRefreshIntervalShift = 8;
// A DEFAULT past this number gets no entry in the record, though it still takes part in choosing
// the default width and the expression flag.
constexpr size_t kMaxDefaults = 32;
constexpr uint16_t kAddedParentUnset = 0;

// MarkTopForm reads this while a form is parsed, so it has to be set before ParseFormsetPackage.
// Changing it later does not move the pages already made. At 0 a top form stays without a parent.
uint16_t g_added_formset_parent = kAddedParentUnset;

// Makes room for one more element, and callers run it before each append. With 16 of 16 used the
// capacity becomes 32. On failure the array pointer and the capacity stay as they were, so the
// destructor can still free the old block.
template <class T>
bool Grow(T** array, uint32_t* capacity, uint32_t count) {
  if (count < *capacity) return true;
  void* grown =
      ResizePool(*array, size_t(*capacity) * sizeof(T), size_t(*capacity + kGrowthStep) * sizeof(T));
  if (!grown) return false;
  *array = static_cast<T*>(grown);
  *capacity += kGrowthStep;
  return true;
}

// Ties a form set's own store id to an index in the shared variable table. The same id may appear
// twice, in which case ResolveQuestionVariable takes the later entry.
struct StoreMapEntry {
  uint16_t store_id;
  uint32_t variable_id;
};
// One row per form id. `parent` and `page` are page numbers, not form ids, and `page` stays 0 as
// long as a REF has named the form but its FORM opcode has not been met.
struct HierarchyRow {
  uint16_t form_id;
  uint16_t parent;
  uint16_t page;
};
struct OpenCondition {
  // Counted from the start of the package, so it can go unchanged into a control's condition
  // links.
  uint32_t offset;
  uint32_t depth;  // the depth inside its scope
};

// One question's default, as its opcode gives it.
struct DefaultValue {
  uint16_t id;
  // Borrowed: it points into the package, or for a STRING default into the text buffer that
  // MakeRecord holds during one pass of its loop.
  const uint8_t* bytes;
  uint16_t size;
  efi::StringId text;  // a STRING question's default: the text of this string, not its id
};

// Turns one forms package into records of the shared parse tables. Run validates and trims the
// package, gives every form its page number and parent, and only then builds pages, because a REF
// may lead to a form that comes later. ParseForm walks one form and hands statements to
// MakeRecord, keeping a stack of open conditions that each record copies. Records point into the
// package bytes, so the package must stay in place as long as they are used.
class FormsetParser {
 public:
  explicit FormsetParser(HiiFormsetItem* item) : item_(item), package_(item->Package()) {}
  // Frees only the working arrays. Pages, controls and variables belong to the parse tables and
  // outlive the parser.
  ~FormsetParser() {
    FreePool(stores_);
    FreePool(rows_);
    FreePool(conditions_);
  }
  // Meant to run once per object, since the store map, the hierarchy rows and the skipped count
  // are never cleared.
  efi::Status Run();

 private:
  // Offsets are relative to `package_`. An opcode that does not fit gives an empty span, which
  // would advance a walk by 0 bytes, so the loops depend on the validation that Run does first.
  std::span<const uint8_t> At(size_t at) const { return OpcodeAt(package_, at); }
  size_t SkipScope(size_t at) const;
  // The formset's scope, walked once: the hierarchy pass and the parse both stop there.
  size_t FormsetEnd(size_t formset_at) {
    // 0 can stand for "not computed yet" because the form set begins after the package header, so
    // its end is never 0. The package must already be cut to its length when this is first called.
    if (!formset_end_) formset_end_ = SkipScope(formset_at);
    return formset_end_;
  }
  efi::Status AddVariableStore(std::span<const uint8_t> opcode);
  uint32_t ResolveQuestionVariable(uint16_t store_id, std::span<const uint8_t> question, uint16_t width);
  efi::Status BuildFormHierarchy(size_t formset_at);
  uint16_t LookupFormPage(uint16_t form_id) const;
  efi::Status ParseForm(size_t at, size_t* consumed);
  void MarkTopForm(SetupPageRecord& p) const;
  efi::Status MakeRecord(ParsedPage* page, size_t at, ControlType type, size_t* consumed);
  efi::Status MakeConditionRecord(ParsedPage* page, size_t at, ControlType type);
  efi::Status AddConditionChain(ParsedControl* control, const OpenCondition* extra);
  efi::Status PushCondition(uint32_t offset, uint32_t depth);
  bool InsideTickSuppress(size_t at) const;

  HiiFormsetItem* item_;
  std::span<const uint8_t> package_;
  efi::Guid formset_guid_{};
  efi::StringId formset_title_ = 0, formset_help_ = 0;
  uint16_t class_id_ = 0, subclass_ = 0;
  bool driver_health_ = false, user_credential_ = false;
  StoreMapEntry* stores_ = nullptr;
  uint32_t store_count_ = 0, store_capacity_ = 0;
  HierarchyRow* rows_ = nullptr;
  uint32_t row_count_ = 0, row_capacity_ = 0;
  OpenCondition* conditions_ = nullptr;  // the form's open conditions; grows with the nesting
  uint32_t condition_count_ = 0, condition_capacity_ = 0;
  int64_t formset_condition_ = -1;  // the formset-level condition in force, -1 when none
  // Off while MakeRecord turns a question's own INCONSISTENT_IF and NO_SUBMIT_IF into records,
  // which leaves the form set's condition out of their chains. The form's open conditions still go
  // in.
  bool use_formset_condition_ = true;
  // Set by a LOCKED opcode met in the form's walk and cleared at the start of each form. It makes
  // the statements after that opcode read-only, not those before it.
  bool form_locked_ = false;
  bool in_form_map_ = false;  // the form being parsed is a FORM_MAP
  // A running total over the whole form set, not a count per question. Each record gets the low 16
  // bits of the total at its point in the walk.
  uint32_t skipped_ = 0;
  size_t formset_end_ = 0;
};

// Returns the offset just after the opcode, or after the END of its scope when it opens one. A
// 6-byte opcode at 100 without a scope gives 106; if it holds one 2-byte opcode and a 2-byte END,
// the result is 110.
size_t FormsetParser::SkipScope(size_t at) const {
  std::span<const uint8_t> opcode = At(at);
  size_t end = at + opcode.size();
  if (!OpensScope(opcode)) return end;
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> inner = At(end);
    // Reporting the end of the package makes the callers' loops stop.
    if (inner.empty()) return package_.size();
    if (OpOf(inner) == Op::End) depth--;
    if (OpensScope(inner)) depth++;
    end += inner.size();
  }
  return end;
}

// Copies an ASCII store name; false when it has no terminator in the opcode or does not fit the record.
bool WidenName(std::span<const uint8_t> opcode, size_t at, efi::Char16 (&name)[kVariableNameChars]) {
  for (size_t i = 0; at + i < opcode.size(); i++) {
    // The terminator has to fit as well, so the longest accepted name has kVariableNameChars - 1
    // characters. On false the name may be partly filled, and AddVariableStore then drops the
    // whole record.
    if (i == kVariableNameChars) return false;
    name[i] = opcode[at + i];
    if (!opcode[at + i]) return true;
  }
  return false;
}

// Binds a store declaration to a variable record, reusing one that matches or appending a new one,
// and then maps the store id to it. It must run before the questions of that store are parsed,
// because MakeRecord resolves their variable at once.
efi::Status FormsetParser::AddVariableStore(std::span<const uint8_t> opcode) {
  SetupVariableRecord record{};
  uint16_t store_id = 0;
  Op op = OpOf(opcode);
  if (op == Op::VarStore) {
    record.guid = Field<efi::Guid>(opcode, varstore::kGuid);
    store_id = Field<uint16_t>(opcode, varstore::kId);
    record.size = Field<uint16_t>(opcode, varstore::kSize);
    // Success lets the parse go on. The id gets no map entry, so unless an earlier store used the
    // same id, its questions end up with kNoVariable.
    if (!WidenName(opcode, varstore::kName, record.name)) return EFI_SUCCESS;  // no storage under a cut name
  } else if (op == Op::VarStoreNameValue) {
    record.guid = Field<efi::Guid>(opcode, varstore::kNameValueGuid);
    store_id = Field<uint16_t>(opcode, varstore::kNameValueId);
    // A name/value store has no name or size here. The first question that uses it supplies both
    // in ResolveQuestionVariable.
    record.flags = variable_flag::kNameValue;
  } else {
    record.guid = Field<efi::Guid>(opcode, varstore::kEfiGuid);
    store_id = Field<uint16_t>(opcode, varstore::kEfiId);
    record.attributes = Field<uint32_t>(opcode, varstore::kEfiAttributes);
    record.size = Field<uint16_t>(opcode, varstore::kEfiSize);
    record.flags = variable_flag::kEfiStore;
    if (!WidenName(opcode, varstore::kEfiName, record.name)) return EFI_SUCCESS;
  }
  uint64_t handle = reinterpret_cast<uintptr_t>(item_->handle);
  uint32_t variable_id = kNoVariable;
  const ParseTables& tables = Tables();
  for (uint32_t id = 0; id < tables.variable_count && variable_id == kNoVariable; id++) {
    SetupVariableRecord* v = tables.variables[id];
    if (!(v->guid == record.guid)) continue;
    // A withdrawn store is taken back by the form set that declares it again, under whatever handle.
    bool withdrawn = (v->flags & variable_flag::kWithdrawn) != 0;
    // A name/value store may still be nameless, so it is matched by store id. The others match by
    // name, and then need the same handle, index 0, an NVRAM variable, or an unowned or withdrawn
    // record of equal size. A withdrawn 64-byte store under another handle is thus not taken for
    // an 80-byte declaration, which gets a record of its own.
    bool take = op == Op::VarStoreNameValue
                    ? (v->flags & variable_flag::kNameValue) && (v->hii_handle == handle || withdrawn) &&
                          v->store_id == store_id
                    : SameVariableName(v->name, record.name) &&
                          (v->hii_handle == handle || id == 0 || IsNvramVariable(id) ||
                           ((v->hii_handle == 0 || withdrawn) && v->size == record.size));
    if (!take) continue;
    variable_id = id;
    // The record now belongs to the handle that declared it last. Its attributes are left as they
    // were, even when the declaration brings its own.
    v->hii_handle = handle;
    v->store_id = store_id;
    v->flags = (v->flags & ~variable_flag::kWithdrawn) | record.flags;
    // A declared size of 0, as every name/value store has, must not wipe out a size that is
    // already known.
    if (record.size) v->size = record.size;
  }
  if (variable_id == kNoVariable) {
    record.hii_handle = handle;
    record.store_id = store_id;
    EFI_TRY(AppendVariableRecord(record, &variable_id));
  }
  if (!Grow(&stores_, &store_capacity_, store_count_)) return EFI_OUT_OF_RESOURCES;
  stores_[store_count_++] = {store_id, variable_id};
  return EFI_SUCCESS;
}

uint32_t FormsetParser::ResolveQuestionVariable(uint16_t store_id, std::span<const uint8_t> question,
                                                uint16_t width) {
  uint32_t variable_id = kNoVariable;
  // Searched from the newest entry back, so a store declared with id 0 wins over the "Setup" entry
  // that Run puts first.
  for (uint32_t i = store_count_; i-- > 0;)
    if (stores_[i].store_id == store_id) {
      variable_id = stores_[i].variable_id;
      break;
    }
  SetupVariableRecord* store = Variable(variable_id);
  if (!store || !(store->flags & variable_flag::kNameValue)) return variable_id;
  // Each name/value question has a value of its own, named by the text of its VarStoreInfo.
  efi::StringId name_id = Field<uint16_t>(question, question::kVarStoreInfo);
  PoolPtr<efi::Char16> text(GetHiiString(item_->handle, name_id));
  if (!text) return kNoVariable;
  size_t length = 0;
  while (text.get()[length]) length++;
  // The record needs room for the terminator too. A question with a longer name is left without a
  // variable rather than bound to a shortened one.
  if (length >= kVariableNameChars) return kNoVariable;
  store->name_string = name_id;
  // The first question names the store's own record and sets its size; later names get copies.
  // With questions A, B and A again, A fills this record, B gets a copy, and the second A comes
  // back to this record.
  if (!store->name[0]) {
    std::memcpy(store->name, text.get(), (length + 1) * sizeof(efi::Char16));
    store->size = width;
    return variable_id;
  }
  if (SameVariableName(store->name, text.get())) return variable_id;
  // A later question of the store: look for its own copy first (the same name read twice).
  const ParseTables& tables = Tables();
  // This makes a repeated name, or the same package parsed again, land on the existing copy
  // instead of adding another.
  for (uint32_t id = 0; id < tables.variable_count; id++) {
    SetupVariableRecord* v = tables.variables[id];
    if (v->hii_handle == store->hii_handle && v->store_id == store->store_id && v->guid == store->guid &&
        (v->flags & variable_flag::kNameValue) && SameVariableName(v->name, text.get()))
      return id;
  }
  // The copy keeps handle, store id, GUID and flags, which are exactly what the search above
  // compares. The store map is not touched and goes on pointing to the first record.
  SetupVariableRecord copy = *store;
  std::memset(copy.name, 0, sizeof(copy.name));
  std::memcpy(copy.name, text.get(), (length + 1) * sizeof(efi::Char16));
  copy.size = width;
  uint32_t copy_id = kNoVariable;
  // A failure here does not stop the parse: the question is kept, but without a variable.
  if (AppendVariableRecord(copy, &copy_id) != EFI_SUCCESS) return kNoVariable;
  return copy_id;
}

// Walks the whole form set once to fill `rows_`. With next_page at 10, forms 1, 2 and 3 get pages
// 10, 11 and 12. A form that no REF names hangs under the first form; otherwise the last REF to it
// decides, so if forms 1 and 2 both lead to form 3, its parent is 11.
efi::Status FormsetParser::BuildFormHierarchy(size_t formset_at) {
  // Page numbers first: a form that was removed with this handle gets its old number back.
  const ParseTables& tables = Tables();
  uint32_t next_page = tables.page_count;
  size_t end = FormsetEnd(formset_at);
  uint16_t first_page = 0;
  int64_t current = -1;  // the row of the form being walked
  uint32_t form_depth = 0, depth = 0;
  for (size_t at = formset_at; at < end;) {
    std::span<const uint8_t> op = At(at);
    Op code = OpOf(op);
    if (code == Op::Form || code == Op::FormMap) {
      uint16_t form_id = Field<uint16_t>(op, kFormId);
      uint16_t page = 0;
      // Page 0 is the root page, so the search starts at 1 and 0 can mean that no old number was
      // found.
      for (uint32_t p = 1; p < tables.page_count && !page; p++) {
        ParsedPage* old = tables.pages[p];
        if (old->record.hii_handle == kRemovedPageHandle && old->previous_handle == item_->handle &&
            old->record.form_id == form_id)
          page = uint16_t(p);
      }
      if (!page) page = uint16_t(next_page++);
      int64_t row = -1;
      for (uint32_t r = 0; r < row_count_; r++)
        if (rows_[r].form_id == form_id) row = r;
      if (row < 0) {
        if (!Grow(&rows_, &row_capacity_, row_count_)) return EFI_OUT_OF_RESOURCES;
        row = row_count_;
        rows_[row_count_++] = {form_id, first_page, page};
      }
      rows_[row].page = page;
      // The first form has no parent, and that is what sends it to MarkTopForm when it is parsed.
      if (!first_page) {
        first_page = page;
        rows_[row].parent = 0;
      }
      current = row;
      // The depth inside the form. A FORM met at depth 1 has its body at depth 2, so the END met
      // at depth 2 closes it, and REFs after that belong to no form.
      form_depth = depth + 1;
    } else if (code == Op::Ref && current >= 0) {
      uint16_t target = Field<uint16_t>(op, kRefFormId);
      uint16_t from = rows_[current].page;
      // A REF with form id 0 stays in its own form. It then finds the current row and changes no
      // parent.
      if (!target) target = rows_[current].form_id;
      int64_t row = -1;
      for (uint32_t r = 0; r < row_count_; r++)
        if (rows_[r].form_id == target) row = r;
      if (row < 0) {
        if (!Grow(&rows_, &row_capacity_, row_count_)) return EFI_OUT_OF_RESOURCES;
        // The page is filled in when the FORM itself is met. A target that is not in this form set
        // keeps page 0.
        rows_[row_count_++] = {target, from, 0};
      } else if (rows_[row].page != first_page && row != current) {
        rows_[row].parent = from;
      }
    }
    if (code == Op::End) {
      if (depth == form_depth) current = -1;
      depth--;
    }
    if (OpensScope(op)) depth++;
    at += op.size();
  }
  // A chain of parents that comes round again hangs under the first form.
  for (uint32_t r = 0; r < row_count_; r++) {
    uint16_t page = rows_[r].parent;
    // A chain longer than the number of rows must repeat. With first page 10 and pages 11 and 12
    // that lead only to each other, the walk from 11 goes 12, 11, 12 and so on until the step
    // count passes the three rows. Page 11 is then put under 10, which also ends the chain of page
    // 12.
    for (uint32_t steps = 0; page && page != first_page; steps++) {
      if (steps > row_count_) {
        rows_[r].parent = first_page;
        break;
      }
      uint16_t next = 0;
      for (uint32_t k = 0; k < row_count_; k++)
        if (rows_[k].page == page) next = rows_[k].parent;
      page = next;
    }
  }
  return EFI_SUCCESS;
}

// Gives 0 for a form id the form set does not define. ParseForm always finds a page, since the
// hierarchy pass has met each form before.
uint16_t FormsetParser::LookupFormPage(uint16_t form_id) const {
  for (uint32_t r = 0; r < row_count_; r++)
    if (rows_[r].form_id == form_id) return rows_[r].page;
  return 0;
}

efi::Status FormsetParser::PushCondition(uint32_t offset, uint32_t depth) {
  if (!Grow(&conditions_, &condition_capacity_, condition_count_)) return EFI_OUT_OF_RESOURCES;
  conditions_[condition_count_++] = {offset, depth};
  return EFI_SUCCESS;
}

// True when an open SUPPRESS_IF around the opcode at `at` has, as the first EQ_ID_VAL between it and that
// opcode, one that compares with the tick value.
bool FormsetParser::InsideTickSuppress(size_t at) const {
  auto tests_tick = [&](size_t condition) {
    std::span<const uint8_t> opcode = At(condition);
    return OpOf(opcode) == Op::SuppressIf &&
           FirstEqIdValue(package_, condition + opcode.size(), at) == kTickSuppressValue;
  };
  if (use_formset_condition_ && formset_condition_ >= 0 && tests_tick(size_t(formset_condition_)))
    return true;
  for (uint32_t i = 0; i < condition_count_; i++)
    if (tests_tick(conditions_[i].offset)) return true;
  return false;
}

// The links run from the outside in: the form set's condition, the form's open ones in the order
// they were opened, then `extra`. The record's own condition pointer is the outermost of them.
// They are counted first because the links are allocated in one piece.
efi::Status FormsetParser::AddConditionChain(ParsedControl* control, const OpenCondition* extra) {
  bool formset = use_formset_condition_ && formset_condition_ >= 0;
  uint32_t count = condition_count_ + (formset ? 1 : 0) + (extra ? 1 : 0);
  if (!count) return EFI_SUCCESS;
  control->conditions = NewConditionLinks(count);
  if (!control->conditions) return EFI_OUT_OF_RESOURCES;
  uint32_t n = 0;
  if (formset) control->conditions[n++] = {uint32_t(formset_condition_)};
  for (uint32_t i = 0; i < condition_count_; i++) control->conditions[n++] = {conditions_[i].offset};
  if (extra) control->conditions[n++] = {extra->offset};
  control->condition_count = n;
  control->record.condition = reinterpret_cast<uintptr_t>(package_.data() + control->conditions[0].offset);
  return EFI_SUCCESS;
}

// Marker stands for everything that is not a statement. IsStatement relies on that, so a new case
// here also makes ParseForm build records for that opcode.
ControlType TypeOf(Op op) {
  switch (op) {
    case Op::Ref:
      return ControlType::Ref;
    case Op::Text:
      return ControlType::Text;
    case Op::Date:
      return ControlType::Date;
    case Op::Time:
      return ControlType::Time;
    case Op::OneOf:
      return ControlType::OneOf;
    case Op::Subtitle:
      return ControlType::Subtitle;
    case Op::CheckBox:
      return ControlType::CheckBox;
    case Op::Numeric:
      return ControlType::Numeric;
    case Op::Password:
      return ControlType::Password;
    case Op::OrderedList:
      return ControlType::OrderedList;
    case Op::String:
      return ControlType::String;
    case Op::Action:
      return ControlType::Action;
    case Op::ResetButton:
      return ControlType::ResetButton;
    default:
      return ControlType::Marker;
  }
}

bool IsStatement(Op op) { return TypeOf(op) != ControlType::Marker; }

// The width of a default's value by its type; for OTHER, the VALUE expression's constant when it is one.
uint16_t DefaultTypeWidth(std::span<const uint8_t> opcode, std::span<const uint8_t> next,
                          std::span<const uint8_t> after, const uint8_t** bytes) {
  constexpr uint8_t kTimeWidth = 3, kDateWidth = 4, kStringIdWidth = 2;
  *bytes = opcode.data() + kDefaultValue;
  switch (ifr::ValueType(Field<uint8_t>(opcode, kDefaultType))) {
    case ifr::ValueType::Uint8:
    case ifr::ValueType::Boolean:
      return 1;
    case ifr::ValueType::Uint16:
      return 2;
    case ifr::ValueType::Uint32:
      return 4;
    case ifr::ValueType::Uint64:
      return 8;
    case ifr::ValueType::Time:
      return kTimeWidth;
    case ifr::ValueType::Date:
      return kDateWidth;
    case ifr::ValueType::String:
      return kStringIdWidth;
    // A buffer has no length field of its own here: it is whatever the opcode holds after its
    // fixed part.
    case ifr::ValueType::Buffer:
      return uint16_t(opcode.size() - kDefaultValue);
    case ifr::ValueType::Ref:
      return uint16_t(kRefValueSize);
    case ifr::ValueType::Other:
      // The constant opcodes follow each other from Uint8 to Uint64, so the distance gives the
      // power of two: Uint32 is two places on, and 1 << 2 is 4 bytes.
      if (OpOf(next) == Op::Value && OpOf(after) >= Op::Uint8 && OpOf(after) <= Op::Uint64) {
        *bytes = after.data() + ifr::kHeaderSize;
        // The value opcode lies between Uint8 and Uint64, checked above.
        // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
        return uint16_t(1u << (uint8_t(OpOf(after)) - uint8_t(Op::Uint8)));
      }
      // Width 0 tells MakeRecord that the default is a real expression and has no constant bytes
      // to copy.
      return 0;
    default:
      return 0;
  }
}

// The question's own width, which its defaults take; 0 when the opcode has none.
uint16_t OwnWidth(std::span<const uint8_t> question) {
  switch (OpOf(question)) {
    case Op::OneOf:
    case Op::Numeric:
      // The two low flag bits are an exponent: 0 gives 1 byte, 2 gives 4 and 3 gives 8.
      return uint16_t(1u << (Field<uint8_t>(question, kTypeFlags) & kNumericSizeMask));
    case Op::CheckBox:
      return 1;
    case Op::OrderedList:
      return Field<uint8_t>(question, kOrderedListMaxContainers);
    case Op::String:
      return GetValueWidth(question);
    default:
      return 0;
  }
}

// Works in stages. It first scans the scope for flags and defaults, because the record's size
// depends on them, then allocates and fills the record, and last adds records for nested
// conditions. `consumed` covers the whole scope, including its END.
efi::Status FormsetParser::MakeRecord(ParsedPage* page, size_t at, ControlType type, size_t* consumed) {
  std::span<const uint8_t> question = At(at);
  Op op = OpOf(question);
  bool is_question = IsQuestionOpcode(op);
  size_t end = SkipScope(at);
  *consumed = end - at;

  // What the question's scope says about it.
  DefaultValue defaults[kMaxDefaults];
  size_t default_count = 0;
  uint16_t own_width = OwnWidth(question), default_width = 0;
  uint8_t mfg_checkbox = 0, std_checkbox = 0;
  uint32_t flags = control_flag::kAlways;
  uint8_t qflags = is_question ? Field<uint8_t>(question, question::kFlags) : 0;
  if (qflags & question::kResetRequired) flags |= control_flag::kResetRequired;
  if (qflags & question::kReadOnly || form_locked_) flags |= control_flag::kReadOnly;
  if (qflags & question::kCallback) flags |= control_flag::kCallback;
  uint32_t refresh = 0;
  uint16_t device_path = 0;
  bool board_checkbox = false, second_pass = false;
  const uint8_t* std_option = nullptr;
  const uint8_t* mfg_option = nullptr;
  if (op == Op::CheckBox) {
    uint8_t box = Field<uint8_t>(question, kTypeFlags);
    if (box & (kCheckboxDefault | kCheckboxManufacturingDefault)) default_width = 1;
    std_checkbox = box & kCheckboxDefault ? 1 : 0;
    mfg_checkbox = box & kCheckboxManufacturingDefault ? 1 : 0;
  }
  if ((op == Op::Date || op == Op::Time) &&
      (Field<uint8_t>(question, kTypeFlags) & kDateTimeStorageMask) == kDateTimeClockStorage)
    refresh = kClockRefresh;
  // A REFRESH in the question's own scope still sets the interval it gives.
  if (op == Op::Action && InsideTickSuppress(at)) refresh = kTickRefresh;
  // The walk steps through nested opcodes as well without tracking depth, since `end` already lies
  // behind the END of the question.
  for (size_t inner = at + question.size(); inner < end;) {
    std::span<const uint8_t> o = At(inner);
    switch (OpOf(o)) {
      case Op::Default: {
        const uint8_t* bytes = nullptr;
        std::span<const uint8_t> next = At(inner + o.size());
        std::span<const uint8_t> after = next.empty() ? next : At(inner + o.size() + next.size());
        // The following opcodes count as the default's VALUE expression only when the DEFAULT
        // opens a scope. Otherwise they belong to the question.
        uint16_t width =
            DefaultTypeWidth(o, OpensScope(o) ? next : std::span<const uint8_t>{}, after, &bytes);
        auto type = ifr::ValueType(Field<uint8_t>(o, kDefaultType));
        if ((OpensScope(o) && type > ifr::ValueType::Buffer) || (type == ifr::ValueType::Other && !width))
          flags |= control_flag::kExpressionDefault;
        if (default_count < kMaxDefaults)
          defaults[default_count++] = {Field<uint16_t>(o, kDefaultId), bytes, width,
                                       op == Op::String && type == ifr::ValueType::String
                                           ? Field<uint16_t>(o, kDefaultValue)
                                           : efi::StringId(0)};
        // The question's width wins over the type of the default: an 8-bit default of a 2-byte
        // NUMERIC takes 2 bytes. Without an own width, the last DEFAULT decides.
        default_width = own_width ? own_width : width;
        break;
      }
      case Op::OneOfOption: {
        uint8_t option_flags = Field<uint8_t>(o, kOptionFlags);
        if (option_flags & (kOptionDefault | kOptionManufacturingDefault)) {
          const uint8_t* unused = nullptr;
          (void)unused;
          uint8_t t = Field<uint8_t>(o, kOptionType);
          // The integer types are numbered from 0 in order of size, so type 1 gives 2 bytes and
          // type 3 gives 8. Other types count as one byte.
          uint16_t width = t <= uint8_t(ifr::ValueType::Uint64) ? uint16_t(1u << t) : 1;
          default_width = width;
          // Only a pointer into the package is kept, so when several options carry the flag, the
          // last one wins.
          if (option_flags & kOptionDefault) std_option = o.data() + kOptionValue;
          if (option_flags & kOptionManufacturingDefault) mfg_option = o.data() + kOptionValue;
        }
        break;
      }
      case Op::Locked:
        flags |= control_flag::kReadOnly;
        break;
      case Op::Refresh: {
        uint8_t interval = Field<uint8_t>(o, kRefreshInterval);
        refresh = interval < kRefreshLimit ? uint32_t(interval) * kRefreshScale : kRefreshMaximum;
        break;
      }
      case Op::RefreshId:
        flags |= control_flag::kRefreshGroup;
        break;
      case Op::Map:
      case Op::Read:
      case Op::Write:
        // A form map question reads and writes its value through expressions of its own.
        if (in_form_map_) flags |= control_flag::kFormMap;
        break;
      case Op::VarStoreDevice:
        device_path = Field<uint16_t>(o, kVarStoreDevicePath);
        break;
      case Op::Guid:
        if (op == Op::CheckBox && Field<efi::Guid>(o, kGuidOpGuid) == kBoardCheckBoxGuid)
          board_checkbox = true;
        break;
      case Op::InconsistentIf:
      case Op::NoSubmitIf:
        // Only noted here, because the condition records have to follow the question's own record
        // on the page.
        second_pass = true;
        break;
      default:
        break;
    }
    skipped_++;
    inner += o.size();
  }
  if (refresh > kRefreshMaximum) refresh = kRefreshMaximum;
  flags |= refresh << kRefreshIntervalShift;

  // Two base values, then an id and a value per DEFAULT. For width 2 and one DEFAULT that is 2 * 2
  // + 1 * (2 + 2) = 8 bytes.
  size_t values = 2 * size_t(default_width) + default_count * (size_t(default_width) + sizeof(uint16_t));
  ParsedControl* control = NewControl(values);
  if (!control) return EFI_OUT_OF_RESOURCES;
  SetupControlRecord& r = control->record;
  control->item = item_;
  control->question_length = uint32_t(question.size());
  r.hii_handle = reinterpret_cast<uintptr_t>(item_->handle);
  r.control_type = uint16_t(board_checkbox ? ControlType::BoardCheckBox : type);
  r.page_index = page->record.page_index;
  r.flags = flags;
  // Points at the opcode inside the package, not at a copy. Accessors such as IsHeldQuestion read
  // the question's fields through it.
  r.opcode = reinterpret_cast<uintptr_t>(question.data());
  r.device_path_string = device_path;
  r.sequence_number = uint16_t(page->record.control_count);
  r.skipped_opcodes = uint16_t(skipped_);
  r.default_width = r.default_width_copy = default_width;
  r.default_store_count = uint8_t(default_count);
  r.variable_id = kNoVariable;
  if (is_question) {
    r.question_id = Field<uint16_t>(question, question::kQuestionId);
    r.prompt_string = Field<uint16_t>(question, question::kPrompt);
    r.help_string = Field<uint16_t>(question, question::kHelp);
    // VarStoreId 0 resolves to the "Setup" variable as well. A question that IsHeldQuestion
    // accepts still never uses it, because that test is made on the opcode before the variable id
    // is looked at.
    r.variable_id = ResolveQuestionVariable(Field<uint16_t>(question, question::kVarStoreId), question,
                                            GetValueWidth(question));
    if (SetupVariableRecord* v = Variable(r.variable_id);
        v && (v->flags & (variable_flag::kNameValue | variable_flag::kEfiStore)))
      v->name_string = Field<uint16_t>(question, question::kVarStoreInfo);
  } else {
    r.prompt_string = Field<uint16_t>(question, question::kPrompt);
    if (op == Op::Text || op == Op::ResetButton) r.help_string = Field<uint16_t>(question, question::kHelp);
  }
  if (op == Op::Ref) {
    // This works for forms further down too, since the hierarchy pass has numbered them all. A
    // form outside the form set gives page 0.
    r.ref_page = LookupFormPage(Field<uint16_t>(question, kRefFormId));
    if (question.size() >= kRef2Size) r.ref_question = Field<uint16_t>(question, kRef2QuestionId);
  }
  // Defaults: manufacturing, standard, then one entry per DEFAULT; each cut or zero-padded to the width.
  uint8_t* out = r.values();
  // Never writes more than the default width, whatever the source holds, and copies nothing from a
  // null source. A shorter value leaves the bytes behind it as they were.
  auto put = [&](uint8_t* to, const uint8_t* from, size_t size) {
    if (from) std::memcpy(to, from, size < default_width ? size : default_width);
  };
  // The order sets the precedence: the checkbox flags come first, then the flagged options, then
  // the DEFAULT opcodes, each overwriting what is there. With only the standard flag set, the
  // manufacturing byte is 0 and the standard byte 1.
  if (op == Op::CheckBox && default_width) {
    out[0] = mfg_checkbox;
    out[default_width] = std_checkbox;
  }
  if (mfg_option) put(out, mfg_option, default_width);
  if (std_option) put(out + default_width, std_option, default_width);
  uint8_t* entry = out + 2 * size_t(default_width);
  PoolPtr<efi::Char16> text;
  for (size_t i = 0; i < default_count; i++) {
    DefaultValue& d = defaults[i];
    if (d.text) {
      // The text, cut or zero-padded to the question's width; no text: an empty string.
      text.reset(GetHiiString(item_->handle, d.text));
      size_t length = 0;
      while (text && text.get()[length]) length++;
      d.bytes = text ? reinterpret_cast<const uint8_t*>(text.get()) : nullptr;
      // The size is in bytes and leaves out the terminator. Three characters give 6 bytes, so in a
      // width of 20 the other 14 are padding.
      d.size = uint16_t(length * sizeof(efi::Char16) < 0xFFFF ? length * sizeof(efi::Char16) : 0xFFFF);
    }
    // A default for one of the two base stores is written twice, into its base value and into its
    // own entry below. Of two DEFAULTs with the same id, the later one sets the base value.
    if (IsManufacturingStore(d.id)) put(out, d.bytes, d.size);
    if (d.id == kStandardDefaultId) put(out + default_width, d.bytes, d.size);
    // Copied byte by byte because entries are packed: with width 1 they lie 3 bytes apart, so an
    // id may sit at an odd address.
    std::memcpy(entry, &d.id, sizeof(uint16_t));
    put(entry + sizeof(uint16_t), d.bytes, d.size);
    entry += sizeof(uint16_t) + default_width;
    // The next pass replaces the text buffer, so a pointer into it must not be kept.
    d.bytes = nullptr;
  }
  EFI_TRY(AddConditionChain(control, nullptr));
  EFI_TRY(AppendPageControl(page, &r));
  // Question id 0 is left out of the index, so such a record is reached through its page only.
  if (is_question && r.question_id) EFI_TRY(IndexQuestion(item_->handle, r.question_id, false, &r));

  if (second_pass) {
    // The question's own INCONSISTENT_IF and NO_SUBMIT_IF become records of their own.
    bool saved = use_formset_condition_;
    use_formset_condition_ = false;
    for (size_t inner = at + question.size(); inner < end;) {
      std::span<const uint8_t> o = At(inner);
      if (OpOf(o) == Op::InconsistentIf || OpOf(o) == Op::NoSubmitIf) {
        EFI_TRY(MakeConditionRecord(
            page, inner,
            OpOf(o) == Op::InconsistentIf ? ControlType::InconsistentIf : ControlType::NoSubmitIf));
        // The condition's scope is its expression and is passed over whole. Other opcodes are
        // stepped into, so a condition nested in them is found as well.
        inner = SkipScope(inner);
      } else {
        inner += o.size();
      }
    }
    use_formset_condition_ = saved;
  }
  return EFI_SUCCESS;
}

// A condition record has no question behind it. Its chain ends with the condition itself, after
// those that enclose it.
efi::Status FormsetParser::MakeConditionRecord(ParsedPage* page, size_t at, ControlType type) {
  ParsedControl* control = NewControl(0);
  if (!control) return EFI_OUT_OF_RESOURCES;
  SetupControlRecord& r = control->record;
  control->item = item_;
  r.hii_handle = reinterpret_cast<uintptr_t>(item_->handle);
  r.control_type = uint16_t(type);
  r.page_index = page->record.page_index;
  r.flags = control_flag::kAlways;
  r.variable_id = kNoVariable;
  r.sequence_number = uint16_t(page->record.control_count);
  // The message shown when the condition fails travels in the prompt field.
  r.prompt_string = Field<uint16_t>(At(at), kConditionError);
  OpenCondition own{uint32_t(at), 0};
  EFI_TRY(AddConditionChain(control, &own));
  return AppendPageControl(page, &r);
}

// A form without a parent is its form set's top form. In a whole session it is listed under the page the
// front end keeps for added form sets; in a SendForm session the form sets SendForm shows become top-level
// pages: the one it named, or every one but driver health and user credentials when it named none.
void FormsetParser::MarkTopForm(SetupPageRecord& p) const {
  // A top form bears the form set's title, which replaces the one read from the FORM opcode.
  p.title_string = formset_title_;
  p.flags |= page_flag::kNotTopLevel;
  const SendFormList& send_form = SendFormHandles();
  bool special = driver_health_ || user_credential_;
  if (!send_form.present) {
    if (!special) {
      p.flags |= page_flag::kFormsetTop;
      p.parent_page = g_added_formset_parent;
    }
    return;
  }
  // A form set named by its GUID is shown even when it is driver health or user credentials. Those
  // two are left out only when no GUID was given.
  bool shown = send_form.has_formset_guid ? formset_guid_ == send_form.formset_guid : !special;
  if (shown) p.flags &= ~page_flag::kNotTopLevel;
}

// Builds the page of one form and walks its body. `consumed` is set at the end only, so it holds
// nothing useful after a failure.
efi::Status FormsetParser::ParseForm(size_t at, size_t* consumed) {
  std::span<const uint8_t> form = At(at);
  uint16_t form_id = Field<uint16_t>(form, kFormId);
  uint16_t page_number = LookupFormPage(form_id);
  ParsedPage* page = NewPage(page_number);
  if (!page) return EFI_OUT_OF_RESOURCES;
  SetupPageRecord& p = page->record;
  p.hii_handle = reinterpret_cast<uintptr_t>(item_->handle);
  p.form_id = form_id;
  p.page_index = page_number;
  // Uses the class and subclass known at this point, so the class opcodes have to precede the form
  // to count for it.
  p.formset_index = FindOrAddFormsetClass(formset_guid_, class_id_, subclass_);
  for (uint32_t r = 0; r < row_count_; r++)
    if (rows_[r].page == page_number) p.parent_page = rows_[r].parent;
  if (OpOf(form) == Op::FormMap) {
    // Each method is a title id followed by a GUID, 18 bytes in all. An opcode of 40 bytes holds
    // (40 - 4) / 18 = 2 of them.
    size_t methods = (form.size() - kFormMapMethods) / kFormMapMethodSize;
    // The first method's title serves until a method with the standard GUID is found.
    p.title_string = Field<uint16_t>(form, kFormMapMethods);
    for (size_t m = 0; m < methods; m++) {
      size_t method = kFormMapMethods + m * kFormMapMethodSize;
      if (Field<efi::Guid>(form, method + sizeof(uint16_t)) == kStandardFormMethodGuid) {
        p.title_string = Field<uint16_t>(form, method);
        p.flags |= page_flag::kStandardFormMap;
      }
    }
  } else {
    p.title_string = Field<uint16_t>(form, kFormTitle);
  }
  if (!p.parent_page) MarkTopForm(p);

  // Taken after MarkTopForm, so for a top form it includes the parent given for added form sets.
  page->own_parent = p.parent_page;
  form_locked_ = false;
  in_form_map_ = OpOf(form) == Op::FormMap;
  condition_count_ = 0;
  // The walk keeps the form's depth itself, so it ends at the form's END without a pass of its own.
  size_t end = formset_end_ ? formset_end_ : package_.size();
  // Starts at 1 because the FORM header, already stepped over, has opened the scope.
  uint32_t depth = 1;
  size_t cursor = at + form.size();
  while (cursor < end && depth > 0) {
    std::span<const uint8_t> o = At(cursor);
    Op op = OpOf(o);
    size_t step = o.size();
    switch (op) {
      case Op::End:
        depth--;
        while (condition_count_ && conditions_[condition_count_ - 1].depth == depth) condition_count_--;
        break;
      case Op::SuppressIf:
      case Op::GrayOutIf:
      case Op::DisableIf:
        // The depth stored is the one around the condition. Opened at depth 1, its body runs at
        // depth 2, and its END brings the count back to 1, which takes it off the stack.
        EFI_TRY(PushCondition(uint32_t(cursor), depth));
        break;
      case Op::InconsistentIf:
      case Op::NoSubmitIf:
        EFI_TRY(MakeConditionRecord(
            page, cursor, op == Op::InconsistentIf ? ControlType::InconsistentIf : ControlType::NoSubmitIf));
        step = SkipScope(cursor) - cursor;
        break;
      case Op::Rule: {
        ParsedControl* control = NewControl(0);
        if (!control) return EFI_OUT_OF_RESOURCES;
        SetupControlRecord& r = control->record;
        control->item = item_;
        r.hii_handle = p.hii_handle;
        r.control_type = uint16_t(ControlType::Rule);
        r.page_index = page_number;
        r.flags = control_flag::kAlways;
        r.variable_id = kNoVariable;
        // Rules are looked up by rule id through the same field and index as questions, with
        // `true` passed to IndexQuestion where a question passes false.
        r.question_id = Field<uint8_t>(o, kRuleId);
        r.sequence_number = uint16_t(p.control_count);
        // A rule's condition is its expression, after the RULE header.
        control->conditions = NewConditionLinks(1);
        if (!control->conditions) return EFI_OUT_OF_RESOURCES;
        // The rule links to its expression alone; conditions open around it are not added.
        control->conditions[0] = {uint32_t(cursor + o.size())};
        control->condition_count = 1;
        r.condition = reinterpret_cast<uintptr_t>(package_.data() + cursor + o.size());
        EFI_TRY(AppendPageControl(page, &r));
        EFI_TRY(IndexQuestion(item_->handle, r.question_id, true, &r));
        step = SkipScope(cursor) - cursor;
        break;
      }
      case Op::Locked:
      case Op::ModalTag: {
        if (op == Op::Locked) form_locked_ = true;
        if (op == Op::ModalTag) p.flags |= page_flag::kModal;
        ParsedControl* control = NewControl(0);
        if (!control) return EFI_OUT_OF_RESOURCES;
        control->item = item_;
        control->record.hii_handle = p.hii_handle;
        control->record.page_index = page_number;
        control->record.flags = control_flag::kAlways;
        control->record.variable_id = kNoVariable;
        EFI_TRY(AppendPageControl(page, &control->record));
        break;
      }
      case Op::VarStore:
      case Op::VarStoreNameValue:
      case Op::VarStoreEfi:
        EFI_TRY(AddVariableStore(o));
        break;
      default:
        if (IsStatement(op)) {
          EFI_TRY(MakeRecord(page, cursor, TypeOf(op), &step));
          // A SUBTITLE's scope holds statements of the form.
          if (op == Op::Subtitle && OpensScope(o)) {
            // MakeRecord has set the step to the whole scope. Going back to the header alone lets
            // the walk meet the inner statements, and the depth is raised here because `continue`
            // passes by the code that does it for other opcodes.
            step = o.size();
            depth++;
          }
          cursor += step;
          continue;
        }
        break;
    }
    // A step longer than the opcode means its scope was passed over together with its END, so the
    // depth must not rise for it.
    if (OpensScope(o) && step == o.size()) depth++;
    cursor += step;
  }
  *consumed = cursor - at;
  return EFI_SUCCESS;
}

// The order matters: the trimmed length bounds every later walk, store 0 must be in the map before
// declared stores, and the hierarchy must be complete before the first form is parsed.
efi::Status FormsetParser::Run() {
  EFI_TRY(ValidateFormsPackage(package_));
  // The header's first 32 bits hold the length in the low 24 and the package type above them:
  // 0x02000150 means type 2 and 0x150 = 336 bytes.
  uint32_t length = Field<uint32_t>(package_, 0) & 0xFFFFFF;
  package_ = package_.first(length);
  size_t formset_at = kPackageHeaderSize;
  std::span<const uint8_t> formset = At(formset_at);
  // Only the first class GUID counts.
  efi::Guid class_guid = Field<efi::Guid>(formset, formset::kClassGuids);
  // Other classes are turned down before anything has been added to the tables.
  if (!(class_guid == kPlatformSetupClassGuid) && !(class_guid == kDriverHealthClassGuid)) return EFI_ABORTED;
  driver_health_ = class_guid == kDriverHealthClassGuid;
  formset_guid_ = Field<efi::Guid>(formset, formset::kGuid);
  user_credential_ = formset_guid_ == kUserCredentialFormsetGuid;
  formset_title_ = Field<uint16_t>(formset, formset::kTitle);
  formset_help_ = Field<uint16_t>(formset, formset::kHelp);

  // The formset's own "Setup" variable answers for VarStoreId 0.
  uint32_t setup_id = kNoVariable;
  const ParseTables& tables = Tables();
  for (uint32_t id = 0; id < tables.variable_count && setup_id == kNoVariable; id++) {
    const SetupVariableRecord* v = tables.variables[id];
    if (v->guid == formset_guid_ &&
        (SameVariableName(v->name, u"Setup") || SameVariableName(v->name, u"setup")))
      setup_id = id;
  }
  if (setup_id == kNoVariable) {
    SetupVariableRecord record{};
    record.guid = formset_guid_;
    std::memcpy(record.name, u"Setup", sizeof(u"Setup"));
    record.attributes = kDefaultVariableAttributes;
    EFI_TRY(AppendVariableRecord(record, &setup_id));
  }
  if (!Grow(&stores_, &store_capacity_, store_count_)) return EFI_OUT_OF_RESOURCES;
  stores_[store_count_++] = {0, setup_id};
  EFI_TRY(BuildFormHierarchy(formset_at));

  // The formset's entry on the root page.
  if (ParsedPage* root = Page(0); root && row_count_) {
    ParsedControl* entry = NewControl(0);
    if (!entry) return EFI_OUT_OF_RESOURCES;
    entry->item = item_;
    entry->record.hii_handle = reinterpret_cast<uintptr_t>(item_->handle);
    entry->record.control_type = uint16_t(ControlType::Ref);
    entry->record.ref_page = rows_[0].page;
    entry->record.flags = control_flag::kAlways;
    entry->record.variable_id = kNoVariable;
    entry->record.prompt_string = formset_title_;
    entry->record.help_string = formset_help_;
    EFI_TRY(AppendRootEntry(&entry->record));
  }

  size_t end = FormsetEnd(formset_at);
  uint32_t depth = 0, condition_depth = 0;
  for (size_t at = formset_at; at < end;) {
    std::span<const uint8_t> o = At(at);
    switch (OpOf(o)) {
      case Op::Form:
      case Op::FormMap: {
        size_t consumed = 0;
        EFI_TRY(ParseForm(at, &consumed));
        // The form's END is included in the consumed bytes, so the depth here is not changed by a
        // form.
        at += consumed;
        continue;
      }
      case Op::SuppressIf:
      case Op::GrayOutIf:
      case Op::DisableIf:
        // Only the outermost open condition at this level is kept; one nested in it is passed by.
        // A SUPPRESS_IF at depth 1 sets condition_depth to 1, its body runs at depth 2, and the
        // END that returns to 1 clears it.
        if (formset_condition_ < 0) {
          formset_condition_ = int64_t(at);
          condition_depth = depth;
        }
        break;
      case Op::VarStore:
      case Op::VarStoreNameValue:
      case Op::VarStoreEfi:
        EFI_TRY(AddVariableStore(o));
        break;
      case Op::Guid:
        if (Field<uint8_t>(o, kGuidOpExtended) == kExtendedClass)
          class_id_ = Field<uint16_t>(o, kGuidOpClass);
        if (Field<uint8_t>(o, kGuidOpExtended) == kExtendedSubclass)
          subclass_ = Field<uint16_t>(o, kGuidOpClass);
        break;
      case Op::End:
        depth--;
        if (formset_condition_ >= 0 && depth == condition_depth) formset_condition_ = -1;
        break;
      default:
        break;
    }
    if (OpensScope(o)) depth++;
    at += o.size();
  }
  // Reached only when the whole form set was walked without an error. The item gets the last class
  // and subclass seen, which may differ from those used for earlier forms.
  item_->parsed = true;
  item_->class_id = class_id_;
  item_->subclass = subclass_;
  // A driver health form set is parsed in full and its records stay, yet the caller gets the same
  // status as for a class that was turned down. The item's `parsed` mark is set in this case.
  return driver_health_ ? EFI_ABORTED : EFI_SUCCESS;
}

}  // namespace

void SetAddedFormsetParent(uint16_t page_number) { g_added_formset_parent = page_number; }

// The parser lives on the stack, so its working arrays are freed on every way out. Records added
// before a failure stay in the tables; nothing here takes them back.
efi::Status ParseFormsetPackage(HiiFormsetItem* item) {
  if (!item || !item->package) return EFI_INVALID_PARAMETER;
  FormsetParser parser(item);
  return parser.Run();
}

}  // namespace engine::forms
