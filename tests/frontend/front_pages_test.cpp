// The front page, the Boot page and the BBS page in a session: the tiles in their stored order and moved by
// key, the Boot page's buttons dragged into a new order that leaving stores, and the BBS page's device
// buttons over a Legacy BIOS, booting through the driver's wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "driver/wiring.h"
#include "frontend/launch.h"
#include "frontend/screens/bbs_page.h"
#include "frontend/screens/boot_page.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/front_page.h"
#include "frontend/session.h"
#include "frontend/tree/item_tree.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/simple_text.h"
#include "tests/frontend/bench.h"
#include "tests/host/legacy_bios.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using frontend::FrontTile;
using frontend::test::Bench;
using frontend::test::FakePointer;

constexpr efi::Guid kLayoutOrderGuid = efi::MakeGuid("4DB88A62-6721-47A0-9082-280B00323594");

Bytes UefiOption(const std::u16string& description) {
  Bytes b{1, 0, 0, 0, 4, 0};  // active; a 4-byte path: the end node
  for (char16_t c : description + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  for (uint8_t end : {0x7F, 0xFF, 4, 0}) b.push_back(end);
  return b;
}

Bytes LegacyOption(uint16_t type, char16_t description) {
  Bytes path{5, 1, 8, 0, uint8_t(type), uint8_t(type >> 8), 0, 0, 0x7F, 0xFF, 4, 0};
  Bytes b{1, 0, 0, 0, uint8_t(path.size()), 0, uint8_t(description), 0, 0, 0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

frontend::CFrontEndSession& Session() { return *frontend::CurrentSession(); }

// The board's volume, whose firmware files carry the pages' pictures.
void AddBoardVolume(Bench& bench) { bench.m.AddFirmwareVolume(host::ReadBuildFile("firmware/board.fv")); }

host::Outcome RunWithOptions(Bench& bench) {
  return bench.m.Run([] {
    efi::Status status = boot::BuildOptionLists();
    if (efi::IsError(status)) return status;
    return frontend::LaunchGraphicalSetup(nullptr, nullptr);
  });
}

// Every tile lies whole on the screen and inside the row that holds them, the row not scrolled.
void ExpectTilesWhole(const frontend::CFrontPage& page) {
  gui::CScrollStackContainer* row = page.tiles();
  ASSERT_NE(row, nullptr);
  gui::CWidget* view = row->client();
  int tiles = 0;
  for (auto& tile : row->content()->children()) {
    tiles++;
    int32_t x = tile->AbsoluteX(), y = tile->AbsoluteY();
    EXPECT_GE(x, view->AbsoluteX()) << "tile " << tiles;
    EXPECT_LE(x + tile->width(), view->AbsoluteX() + view->width()) << "tile " << tiles;
    EXPECT_GE(y, view->AbsoluteY()) << "tile " << tiles;
    EXPECT_LE(y + tile->height(), view->AbsoluteY() + view->height()) << "tile " << tiles;
    EXPECT_LE(x + tile->width(), 1024) << "tile " << tiles;
  }
  EXPECT_EQ(tiles, 5);
}

// The tiles stand in the stored order, each whole in sight; + moves the focused tile one place on, and the
// Save & reset's step writes the order as it now stands. Without a stored order the tiles stand in table
// order.
TEST(FrontPages, TheTilesStandInTheStoredOrderAndAMoveIsWhatTheSaveWrites) {
  const struct {
    Bytes stored;
    std::vector<FrontTile> shown;
    Bytes saved;  // after + on the first tile
  } cases[] = {
      {{},
       {FrontTile::EnterSetup, FrontTile::Exit, FrontTile::Shell, FrontTile::BootPage, FrontTile::BbsPage},
       {6, 0, 5, 0, 7, 0, 8, 0, 9, 0}},
      {{9, 0, 8, 0, 7, 0, 6, 0, 5, 0},
       {FrontTile::BbsPage, FrontTile::BootPage, FrontTile::Shell, FrontTile::Exit, FrontTile::EnterSetup},
       {8, 0, 9, 0, 7, 0, 6, 0, 5, 0}},
  };
  for (const auto& c : cases) {
    Bench bench;
    if (!c.stored.empty()) bench.m.SetVariable(u"FPLayoutOrder", kLayoutOrderGuid, c.stored);
    AddBoardVolume(bench);
    std::vector<FrontTile> shown, focused_first;
    bench.m.Schedule(40'000, [&] {
      Session().ShowFrontPage();
      for (FrontTile tile : Session().front_page()->order()) shown.push_back(tile);
      focused_first.push_back(Session().front_page()->focused());
      ExpectTilesWhole(*Session().front_page());
      bench.m.PressKey(0, u'+');
    });
    bench.m.Schedule(80'000, [&] {
      EXPECT_TRUE(bench.m.SavePng("frontend/front_page_tiles.png"));
      EXPECT_EQ(frontend::SaveFrontPageOrder(Session().front_page()->order()), EFI_SUCCESS);
      Session().gui().application().Quit();
    });
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(focused_first, std::vector<FrontTile>{c.shown[0]});
    EXPECT_EQ(bench.m.Variable(u"FPLayoutOrder", kLayoutOrderGuid), c.saved);
  }
}

// A button of the Boot page dragged below the next one takes its place; leaving with Yes stores the order the
// drag left, in "BootOrder" and in the setup's copy.
TEST(FrontPages, ABootOptionDraggedBelowTheNextIsStoredInItsNewPlace) {
  Bench bench;
  bench.m.SetVariable(u"Boot0000", efi::kGlobalVariableGuid, UefiOption(u"Zero"));
  bench.m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, UefiOption(u"One"));
  bench.m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, UefiOption(u"Two"));
  bench.m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{0, 0, 1, 0, 2, 0});
  AddBoardVolume(bench);
  std::vector<uint16_t> held;
  bool back_on_front = false;
  // The pointer goes down the middle of the first button to past the middle of the second, 2 pixels a step.
  int32_t from = 0, to = 0;
  constexpr int32_t kSteps = 40;
  uint64_t at = 40'000;
  bench.m.Schedule(at, [&] {
    Session().ShowFrontPage();
    Session().OnFrontTile(FrontTile::BootPage);
  });
  bench.m.Schedule(at += 20'000, [&] {
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_page_table.png"));
    const auto& buttons = Session().boot_page()->list()->content()->children();
    ASSERT_EQ(buttons.size(), size_t(3));
    gui::CWidget* first = buttons[0].get();
    gui::CWidget* second = buttons[1].get();
    from = first->AbsoluteY() + first->height() / 2;
    to = second->AbsoluteY() + second->height() * 3 / 4;
    FakePointer::x = first->AbsoluteX() + first->width() / 2, FakePointer::y = from;
    FakePointer::event = efi::PointerEvent::kMove;
  });
  bench.m.Schedule(at += 20'000, [&] { FakePointer::event = efi::PointerEvent::kLeftHeld; });
  for (int32_t step = 1; step <= kSteps; step++)
    bench.m.Schedule(at += 2'000, [&, step] { FakePointer::y = std::min(to, from + 2 * step); });
  bench.m.Schedule(at += 20'000, [&] { FakePointer::event = efi::PointerEvent::kReleased; });
  bench.m.Schedule(at += 20'000, [&] {
    FakePointer::event = efi::PointerEvent::kMove;
    held = Session().boot_page()->held_order();
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_page_dragged.png"));
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(at += 30'000, [&] { bench.m.PressKey(0, u'\r'); });  // Yes
  bench.m.Schedule(at += 30'000, [&] {
    back_on_front = Session().front_page()->shown();
    Session().gui().application().Quit();
  });
  host::Outcome outcome = RunWithOptions(bench);
  FakePointer::x = FakePointer::y = 10;
  FakePointer::event = efi::PointerEvent::kMove;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(held, (std::vector<uint16_t>{1, 0, 2}));
  EXPECT_TRUE(back_on_front);
  EXPECT_EQ(bench.m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{1, 0, 0, 0, 2, 0}));
}

// Over a Legacy BIOS the BBS page has a button per item of the boot list, each legacy device one item, in
// boot order; the button chosen boots its device through the driver's boot code, and Esc then Yes goes back
// to the front page.
TEST(FrontPages, TheBbsPageListsEveryDeviceAndItsButtonBootsIt) {
  Bench bench({}, true, frontend::test::Forms::Served);
  AddBoardVolume(bench);
  host::LegacyBios& bios = bench.m.Add<host::LegacyBios>(bench.m);
  constexpr uint16_t kHddType = 2, kCdRomType = 3;
  bench.m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyOption(kHddType, u'H'));
  bench.m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LegacyOption(kCdRomType, u'C'));
  bench.m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, UefiOption(u"Alpha"));
  bench.m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0, 3, 0});
  bios.AddDevice(kHddType);
  bios.AddDevice(kHddType);
  bios.AddDevice(kCdRomType);
  bios.SetDescription(0, "Disk A", 0xF000, 0x100);
  bios.SetDescription(1, "Disk B", 0xF000, 0x200);
  bios.SetDescription(2, "Disc C", 0xF000, 0x300);
  // The stored device order: each group {type, length, device indexes}.
  bench.m.SetVariable(u"LegacyDevOrder", efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652"),
                      Bytes{kHddType, 0, 0, 0, 6, 0, 0, 0, 1, 0, kCdRomType, 0, 0, 0, 4, 0, 2, 0});
  bios.AnswerBoots(EFI_DEVICE_ERROR);  // the device does not start: the page comes back
  driver::WireSubsystems();
  std::vector<std::u16string> names;
  bool page_after_boot = false, back_on_front = false;
  bench.m.Schedule(40'000, [&] {
    Session().ShowFrontPage();
    Session().OnFrontTile(FrontTile::BbsPage);
    names = Session().bbs_page()->names();
  });
  bench.m.Schedule(70'000, [&] {
    EXPECT_TRUE(bench.m.SavePng("frontend/bbs_page.png"));
    bench.m.PressKey(efi::scan::kDown);
  });
  bench.m.Schedule(100'000, [&] { bench.m.PressKey(0, u'\r'); });  // Disk B
  bench.m.Schedule(200'000, [&] {
    page_after_boot = Session().bbs_page()->shown();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(230'000, [&] { bench.m.PressKey(0, u'\r'); });  // Yes
  bench.m.Schedule(260'000, [&] {
    back_on_front = Session().front_page()->shown() && !Session().bbs_page()->shown();
    Session().gui().application().Quit();
  });
  host::Outcome outcome = RunWithOptions(bench);
  boot::ResetBootContext();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(names.size(), size_t(4));
  EXPECT_NE(names[0].find(u"Disk A"), std::u16string::npos);
  EXPECT_NE(names[1].find(u"Disk B"), std::u16string::npos);
  EXPECT_NE(names[2].find(u"Disc C"), std::u16string::npos);
  EXPECT_EQ(names[3], u"Alpha");
  ASSERT_FALSE(bios.boots().empty());
  // Disk B was made the first of its group for the boot.
  EXPECT_LT(bios.boots()[0].priorities[1], bios.boots()[0].priorities[0]);
  EXPECT_TRUE(page_after_boot);
  EXPECT_TRUE(back_on_front);
}

}  // namespace
