// Simple Text Output (modes 80x25 and 100x31; 80x50 is listed but unsupported, as in the VM) and Simple Text
// Input / Input Ex fed from the test's key queue.
#include "tests/host/internal/console.h"

#include <algorithm>
#include <array>

#include "tests/host/internal/parts.h"

namespace host {

namespace {

// An entry's index is its mode number in the protocol, so a listed but unsupported size still
// takes up a number: 100x31 is mode 2, not mode 1.
struct ModeSize {
  uint32_t columns, rows;
  bool supported;
};
constexpr ModeSize kModeSizes[Console::kModes] = {{80, 25, true}, {80, 50, false}, {100, 31, true}};
// In UEFI text attributes the low four bits are the foreground and the next three the background,
// so 0x7F is the highest valid value and 0x80 is refused.
constexpr uint64_t kMaxAttribute = 0x7F;
constexpr char16_t kBackspace = 0x08, kLineFeed = 0x0A, kCarriageReturn = 0x0D;

// The slots ignore the protocol pointer they are given and reach the one console of the current
// machine through here.
Console& C() { return P().console; }

// --- Simple Text Output slots ---
efi::Status EFIAPI OutReset(efi::SimpleTextOutput*, bool) {
  // The attribute goes first because Clear paints the blank cells with whatever attribute is
  // current.
  efi::Ignore(C().SetAttribute(Console::kDefaultAttribute));
  return C().Clear();
}
efi::Status EFIAPI OutputString(efi::SimpleTextOutput*, const efi::Char16* text) { return C().Output(text); }
efi::Status EFIAPI OutTestString(efi::SimpleTextOutput*, const efi::Char16* text) {
  return C().TestString(text);
}
efi::Status EFIAPI OutQueryMode(efi::SimpleTextOutput*, uint64_t mode, uint64_t* columns, uint64_t* rows) {
  return C().QueryMode(mode, columns, rows);
}
efi::Status EFIAPI OutSetMode(efi::SimpleTextOutput*, uint64_t mode) { return C().SetMode(mode); }
efi::Status EFIAPI OutSetAttribute(efi::SimpleTextOutput*, uint64_t attribute) {
  return C().SetAttribute(attribute);
}
efi::Status EFIAPI ClearScreen(efi::SimpleTextOutput*) { return C().Clear(); }
efi::Status EFIAPI SetCursorPosition(efi::SimpleTextOutput*, uint64_t column, uint64_t row) {
  return C().SetCursor(column, row);
}
efi::Status EFIAPI EnableCursor(efi::SimpleTextOutput*, bool visible) {
  C().mode.cursor_visible = visible;
  return EFI_SUCCESS;
}

// --- Simple Text Input (Ex) slots ---
efi::Status ReadKey(efi::KeyData* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  // A key that is already queued is handed out without moving the clock.
  if (C().Pop(key)) return EFI_SUCCESS;
  // An empty poll takes time, so that a loop that only polls for keys still lets time pass.
  P().events.AdvanceTo(P().events.now() + Events::kPollUnits);
  // The advance may have run a scheduled action that pressed a key, so the queue is looked at once
  // more before the poll counts as empty.
  return C().Pop(key) ? EFI_SUCCESS : EFI_NOT_READY;
}

efi::Status EFIAPI InReset(efi::SimpleTextInput*, bool) {
  C().ResetInput();
  return EFI_SUCCESS;
}
efi::Status EFIAPI ReadKeyStroke(efi::SimpleTextInput*, efi::InputKey* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  // The plain protocol has no room for shift state, so the whole key is read and only its key part
  // passed on. Both input protocols drain the same queue: a key read through one is gone for the
  // other.
  efi::KeyData data{};
  EFI_TRY(ReadKey(&data));
  *key = data.key;
  return EFI_SUCCESS;
}
efi::Status EFIAPI InResetEx(efi::SimpleTextInputEx*, bool) {
  C().ResetInput();
  return EFI_SUCCESS;
}
efi::Status EFIAPI ReadKeyStrokeEx(efi::SimpleTextInputEx*, efi::KeyData* key) { return ReadKey(key); }
efi::Status EFIAPI SetState(efi::SimpleTextInputEx*, uint8_t* toggle) {
  if (!toggle) return EFI_INVALID_PARAMETER;
  C().toggle_state = *toggle;
  return EFI_SUCCESS;
}
efi::Status EFIAPI RegisterKeyNotify(efi::SimpleTextInputEx*, efi::KeyData* key,
                                     efi::KeyNotifyFunction function, void** handle) {
  if (!key || !function || !handle) return EFI_INVALID_PARAMETER;
  // Registering the same scan code, character and function again adds no entry and returns the
  // first handle, so the function does not run twice for one press.
  for (auto& notify : C().notifies) {
    if (notify->function == function && notify->key.key.scan_code == key->key.scan_code &&
        notify->key.key.unicode_char == key->key.unicode_char) {
      *handle = notify.get();
      return EFI_SUCCESS;
    }
  }
  // The handle is the address of the Notify itself. Holding each one by unique_ptr keeps that
  // address fixed when the vector grows or another entry is erased.
  C().notifies.push_back(std::make_unique<Console::Notify>(Console::Notify{*key, function}));
  *handle = C().notifies.back().get();
  return EFI_SUCCESS;
}
efi::Status EFIAPI UnregisterKeyNotify(efi::SimpleTextInputEx*, void* handle) {
  auto& notifies = C().notifies;
  // The handle is only compared, never followed, so an unknown or already removed one ends in
  // EFI_INVALID_PARAMETER.
  auto it =
      std::find_if(notifies.begin(), notifies.end(), [&](auto& notify) { return notify.get() == handle; });
  if (it == notifies.end()) return EFI_INVALID_PARAMETER;
  notifies.erase(it);
  return EFI_SUCCESS;
}

// The wait events signal themselves while keys are queued.
void EFIAPI KeyWaitNotify(efi::Event event, void*) {
  // A successful CheckEvent clears the signal. With two keys queued and one read, the next check
  // finds the event unsignalled, runs this, and sees it signalled again for the second key.
  if (!C().keys.empty()) efi::Ignore(P().events.Signal(event));
}

bool KeyMatches(const efi::KeyData& registered, const efi::KeyData& pressed) {
  if (registered.key.scan_code != pressed.key.scan_code ||
      registered.key.unicode_char != pressed.key.unicode_char)
    return false;
  // A registration without the valid bit makes no demand on the shift keys and matches the key
  // however it is pressed.
  uint32_t wanted = registered.key_state.shift_state;
  if (!(wanted & efi::shift_state::kValid)) return true;
  // A press without modifiers carries a shift state of zero, so the valid bit is added before
  // comparing. The match is exact: a registration for left Shift alone does not match left Shift
  // with Ctrl.
  return wanted == (pressed.key_state.shift_state | efi::shift_state::kValid);
}

}  // namespace

void Console::Install(Parts& p) {
  // Further calls change nothing, so the wait events and protocols are not created twice.
  if (installed()) return;
  text_out = efi::SimpleTextOutput{};
  text_out.Reset.pointer = &OutReset;
  text_out.OutputString.pointer = &OutputString;
  text_out.TestString.pointer = &OutTestString;
  text_out.QueryMode.pointer = &OutQueryMode;
  text_out.SetMode.pointer = &OutSetMode;
  text_out.SetAttribute.pointer = &OutSetAttribute;
  text_out.ClearScreen.pointer = &ClearScreen;
  text_out.SetCursorPosition.pointer = &SetCursorPosition;
  text_out.EnableCursor.pointer = &EnableCursor;
  text_out.mode = &mode;
  mode.max_mode = kModes;
  mode.attribute = kDefaultAttribute;
  mode.cursor_visible = true;
  // This comes after the attribute is set, because SetMode fills the new cell grid with it.
  efi::Ignore(SetMode(p.options.text_start_mode));

  text_in.Reset.pointer = &InReset;
  text_in.ReadKeyStroke.pointer = &ReadKeyStroke;
  text_in_ex.Reset.pointer = &InResetEx;
  text_in_ex.ReadKeyStrokeEx.pointer = &ReadKeyStrokeEx;
  text_in_ex.SetState.pointer = &SetState;
  text_in_ex.RegisterKeyNotify.pointer = &RegisterKeyNotify;
  text_in_ex.UnregisterKeyNotify.pointer = &UnregisterKeyNotify;
  // The last argument marks the event as internal: it outlives the closing of events at a reset
  // and is left out of the machine's live event count.
  efi::Ignore(p.events.Create(efi::event_type::kNotifyWait, efi::kTplNotify, &KeyWaitNotify, nullptr, nullptr,
                              &text_in.wait_for_key, true));
  efi::Ignore(p.events.Create(efi::event_type::kNotifyWait, efi::kTplNotify, &KeyWaitNotify, nullptr, nullptr,
                              &text_in_ex.wait_for_key_ex, true));

  // Both input protocols go on one handle. The pointer and graphics parts receive the handles
  // filled in here, so they are installed after these calls.
  efi::Ignore(p.handles.Install(&in_handle, efi::kSimpleTextInputProtocolGuid, &text_in));
  efi::Ignore(p.handles.Install(&in_handle, efi::kSimpleTextInputExProtocolGuid, &text_in_ex));
  efi::Ignore(p.handles.Install(&out_handle, efi::kSimpleTextOutputProtocolGuid, &text_out));
  if (p.options.pointer) p.pointer.Install(p, in_handle);
  if (p.options.graphics) p.graphics.Install(p, out_handle);

  efi::SystemTable& st = p.system_table;
  st.console_in_handle = in_handle;
  st.con_in = &text_in;
  st.console_out_handle = out_handle;
  st.con_out = &text_out;
  st.standard_error_handle = out_handle;
  st.std_err = &text_out;
  // The header's CRC-32 is defined over the table with its own field as zero. The sum is taken
  // after the console fields are written, or it would not cover their new values.
  st.header.crc32 = 0;
  efi::Ignore(p.boot_services.CalculateCrc32.pointer(&st, sizeof st, &st.header.crc32));
}

void Console::ResetInput() {
  keys.clear();
  // The queue can be emptied at any time, but the event records belong to the machine's events and
  // may be touched only while those exist.
  if (MachineAlive() && installed()) {
    // Drop a pending signal from a key that is gone now.
    static_cast<EventRecord*>(text_in.wait_for_key)->signaled = false;
    static_cast<EventRecord*>(text_in_ex.wait_for_key_ex)->signaled = false;
  }
}

// The outputs are written only on success. Mode 1 is below max_mode and still answers
// EFI_UNSUPPORTED, the same as a number past the end.
efi::Status Console::QueryMode(uint64_t number, uint64_t* out_columns, uint64_t* out_rows) const {
  if (!out_columns || !out_rows) return EFI_INVALID_PARAMETER;
  if (number >= kModes) return EFI_UNSUPPORTED;
  if (!kModeSizes[number].supported) return EFI_UNSUPPORTED;
  *out_columns = kModeSizes[number].columns;
  *out_rows = kModeSizes[number].rows;
  return EFI_SUCCESS;
}

// A refused mode leaves the screen as it was. An accepted one loses the old contents, and Clear
// brings the cursor home: row 30 of the 100x31 mode would lie outside an 80x25 grid.
efi::Status Console::SetMode(uint64_t number) {
  if (number >= kModes || !kModeSizes[number].supported) return EFI_UNSUPPORTED;
  mode.mode = int32_t(number);
  columns = kModeSizes[number].columns;
  rows = kModeSizes[number].rows;
  cells.assign(size_t(columns) * rows, Cell{u' ', uint8_t(mode.attribute)});
  return Clear();
}

efi::Status Console::Clear() {
  for (Cell& cell : cells) cell = Cell{u' ', uint8_t(mode.attribute)};
  mode.cursor_column = 0;
  mode.cursor_row = 0;
  return EFI_SUCCESS;
}

efi::Status Console::SetAttribute(uint64_t attribute) {
  if (attribute > kMaxAttribute) return EFI_UNSUPPORTED;
  mode.attribute = int32_t(attribute);
  return EFI_SUCCESS;
}

// Output indexes the cells by cursor without checking, so no position outside the grid may be
// stored. In 80x25 the last one is row 24, column 79: 24 * 80 + 79 = 1999 of 2000 cells.
efi::Status Console::SetCursor(uint64_t column, uint64_t row) {
  if (column >= columns || row >= rows) return EFI_UNSUPPORTED;
  mode.cursor_column = int32_t(column);
  mode.cursor_row = int32_t(row);
  return EFI_SUCCESS;
}

// Each row moves up by one and the top row is lost. The ranges overlap, which a forward move
// allows because the destination starts before the source.
void Console::Scroll() {
  std::move(cells.begin() + columns, cells.end(), cells.begin());
  std::fill(cells.end() - columns, cells.end(), Cell{u' ', uint8_t(mode.attribute)});
}

// Only the row changes here. On the bottom row the text scrolls instead and the cursor row stays
// where it is.
void Console::NewLine() {
  if (uint32_t(mode.cursor_row) + 1 >= rows) {
    Scroll();
  } else {
    mode.cursor_row++;
  }
}

efi::Status Console::Output(const efi::Char16* text) {
  if (!text) return EFI_INVALID_PARAMETER;
  for (; *text; text++) {
    char16_t c = *text;
    if (c == kCarriageReturn) {
      mode.cursor_column = 0;
    } else if (c == kLineFeed) {
      // A line feed keeps the column: "A", line feed, "B" from column 0 puts the B in column 1 of
      // the next row. Text needs a carriage return as well to start at the left.
      NewLine();
    } else if (c == kBackspace) {
      // Backspace moves the cursor without erasing the cell, and it stops at column 0 rather than
      // going back to the row above.
      if (mode.cursor_column > 0) mode.cursor_column--;
    } else {
      cells[size_t(mode.cursor_row) * columns + mode.cursor_column] = Cell{c, uint8_t(mode.attribute)};
      // Writing the last column wraps to the next line, scrolling at the bottom.
      if (uint32_t(++mode.cursor_column) >= columns) {
        // In 80 columns a character written at column 79 moves the cursor to 80, which becomes
        // column 0 of the next row. A character in the bottom right cell therefore scrolls the
        // screen at once.
        mode.cursor_column = 0;
        NewLine();
      }
    }
  }
  return EFI_SUCCESS;
}

efi::Status Console::TestString(const efi::Char16* text) const {
  // A glyphs_end of zero means no limit, and the loop is then skipped. With 0x80, "A" (0x41)
  // passes and "é" (0xE9) makes the whole string unsupported.
  if (!text) return EFI_INVALID_PARAMETER;
  for (; glyphs_end && *text; text++)
    if (*text >= glyphs_end) return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

// Trailing spaces are cut, so a blank row and a row outside the screen both give an empty text.
std::u16string Console::RowText(uint32_t row) const {
  std::u16string text;
  if (row >= rows) return text;
  for (uint32_t column = 0; column < columns; column++)
    text += cells[size_t(row) * columns + column].character;
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

uint32_t Console::Attribute(uint32_t column, uint32_t row) const {
  if (column >= columns || row >= rows) return 0;
  return cells[size_t(row) * columns + column].attribute;
}

void Console::Press(const efi::KeyData& key) {
  keys.push_back(key);
  if (installed()) {
    // Both events are signalled because a reader may be waiting through either protocol.
    efi::Ignore(P().events.Signal(text_in.wait_for_key));
    efi::Ignore(P().events.Signal(text_in_ex.wait_for_key_ex));
  }
  // Registered notifications see the key at once, at callback level, and it stays queued for readers. The
  // due list lives on the stack without heap memory: a notification may reset the machine.
  constexpr size_t kMaxDueNotifications = 64;
  std::array<efi::KeyNotifyFunction, kMaxDueNotifications> due{};
  size_t count = 0;
  // The functions are gathered before the first one runs, since a notification may register or
  // unregister keys and so change this list.
  for (auto& notify : notifies)
    if (KeyMatches(notify->key, key) && count < due.size()) due[count++] = notify->function;
  if (!count) return;
  // Raise reports a failure when asked for a lower level, so a press made above callback level
  // keeps its current level.
  efi::Tpl old = P().events.Raise(std::max(P().events.tpl(), efi::kTplCallback));
  for (size_t i = 0; i < count; i++) {
    // Each function gets a fresh copy, so what one writes to it reaches neither the next function
    // nor the queued key.
    efi::KeyData copy = key;
    efi::Ignore(due[i](&copy));
  }
  P().events.Restore(old);
}

bool Console::Pop(efi::KeyData* key) {
  if (keys.empty()) return false;
  *key = keys.front();
  keys.pop_front();
  return true;
}

// --- The machine's direct access ---
void Machine::InstallConsoles() { parts_->console.Install(*parts_); }
efi::Handle Machine::console_in_handle() const { return parts_->console.in_handle; }
efi::Handle Machine::console_out_handle() const { return parts_->console.out_handle; }

std::string Machine::ScreenText(uint32_t row) const { return Utf8(parts_->console.RowText(row)); }

// Rows are searched one at a time, so text that wraps onto the next row is not found, nor are
// spaces at the end of a row.
bool Machine::ScreenContains(std::string_view text) const {
  for (uint32_t row = 0; row < parts_->console.rows; row++)
    if (ScreenText(row).find(text) != std::string::npos) return true;
  return false;
}

uint32_t Machine::CellAttribute(uint32_t column, uint32_t row) const {
  return parts_->console.Attribute(column, row);
}
uint32_t Machine::text_columns() const { return parts_->console.columns; }
uint32_t Machine::text_rows() const { return parts_->console.rows; }

void Machine::LimitConsoleGlyphs(char16_t end) { parts_->console.glyphs_end = end; }

void Machine::PressKey(uint16_t scan, char16_t character, uint32_t shift_state) {
  efi::KeyData key{};
  key.key = efi::InputKey{scan, character};
  // The valid bit is set only along with a modifier; a plain press leaves the state zero, which
  // KeyMatches allows for.
  if (shift_state) key.key_state.shift_state = efi::shift_state::kValid | shift_state;
  parts_->console.Press(key);
}

void Machine::TypeText(std::u16string_view text) {
  // Characters go in as separate presses with no scan code, so key notifications run between one
  // and the next.
  for (char16_t c : text) PressKey(efi::scan::kNull, c);
}

size_t Machine::queued_keys() const { return parts_->console.keys.size(); }

}  // namespace host
