// The form parser's tables: the pages, controls and variables that the forms packages of other drivers
// become, for one setup session. Records are pool objects that never move while the tables live: the
// front end keeps control pointers, and page numbers and variable ids are identities (a formset that a
// driver replaces gets its old page numbers back). A control's opcode and condition point into the
// package copy of its formset item, which lives as long as the formset is in the tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"

namespace engine::forms {

// Control types, by opcode.
enum class ControlType : uint16_t {
  Marker = 0,  // LOCKED and MODAL_TAG among a form's statements
  Ref = 1,
  Text = 3,
  Date = 4,
  Time = 5,
  OneOf = 6,
  Subtitle = 8,
  InconsistentIf = 9,
  CheckBox = 10,
  Numeric = 11,
  Password = 13,
  OrderedList = 15,
  String = 19,
  NoSubmitIf = 22,
  Action = 27,
  ResetButton = 28,
  Rule = 29,
  BoardCheckBox = 31,  // a checkbox whose scope holds kBoardCheckBoxGuid
};
inline constexpr uint16_t kControlTypeMask = 0x0FFF;
inline constexpr efi::Guid kBoardCheckBoxGuid = efi::MakeGuid("7FDE1BF0-D936-4E50-AEF6-56A16D461CB6");

inline constexpr efi::Guid kPlatformSetupClassGuid = efi::MakeGuid("93039971-8545-4B04-B45E-32EB8326040E");
inline constexpr efi::Guid kDriverHealthClassGuid = efi::MakeGuid("F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3");
inline constexpr efi::Guid kUserCredentialFormsetGuid = efi::MakeGuid("337F4407-5AEE-4B83-B2A7-4EADCA3088CD");
inline constexpr efi::Guid kStandardFormMethodGuid = efi::MakeGuid("3BD2F4EC-E524-46E4-A9D8-510117425562");

// A record names a live formset when its handle is neither 0 (free) nor that of a removed page.
inline bool IsLiveHandle(uint64_t handle) { return handle != 0 && handle != kRemovedPageHandle; }

inline constexpr uint32_t kNoVariable = 0xFFFFFFFF;  // a question without storage
inline constexpr uint16_t kNoQuestionOffset = 0xFFFF;
inline constexpr uint16_t kNoPage = 0xFFFF;
inline constexpr uint16_t kStandardDefaultId = 0, kManufacturingDefaultId = 0x20;
// The manufacturing default store as form sets number it; the engine's own number above means the same.
inline constexpr uint16_t kManufacturingStoreId = 1;
inline bool IsManufacturingStore(uint16_t store) {
  return store == kManufacturingStoreId || store == kManufacturingDefaultId;
}
// Messages shown when a table passes what the screens can hold (every variable from the 300th on, the
// page's control past the limit); parsing goes on.
inline constexpr uint32_t kVariableWarningCount = 300;
inline constexpr uint32_t kPageControlLimit = 65533;

// Access codes of EvaluateControlAccess.
enum class Access : uint8_t { Normal = 0, Suppressed = 1, GrayedOut = 3, Inconsistent = 4, NoSubmit = 5 };
enum class AccessLevel : uint8_t { Administrator = 0, User = 1 };

// One forms package as the HII database gave it, copied.
struct HiiFormsetItem {
  uint8_t* package = nullptr;  // the forms package with its 4-byte header; null once removed
  efi::HiiHandle handle = nullptr;
  uint16_t class_id = 0;
  uint32_t package_size = 0;
  bool parsed = false;
  uint16_t subclass = 0;
  bool counted = false;  // parsed successfully: one of "DynamicPageCount"
  bool covered = false;  // pre-built pages were made from this very package
  // The item of the pre-built tables, after the database's: a FORM_SET of the setup data's root formset and
  // the REF opcodes of the root page's entries for pre-built pages. Never parsed; it answers for no handle.
  bool prebuilt_root = false;
  std::span<const uint8_t> Package() const { return {package, package ? package_size : 0}; }
};

// A condition that encloses a control: the opcode's offset in the control's bytes (ControlBytes).
struct ConditionLink {
  uint32_t offset;
};

// A parsed control: the fixed record with its defaults after it, and what the parser learnt that the
// record has no room for. Only the record is handed out.
struct ParsedControl {
  static constexpr uint32_t kTag = 0x4C525443;  // "CTRL"
  uint32_t tag = kTag;
  uint32_t condition_count = 0;
  ConditionLink* conditions = nullptr;  // outermost first
  const HiiFormsetItem* item = nullptr;
  uint32_t question_length = 0;  // bytes of the question opcode, its scope excluded
  uint32_t copy_question = 0;    // where the question opcode lies in `copy`
  uint32_t copy_from = 0;        // the package offset that `copy` begins at
  uint8_t* copy = nullptr;       // the control's own copy of its opcodes (CloneControlOpcodes), or null
  size_t copy_size = 0;
  alignas(8) SetupControlRecord record;
  // Followed by the record's default values.
};

struct ParsedPage {
  SetupPageRecord record{};
  efi::HiiHandle previous_handle = nullptr;  // the handle of a removed page, for reuse of its number
  uint16_t own_parent = 0;  // the parent its formset gives it, before REFs from other formsets
  // A pre-built page without controls: the record it adds, a copy of the first pre-built control's header and
  // two defaults that names nothing and is on no page's list; null otherwise.
  const SetupControlRecord* empty_page_record = nullptr;
  uint32_t capacity = 0;
  SetupControlRecord** controls = nullptr;  // record.control_count entries
};

// Outcome of one ParseAllFormsets or dynamic change.
struct ParseTables {
  ParsedPage** pages = nullptr;  // slot = page number; slot 0 is the root page
  uint32_t page_count = 0, page_capacity = 0;
  SetupVariableRecord** variables = nullptr;  // slot = variable id
  uint32_t variable_count = 0, variable_capacity = 0;
  FormsetClassEntry* classes = nullptr;
  uint32_t class_count = 0, class_capacity = 0;
  HiiFormsetItem** items = nullptr;
  uint32_t item_count = 0, item_capacity = 0;
  uint32_t last_added_variable = 0;
  uint64_t dynamic_page_count = 0;
};

const ParseTables& Tables();
uint32_t PageCount();
ParsedPage* Page(uint32_t page_number);
SetupVariableRecord* Variable(uint32_t variable_id);
const ParsedControl* Parsed(const SetupControlRecord* control);  // null for a record the parser did not make
// The bytes of a control's question opcode (its scope excluded), or empty.
std::span<const uint8_t> QuestionOpcode(const SetupControlRecord* control);
// The question of a handle with this id; null when none. Rules are kept apart from questions.
SetupControlRecord* FindQuestion(efi::HiiHandle handle, uint16_t question_id);
SetupControlRecord* FindRule(efi::HiiHandle handle, uint8_t rule_id);
// The first live page of a formset, or of the formset whose driver's device path has this display text
// (DevicePathText); kNoPage when none.
uint16_t FindPageByFormsetGuid(const efi::Guid& formset);
uint16_t FindPageByDevicePathText(const efi::Char16* text);
// The Value of the first EQ_ID_VAL of the innermost SUPPRESS_IF open at the control's question; -1 when
// no SUPPRESS_IF is open there or it has none.
int32_t GetSuppressIfValue(const SetupControlRecord* control);
// The FORM_SET title and help string ids of the handle's parsed forms package; EFI_INVALID_PARAMETER when
// the handle has none.
efi::Status GetFormsetTitleHelp(efi::HiiHandle handle, efi::StringId* title, efi::StringId* help);

// Checks a forms package once, before anything reads it: the header's type and length, every opcode's
// length (at least its header, at most what is left, at least the fixed fields its kind has), balanced
// scopes, a FORM_SET with at least one class GUID. EFI_INVALID_PARAMETER for a malformed package.
efi::Status ValidateFormsPackage(std::span<const uint8_t> package);

// Parses one formset item into the tables. EFI_UNSUPPORTED for a package that is not forms,
// EFI_INVALID_PARAMETER for a malformed one (nothing is added), EFI_ABORTED for a formset of another
// class (nothing is added) or for the driver health formset (parsed).
efi::Status ParseFormsetPackage(HiiFormsetItem* item);

// Parses every forms package of the HII database into fresh tables and registers for package
// notifications. "DynamicPageCount" receives the number of formsets parsed.
efi::Status ParseAllFormsets();
void ReleaseParseTables();

// The page number under which added top forms are listed (the front end sets it).
void SetAddedFormsetParent(uint16_t page_number);

// Package notifications only queue; ProcessHiiChangeQueue applies the queue, outside every driver
// callback, so that afterwards each handle's pages are what the database holds for it at that moment.
efi::Status EFIAPI HiiPackageNotify(uint8_t package_type, const efi::Guid* package_guid,
                                    const efi::HiiPackageHeader* package, efi::HiiHandle handle,
                                    efi::DatabaseNotifyType notify_type);
bool HiiChangesQueued();
// Forgets the queued changes (the end of a SendForm session).
void DropHiiChangeQueue();
efi::Status ProcessHiiChangeQueue();
efi::Status AddDynamicFormset(efi::HiiHandle handle, std::span<const uint8_t> package);
efi::Status RemoveDynamicFormset(efi::HiiHandle handle);
efi::Status MergeParsedFormset(HiiFormsetItem* item);
efi::Status FinishDynamicUpdate();

inline constexpr efi::Guid kDynamicPageCountGuid = efi::MakeGuid("B63BF800-F267-4F55-9217-E97FB3B69846");
inline constexpr efi::Char16 kDynamicPageCountName[] = u"DynamicPageCount";

// Opcode accessors. Each takes the opcode's own bytes and returns 0 for opcodes it does not know.
efi::StringId GetHelpToken(std::span<const uint8_t> opcode);
efi::StringId GetPromptToken(std::span<const uint8_t> opcode);
efi::StringId GetTitleToken(std::span<const uint8_t> opcode);
uint64_t GetQuestionMinimum(std::span<const uint8_t> opcode);
uint64_t GetQuestionMaximum(std::span<const uint8_t> opcode);
uint64_t GetQuestionStep(std::span<const uint8_t> opcode);
uint16_t GetValueWidth(std::span<const uint8_t> opcode);
// The question's byte offset in its store: VarStoreInfo, 0 for a name/value store (each question has
// a value of its own), kNoQuestionOffset for a question without storage or a non-question.
uint16_t GetQuestionOffset(const SetupControlRecord* control);
uint16_t GetControlValueWidth(const SetupControlRecord* control);

// The value of a DATE or TIME question where its flags keep it: the real-time clock, the wake-up time, or its
// variable (a date as u16 year, month, day; a time as hour, minute, second), the other fields zero. A record
// without an opcode stands for the clock. EFI_UNSUPPORTED for a storage kind there is no such thing as.
efi::Status ReadDateTimeValue(const SetupControlRecord* control, efi::Time* time);
// Stores the date half or the time half of `time` where the question keeps it, the other half as it stands.
// The clock and the wake-up time (armed by the write) refuse what they do not take; in a variable, a field
// out of its range (month 1-12, day 1-31, hour 0-23, minute and second 0-59) keeps the stored one, or the
// range's first value. A parsed question changes through ChangeQuestionValue, so its driver may refuse it.
efi::Status WriteDateTimeValue(const SetupControlRecord* control, const efi::Time& time);

// The visible options of a ONE_OF (the built-in Disabled/Enabled pair for a CHECKBOX, with the own
// package as handle). The arrays are pool buffers that the caller frees; earlier ones passed in are freed.
struct OneOfOptions {
  efi::HiiHandle handle = nullptr;
  efi::StringId* ids = nullptr;
  uint64_t* values = nullptr;
  uint32_t count = 0;
  bool has_callback = false;
  uint16_t question_id = 0;
};
inline constexpr efi::StringId kDisabledString = 6, kEnabledString = 5;
efi::Status GetOneOfOptions(const SetupControlRecord* control, OneOfOptions* options);
// The value type and width of the question's first visible option: (1, 2), (2, 4), (3, 8), else (0, 1).
// Left as the caller set them when every option is hidden; false then.
bool GetOptionValueWidth(const SetupControlRecord* control, uint8_t* type, uint16_t* width);
// A control's own copy of its opcodes, for a question whose options are built at run time: the condition
// opcodes in force (from its outermost condition up to the question), the question opcode without its scope,
// and room for `count` option opcodes of kClonedOptionRoom bytes and kClonedTailRoom bytes more, zeroed. The
// copy belongs to the control: a new copy, always made from the package, replaces the old one, and the tables
// free the last one. The record's opcode and condition then name the copy, so its conditions and options are
// read from there (ControlBytes). Returns the copy of the question opcode, after which the caller writes the
// options and their END; null for a record the parser did not make, a question whose conditions do not all
// lie before it, or no memory (the record keeps what it had).
inline constexpr size_t kClonedOptionRoom = 28, kClonedTailRoom = 40;
uint8_t* CloneControlOpcodes(size_t count, const SetupControlRecord* control);
// The bytes that a parsed control's opcode and condition offsets lie in: its own copy once it has one, else
// its package; empty once its formset is gone.
std::span<const uint8_t> ControlBytes(const ParsedControl& parsed);
// Where the control's question opcode lies in its package, a copy or not; false for a record without one.
bool QuestionPackageOffset(const SetupControlRecord* control, size_t* at);
// The whole copy, conditions first; empty when the control has none.
std::span<const uint8_t> ControlOpcodeCopy(const SetupControlRecord* control);
// The position in the page's control list of the question with this id; EFI_NOT_FOUND when none.
efi::Status FindPageControlByQuestionId(uint32_t page_number, uint16_t question_id, uint32_t* position);
void FreeOneOfOptions(OneOfOptions* options);
// The default that a question's flags give one default store: the ONE_OF option marked DEFAULT (standard
// store) or DEFAULT_MFG (manufacturing store), or a CHECKBOX's default bits. False when they give none.
bool GetFlaggedDefault(const SetupControlRecord* control, uint16_t store, uint64_t* value);
// Whether `value` (the question's value width, little-endian, zero-extended) is one the question can hold:
// one of a ONE_OF's options (those a condition hides now too), 0 or 1 for a CHECKBOX, a NUMERIC's minimum to
// maximum (signed for a signed display). Other questions, and a ONE_OF without options, take any value.
bool IsValueInQuestionRange(const SetupControlRecord* control, uint64_t value);
// Whether a NUMERIC shows its value as a signed decimal.
bool IsSignedNumeric(std::span<const uint8_t> opcode);

// What the conditions read and SET writes: question values (the variable cache by default), and the
// access level.
struct QuestionStorage {
  virtual efi::Status Read(uint32_t variable_id, uint16_t offset, uint16_t width, uint8_t* out) = 0;
  // SET in an expression writes through here; a store that only answers reads refuses it.
  virtual efi::Status Write(uint32_t, uint16_t, uint16_t, const uint8_t*) { return EFI_UNSUPPORTED; }

