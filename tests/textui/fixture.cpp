/*
 * Gives each dialog test a simulated machine ready to draw and take input, plus ways to press keys
 * and read the console back. SetUp registers a string package built here, binds the key and
 * pointer maps as hook fallbacks and allocates the text screen, then records the pool use that
 * tests compare against at their end. RunWithKeys queues the key presses on the machine before it
 * runs the test's body there. The row and column finders read the machine's console text, not the
 * engine's own buffers.
 */
#include "tests/textui/fixture.h"

#include <cstring>
#include <vector>

#include "boot/post/hot_keys.h"
#include "engine/context.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/uefi/key_code.h"
#include "refboard/common/modules.h"
#include "tests/host/hii/string_package.h"
#include "textui/actions.h"
#include "textui/ui_object.h"

namespace textui_test {
namespace {

// Turns one key record into an action number. The scan code decides first; only a key whose scan
// code is not listed is judged by its character. F1 (scan code 0x0B, no character) matches neither
// and gives kNone.
uint64_t MapKey(void* record, uint64_t) {
  namespace a = textui::action;
  auto* key = static_cast<efi::KeyCodeRecord*>(record);
  switch (key->key.scan_code) {
    case efi::scan::kUp:
      return a::kUp;
    case efi::scan::kDown:
      return a::kDown;
    case efi::scan::kRight:
      return a::kRight;
    case efi::scan::kLeft:
      return a::kLeft;
    case efi::scan::kHome:
      return a::kHome;
    case efi::scan::kEnd:
      return a::kEnd;
    case efi::scan::kPageUp:
      return a::kPageUp;
    case efi::scan::kPageDown:
      return a::kPageDown;
    case efi::scan::kEsc:
      return a::kEscape;
    default:
      break;
  }
  char16_t c = key->key.unicode_char;
  if (c == u'\r') return a::kEnter;
  if (c == 0x08) return a::kBackspace;
  if (c == u'\t') return a::kTab;
  if (c == u'+') return a::kPlus;
  if (c == u'-') return a::kMinus;
  // These two must stand before the letter test, which would otherwise claim them. Lower-case k
  // gives kScrollUp, while upper-case K falls through to kLetter.
  if (c == u'k') return a::kScrollUp;
  if (c == u'm') return a::kScrollDown;
  if (c >= u'0' && c <= u'9') return a::kDigit;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return a::kLetter;
  return a::kNone;
}

std::vector<std::pair<uint16_t, std::u16string>> OwnStrings() {
  std::vector<std::pair<uint16_t, std::u16string>> strings = {{71, u"ERROR"},
                                                              {74, u"Invalid Input Range"},
                                                              {56, u"Ok"},
                                                              {57, u"Cancel"},
                                                              {58, u"Yes"},
                                                              {59, u"No"},
                                                              {118, u"Progress"},
                                                              {119, u"Please wait"},
                                                              {kMenuTitle, u"Boot Menu"},
                                                              {kNameLabel, u"Name"},
                                                              {kPinLabel, u"PIN"},
                                                              {kFormTitle, u"Enter"},
                                                              {72, u"WARNING"},
                                                              {1161, u"Hard Drive BBS Priorities"},
                                                              {1162, u"CD/DVD ROM Drive BBS Priorities"},
                                                              {20, u"Invalid Password"},
                                                              {70, u"Clear Old Password. Continue?"},
                                                              {67, u"Enter Current Password"},
                                                              {68, u"Create New Password"},
                                                              {69, u"Confirm New Password"},
                                                              {43, u"Save & reset"},
                                                              {45, u"Save configuration and reset?"},
                                                              {48, u"Exit Without Saving"},
                                                              {49, u"Quit without saving?"},
                                                              {151, u"F10: Save & Reset\nESC: Exit"},
                                                              {152, u"Save & Exit"},
                                                              {5, u"Enabled"},
                                                              {6, u"Disabled"}};
  // Ids run from 210 to 249, clear of the fixed ids above. Item 0 reads "Item A0", item 25 "Item
  // Z0", item 27 "Item B1"; the single digit suffices for up to 260 items.
  for (uint16_t i = 0; i < kItemCount; i++) {
    std::u16string label = u"Item ";
    label += char16_t(u'A' + i % 26);
    label += char16_t(u'0' + i / 26);
    strings.push_back({uint16_t(kFirstItem + i), label});
  }
  return strings;
}

// Lays out a package list by hand: list header, one encoded string package, end package, with no
// gaps between them.
std::vector<uint8_t> OwnPackageList() {
  host::hii::StringPackage strings = host::hii::StringPackage::Empty("en-US", 0);
  for (const auto& [id, text] : OwnStrings()) strings.Set(id, text);
  std::vector<uint8_t> package = strings.Encode();
  // An end package is just its four-byte header: a 24-bit little-endian length of 4, then the type
  // 0xDF.
  const uint8_t end[4] = {4, 0, 0, 0xDF};
  efi::HiiPackageListHeader header{};
  header.package_list_guid = efi::MakeGuid("5C4B2F0E-1D3A-4E6B-9F70-8A1B2C3D4E5F");
  // The length covers the whole list, this header and the end package included, so it can only be
  // set once the strings are encoded.
  header.package_length = uint32_t(sizeof(header) + package.size() + sizeof(end));
  std::vector<uint8_t> list(sizeof(header));
  std::memcpy(list.data(), &header, sizeof(header));
  list.insert(list.end(), package.begin(), package.end());
  list.insert(list.end(), end, end + sizeof(end));
  return list;
}

// The board's pointer map.
uint64_t MapMouse(void* record, uint64_t) {
  auto* mouse = static_cast<const textui::MouseAction*>(record);
  return mouse ? uint64_t(boot::MapMouseToAction(mouse->event_kind)) : 0;
}

engine::HookTableView hooks;

}  // namespace

void DialogTest::SetUp() {
  host::InstallHii(m);
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  std::vector<uint8_t> list = OwnPackageList();
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), nullptr,
                               &own_strings),
            EFI_SUCCESS);
  // Own-package look-ups, such as the one for string 56 below, need this handle, so the package
  // list is registered before it.
  engine::Ctx().startup.own_hii = own_strings;
  ASSERT_EQ(board::StartKeyCode(m.driver_image(), m.table()), EFI_SUCCESS);
  // The table outlives a single test, so it is emptied before the two fallbacks are set.
  hooks = {};
  hooks.fallbacks[size_t(engine::HookId::KeyToAction)] = MapKey;
  hooks.fallbacks[size_t(engine::HookId::MouseToAction)] = MapMouse;
  engine::BindHookTable(hooks);
  ASSERT_EQ(engine::AllocTextScreenBuffers(engine::kDefaultTextAttribute), EFI_SUCCESS);
  engine::ClearTextScreen();
  engine::FlushTextScreen();
  // The first string look-up caches the platform language, the first wide-glyph test the font's widths; both
  // belong to the engine, not to a dialog.
  engine::FreePool(engine::GetHiiString(engine::kOwnPackage, 56));
  (void)engine::IsWideChar(u'x');
  // Taken last, so that the screen buffers and the caches filled above count as the baseline and
  // not as a dialog's leak.
  pool_at_start = m.PoolInUse();
}

