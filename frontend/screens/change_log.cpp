#include "frontend/screens/change_log.h"

#include <algorithm>
#include <cstring>

#include "boot/options/option_list_rows.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/screens/modal_dialog.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

using engine::forms::ControlType;

// The form sets whose questions are listed: the board's two.
constexpr efi::Guid kListedFormsets[] = {
    efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915"),
    efi::MakeGuid("B04535E3-3004-4946-9EB7-149428983053"),
};
// Forms of those sets that are never listed: live readouts, tools and pages of their own.
constexpr uint16_t kUnlistedForms[] = {10082, 10005, 10081, 10038, 10025, 10022, 10023, 10024, 10258, 10274};
// A form set's top page is skipped, but for this form.
constexpr uint16_t kListedTopForm = 0x7000;
// Numeric questions: the display bits of the opcode's flags, and the hexadecimal setting.
constexpr size_t kNumericFlagsOffset = 13;
constexpr uint8_t kDisplayMask = 0x30, kDisplayHex = 0x20;
constexpr uint32_t kHexBase = 16;
constexpr uint32_t kLogAttributes = efi::variable_attribute::kNonVolatile |
                                    efi::variable_attribute::kBootServiceAccess |
                                    efi::variable_attribute::kRuntimeAccess;

// The values of the first entry of this boot, per variable id.
struct EntryValues {
  bool taken = false;
  std::vector<std::vector<uint8_t>> values;
};
EntryValues& Entry() {
  static EntryValues entry;
  return entry;
}

// The bytes a question held when setup was entered. A variable that was shorter (or missing) reads as 0
// beyond its end, as it does everywhere else.
bool ReadEntryBytes(uint32_t id, uint32_t offset, uint32_t width, uint8_t* out) {
  std::memset(out, 0, width);
  const EntryValues& e = Entry();
  std::span<const uint8_t> bytes;
  if (e.taken) {
    if (id < e.values.size()) bytes = e.values[id];
  } else {
    // Not remembered: the values as read from storage stand in.
    const engine::VariableCacheState& caches = engine::VariableCaches();
    if (!caches.snapshot || id >= caches.snapshot_count) return false;
    const engine::VariableCacheEntry& entry = caches.snapshot[id];
    if (entry.data) bytes = {static_cast<const uint8_t*>(entry.data), size_t(entry.size)};
  }
  if (id == engine::variable_id::kLanguage) {
    // Storage holds the language's code; its question holds the language's place in the platform's list,
    // as the cache gives it.
    size_t index = 0;
    if (engine::FindLanguage(bytes.data(), bytes.size(), &index))
      std::memcpy(out, &index, std::min(sizeof(uint16_t), size_t(width)));
    return true;
  }
  if (offset < bytes.size())
    std::memcpy(out, bytes.data() + offset, std::min<size_t>(width, bytes.size() - offset));
  return true;
}

bool Listed(const engine::forms::ParsedPage& page) {
  const engine::SetupPageRecord& r = page.record;
  if (!engine::PageHasHandle(r) || r.form_id == 0) return false;
  if ((r.flags & engine::page_flag::kFormsetTop) && r.form_id != kListedTopForm) return false;
  const engine::forms::ParseTables& tables = engine::forms::Tables();
  if (r.formset_index >= tables.class_count) return false;
  const efi::Guid& guid = tables.classes[r.formset_index].guid;
  if (std::find(std::begin(kListedFormsets), std::end(kListedFormsets), guid) == std::end(kListedFormsets))
    return false;
  return std::find(std::begin(kUnlistedForms), std::end(kUnlistedForms), r.form_id) ==
         std::end(kUnlistedForms);
}

uint64_t LittleEndian(const uint8_t* bytes, size_t width) {
  uint64_t v = 0;
  std::memcpy(&v, bytes, std::min(width, sizeof v));
  return v;
}

std::u16string OptionText(const engine::SetupControlRecord& control, uint64_t value) {
  // The language question offers the platform's languages, not the form's options.
  if (boot::OptionListRowsOf(control) == boot::OptionListRows::Language) {
    std::vector<boot::OptionListRowOption> languages = boot::OptionListRowOptions(control, 0);
    for (const boot::OptionListRowOption& option : languages)
      if (option.value == value) return option.text;
    return languages.empty() ? std::u16string() : languages.front().text;
  }
  engine::forms::OneOfOptions options;
  if (efi::IsError(engine::forms::GetOneOfOptions(&control, &options)) || options.count == 0) {
    engine::forms::FreeOneOfOptions(&options);
    return {};
  }
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < options.count; i++)
    if (options.values[i] == value) {
      chosen = i;
      break;
    }
  // A one-of's texts are in its form set's package; the checkbox's pair in the program's own.
  const void* package = options.handle ? static_cast<const void*>(options.handle)
                                       : reinterpret_cast<const void*>(uintptr_t(control.hii_handle));
  std::u16string text = PackageText(package, options.ids[chosen]);
  engine::forms::FreeOneOfOptions(&options);
  return text;
}

