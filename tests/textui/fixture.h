// A machine with the board's key-code protocol, the HII services holding the program's own dialog strings,
// the text screen buffers and a plain key map: what every text-dialog test runs on.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace textui_test {

// Strings of the test's own package beside the dialogs' labels: item i reads "Item " + letter + digit
// ("Item A0", "Item B0" ...).
inline constexpr uint16_t kMenuTitle = 200, kNameLabel = 201, kPinLabel = 202, kFormTitle = 203,
                          kFirstItem = 210, kItemCount = 40;

class DialogTest : public ::testing::Test {
 public:
  struct Key {
    uint16_t scan = 0;
    char16_t character = 0;
  };

 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` on the machine, with `keys` pressed one by one from 100 ms on, 100 ms apart; `before_key[i]`
  // (when given) runs just before key i is pressed, to look at the screen.
  void RunWithKeys(const std::function<void()>& body, std::vector<Key> keys,
                   std::function<void(size_t)> before_key = nullptr);
  // Row `row` of the console as text, trailing blanks cut.
  std::string Row(uint32_t row) const;
  // The first row whose text contains `text`, -1 when none.
  int FindRow(std::string_view text) const;
  // The cell column at which `text` starts on the row, -1 when it is not there.
  int FindColumn(int row, std::string_view text) const;

  host::Machine m;
  size_t pool_at_start = 0;
  efi::HiiHandle own_strings = nullptr;
};

inline constexpr DialogTest::Key kEnter{0, u'\r'}, kEsc{0x17, 0}, kUp{0x01, 0}, kDown{0x02, 0},
    kRight{0x03, 0}, kLeft{0x04, 0}, kBackspace{0, 0x08}, kF1{0x0B, 0};
inline DialogTest::Key Char(char16_t c) { return {0, c}; }

}  // namespace textui_test
