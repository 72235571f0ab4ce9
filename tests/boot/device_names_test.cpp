// Boot device names (legacy port labels from device paths, the mark of a hard-disk option whose disk is
// gone) and the order arithmetic of the order questions.
#include "boot/options/device_names.h"
#include "boot/options/disk_size.h"
#include "boot/options/order_upkeep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "platform/uefi/block_io.h"
#include "tests/boot/boot_machine.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Node(uint8_t type, uint8_t subtype, Bytes body) {
  Bytes n{type, subtype, uint8_t(body.size() + 4), uint8_t((body.size() + 4) >> 8)};
  n.insert(n.end(), body.begin(), body.end());
  return n;
}
Bytes Path(std::vector<Bytes> nodes) {
  Bytes p;
  for (const Bytes& n : nodes) p.insert(p.end(), n.begin(), n.end());
  Bytes end = Node(0x7F, 0xFF, {});
  p.insert(p.end(), end.begin(), end.end());
  return p;
}
const Bytes kPci = Node(1, 1, {1, 0x11});

std::string Narrow(const efi::Char16* text) {
  std::string s;
  for (; text && *text; text++) s += char(*text);
  return s;
}

class DeviceNames : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterOwnStrings());
  }
  std::string Label(const Bytes& path, uint16_t bbs_index = 0, const Bytes& hdd_info = {}) {
    efi::Char16* label = boot::LegacyPortLabelFromPath(reinterpret_cast<const efi::DevicePath*>(path.data()),
                                                       path.size(), bbs_index, hdd_info);
    std::string text = label ? Narrow(label) : "(none)";
    if (label) engine::FreePool(label);
    return text;
  }
};

TEST_F(DeviceNames, LegacyPortLabelsComeFromTheLastKnownMessagingNode) {
  // BBS index 3 is the master drive of entry 1: its IDENTIFY word 76 says Serial ATA.
  Bytes hdd_info(2 * 1045, 0xFF);
  hdd_info[1045 + 21 + 152] = 0x06;
  hdd_info[1045 + 21 + 153] = 0x00;
  struct Case {
    Bytes path;
    uint16_t bbs_index;
    const char* label;
  } cases[] = {
      {Path({kPci, Node(3, 1, {1, 0, 0, 0})}), 3, "SATA 2"},
      {Path({kPci, Node(3, 1, {1, 0, 0, 0})}), 1, "Secondary Master"},
      {Path({kPci, Node(3, 1, {0, 1, 0, 0})}), 0, "Primary Slave"},
      {Path({kPci, Node(3, 1, {3, 1, 0, 0})}), 0, "(none)"},
      {Path({kPci, Node(3, 5, {2, 0}), Node(3, 5, {5, 0})}), 0, "USB 5"},
      {Path({kPci, Node(3, 2, {2, 0, 1, 0})}), 0, "SCSI 2 LUN 1"},
      {Path({kPci, Node(3, 11,
                        [] {
                          Bytes mac(33, 0);
                          for (uint8_t i = 0; i < 6; i++) mac[i] = uint8_t(0x10 * i + 0x0A);
                          mac[32] = 1;
                          return mac;
                        }())}),
       0, "Mac: 0A1A2A3A4A5A"},
      {Path({kPci, Node(3, 15, {0, 0, 0, 0, 8, 6, 0x50})}), 0, "USB 8h - Mass Storage Device"},
      {Path({kPci}), 0, "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Label(c.path, c.bbs_index, hdd_info), c.label);
  // A node that claims more bytes than the path holds ends the walk.
  Bytes cut = Path({kPci, Node(3, 5, {7, 0})});
  cut[kPci.size() + 2] = 0x40;
  EXPECT_EQ(Label(Bytes(cut.begin(), cut.end() - 4)), "(none)");
}

TEST_F(DeviceNames, AHardDiskOptionWhoseDiskIsGoneIsMarked) {
  Bytes hd(38, 0);
  hd[0] = 1;      // partition 1
  hd[36] = 0x02;  // GPT
  hd[37] = 0x02;
  Bytes path = Path({Node(4, 1, hd), Node(4, 4, {'\\', 0, 'A', 0, 0, 0})});
  efi::Char16* text = boot::GetHddOptionDescription(reinterpret_cast<const efi::DevicePath*>(path.data()),
                                                    path.size(), u"Disk");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Narrow(text), "Disk (Drive not present)");
  engine::FreePool(text);
}

// A boot device's name carries its disk's size when its path leads through a disk node: the whole disk's,
// whether the media is in, in megabytes that do not wrap at 4 GB.
TEST_F(DeviceNames, ADiskPathNamesTheSizeOfItsDisk) {
  const Bytes sata = Path({kPci, Node(3, 18, {0, 0, 0xFF, 0xFF, 0, 0})});
  const Bytes file = Path({kPci, Node(3, 18, {0, 0, 0xFF, 0xFF, 0, 0}), Node(4, 4, {'\\', 0, 'A', 0, 0, 0})});
  efi::BlockIoMedia media{};
  media.media_present = true;
  media.block_size = 512;
  media.last_block = (uint64_t(6) << 30) / 512 - 1;  // 6 GB
  efi::BlockIo disk{};
  disk.media = &media;
  m.Install(m.AddDevice(sata), efi::kBlockIoProtocolGuid, &disk);
  std::vector<std::string> seen;
  auto size_of = [&](const Bytes& path) {
    host::Outcome outcome = m.Run([&] {
      efi::Char16* text =
          boot::FindDiskSizeText(reinterpret_cast<const efi::DevicePath*>(path.data()), path.size());
      seen.push_back(text ? Narrow(text) : "(none)");
      engine::FreePool(text);
      return EFI_SUCCESS;
    });
    EXPECT_EQ(outcome.status, EFI_SUCCESS);
  };
  size_of(file);
  media.media_present = false;
  size_of(file);
  media.media_present = true;
  size_of(Path({kPci, Node(4, 4, {'\\', 0, 'A', 0, 0, 0})}));  // no disk node: a virtio disk, say
  EXPECT_EQ(seen, (std::vector<std::string>{" (6144MB) ", "(none)", "(none)"}));
  efi::Char16* named = boot::AppendSizeText(u"Disk  ", u" (6144MB) ");
  EXPECT_EQ(Narrow(named), "Disk (6144MB) ");
  engine::FreePool(named);
}

}  // namespace

namespace {

TEST(OrderUpkeep, OnePositionBecomesAWholeOrder) {
  constexpr uint16_t D = 0xFFFF;
  struct Case {
    std::vector<uint16_t> order;
    size_t position;
    uint16_t value;
    std::vector<uint16_t> result;
  } cases[] = {
      {{1, 2, 3}, 0, D, {2, 3, D}},  // disabling moves the rest forward
      {{1, 2, 3}, 0, 3, {3, 2, 1}},  // otherwise a swap
      {{1, D, D}, 2, 2, {1, 2, D}},  // a new option takes the first disabled place
      {{1, 2, D}, 2, 1, {2, 1, D}},  // an option moves to just before the first disabled place
      {{1, 2, 3}, 1, 2, {1, 2, 3}},  // the same value changes nothing
      {{1, D, 2}, 1, 2, {1, 2, D}},  // found behind the disabled places
      {{1, 2, 3}, 3, 1, {1, 2, 3}},  // outside the order: refused, unchanged
  };
  for (Case& c : cases) {
    bool inside = c.position < c.order.size();
    EXPECT_EQ(boot::ApplyOrderChange(c.order, c.position, c.value, D), inside);
    EXPECT_EQ(c.order, c.result);
  }
}

}  // namespace
