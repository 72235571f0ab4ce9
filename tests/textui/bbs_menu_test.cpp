// The setup core's plain boot menus: the popup through the post interface and the window drawn on the text
// screen, over the boot list.
#include "boot/options/bbs_menu.h"

#include <string>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/uefi/post_interface.h"
#include "tests/textui/fixture.h"
#include "textui/list_popup.h"

namespace textui_test {
namespace {

using Bytes = std::vector<uint8_t>;
// Both tests put a boot list into the boot context, run one menu over it and check what it leaves
// in `boot_menu_selection`. The popup test goes through a fake post interface: `script` says what
// `FakePopup` answers and keeps the string ids it was shown. The text test fills the list by hand,
// feeds keys and captures screen rows as the menu runs. Boot context and `script` outlive a single
// case, so each case sets them up again first.
constexpr uint16_t kBlankString = 1, kEnterSetupString = 83;

// Packs a boot option as the UEFI load option layout: four attribute bytes, a two-byte path
// length, the zero-terminated UTF-16 description, then the device path. Only the low attribute
// byte is kept, which is enough for the active flag, 1.
Bytes LoadOption(uint32_t attributes, std::u16string_view description) {
  // A file path node of 10 bytes (4 of header, 6 for "\a" with its terminator) and the 4-byte end
  // node, so the length field reads 14.
  const Bytes path{0x04, 0x04, 10, 0, u'\\', 0, u'a', 0, 0, 0, 0x7F, 0xFF, 4, 0};
  Bytes b{uint8_t(attributes), 0, 0, 0, uint8_t(path.size()), 0};
  for (char16_t c : description) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  b.insert(b.end(), {0, 0});
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

// What the popup was given, and what it answers.
struct PopupScript {
  efi::Status status = EFI_SUCCESS;
  uint16_t choice = 0;
  std::vector<uint16_t> strings;
} script;
efi::Status FakePopup(uint64_t, uint64_t, uint64_t, uint64_t items, uint64_t count, uint64_t selected,
                      uint64_t, uint64_t) {
  auto* list = reinterpret_cast<const textui::ListItem*>(uintptr_t(items));
  // Cleared on each call, so the size check sees one popup's items only.
  script.strings.clear();
  for (uint64_t i = 0; i < count; i++) script.strings.push_back(list[i].string_id);
  *reinterpret_cast<uint16_t*>(uintptr_t(selected)) = script.choice;
  // The choice is written even when the status is an error, which lets a case prove that the menu
  // ignores it then.
  return script.status;
}

class BbsMenu : public DialogTest {
 protected:
  // The list hangs off the boot context, so it is freed while the context still points to it.
  void TearDown() override {
    boot::FreeBootNowList();
    boot::ResetBootContext();
    DialogTest::TearDown();
  }
};

TEST_F(BbsMenu, ThePopupListsTheItemsAndEnterSetupAndTakesTheChoice) {
  efi::PostInterface post{};
  post.PostPopupMenu = efi::kPublished<&FakePopup>;
  m.Install(nullptr, efi::kPostInterfaceGuid, &post);
  m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(1, u"Disk A"));
  m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LoadOption(0, u"Disk B"));
  // Two little-endian 16-bit numbers, 1 and 2: "Disk A" comes first and "Disk B" second.
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
  struct Case {
    efi::Status status;
    uint16_t choice;
    uint16_t selection;
    // With two options, choices 0 and 1 are boot options and 2 is "Enter Setup". Choice 2
    // therefore raises the request and leaves the selection at 0, and a failed popup changes
    // neither, although it answers 1.
    uint8_t setup_request;
  } cases[] = {
      {EFI_SUCCESS, 1, 1, 0}, {EFI_SUCCESS, 2, 0, 1}, {EFI_ABORTED, 1, 0, 0}, {EFI_DEVICE_ERROR, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice + 10 * (c.status != EFI_SUCCESS));
    boot::ResetBootContext();
    // The flow is pending both here and in the `BootFlow` variable below; both must read zero
    // afterwards, whatever the popup returned.
    boot::BootCtx().pending_boot_flow = 6;
    script = {c.status, c.choice, {}};
    m.SetVariable(u"BootFlow", boot::vars::kBootFlowGuid, Bytes{6, 0, 0, 0}, boot::vars::kBootService);
    // A value no case expects, so a lambda that stops early at its assertion cannot pass for a
    // popup result.
    efi::Status status = EFI_NOT_STARTED;
    RunWithKeys(
        [&] {
          ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
          status = boot::ShowBbsPopup();
        },
        {});
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(script.strings.size(), 3u);
    // The enabled option by its name, the disabled one blank, then "Enter Setup".
    efi::Char16* name = engine::GetHiiString(engine::kOwnPackage, script.strings[0]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Disk A");
    // The string comes from the pool and belongs to the caller.
    engine::FreePool(name);
    EXPECT_EQ(script.strings[1], kBlankString);
    EXPECT_EQ(script.strings[2], kEnterSetupString);
    EXPECT_EQ(boot::BootCtx().boot_menu_selection, c.selection);
    EXPECT_EQ(boot::BootCtx().enter_setup_request, c.setup_request);
    EXPECT_EQ(boot::BootCtx().pending_boot_flow, 0u);
    EXPECT_EQ(m.Variable(u"BootFlow", boot::vars::kBootFlowGuid), (Bytes{0, 0, 0, 0}));
  }
}

TEST_F(BbsMenu, TheTextMenuShowsEightItemsAtATimeAndTakesTheHighlightedOne) {
  constexpr size_t kItems = 10;
  static const std::u16string kLong = u"A network boot option with a long name!!";  // 40 characters
  // The list items point into these strings, so they must outlive the menu run; static storage
  // sees to that.
  static std::u16string names[kItems];
  auto fill = [&] {
    boot::BootNowList& list = boot::BootCtx().boot_now;
    list.items = static_cast<boot::BootNowItem*>(engine::PoolAllocZero(kItems * sizeof(boot::BootNowItem)));
    list.count = kItems;
    for (size_t i = 0; i < kItems; i++) {
      // Adding to u'0' gives one digit, which suffices for items 1 to 9; item 0 takes the long
      // name.
      names[i] = i ? u"Disk " + std::u16string(1, char16_t(u'0' + i)) : kLong;
      list.items[i] = {reinterpret_cast<const efi::Char16*>(names[i].c_str()), uint32_t(i)};
    }
  };
  struct Case {
    std::vector<Key> keys;
    // From item 0, down, down, up ends on 1. Nine downs reach 9, the last item. Esc leaves 0 even
    // though the highlight had moved to 1.
    uint16_t selection;
  } cases[] = {{{kDown, kDown, kUp, kEnter}, 1}, {std::vector<Key>(9, kDown), 0}, {{kDown, kEsc}, 0}};
  cases[1].keys.push_back(kEnter);
  cases[1].selection = 9;
  for (const Case& c : cases) {
    // The old list goes before `fill` overwrites its pointer and the names behind it.
    boot::FreeBootNowList();
    boot::ResetBootContext();
    fill();
    // A stale value that no case expects: it shows that the menu starts at item 0 and that Esc
    // resets the selection.
    boot::BootCtx().boot_menu_selection = 5;
    std::vector<std::string> first_rows, last_rows;
    RunWithKeys([&] { boot::ShowTextBbsMenu(); }, c.keys,
                [&](size_t) {
                  // Rows 10 and 17 are the first and last of the eight item rows. The front entry
                  // holds the opening view, the back entry the final one.
                  first_rows.push_back(Row(10));
                  last_rows.push_back(Row(17));
                });
    EXPECT_EQ(boot::BootCtx().boot_menu_selection, c.selection);
    ASSERT_FALSE(first_rows.empty());
    // The long name cut to 25 characters and "...", the arrow that tells of more items below.
    EXPECT_NE(FindRow("BBS MENU"), -1);
    EXPECT_NE(first_rows[0].find("A network boot option wit..."), std::string::npos) << first_rows[0];
    // "long" starts at character 30 of the name, beyond the cut.
    EXPECT_EQ(first_rows[0].find("long"), std::string::npos);
    EXPECT_NE(last_rows[0].find("Disk 7"), std::string::npos) << last_rows[0];
    EXPECT_NE(last_rows[0].find("\u25BC"), std::string::npos) << last_rows[0];
    // Only the nine-down case gets here. With item 9 on the last of eight rows, the top row holds
    // 9 - 7 = 2.
    if (c.selection == kItems - 1) {
      // Scrolled to the last item: the window shows items 2 to 9, with the arrow up at its top.
      EXPECT_NE(first_rows.back().find("Disk 2"), std::string::npos) << first_rows.back();
      EXPECT_NE(first_rows.back().find("\u25B2"), std::string::npos) << first_rows.back();
      EXPECT_NE(last_rows.back().find("Disk 9"), std::string::npos) << last_rows.back();
      EXPECT_EQ(last_rows.back().find("\u25BC"), std::string::npos) << last_rows.back();
    }
  }
}

}  // namespace
}  // namespace textui_test
