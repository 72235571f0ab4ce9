// The default legacy device order laid onto the machine's current order over the host's Legacy BIOS: each
// current group takes the first default group of its type, hard disks also by whether they are on USB; an
// image that does not fill the current order leaves it as it is, and a damaged one gives nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "tests/engine/fake_uefi.h"
#include "tests/host/legacy_bios.h"
#include "tests/host/legacy_order_bytes.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr efi::Guid kDefaultLegacyDevOrderGuid = efi::MakeGuid("3C4EAD08-45AE-4315-8D15-A60EAA8CAF69");
constexpr uint16_t kFloppy = 1, kHdd = 2, kCdRom = 3;

constexpr auto Group = host::LegacyGroup;
constexpr auto Join = host::JoinBytes;
const Bytes kEnd{0x7F, 0xFF, 4, 0};
// PCI 1F.2 then a SATA port; PCI 14.0 then a USB port.
const Bytes kSataPath = Join({{1, 1, 6, 0, 2, 0x1F}, {3, 18, 10, 0, 0, 0, 0xFF, 0xFF, 0, 0}, kEnd});
const Bytes kUsbPath = Join({{1, 1, 6, 0, 0, 0x14}, {3, 5, 6, 0, 3, 0}, kEnd});

// BBS 0: a SATA disk, 1: a USB disk, 2: an optical drive.
class LegacyDefault : public testing::Test {
 protected:
  LegacyDefault() {
    engine::ResetContext();
    bios.AddDevice(kHdd, m.AddDevice(kSataPath));
    bios.AddDevice(kHdd, m.AddDevice(kUsbPath));
    bios.AddDevice(kCdRom);
  }
  ~LegacyDefault() override { engine::ResetContext(); }
  // The mapped image, or nothing.
  std::optional<Bytes> Map(const Bytes& defaults) {
    std::optional<Bytes> result;
    m.Run([&] {
      void* mapped = engine::MapDefaultLegacyOrder(defaults.data(), defaults.size());
      if (mapped)
        result = Bytes(static_cast<uint8_t*>(mapped), static_cast<uint8_t*>(mapped) + defaults.size());
      engine::FreePool(mapped);
      return EFI_SUCCESS;
    });
    return result;
  }

  host::Machine m;
  host::LegacyBios& bios = m.Add<host::LegacyBios>(m);
};

TEST_F(LegacyDefault, EachCurrentGroupTakesTheDefaultGroupOfItsKind) {
  const Bytes current = Join({Group(kCdRom, {2}), Group(kHdd, {0}), Group(kHdd, {1})});
  const struct {
    const char* what;
    Bytes defaults;
    std::optional<Bytes> mapped;
  } cases[] = {
      {"the disks are told apart by USB, not by their place",
       Join({Group(kHdd, {1}), Group(kHdd, {0xFF00}), Group(kCdRom, {0xFF02})}),
       Join({Group(kCdRom, {0xFF02}), Group(kHdd, {0xFF00}), Group(kHdd, {1})})},
      {"a kind the machine lacks leaves the current order",
       Join({Group(kFloppy, {2}), Group(kHdd, {0xFF00}), Group(kHdd, {1})}), current},
      {"a default group of length 0",
       Join({Group(kHdd, {1}), {kCdRom, 0, 0, 0, 0, 0, 0, 0}, Group(kHdd, {0})}), std::nullopt},
      {"a default group running past the image",
       Join({Group(kHdd, {1}), Group(kHdd, {0}), {kCdRom, 0, 0, 0, 9, 0, 2, 0}}), std::nullopt},
      {"a default image of another size", Join({Group(kCdRom, {2}), Group(kHdd, {0})}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, current);
    EXPECT_EQ(Map(c.defaults), c.mapped);
  }
}

TEST_F(LegacyDefault, NothingIsMappedWithoutACurrentOrderOrALegacyBios) {
  const Bytes defaults = Join({Group(kHdd, {0}), Group(kCdRom, {2})});
  EXPECT_EQ(Map(defaults), std::nullopt);
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, Join({Group(kCdRom, {2}), Group(kHdd, {0})}));
  EXPECT_EQ(Map(defaults), Join({Group(kCdRom, {2}), Group(kHdd, {0})}));
  m.Uninstall(m.HandlesWith(efi::kLegacyBiosGuid).front(), efi::kLegacyBiosGuid, &bios.protocol);
  EXPECT_EQ(Map(defaults), std::nullopt);
}

TEST_F(LegacyDefault, TheMappedOrderBecomesTheStandardDefault) {
  m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, Join({Group(kCdRom, {2}), Group(kHdd, {0})}));
  m.SetVariable(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid,
                Join({Group(kHdd, {0xFF00}), Group(kCdRom, {2})}));
  Bytes standard, manufacturing;
  m.Run([&] {
    EXPECT_EQ(engine::AdoptSetupDataBlob(fake::ReadFile("generated/setup_data.bin")), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    EXPECT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
    const engine::VariableCacheState& s = engine::VariableCaches();
    const engine::VariableCacheEntry& std_entry = s.std_defaults[engine::variable_id::kLegacyDevOrder];
    const auto* bytes = static_cast<const uint8_t*>(std_entry.data);
    if (bytes) standard.assign(bytes, bytes + std_entry.size);
    EXPECT_EQ(s.mfg_defaults[engine::variable_id::kLegacyDevOrder].size, 0u);
    engine::FreeDefaultsCaches();
    return EFI_SUCCESS;
  });
  EXPECT_EQ(standard, Join({Group(kCdRom, {2}), Group(kHdd, {0xFF00})}));
}

}  // namespace
