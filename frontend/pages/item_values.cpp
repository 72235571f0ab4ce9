#include "frontend/pages/item_values.h"

#include <algorithm>
#include <cstring>

#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/held_values.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/ifr/opcodes.h"
#include "engine/vars/cache.h"
#include "frontend/my_favorite_tab.h"
#include "frontend/pages/question_map.h"
#include "frontend/pages/setup_nodes.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/password_dialog.h"
#include "gui/controls/owner_events.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;
using engine::forms::ControlType;

constexpr efi::StringId kNoString = 0xFFFF;
// The delete-option lists always show their first entry; the order lists start at their first.
constexpr uint32_t kDeleteBootOptionList = 9, kDeleteDriverOptionList = 25;
constexpr size_t kIndexBytes = 8;
constexpr size_t kMostValueBytes = 8;
// The ranges of a reported date and time.
constexpr uint8_t kMonthsInYear = 12, kLastHour = 23, kLastMinute = 59;

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

std::vector<uint8_t> LittleEndian(uint64_t value, size_t width) {
  std::vector<uint8_t> bytes(width);
  for (size_t i = 0; i < width; i++) bytes[i] = uint8_t(value >> (8 * i));
  return bytes;
}

uint64_t ReadLittleEndian(std::span<const uint8_t> bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size() && i < kMostValueBytes; i++) value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

// The stored bytes of a question, `width` of them at its offset; false when the cache has none.
bool ReadStored(const SetupControlRecord& q, uint16_t width, std::vector<uint8_t>& out,
                bool defaults = false) {
  uint32_t offset = engine::forms::QuestionValueOffset(&q);
  if (!width || offset == engine::forms::kNoQuestionOffset) return false;
  out.assign(width, 0);
  return !efi::IsError(engine::forms::ReadQuestionBytes(&q, offset, width, out.data(), defaults));
}

// A repair of what the cache shows goes straight in; an edit takes the engine's road, which asks a callback
// question's driver first and tells it afterwards, and marks a reset for a question that needs one.
efi::Status WriteStored(const SetupControlRecord& q, std::span<const uint8_t> bytes, bool quiet = false) {
  uint32_t offset = engine::forms::QuestionValueOffset(&q);
  if (offset == engine::forms::kNoQuestionOffset) return EFI_UNSUPPORTED;
  if (quiet) return engine::forms::WriteQuestionBytes(&q, offset, uint32_t(bytes.size()), bytes.data(), true);
  return engine::forms::ChangeQuestionValue(const_cast<SetupControlRecord*>(&q), bytes.data(), bytes.size());
}

// The status of a write: the driver refused the value only when it failed after the driver answered.
efi::Status AskedDriver(const SetupControlRecord& q, efi::Status status, bool* refused) {
  if (refused)
    *refused = efi::IsError(status) && (q.flags & engine::control_flag::kCallback) &&
               engine::forms::DriverAnsweredLastChange();
  return status;
}

