// The legacy (BBS) options over the host's Legacy BIOS: their groups in "LegacyDevOrder" matched and
// rebuilt in BootOrder's order, the devices' names, the order questions' writes and steps, and the reorder
// that loading defaults asks for. Damaged images are never followed outside their bytes.
#include "boot/options/legacy_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/launch/launch.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "boot/post/flow.h"
#include "boot/post/post_interface.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/post_interface.h"
#include "tests/boot/boot_machine.h"
#include "tests/host/hii/hii.h"
#include "tests/host/legacy_bios.h"
#include "tests/host/legacy_order_bytes.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr uint16_t kHdd = 2, kCdRom = 3, kUsb = 5;

constexpr auto Group = host::LegacyGroup;
constexpr auto Join = host::JoinBytes;
// A legacy boot option: a BBS node of the device type, the end node.
Bytes LegacyOption(uint16_t type, char16_t description) {
  Bytes path{5, 1, 8, 0, uint8_t(type), uint8_t(type >> 8), 0, 0, 0x7F, 0xFF, 4, 0};
  Bytes b{1, 0, 0, 0, uint8_t(path.size()), 0, uint8_t(description), 0, 0, 0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}
Bytes UefiOption(char16_t description) {
  Bytes path = host::FilePathNode(u"\\a.efi");
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  Bytes b{1, 0, 0, 0, uint8_t(path.size()), 0, uint8_t(description), 0, 0, 0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}
std::vector<std::string> boxes;
efi::Status RecordBox(const efi::Char16* title, const efi::Char16*, const efi::Char16*, uint32_t style,
                      uint8_t, const uint16_t*, uint16_t buttons, const void*, uint64_t, uint8_t* choice,
                      void*) {
  std::string text;
  for (const efi::Char16* c = title; c && *c; c++) text += char(*c);
  boxes.push_back(text + " style " + std::to_string(style) + " buttons " + std::to_string(buttons));
  if (choice) *choice = 0;
  return EFI_SUCCESS;
}

std::string Narrow(const efi::Char16* text) {
  std::string s;
  for (; text && *text; text++) s += char(*text);
  return text ? s : "(null)";
}

class LegacyOrder : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterOwnStrings());
    ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    boxes.clear();
    boot::PostInterfaceTable()->PostMessageBoxEx = efi::kPublished<&RecordBox>;
  }
  void TearDown() override {
    boot::RestorePostInterface();
    BootMachine::TearDown();
  }
  // Options 1 (hard disk), 2 (CD-ROM), 3 (UEFI), 4 (USB, which has no group); BBS devices 0, 1 (disks), 2
  // (CD).
  void Board() {
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyOption(kHdd, u'H'));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LegacyOption(kCdRom, u'C'));
    m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, UefiOption(u'U'));
    m.SetVariable(u"Boot0004", efi::kGlobalVariableGuid, LegacyOption(kUsb, u'S'));
    bios.AddDevice(kHdd);
    bios.AddDevice(kHdd);
    bios.AddDevice(kCdRom);
    bios.SetDescription(0, "WDC Blue 1TB", 0xF000, 0x1230);
  }
  host::Outcome Build() {
    return m.Run([] { return boot::BuildOptionLists(); });
  }
  static engine::VariableCacheEntry* CacheEntry() {
    return &engine::Ctx().variables.cache[engine::variable_id::kLegacyDevOrder];
  }
  static Bytes Cached() {
    engine::VariableCacheEntry* e = CacheEntry();
    auto* data = static_cast<const uint8_t*>(e->data);
    return Bytes(data, data + e->size);
  }
  std::optional<Bytes> Stored(std::u16string_view name) {
    return m.Variable(name, name == u"BootOrder" ? efi::kGlobalVariableGuid : kLegacyDevOrderGuid);
  }

  host::LegacyBios& bios = m.Add<host::LegacyBios>(m);
};