// The buffers are released while the engine context is still in place; the reset comes after.
void DialogTest::TearDown() {
  engine::FreeTextScreenBuffers();
  engine::ResetContext();
}

void DialogTest::RunWithKeys(const std::function<void()>& body, std::vector<Key> keys,
                             std::function<void(size_t)> before_key) {
  constexpr uint64_t kKeyInterval = 100'000;
  // Every press is queued before the body starts, because the body may wait for input and not
  // return until a key arrives. Key 0 comes at 100'000, key 2 at 300'000.
  for (size_t i = 0; i < keys.size(); i++) {
    Key k = keys[i];
    // The key, its index and the callback are captured by value, since the press happens after
    // this loop iteration has ended.
    m.Schedule(kKeyInterval * (i + 1), [this, k, i, before_key] {
      if (before_key) before_key(i);
      m.PressKey(k.scan, k.character);
    });
  }
  host::Outcome outcome = m.Run([&] {
    body();
    return efi::Status(EFI_SUCCESS);
  });
  // Fails the test when the run ends in any way other than the body returning. The status above is
  // a constant, so the body reports its own failures through test assertions.
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

std::string DialogTest::Row(uint32_t row) const {
  std::string text = m.ScreenText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Searches the untrimmed row, so a text with trailing blanks such as " Warning " can match.
int DialogTest::FindRow(std::string_view text) const {
  for (uint32_t r = 0; r < engine::kDefaultTextRows; r++)
    if (m.ScreenText(r).find(text) != std::string::npos) return int(r);
  return -1;
}

// Accepts the -1 of a failed FindRow and passes it on, so the two calls can be chained.
int DialogTest::FindColumn(int row, std::string_view text) const {
  if (row < 0) return -1;
  std::string line = m.ScreenText(uint32_t(row));
  size_t at = line.find(text);
  if (at == std::string::npos) return -1;
  int cells = 0;
  // The byte offset is turned into cells by skipping continuation bytes. In "│ Yes" the match is
  // at byte 4, but the frame glyph's three bytes count once and the blank once, giving column 2. A
  // wide glyph counts as one too.
  for (size_t i = 0; i < at; i++) cells += (uint8_t(line[i]) & 0xC0) != 0x80;  // count UTF-8 lead bytes
  return cells;
}

}  // namespace textui_test