// The stored text of a string question: UCS-2 within its width, up to its terminator if it has one.
std::u16string StoredText(const uint8_t* bytes, size_t width) {
  std::u16string text;
  platform::ByteReader reader(bytes, width);
  while (reader.remaining() >= sizeof(char16_t)) {
    char16_t c = char16_t(reader.U16());
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// Takes out the colour escapes of option and string texts: ESC, 'F' or 'B', and one colour digit.
std::u16string StripColourEscapes(std::u16string text) {
  constexpr char16_t kEscape = 0x1B;
  std::u16string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == kEscape && i + 2 < text.size() && (text[i + 1] == u'F' || text[i + 1] == u'B')) {
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

void TrimTrailingSpaces(std::u16string& text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
}

std::u16string ValueText(const engine::SetupControlRecord& control, const uint8_t* bytes, size_t width) {
  switch (ControlType(control.control_type & engine::forms::kControlTypeMask)) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
      return StripColourEscapes(OptionText(control, LittleEndian(bytes, width)));
    case ControlType::Numeric: {
      platform::ByteReader opcode(engine::forms::QuestionOpcode(&control));
      uint8_t flags = opcode.Seek(kNumericFlagsOffset) ? opcode.U8() : 0;
      return FormatNumberValue((flags & kDisplayMask) == kDisplayHex ? kHexBase : 10,
                               LittleEndian(bytes, width));
    }
    case ControlType::String:
      return StripColourEscapes(StoredText(bytes, width));
    default:
      return {};
  }
}

// A password is listed by whether one is set, never by what it holds: the stored bytes are only compared.
bool PasswordSet(const uint8_t* bytes, size_t width) {
  return width >= sizeof(char16_t) && (bytes[0] != 0 || bytes[1] != 0);
}

void PasswordTexts(const uint8_t* then, const uint8_t* now, size_t width, std::u16string& old_text,
                   std::u16string& new_text) {
  old_text.clear();
  new_text.clear();
  if (std::memcmp(then, now, width) == 0) return;
  bool was = PasswordSet(then, width), is = PasswordSet(now, width);
  old_text = OwnText(uint16_t(was ? ::StringId::PasswordInstalled : ::StringId::PasswordNotInstalled));
  ::StringId now_id = !is ? ::StringId::PasswordNotInstalled
                          : (was ? ::StringId::PasswordChanged : ::StringId::PasswordInstalled);
  new_text = OwnText(uint16_t(now_id));
}

// An order as its entries' option texts, up to its first empty entry.
std::u16string OrderText(const engine::SetupControlRecord& control, const uint8_t* bytes, size_t size,
                         uint16_t each) {
  std::u16string text;
  for (size_t at = 0; each && at + each <= size; at += each) {
    uint64_t value = LittleEndian(bytes + at, each);
    if (!value) break;
    if (!text.empty()) text += u", ";
    text += StripColourEscapes(OptionText(control, value));
  }
  return text;
}

bool IsListedType(uint16_t type) {
  switch (ControlType(type & engine::forms::kControlTypeMask)) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::String:
    case ControlType::Password:
    case ControlType::OrderedList:
      return true;
    default:
      return false;
  }
}

void AddLine(ChangeLog& log, std::u16string prompt, const std::u16string& old_text,
             const std::u16string& new_text) {
  TrimTrailingSpaces(prompt);
  TrimLeadingSpaces(prompt);
  std::u16string line = prompt + u" [" + old_text + u"]->[" + new_text + u"]";
  if (line.size() > kLineLength) line.resize(kLineLength);
  if (std::find(log.lines.begin(), log.lines.end(), line) == log.lines.end()) log.lines.push_back(line);
}

// A boot or driver order question stands for one row per place of the order, as the Boot page shows it: each
// place whose option changed is a line of its own, under the row's prompt and with the options' names.
bool AddOrderLines(ChangeLog& log, const engine::SetupControlRecord& control) {
  boot::OptionListRows rows = boot::OptionListRowsOf(control);
  if (rows != boot::OptionListRows::BootOrder && rows != boot::OptionListRows::DriverOrder) return false;
  uint32_t variable = rows == boot::OptionListRows::BootOrder ? engine::variable_id::kBootOrder
                                                              : engine::variable_id::kDriverOrder;
  uint16_t places = boot::ListElementCount(control);
  for (uint16_t place = 0; place < places; place++) {
    uint16_t now = 0, then = 0;
    uint32_t offset = uint32_t(place) * sizeof(uint16_t);
    if (efi::IsError(engine::GetCachedVariableBytes(variable, offset, sizeof now, &now, false)) ||
        !ReadEntryBytes(variable, offset, sizeof then, reinterpret_cast<uint8_t*>(&then)) || now == then)
      continue;
    std::vector<boot::OptionListRowOption> options = boot::OptionListRowOptions(control, place);
    // The boot list's names end in a blank that the brackets need not keep.
    auto text = [&](uint16_t number) {
      std::u16string name;
      for (const boot::OptionListRowOption& option : options)
        if (option.value == number) {
          name = option.text;
          break;
        }
      TrimTrailingSpaces(name);
      return name;
    };
    std::u16string old_text = text(then), new_text = text(now);
    if (old_text != new_text) AddLine(log, boot::OptionListRowPrompt(control, place), old_text, new_text);
  }
  return true;
}

void Append(std::vector<uint8_t>& log, const std::u16string& text) {
  for (char16_t c : text) {
    log.push_back(uint8_t(c & 0xFF));
    log.push_back(uint8_t(c >> 8));
  }
  log.push_back(0);
  log.push_back(0);
}

std::u16string TwoDigits(uint32_t v) {
  std::u16string s = FormatNumberValue(10, v);
  return s.size() < 2 ? u"0" + s : s;
}

}  // namespace