TEST_F(LegacyOrder, GroupsFollowBootOrderAndAnOptionWithoutOneLeavesIt) {
  Board();
  // The disks' group has a disabled device before an enabled one (neither has a handle, so the first
  // stays disabled and moves behind); a group of another type nobody takes.
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid,
                Join({Group(kCdRom, {2}), Group(0x80, {7}), Group(kHdd, {0xFF01, 0x0000})}));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 3, 0, 2, 0, 4, 0});
  ASSERT_EQ(Build().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder"), Join({Group(kHdd, {0x0000, 0xFF01}), Group(kCdRom, {2})}));
  EXPECT_EQ(Stored(u"BootOrder"), (Bytes{1, 0, 3, 0, 2, 0}));
  EXPECT_EQ(Stored(u"LegacyDev"), (Bytes{2, 0}));
  EXPECT_EQ(Stored(u"LegacyGroup"), (Bytes{0, 0}));
  const boot::BootOptionEntry* disks = boot::FindBootOption(1);
  ASSERT_TRUE(disks);
  ASSERT_EQ(disks->legacy_device_count, 2u);
  EXPECT_EQ(Narrow(disks->legacy_devices[0].name), "WDC Blue 1TB");
  EXPECT_EQ(Narrow(disks->legacy_devices[1].name), "Unknown HDD");
  EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 10u);
  // Three devices and one UEFI option make four items; option 4 has none.
  EXPECT_EQ(boot::CountBootListItems(), 4u);
}

TEST_F(LegacyOrder, ADamagedImageWritesNothing) {
  Board();
  Bytes damaged = Join({Group(kHdd, {0, 1}), Group(kCdRom, {2})});
  damaged[damaged.size() - 4] = 0x40;  // the second group's length runs past the image
  for (const Bytes& image : {damaged, Join({Group(kHdd, {0}), Bytes{3, 0, 0, 0, 0, 0}})}) {
    boot::ResetBootContext();
    m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, image);
    m.DeleteVariable(u"LegacyDev", kLegacyDevOrderGuid);
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
    ASSERT_EQ(Build().status, EFI_SUCCESS);
    EXPECT_EQ(Stored(u"LegacyDevOrder"), image);
    EXPECT_FALSE(Stored(u"LegacyDev"));
    // The disks' group was found before the damage: the option still does not take it.
    EXPECT_EQ(boot::FindBootOption(1)->legacy_device_count, 0u);
  }
}

TEST_F(LegacyOrder, TheCurrentGroupsPositionsTakeWritesAndStepsInsideTheGroupOnly) {
  Board();
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, Join({Group(kCdRom, {2}), Group(kHdd, {0, 1})}));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0});
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    void* image = nullptr;
    size_t size = 0;
    uint16_t value = 1;
    // No group chosen yet.
    EXPECT_EQ(boot::ApplyBbsOrderChange(16, &value, 2, &image, &size), EFI_NOT_FOUND);
    EXPECT_EQ(boot::SelectLegacyGroupByNumber(1), 2u);  // the disks, whose devices start at byte 14
    EXPECT_EQ(boot::ApplyBbsOrderChange(14, &value, 2, &image, &size), EFI_SUCCESS);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size),
              Join({Group(kCdRom, {2}), Group(kHdd, {1, 0})}));
    engine::FreePool(image);
    for (uint32_t outside : {12u, 18u, 15u})  // before the list, past it, between two entries
      EXPECT_EQ(boot::ApplyBbsOrderChange(outside, &value, 2, &image, &size), EFI_INVALID_PARAMETER)
          << outside;
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kLegacyDevOrder, 14, 2, &value),
              EFI_SUCCESS);
    uint16_t step = 0;
    EXPECT_TRUE(boot::StepBbsOrderValue(16, true, &step));  // '-' on the second: the first
    EXPECT_EQ(step, 1u);
    EXPECT_FALSE(boot::StepBbsOrderValue(16, false, &step));  // '+' on the last stays
    EXPECT_EQ(boot::CurrentLegacyGroup(), boot::FindBootOption(1));
    // Disabling the first device: the save stores it back with its disabled bits.
    uint16_t disabled = boot::DisabledBootOptionNumber();
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kLegacyDevOrder, 14, 2, &disabled),
              EFI_SUCCESS);
    EXPECT_EQ(boot::SaveLegacyDevOrder(CacheEntry()), EFI_SUCCESS);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder"), Join({Group(kCdRom, {2}), Group(kHdd, {0, 0xFF01})}));
}