// The options of a one-of, freed with it.
struct Options {
  engine::forms::OneOfOptions list;
  explicit Options(const SetupControlRecord& q) {
    if (efi::IsError(engine::forms::GetOneOfOptions(&q, &list))) list.count = 0;
    if (!list.ids || !list.values) list.count = 0;
  }
  ~Options() { engine::forms::FreeOneOfOptions(&list); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  std::span<const uint64_t> values() const { return {list.values, list.count}; }
};

// The first option whose value is `value` in the question's width.
bool FindOption(const Options& options, uint64_t value, uint16_t width, uint32_t& index) {
  uint64_t mask = width >= kMostValueBytes ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
  for (uint32_t i = 0; i < options.list.count; i++)
    if ((options.list.values[i] & mask) == (value & mask)) return index = i, true;
  return false;
}

// The index a one-of shows. A stored value that no option has is repaired in the cache (not in storage):
// with the standard default when an option has it, else with the smallest option.
uint32_t OneOfIndex(const SetupControlRecord& q) {
  if (q.variable_id == kDeleteBootOptionList || q.variable_id == kDeleteDriverOptionList) return 0;
  Options options(q);
  uint16_t width = engine::forms::GetControlValueWidth(&q);
  std::vector<uint8_t> stored;
  uint32_t index = 0;
  if (!ReadStored(q, width, stored)) return 0;
  if (FindOption(options, ReadLittleEndian(stored), width, index)) return index;
  if (q.variable_id == engine::variable_id::kBootOrder || q.variable_id == engine::variable_id::kDriverOrder)
    return 0;
  if (options.list.count == 0) return 0;  // nothing to repair it with
  std::vector<uint8_t> fallback;
  if (q.default_width && ReadStored(q, width, fallback, true) &&
      FindOption(options, ReadLittleEndian(fallback), width, index) &&
      !efi::IsError(WriteStored(q, LittleEndian(options.list.values[index], width), true)))
    return index;
  index = 0;
  for (uint32_t i = 1; i < options.list.count; i++)
    if (options.list.values[i] < options.list.values[index]) index = i;
  efi::Ignore(WriteStored(q, LittleEndian(options.list.values[index], width), true));
  return index;
}

std::vector<uint8_t> TimeBytes(const efi::Time& time) {
  std::vector<uint8_t> bytes(sizeof(efi::Time));
  std::memcpy(bytes.data(), &time, sizeof(time));
  return bytes;
}

// The characters of a UCS-2 value up to its terminator, reading no further than its bytes.
std::u16string CharactersOf(std::span<const uint8_t> bytes) {
  std::u16string text;
  platform::ByteReader reader(bytes);
  while (reader.remaining() >= sizeof(char16_t)) {
    char16_t c = char16_t(reader.U16());
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

int64_t SignExtend(uint64_t value, uint16_t width) {
  if (width >= kMostValueBytes || width == 0) return int64_t(value);
  unsigned shift = 64 - 8 * width;
  return int64_t(value << shift) >> shift;
}

// The stored positions of an ordered list: each entry's bytes, and how many bytes an entry takes.
bool ReadOrder(const SetupControlRecord& q, std::vector<uint8_t>& stored, uint16_t& each) {
  uint16_t entries = engine::forms::GetControlValueWidth(&q);
  uint8_t type = 0;
  each = 1;
  if (!engine::forms::GetOptionValueWidth(&q, &type, &each) || !each || each > kMostValueBytes) return false;
  return ReadStored(q, uint16_t(entries * each), stored);
}

std::u16string OrderText(const SetupControlRecord& q) {
  constexpr std::u16string_view kJoin = u", ";
  std::u16string text;
  for (const std::u16string& name : OrderEntries(q)) {
    if (!text.empty()) text += kJoin;
    text += name;
  }
  return text;
}

}  // namespace

const SetupControlRecord* FindQuestion(const ItemKey& key) {
  const engine::forms::ParsedPage* page = engine::forms::Page(key.page);
  if (!page || !page->controls || key.position >= page->record.control_count) return nullptr;
  const SetupControlRecord* q = page->controls[key.position];
  if (!q || !engine::forms::IsLiveHandle(q->hii_handle)) return nullptr;
  if (key.question != ItemKey::kNoQuestion && q->question_id != key.question) return nullptr;
  return q;
}

ItemKey KeyOf(uint16_t page, uint32_t position, const SetupControlRecord& q) {
  bool has_question = TypeOf(q) != ControlType::Text && TypeOf(q) != ControlType::Subtitle;
  return ItemKey{page, has_question ? q.question_id : ItemKey::kNoQuestion, position};
}

std::u16string QuestionString(const SetupControlRecord& q, efi::StringId id) {
  if (!id || id == kNoString) return {};
  efi::Char16* text = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(q.hii_handle), id);
  if (!text) return {};
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return copy;
}

std::u16string PromptText(const SetupControlRecord& q) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  bool is_statement = !opcode.empty() && (engine::ifr::Op(opcode[0]) == engine::ifr::Op::Text ||
                                          engine::ifr::Op(opcode[0]) == engine::ifr::Op::Subtitle);
  if (TypeOf(q) == ControlType::Subtitle || TypeOf(q) == ControlType::Text)
    return QuestionString(
        q, is_statement ? platform::ByteReader(opcode).PeekAt<uint16_t>(engine::forms::question::kPrompt)
                        : efi::StringId(0));
  return QuestionString(q, q.prompt_string ? q.prompt_string : engine::forms::GetPromptToken(opcode));
}

