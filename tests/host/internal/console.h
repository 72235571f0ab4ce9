// The consoles: Simple Text Output over a cell buffer, Simple Text Input (Ex) from a scripted key queue.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/uefi/simple_text.h"

namespace host {

struct Parts;

class Console {
 public:
  static constexpr uint32_t kModes = 3;
  static constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black

  // Installs the console handles and puts them into the System Table.
  void Install(Parts& parts);
  bool installed() const { return in_handle != nullptr; }
  void ResetInput();

  // Text output.
  efi::Status QueryMode(uint64_t mode, uint64_t* columns, uint64_t* rows) const;
  efi::Status SetMode(uint64_t mode);
  efi::Status Output(const efi::Char16* text);
  efi::Status TestString(const efi::Char16* text) const;
  efi::Status SetAttribute(uint64_t attribute);
  efi::Status Clear();
  efi::Status SetCursor(uint64_t column, uint64_t row);
  std::u16string RowText(uint32_t row) const;
  uint32_t Attribute(uint32_t column, uint32_t row) const;

  // Text input.
  void Press(const efi::KeyData& key);
  bool Pop(efi::KeyData* key);

  struct Cell {
    char16_t character = u' ';
    uint8_t attribute = kDefaultAttribute;
  };
  struct Notify {
    efi::KeyData key;
    efi::KeyNotifyFunction function;
  };

  efi::Handle in_handle = nullptr, out_handle = nullptr;
  efi::SimpleTextInput text_in{};
  efi::SimpleTextInputEx text_in_ex{};
  efi::SimpleTextOutput text_out{};
  efi::SimpleTextOutputMode mode{};
  uint32_t columns = 80, rows = 25;
  std::vector<Cell> cells;
  std::deque<efi::KeyData> keys;
  std::vector<std::unique_ptr<Notify>> notifies;
  uint8_t toggle_state = 0;
  char16_t glyphs_end = 0;  // Machine::LimitConsoleGlyphs

 private:
  void Scroll();
  void NewLine();
};

}  // namespace host