// The save walks BootOrder: groups follow it, a device the user took out of its group is stored disabled in
// the marker's place and listed in "DisabledDevs", and the cache keeps the marker the questions show.
TEST_F(LegacyOrder, SaveStoresTheGroupsInBootOrderWithTheTakenOutDevicesDisabled) {
  const Bytes disk0 = host::DevicePathOf({host::PciNode(0, 1)}),
              disk1 = host::DevicePathOf({host::PciNode(0, 2)});
  m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyOption(kHdd, u'H'));
  m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LegacyOption(kCdRom, u'C'));
  bios.AddDevice(kHdd, m.AddDevice(disk0));
  bios.AddDevice(kHdd, m.AddDevice(disk1));
  bios.AddDevice(kCdRom);
  const Bytes stored = Join({Group(kHdd, {0, 1}), Group(kCdRom, {2})});
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, stored);
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
  uint16_t marker = 0;
  Bytes damaged, after_damaged;
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    marker = boot::DisabledBootOptionNumber();
    EXPECT_EQ(boot::SelectLegacyGroupByNumber(1), 2u);
    // The first disk is disabled: it leaves the list and the marker goes last.
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kLegacyDevOrder, 6, 2, &marker),
              EFI_SUCCESS);
    EXPECT_EQ(Cached(), Join({Group(kHdd, {1, marker}), Group(kCdRom, {2})}));

    // A cached group whose length runs past the image: nothing is stored and nothing moves.
    damaged = Join({Group(kHdd, {1, marker}), Group(kCdRom, {2})});
    damaged[damaged.size() - 4] = 0x40;
    EXPECT_EQ(
        engine::ReplaceCachedVariable(engine::variable_id::kLegacyDevOrder, damaged.data(), damaged.size()),
        EFI_SUCCESS);
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0});
    EXPECT_EQ(boot::SaveLegacyDevOrder(CacheEntry()), EFI_VOLUME_CORRUPTED);
    after_damaged = Cached();
    EXPECT_EQ(Stored(u"LegacyDevOrder"), stored);
    EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 10u);

    // The good image, with the CD now booting first.
    Bytes good = Join({Group(kHdd, {1, marker}), Group(kCdRom, {2})});
    EXPECT_EQ(engine::ReplaceCachedVariable(engine::variable_id::kLegacyDevOrder, good.data(), good.size()),
              EFI_SUCCESS);
    EXPECT_EQ(boot::SaveLegacyDevOrder(CacheEntry()), EFI_SUCCESS);
    EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 0u);
    EXPECT_EQ(boot::FindBootOption(1)->legacy_group_offset, 8u);
    return EFI_SUCCESS;
  });
  ASSERT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(after_damaged, damaged);
  EXPECT_EQ(Cached(), Join({Group(kCdRom, {2}), Group(kHdd, {1, marker})}));
  EXPECT_EQ(Stored(u"LegacyDevOrder"), Join({Group(kCdRom, {2}), Group(kHdd, {1, 0xFF00})}));
  EXPECT_EQ(m.Variable(u"DisabledDevs", efi::MakeGuid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2")), disk0);
}

TEST_F(LegacyOrder, AReorderMovesOffsetsAndImageTogether) {
  Board();
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, Join({Group(kHdd, {0, 1}), Group(kCdRom, {2})}));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 10u);
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0});
    // A damaged image: nothing moves.
    Bytes damaged = Join({Group(kHdd, {0, 1}), Bytes{3, 0, 0, 0, 0x30, 0}});
    auto* image = static_cast<uint8_t*>(engine::PoolAlloc(damaged.size()));
    std::memcpy(image, damaged.data(), damaged.size());
    size_t size = damaged.size();
    EXPECT_EQ(boot::SyncLegacyDevOrder(&image, &size), EFI_VOLUME_CORRUPTED);
    EXPECT_EQ(Bytes(image, image + size), damaged);
    EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 10u);
    engine::FreePool(image);

    Bytes good = Join({Group(kHdd, {1, 0}), Group(kCdRom, {2})});
    image = static_cast<uint8_t*>(engine::PoolAlloc(good.size()));
    std::memcpy(image, good.data(), good.size());
    size = good.size();
    EXPECT_EQ(boot::SyncLegacyDevOrder(&image, &size), EFI_SUCCESS);
    EXPECT_EQ(Bytes(image, image + size), Join({Group(kCdRom, {2}), Group(kHdd, {1, 0})}));
    EXPECT_EQ(boot::FindBootOption(2)->legacy_group_offset, 0u);
    EXPECT_EQ(boot::FindBootOption(1)->legacy_group_offset, 8u);
    engine::FreePool(image);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
}