std::u16string HelpText(const SetupControlRecord& q) { return QuestionString(q, q.help_string); }

std::vector<uint8_t> GetItemText(const SetupControlRecord& q) {
  switch (TypeOf(q)) {
    case ControlType::Text: {
      std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
      efi::StringId second = platform::ByteReader(opcode).PeekAt<uint16_t>(engine::forms::kTextTwo);
      bool is_text = !opcode.empty() && engine::ifr::Op(opcode[0]) == engine::ifr::Op::Text;
      return gui::TextValue(is_text ? QuestionString(q, second) : std::u16string());
    }
    case ControlType::Date:
    case ControlType::Time: {
      efi::Time time{};
      if (efi::IsError(engine::forms::ReadDateTimeValue(&q, &time))) return {};
      return TimeBytes(time);
    }
    case ControlType::OneOf: {
      engine::forms::Access access = engine::forms::EvaluateControlAccess(&q);
      if (access != engine::forms::Access::Normal && access != engine::forms::Access::GrayedOut) return {};
      return LittleEndian(OneOfIndex(q), kIndexBytes);
    }
    case ControlType::CheckBox:
    case ControlType::BoardCheckBox:
    case ControlType::Numeric: {
      std::vector<uint8_t> stored;
      if (!ReadStored(q, engine::forms::GetControlValueWidth(&q), stored)) return {};
      return stored;
    }
    case ControlType::String: {
      // A string that fills its whole width has no terminator in storage: the copy gets one.
      std::vector<uint8_t> stored;
      if (!ReadStored(q, engine::forms::GetControlValueWidth(&q), stored)) return gui::TextValue({});
      return gui::TextValue(CharactersOf(stored));
    }
    case ControlType::Password:
      return gui::TextValue(OwnText(
          uint16_t(PasswordIsSet(q) ? ::StringId::PasswordInstalled : ::StringId::PasswordNotInstalled)));
    case ControlType::OrderedList:
      return gui::TextValue(OrderText(q));
    default:
      return {};
  }
}

std::unique_ptr<gui::Constraints> BuildValueRange(const SetupControlRecord& q) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  auto range = std::make_unique<gui::Constraints>();
  switch (TypeOf(q)) {
    case ControlType::OneOf: {
      Options options(q);
      range->kind = gui::ValueKind::OneOf;
      for (uint32_t i = 0; i < options.list.count; i++) {
        auto handle = reinterpret_cast<efi::HiiHandle>(q.hii_handle);
        efi::Char16* text =
            engine::GetHiiString(options.list.handle ? options.list.handle : handle, options.list.ids[i]);
        range->options.push_back({text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u""});
        if (text) efi::Ignore(platform::Boot().FreePool(text));
      }
      return range;
    }
    case ControlType::Numeric: {
      ValueControl control = MapControlToNode(q);
      if (control.layout == LayoutType::None) return nullptr;
      uint16_t width = engine::forms::GetValueWidth(opcode);
      range->kind = control.kind;
      range->display = NumericDisplay(opcode);
      uint64_t min = engine::forms::GetQuestionMinimum(opcode),
               max = engine::forms::GetQuestionMaximum(opcode);
      if (range->display == gui::DisplayFlag::Signed) {
        range->min = SignExtend(min, width);
        range->max = uint64_t(SignExtend(max, width));
      } else {
        range->min = int64_t(min);
        range->max = max;
      }
      range->step = engine::forms::GetQuestionStep(opcode);
      return range;
    }
    case ControlType::Password:
    case ControlType::String:
      range->kind = gui::ValueKind::TextLength;
      range->min_length = uint16_t(engine::forms::GetQuestionMinimum(opcode));
      range->max_length = uint16_t(engine::forms::GetQuestionMaximum(opcode));
      return range;
    default:
      return nullptr;
  }
}