 protected:
  ~QuestionStorage() = default;
};
void BindQuestionStorage(QuestionStorage* storage);  // null: the variable cache
void SetAccessLevel(AccessLevel level);

Access EvaluateControlAccess(const SetupControlRecord* control);
// The access code of one ONE_OF_OPTION under the SUPPRESS_IF at `condition_offset` inside a question.
Access EvaluateOptionAccess(const SetupControlRecord* control, uint32_t condition_offset);

// A text pane's window over its controls, as the visible-range walk reads it: the first and last controls
// shown, how many there are, the rows the pane has, and each control's access code and height.
struct ControlPane {
  uint32_t first_shown = 0, last_shown = 0, control_count = 0;
  uint16_t height = 0;
  const void* context = nullptr;
  Access (*access)(const void* context, uint32_t index) = nullptr;
  uint16_t (*rows)(const void* context, uint32_t index) = nullptr;
};
enum class PaneEnd : uint8_t { First, Last };
// The control at the other end of the window. For the last, the walk goes forward from the first shown
// control; for the first, backward from the last shown one. Hidden controls (neither normal nor grayed)
// take no rows; the walk stops before the control that would not fit whole. The result is the last
// control the walk passed (the starting one when nothing else fits).
uint32_t FindVisibleControlRange(const ControlPane& pane, PaneEnd wanted);

// The value of the question's first DEFAULT when that is an expression (a VALUE in its scope), evaluated
// now and written to `out` as its type stores it (at most `out_size` bytes); the bytes written, 0 when the
// question has no such default or it does not evaluate.
uint16_t EvaluateDefaultValue(const SetupControlRecord* control, uint8_t* out, size_t out_size);

// A question's WARNING_IF that holds for the value now in the cache: its text (a string of the question's
// package) and its time-out in seconds (0: none). The value stays; the warning is only told. False when none
// holds.
struct QuestionWarning {
  efi::StringId text = 0;
  uint8_t timeout = 0;
};
bool FindQuestionWarning(const SetupControlRecord* control, QuestionWarning* warning);

// The checks that stop a save. Each shows the first failing record's Error string under its title (own
// strings kInconsistentTitle and kNoSubmitTitle) through the bound message box and says whether one failed.
// Only pages of a live formset are looked at. A failing record stops the save even when no box can be
// shown.
inline constexpr efi::StringId kInconsistentTitle = 76, kNoSubmitTitle = 77;
struct FormsDialogs {
  void (*message_box)(efi::StringId title, efi::HiiHandle package, efi::StringId text) = nullptr;
};
void BindFormsDialogs(const FormsDialogs& dialogs);
bool ReportInconsistentIf(uint32_t page_number);
bool CheckNoSubmitIf();

}  // namespace engine::forms