void RememberEntryValues() {
  EntryValues& e = Entry();
  if (e.taken) return;
  const engine::VariableCacheState& caches = engine::VariableCaches();
  if (!caches.cache) return;
  e.values.assign(caches.cache_count, {});
  for (uint32_t id = 0; id < caches.cache_count; id++) {
    // The cache reads a variable from storage on its first use: make it do so now.
    if (!caches.cache[id].size) {
      uint8_t first = 0;
      efi::Ignore(engine::GetCachedVariableBytes(id, 0, sizeof first, &first, false));
    }
    const engine::VariableCacheEntry& entry = caches.cache[id];
    if (entry.data && entry.size)
      e.values[id].assign(static_cast<const uint8_t*>(entry.data),
                          static_cast<const uint8_t*>(entry.data) + entry.size);
  }
  e.taken = true;
}

void ForgetEntryValues() { Entry() = {}; }

void TrimLeadingSpaces(std::u16string& text) {
  size_t first = text.find_first_not_of(u' ');
  text.erase(0, first == std::u16string::npos ? text.size() : first);
}

std::u16string FormatNumberValue(uint32_t base, uint64_t value) {
  const char16_t* digits = u"0123456789abcdef";
  uint64_t radix = base == kHexBase ? kHexBase : 10;
  std::u16string text;
  do {
    text.insert(text.begin(), digits[value % radix]);
    value /= radix;
  } while (value);
  return text;
}

std::u16string LogTimeStamp() {
  efi::Time time{};
  if (efi::IsError(platform::Runtime().GetTime(&time, nullptr))) time = {};
  std::u16string stamp = u"[" + TwoDigits(time.year) + u"/" + TwoDigits(time.month) + u"/" +
                         TwoDigits(time.day) + u" " + TwoDigits(time.hour) + u":" + TwoDigits(time.minute) +
                         u":" + TwoDigits(time.second) + u"]";
  if (stamp.size() > kStampLength) stamp.resize(kStampLength);
  return stamp;
}

ChangeLog BuildChangeLog() {
  ChangeLog log;
  uint32_t pages = engine::forms::PageCount();
  for (uint32_t p = 0; p < pages; p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls || !Listed(*page)) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      const engine::SetupControlRecord* control = page->controls[c];
      if (!control || !IsListedType(control->control_type) || AddOrderLines(log, *control)) continue;
      // A special question stands for an action of the board or for a list (a delete list's choice, a legacy
      // group's count): what it holds is no setting of the user's.
      const engine::SpecialControlRecord* special = nullptr;
      if (engine::forms::GetSpecialControlIndex(*control, &special) != engine::forms::kNotSpecial) continue;
      // A read-only question (a sensor reading) moves by itself: nobody changed it.
      if (control->flags & engine::control_flag::kReadOnly) continue;
      engine::forms::Access access = engine::forms::EvaluateControlAccess(control);
      if (access != engine::forms::Access::Normal && access != engine::forms::Access::GrayedOut) continue;
      uint16_t offset = engine::forms::GetQuestionOffset(control);
      uint16_t width = engine::forms::GetControlValueWidth(control);
      ControlType type = ControlType(control->control_type & engine::forms::kControlTypeMask);
      // An order's width counts its entries: its bytes are that many entries of its options' size.
      uint16_t each = 1;
      uint8_t option_type = 0;
      if (type == ControlType::OrderedList &&
          (!engine::forms::GetOptionValueWidth(control, &option_type, &each) || !each ||
           each > sizeof(uint64_t)))
        continue;
      width = uint16_t(width * each);
      if (offset == engine::forms::kNoQuestionOffset || width == 0) continue;
      std::vector<uint8_t> now(width), then(width);
      if (efi::IsError(
              engine::GetCachedVariableBytes(control->variable_id, offset, width, now.data(), false)) ||
          !ReadEntryBytes(control->variable_id, offset, width, then.data()))
        continue;
      std::u16string old_text, new_text;
      if (type == ControlType::Password) {
        PasswordTexts(then.data(), now.data(), width, old_text, new_text);
      } else if (type == ControlType::OrderedList) {
        old_text = OrderText(*control, then.data(), width, each);
        new_text = OrderText(*control, now.data(), width, each);
      } else {
        old_text = ValueText(*control, then.data(), width);
        new_text = ValueText(*control, now.data(), width);
      }
      if (old_text == new_text) continue;
      AddLine(log, PackageText(reinterpret_cast<const void*>(control->hii_handle), control->prompt_string),
              old_text, new_text);
    }
  }
  if (log.lines.empty()) return log;
  Append(log.pending, LogTimeStamp());
  for (const std::u16string& line : log.lines) Append(log.pending, line);
  return log;
}