AccessState GetItemAccessState(const SetupControlRecord& q) {
  switch (engine::forms::EvaluateControlAccess(&q)) {
    case engine::forms::Access::Normal:
      return (q.flags & engine::control_flag::kReadOnly) ? AccessState::Grayed : AccessState::Normal;
    case engine::forms::Access::Suppressed:
      return AccessState::Suppressed;
    case engine::forms::Access::GrayedOut:
      return AccessState::Grayed;
    default:
      return AccessState::Normal;
  }
}

std::u16string BuildBreadcrumb(uint16_t page_number) {
  // The path ends below the top level: page 0, and a form set's root form that hangs under no live page (the
  // board's own, whose pages are the tabs). A root form that a page lists is a step like any other.
  std::vector<uint16_t> path;
  for (uint16_t at = page_number; at != 0;) {
    if (std::find(path.begin(), path.end(), at) != path.end()) break;
    const engine::forms::ParsedPage* page = engine::forms::Page(at);
    if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle)) break;
    uint16_t parent = page->record.parent_page;
    const engine::forms::ParsedPage* above = parent ? engine::forms::Page(parent) : nullptr;
    bool hangs = above && engine::forms::IsLiveHandle(above->record.hii_handle);
    if (!hangs && (page->record.flags & engine::page_flag::kFormsetTop) && !path.empty()) break;
    path.push_back(at);
    at = parent;
  }
  // On a walk from the My Favorite tab the path starts at the tab's page and names only the pages walked
  // through below it: the levels above them are where the question lives, not where the user came from.
  if (const FavoriteWalk& walk = CurrentFavoriteWalk(); walk.on_tab && !path.empty()) {
    uint16_t tab = 0;
    if (FindPageByFormId(kMyFavoriteForm, &tab)) {
      size_t below = std::min<size_t>(walk.depth, path.size() - 1);
      path.resize(below);
      path.push_back(tab);
    }
  }
  std::u16string text;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const engine::SetupPageRecord& record = engine::forms::Page(*it)->record;
    efi::Char16* title =
        engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(record.hii_handle), record.title_string);
    if (!text.empty()) text += u'\\';
    if (title) {
      text += reinterpret_cast<const char16_t*>(title);
      efi::Ignore(platform::Boot().FreePool(title));
    }
  }
  return text;
}

bool RefreshStoredValue(const SetupControlRecord& q) {
  uint16_t width = engine::forms::GetControlValueWidth(&q);
  std::vector<uint8_t> before, after;
  if (!ReadStored(q, width, before)) return false;
  if (efi::IsError(engine::forms::RefreshControlValue(const_cast<SetupControlRecord*>(&q)))) return false;
  return ReadStored(q, width, after) && after != before;
}

namespace {

// A date or time that an editor reported: a field out of its range is refused, and a day that the month lacks
// (the 31st after stepping to April) becomes its last day, as the date and time dialog does it.
efi::Status WriteReportedDateTime(const SetupControlRecord& q, efi::Time time) {
  if (TypeOf(q) == ControlType::Date) {
    if (time.month < 1 || time.month > kMonthsInYear || time.day < 1) return EFI_INVALID_PARAMETER;
    time.day = std::min(time.day, DaysInMonth(time.year, time.month));
  } else if (time.hour > kLastHour || time.minute > kLastMinute || time.second > kLastMinute) {
    return EFI_INVALID_PARAMETER;
  }
  return engine::forms::WriteDateTimeValue(&q, time);
}

}  // namespace