TEST_F(LegacyOrder, AChosenDeviceBootsFirstAndTheOthersFollowInBootOrder) {
  Board();
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, Join({Group(kHdd, {0, 1}), Group(kCdRom, {2})}));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0});
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    // Items in list order: the two disks of option 1, then the CD of option 2; the second disk is chosen.
    return boot::LaunchBootListItem(1, boot::ItemOrder::OptionList);
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  // The legacy boot, and once more for the option's further device after it returned.
  ASSERT_EQ(bios.boots().size(), 2u);
  EXPECT_EQ(bios.boots()[0].priorities, (std::vector<uint16_t>{2, 0, 1}));
  Bytes option = LegacyOption(kHdd, u'H');  // the BBS path starts behind the header and description
  EXPECT_EQ(bios.boots()[0].path, Bytes(option.begin() + 10, option.end()));
  EXPECT_TRUE(boxes.empty());

  // A boot the Legacy BIOS refuses for security says so.
  bios.AnswerBoots(EFI_SECURITY_VIOLATION);
  outcome = m.Run([] { return boot::LaunchBootOption(2, nullptr, 0); });
  EXPECT_EQ(outcome.status, EFI_SECURITY_VIOLATION);
  EXPECT_EQ(bios.boots().back().priorities[2], 0u) << "a launch by number counts from 0";
  EXPECT_EQ(boxes, (std::vector<std::string>{"Secure Boot Violation style 5 buttons 1"}));
}

TEST_F(LegacyOrder, AnImageSecureBootRefusedIsReportedUnloadedAndNeverStarted) {
  Bytes path = host::FilePathNode(u"\\signed.efi");
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  int starts = 0;
  m.RefuseImage(path, EFI_SECURITY_VIOLATION, [&](efi::Handle, efi::SystemTable*) {
    starts++;
    return EFI_SUCCESS;
  });
  size_t images = m.HandlesWith(efi::kLoadedImageProtocolGuid).size();
  host::Outcome outcome = m.Run([&] {
    return boot::LaunchDevicePath(reinterpret_cast<const efi::DevicePath*>(path.data()), nullptr, 0, true);
  });
  // The path leads to no file system, so the removable-media file has no place either.
  EXPECT_EQ(outcome.status, EFI_NOT_FOUND);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(m.HandlesWith(efi::kLoadedImageProtocolGuid).size(), images);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Secure Boot Violation style 5 buttons 1"}));
}

}  // namespace

namespace {

// The flow boots a legacy option only when its group in the stored order is whole and starts with an enabled
// device; otherwise it passes the option over and the next one boots.
TEST_F(LegacyOrder, TheFlowPassesOverALegacyOptionWhoseGroupCannotBootAndBootsTheNext) {
  Bytes path = host::FilePathNode(u"\\a.efi");
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  Bytes damaged = Join({Group(kHdd, {0, 1})});
  damaged[4] = 0x40;  // the length runs past the image
  const struct {
    const char* name;
    Bytes image;
    size_t legacy_boots;
  } cases[] = {
      {"whole", Join({Group(kHdd, {0, 1})}), 2},  // each of its two devices
      {"damaged", damaged, 0},
      {"every device disabled", Join({Group(kHdd, {0xFF00, 0xFF01})}), 0},
  };
  bios.AddDevice(kHdd);
  bios.AddDevice(kHdd);
  int uefi_runs = 0;
  m.RegisterImage(path, [&](efi::Handle, efi::SystemTable*) {
    uefi_runs++;
    m.Halt();
    return EFI_SUCCESS;
  });
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});
  m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyOption(kHdd, u'H'));
  m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, UefiOption(u'U'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boot::ResetBootContext();
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 3, 0});
    m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, c.image);
    size_t boots_before = bios.boots().size();
    uefi_runs = 0;
    EXPECT_EQ(m.Run([] { return boot::PostToBootFlow(); }).kind, host::Outcome::Kind::Halted);
    EXPECT_EQ(bios.boots().size() - boots_before, c.legacy_boots);
    EXPECT_EQ(uefi_runs, 1);
  }
}

}  // namespace