std::vector<std::u16string> SplitLog(std::span<const uint8_t> bytes) {
  std::vector<std::u16string> lines;
  platform::ByteReader reader(bytes);
  std::u16string line;
  bool open = false;
  while (reader.remaining() >= sizeof(char16_t)) {
    char16_t c = char16_t(reader.U16());
    if (c == 0) {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    line.push_back(c);
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

namespace {

bool Printable(char16_t c) {
  constexpr char16_t kSpace = 0x20, kDelete = 0x7F, kFirstSurrogate = 0xD800, kPastPrivateUse = 0xF900,
                     kFirstNonCharacter = 0xFFFE;
  return c >= kSpace && c != kDelete && (c < kFirstSurrogate || c >= kPastPrivateUse) &&
         c < kFirstNonCharacter;
}

// "[" digits "/00/00 00:00:00]", as LogTimeStamp writes it.
bool IsTimeStamp(std::u16string_view line) {
  constexpr std::u16string_view kAfterYear = u"/00/00 00:00:00]";
  if (line.size() > kStampLength || line.size() < kAfterYear.size() + 2 || line.front() != u'[') return false;
  size_t year = line.size() - kAfterYear.size();
  for (size_t i = 1; i < line.size(); i++) {
    char16_t want = i < year ? u'0' : kAfterYear[i - year];
    bool digit = line[i] >= u'0' && line[i] <= u'9';
    if (want == u'0' ? !digit : line[i] != want) return false;
  }
  return true;
}

// A change line as the setup writes it ("prompt [old]->[new]", perhaps cut at its longest).
bool IsChangeLine(std::u16string_view line) {
  return !line.empty() && line.size() <= kLineLength && line.find(u" [") != std::u16string_view::npos &&
         std::all_of(line.begin(), line.end(), Printable);
}

// The lines that read as the setup writes them: the time stamp first, then change lines. `skipped` tells
// whether any line was left out.
std::vector<std::u16string> ReadableLogLines(std::vector<std::u16string> lines, bool* skipped) {
  *skipped = false;
  std::vector<std::u16string> readable;
  for (size_t i = 0; i < lines.size(); i++) {
    if (i == 0 ? IsTimeStamp(lines[i]) : IsChangeLine(lines[i]))
      readable.push_back(std::move(lines[i]));
    else
      *skipped = true;
  }
  return readable;
}

}  // namespace

std::vector<std::u16string> ReadStoredLog() {
  uint64_t size = 0;
  uint32_t attributes = 0;
  const efi::Guid& guid = kBiosEventLogGuid;
  efi::Status status = platform::Runtime().GetVariable(kBiosEventLogName, &guid, &attributes, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || size == 0) return {};
  std::vector<uint8_t> bytes(size, 0);
  if (efi::IsError(
          platform::Runtime().GetVariable(kBiosEventLogName, &guid, &attributes, &size, bytes.data())))
    return {};
  bytes.resize(std::min<size_t>(size, bytes.size()));
  // A log written by something else, or damaged, would show its bytes as boxes: such lines are left out,
  // and the list says so once at its end.
  bool skipped = false;
  std::vector<std::u16string> lines = ReadableLogLines(SplitLog(bytes), &skipped);
  if (skipped) lines.push_back(OwnText(uint16_t(::StringId::LogLinesLeftOut)));
  return lines;
}

efi::Status WriteLog(const std::vector<uint8_t>& pending) {
  return platform::Runtime().SetVariable(kBiosEventLogName, &kBiosEventLogGuid, kLogAttributes,
                                         pending.size(), pending.data());
}

}  // namespace frontend
