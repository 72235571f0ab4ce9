// The boot menu at power-on: the lines name the boot items in boot order, "Enter Setup" last; the line chosen
// is the item the boot-popup hook boots; "Enter Setup" goes on into setup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "frontend/boot_menu.h"
#include "platform/uefi/simple_text.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the bytes of a UEFI load option: 32-bit attributes, the 16-bit length of the device path,
// the description with its terminating null, then the path itself. The length counts only the
// path, end node included, so the end node has to be appended before the length is written.
Bytes LoadOption(const std::u16string& description, const std::u16string& file) {
  Bytes b{1, 0, 0, 0};  // active
  Bytes path = host::FilePathNode(file);
  // End-of-path node: type 0x7F, subtype 0xFF, length 4 as a little-endian 16-bit number.
  for (uint8_t end : {0x7F, 0xFF, 4, 0}) path.push_back(end);
  b.push_back(uint8_t(path.size())), b.push_back(uint8_t(path.size() >> 8));
  for (char16_t c : description + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

// Carries data between a test and FakeList, which is bound as a plain function pointer and so can
// capture nothing. The members are static and outlive a test, so each test sets answer and status
// before Run.
struct Shown {
  static inline std::vector<std::u16string> lines;
  static inline uint16_t title = 0, answer = 0;
  static inline efi::Status status = EFI_SUCCESS;
};

// Stands in for the on-screen list: it records the title and the text of each line, then returns
// at once with the answer and status the test has set.
efi::Status FakeList(efi::HiiHandle, uint16_t title, uint16_t, const uint16_t* items, uint16_t count,
                     uint16_t* index) {
  Shown::title = title;
  Shown::lines.clear();
  // 40-byte lines: the string id first.
  for (uint16_t i = 0; i < count; i++) {
    efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, items[i * 20]);
    Shown::lines.push_back(text ? std::u16string(text) : u"?");
    engine::FreePool(text);
  }
  *index = Shown::answer;
  return Shown::status;
}

struct BootMenu : testing::Test {
  void SetUp() override {
    engine::ResetContext();
    host::HiiServices& hii = host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    strings = host::ReadBuildFile("generated/strings.hii");
    ASSERT_EQ(hii.database()->NewPackageList(
                  hii.database(), reinterpret_cast<const efi::HiiPackageListHeader*>(strings.data()), nullptr,
                  &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    m.SetVariable(u"Boot0000", efi::kGlobalVariableGuid, LoadOption(u"Disk zero", u"\\zero.efi"));
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(u"Disk one", u"\\one.efi"));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LoadOption(u"Disk two", u"\\two.efi"));
    // Little-endian 16-bit numbers: 2, 0, 1. The order differs from the numeric one, so a menu
    // sorted by option number would fail.
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 0, 0, 1, 0});
    frontend::BindSelectFromList(&FakeList);
  }
  void TearDown() override {
    frontend::BindSelectFromList(nullptr);
    engine::ResetContext();
  }
  // Builds the option lists first, since the menu's lines come from them; an error there ends the
  // run before FakeList is called.
  void Run() {
    m.Run([] {
      efi::Status status = boot::BuildOptionLists();
      if (efi::IsError(status)) return status;
      efi::Ignore(boot::PrepareBootMenuList());
      return frontend::BuildBootMenuList();
    });
  }
  host::Machine m;
  Bytes strings;
};

TEST_F(BootMenu, LinesFollowTheBootOrderAndTheLineChosenIsTheItemBooted) {
  Shown::answer = 0, Shown::status = EFI_SUCCESS;
  Run();
  EXPECT_EQ(Shown::title, 78);
  EXPECT_EQ(Shown::lines,
            (std::vector<std::u16string>{u"Disk two", u"Disk zero", u"Disk one", u"Enter Setup"}));
  // The first line is Boot0002, and the launch resolves the selection in the same boot order.
  boot::BootOptionEntry* entry = nullptr;
  size_t device = 0;
  ASSERT_TRUE(boot::ResolveBootListItem(boot::BootCtx().boot_menu_selection, boot::ItemOrder::BootOrder,
                                        &entry, &device));
  EXPECT_EQ(entry->number, 2);
  EXPECT_EQ(boot::BootCtx().enter_setup_request, 0);
}

TEST_F(BootMenu, EnterSetupAsksForSetupAndEscBootsAsTheOrderSays) {
  // Index 3 is the line after the three boot items. The Esc case leaves index 2 behind with an
  // error status, so a menu that used the index regardless would select 2 instead of 0.
  const struct {
    uint16_t answer;
    efi::Status status;
    uint8_t setup;
  } cases[] = {
      {3, EFI_SUCCESS, 1},      // Enter Setup
      {2, EFI_UNSUPPORTED, 0},  // Esc: no choice, selection 0
  };
  for (const auto& c : cases) {
    boot::BootCtx().enter_setup_request = 0;
    // Neither case expects 7, so a selection that was never written shows up as a failure.
    boot::BootCtx().boot_menu_selection = 7;
    Shown::answer = c.answer, Shown::status = c.status;
    Run();
    EXPECT_EQ(boot::BootCtx().enter_setup_request, c.setup) << c.answer;
    EXPECT_EQ(boot::BootCtx().boot_menu_selection, 0) << c.answer;
  }
}

}  // namespace