efi::Status CommitQuestionValue(const SetupControlRecord& q, std::span<const uint8_t> reported,
                                bool* refused) {
  if (refused) *refused = false;
  uint16_t width = engine::forms::GetControlValueWidth(&q);
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  platform::ByteReader reader(reported);
  switch (TypeOf(q)) {
    case ControlType::Date:
    case ControlType::Time: {
      // The control reports the whole time record with its own half filled in.
      if (reported.size() < sizeof(efi::Time)) return EFI_INVALID_PARAMETER;
      efi::Time time{};
      std::memcpy(&time, reported.data(), sizeof(time));
      return WriteReportedDateTime(q, time);
    }
    case ControlType::OneOf: {
      // The control reports the index of the option chosen; an index past the options is refused.
      uint32_t index = reader.U32();
      Options options(q);
      if (!reader.ok() || index >= options.list.count || !width || width > kMostValueBytes)
        return EFI_INVALID_PARAMETER;
      return AskedDriver(q, WriteStored(q, LittleEndian(options.list.values[index], width)), refused);
    }
    case ControlType::CheckBox:
    case ControlType::BoardCheckBox: {
      uint32_t requested = reader.U32();
      if (!reader.ok() || !width) return EFI_INVALID_PARAMETER;
      return AskedDriver(q, WriteStored(q, LittleEndian(requested ? 1 : 0, width)), refused);
    }
    case ControlType::Numeric: {
      uint64_t value = reader.U64();
      if (!reader.ok() || !width || width > kMostValueBytes) return EFI_INVALID_PARAMETER;
      // The value must fit the width (a signed one as its sign extension) and lie in the question's range.
      uint64_t mask = width == kMostValueBytes ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
      bool fits = NumericDisplay(opcode) == gui::DisplayFlag::Signed
                      ? SignExtend(value, width) == int64_t(value)
                      : !(value & ~mask);
      if (!fits || !engine::forms::IsValueInQuestionRange(&q, value & mask)) return EFI_INVALID_PARAMETER;
      return AskedDriver(q, WriteStored(q, LittleEndian(value, width)), refused);
    }
    case ControlType::String: {
      // The characters, then zeros to the question's width: nothing of an older, longer value stays behind.
      std::u16string text = CharactersOf(reported);
      size_t min_length = engine::forms::GetQuestionMinimum(opcode);
      if (!width || text.size() * sizeof(char16_t) > width || text.size() < min_length)
        return EFI_INVALID_PARAMETER;
      std::vector<uint8_t> bytes(width, 0);
      for (size_t i = 0; i < text.size(); i++) {
        bytes[2 * i] = uint8_t(text[i]);
        bytes[2 * i + 1] = uint8_t(text[i] >> 8);
      }
      return AskedDriver(q, WriteStored(q, bytes), refused);
    }
    default:
      return EFI_UNSUPPORTED;
  }
}

std::vector<std::u16string> OrderEntries(const SetupControlRecord& q) {
  std::vector<std::u16string> names;
  std::vector<uint8_t> stored;
  uint16_t each = 1;
  if (TypeOf(q) != ControlType::OrderedList || !ReadOrder(q, stored, each)) return names;
  Options options(q);
  for (size_t at = 0; at + each <= stored.size(); at += each) {
    uint64_t value = ReadLittleEndian(std::span<const uint8_t>(stored).subspan(at, each));
    uint32_t index = 0;
    // The list ends at its first empty entry; an entry that names no option ends it too.
    if (!value || !FindOption(options, value, each, index)) break;
    efi::Char16* name = engine::GetHiiString(
        options.list.handle ? options.list.handle : reinterpret_cast<efi::HiiHandle>(q.hii_handle),
        options.list.ids[index]);
    names.push_back(name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string());
    if (name) efi::Ignore(platform::Boot().FreePool(name));
  }
  return names;
}

efi::Status MoveOrderEntryFirst(const SetupControlRecord& q, size_t entry, bool* refused) {
  if (refused) *refused = false;
  std::vector<uint8_t> stored;
  uint16_t each = 1;
  if (TypeOf(q) != ControlType::OrderedList || q.flags & engine::control_flag::kReadOnly)
    return EFI_UNSUPPORTED;
  if (!ReadOrder(q, stored, each)) return EFI_UNSUPPORTED;
  if (entry >= OrderEntries(q).size()) return EFI_INVALID_PARAMETER;
  if (entry == 0) return EFI_SUCCESS;
  // The entry's bytes go first; the ones before it move down one place, the rest stay.
  std::rotate(stored.begin(), stored.begin() + ptrdiff_t(entry * each),
              stored.begin() + ptrdiff_t((entry + 1) * each));
  return AskedDriver(q, WriteStored(q, stored), refused);
}

}  // namespace frontend::pages
