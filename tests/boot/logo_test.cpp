// The quiet-boot logo on the host machine's 1280 x 800 screen: where it lands, and the BGRT it leaves.
#include "boot/image/logo.h"
#include "boot/image/screen_hints.h"
#include "platform/uefi/board_services.h"
#include "platform/uefi/edid.h"
#include "platform/uefi/oem_badging.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "boot/context.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "platform/uefi/acpi_table.h"
#include "platform/uefi/firmware_volume.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
// SetQuietBoot and the tests without a fixture store their 81-byte record under this GUID. Its
// last byte, index 80, carries the quiet-boot mode.
constexpr efi::Guid kPasswordRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");

// A w x h 24-bit BMP of one colour.
Bytes SolidBmp(uint32_t w, uint32_t h, uint8_t blue, uint8_t green, uint8_t red) {
  // A BMP row is padded to a multiple of four bytes. A width of 10 needs 30 bytes and takes 32,
  // while a width of 100 needs exactly 300.
  uint32_t row = (w * 3 + 3) / 4 * 4;
  // The pixels start behind a 14-byte file header and a 40-byte info header. Zero filling also
  // sets the padding and each header field not written below, such as "no compression".
  Bytes b(54 + size_t(row) * h, 0);
  // Writes the low n bytes of v in little-endian order, as BMP headers store their numbers.
  auto put = [&](size_t at, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; i++) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // A positive height means the rows are stored bottom first. With a single colour the order makes
  // no difference.
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      size_t at = 54 + size_t(y) * row + x * 3;
      b[at] = blue, b[at + 1] = green, b[at + 2] = red;
    }
  return b;
}

// The ACPI tables installed, by key.
struct FakeAcpi {
  // The published functions are static and ignore the protocol pointer, so the tables they keep
  // are static as well. They outlive a FakeAcpi object, and a test that counts tables has to clear
  // them first.
  efi::AcpiTableProtocol protocol{efi::kPublished<&Install>, efi::kPublished<&Uninstall>};
  static inline std::map<uint64_t, Bytes> tables;
  static inline uint64_t next_key = 1;
  static efi::Status Install(efi::AcpiTableProtocol*, const void* table, uint64_t size, uint64_t* key) {
    auto* bytes = static_cast<const uint8_t*>(table);
    *key = next_key++;
    // The bytes are copied, so a test sees the table as it was when installed, whatever the caller
    // does with its buffer afterwards.
    tables[*key] = Bytes(bytes, bytes + size);
    return EFI_SUCCESS;
  }
  static efi::Status Uninstall(efi::AcpiTableProtocol*, uint64_t key) {
    // Removing the same key a second time reports EFI_NOT_FOUND.
    return tables.erase(key) ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
};

// The byte sum modulo 256. An ACPI table's checksum byte is chosen to make this zero.
uint8_t Sum(const Bytes& b) {
  uint8_t sum = 0;
  for (uint8_t v : b) sum = uint8_t(sum + v);
  return sum;
}

// Gives each test a fresh machine with an ACPI protocol and a firmware volume holding a 100 x 100
// red logo. The contexts are global, so they are reset both before and after. TearDown runs before
// the members are destroyed, so that reset still finds the machine in place. A test picks its mode
// with SetQuietBoot before it shows the screen.
class Logo : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
    FakeAcpi::tables.clear();
    m.Install(nullptr, efi::kAcpiTableProtocolGuid, &acpi.protocol);
    m.AddFirmwareVolume(
        host::BuildFirmwareVolume({{boot::kBoardLogoFileGuid,
                                    efi::file_type::kRaw,
                                    {{efi::section_type::kRaw, SolidBmp(100, 100, 0, 0, 200)}}}}));
  }
  void TearDown() override {
    boot::ResetBootContext();
    engine::ResetContext();
  }
  void SetQuietBoot(uint8_t mode) {
    Bytes record(81, 0);
    record[80] = mode;
    m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, record);
  }
  host::Machine m;
  FakeAcpi acpi;
};

TEST_F(Logo, TheScaledLogoIsCentredAtTheGoldenLineAndPublishedOnce) {
  SetQuietBoot(2);
  ASSERT_EQ(m.screen_width(), 1280u);
  ASSERT_EQ(m.screen_height(), 800u);
  boot::ShowPostScreen();
  // The display tells no native size: the scaled logo is drawn at 1024 x 768. 40 % of 768 is 307: the
  // square logo becomes 307 x 307, its centre at 38.2 % of the height.
  EXPECT_EQ(m.screen_width(), 1024u);
  EXPECT_EQ(m.screen_height(), 768u);
  boot::LogoRect r = boot::DrawnLogoBounds();
  // 1024 less 307 leaves 717, and half of that, rounded down, is 358. For the top, 38.2 % of 768
  // is 293, less 153 for half the side, which gives 140.
  EXPECT_EQ(r.left, 358);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 307);
  EXPECT_EQ(r.bottom - r.top, 307);
  EXPECT_EQ(m.Pixel(512, 293).red, 200);
  // Column 350 lies just left of the logo's edge at 358, so it keeps the background.
  EXPECT_EQ(m.Pixel(350, 293).red, 0);
  ASSERT_EQ(FakeAcpi::tables.size(), 1u);
  const Bytes& table = FakeAcpi::tables.begin()->second;
  // A BGRT is the 36-byte ACPI header and 20 bytes of its own: the status is at 38, the image's x
  // offset at 48 and its y offset at 52.
  ASSERT_EQ(table.size(), 56u);
  EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), (Bytes{'B', 'G', 'R', 'T'}));
  EXPECT_EQ(Sum(table), 0);
  EXPECT_EQ(table[38], 0);  // status: not displayed
  EXPECT_EQ(table[48] | table[49] << 8, 358);
  EXPECT_EQ(table[52] | table[53] << 8, 140);
  // Marking it not displayed twice keeps one valid table.
  boot::InvalidateBgrt();
  boot::InvalidateBgrt();
  // Install gives out a new key each time, so replacing the table without removing the old one
  // would leave two here.
  ASSERT_EQ(FakeAcpi::tables.size(), 1u);
  EXPECT_EQ(Sum(FakeAcpi::tables.begin()->second), 0);
  boot::RemoveBgrt();
  EXPECT_TRUE(FakeAcpi::tables.empty());
  EXPECT_EQ(boot::InstalledBgrt(), nullptr);
}

// An EDID block whose first detailed timing is the preferred one, of width x height.
Bytes Edid(uint32_t width, uint32_t height, size_t size = 128) {
  Bytes block(128, 0);
  // Bit 1 marks the first detailed timing, which starts at byte 54, as the preferred one. Each
  // size is split into a low byte and a high nibble: 2880 is 0xB40, so byte 56 gets 0x40 and byte
  // 58 gets 0xB0.
  block[24] = 0x02;
  block[56] = uint8_t(width);
  block[58] = uint8_t((width >> 8) << 4);
  block[59] = uint8_t(height);
  block[61] = uint8_t((height >> 8) << 4);
  // Cutting the block to 60 bytes keeps the height's low byte at 59 but loses its high bits at 61.
  block.resize(size);
  return block;
}

TEST_F(Logo, TheDisplaysOwnSizeOrOneOfItsShapeIsChosenForTheScaledLogo) {
  SetQuietBoot(2);
  struct Case {
    uint32_t width, height;
    size_t size;
    uint32_t mode_width, mode_height;
  } cases[] = {
      {1280, 800, 128, 1280, 800},    // the native mode exists
      {2880, 1800, 128, 2560, 1600},  // none that size: the last of the same shape
      {1280, 800, 60, 1024, 768},     // a block too short to hold the timing: size unknown
  };
  // The machine is shared by the turns, so each starts in the mode the one before it selected. The
  // last case therefore has to leave 2560 x 1600 to reach 1024 x 768. The EDID is uninstalled
  // every time because it points into this turn's block.
  for (const Case& c : cases) {
    Bytes block = Edid(c.width, c.height, c.size);
    efi::EdidActive edid{uint32_t(block.size()), block.data()};
    m.Install(m.graphics_handle(), efi::kEdidActiveProtocolGuid, &edid);
    boot::SelectLogoGopMode();
    EXPECT_EQ(m.screen_width(), c.mode_width) << c.width << "x" << c.height << " in " << c.size;
    EXPECT_EQ(m.screen_height(), c.mode_height) << c.width << "x" << c.height << " in " << c.size;
    m.Uninstall(m.graphics_handle(), efi::kEdidActiveProtocolGuid, &edid);
  }
}

TEST_F(Logo, TheUnscaledLogoKeepsItsSizeAndLeavesNoTable) {
  SetQuietBoot(1);
  boot::ShowPostScreen();
  boot::LogoRect r = boot::DrawnLogoBounds();
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.left, 590);
  // The screen stays at 800 rows: 800 * 382 / 1000 is 305, and half the logo's 100 rows less is
  // 255.
  EXPECT_EQ(r.top, 800 * 382 / 1000 - 50);
  EXPECT_TRUE(FakeAcpi::tables.empty());
}

TEST_F(Logo, AnImageAtANegativePositionIsClippedNotShifted) {
  Bytes image = SolidBmp(20, 20, 0, 150, 0);
  uint64_t w = 0, h = 0;
  ASSERT_EQ(boot::DrawLogoImage(image.data(), image.size(), boot::LogoAlignment::AtPosition, -10, -10, false,
                                &w, &h),
            EFI_SUCCESS);
  EXPECT_EQ(m.Pixel(0, 0).green, 150);
  EXPECT_EQ(m.Pixel(9, 9).green, 150);
  // Only the lower right 10 x 10 pixels are visible, in columns and rows 0 to 9. An image shifted
  // to the origin would reach 19 and light this pixel too.
  EXPECT_EQ(m.Pixel(10, 10).green, 0);
  // 60 bytes hold the headers and two pixels of an image that needs 54 + 60 * 20 = 1254.
  Bytes damaged(image.begin(), image.begin() + 60);
  EXPECT_EQ(
      boot::DrawLogoImage(damaged.data(), damaged.size(), boot::LogoAlignment::Centre, 0, 0, false, &w, &h),
      EFI_UNSUPPORTED);
}

}  // namespace

namespace {

constexpr efi::Guid kBoardSwitchesGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");

// How many pixels of the hint line's row band (19 rows ending 60 above the bottom) are lit.
int LitHintPixels(const host::Machine& m) {
  int lit = 0;
  // On a screen 768 high these are rows 689 to 707, well below the scaled logo, which ends above
  // row 447. The logo's own green is 0, so it could not be counted anyway.
  for (uint32_t y = m.screen_height() - 60 - 19; y < m.screen_height() - 60; y++)
    for (uint32_t x = 0; x < m.screen_width(); x++) lit += m.Pixel(x, y).green == 152;
  return lit;
}

TEST_F(Logo, TheHintLineShowsBelowTheLogoUnlessTheBoardTurnsItOff) {
  host::InstallHii(m);
  SetQuietBoot(2);
  boot::BootCtx().quiet_boot_active = 2;
  boot::ShowPostScreen();
  EXPECT_GT(LitHintPixels(m), 100);
  // Switches that are missing or too short leave it; byte 7 = 0 blanks it.
  boot::EraseHotKeyLineHook(nullptr, 0);
  EXPECT_GT(LitHintPixels(m), 100);
  // Seven bytes end at index 6. Although all are zero, the switch at byte 7 does not exist and the
  // line must stay.
  m.SetVariable(u"SIBoardItemControl", kBoardSwitchesGuid, Bytes(7, 0));
  boot::EraseHotKeyLineHook(nullptr, 0);
  EXPECT_GT(LitHintPixels(m), 100);
  // Now byte 7 exists and is zero. This step comes last because nothing here draws the line again.
  m.SetVariable(u"SIBoardItemControl", kBoardSwitchesGuid, Bytes(29, 0));
  boot::EraseHotKeyLineHook(nullptr, 0);
  EXPECT_EQ(LitHintPixels(m), 0);
}

}  // namespace

namespace {

// A logo the board cannot show is passed over: nothing drawn, no table, and the power-on screen goes on.
TEST(DamagedLogo, IsPassedOverWithoutATable) {
  Bytes good = SolidBmp(40, 20, 0, 0, 200);
  Bytes huge = good;
  // Bytes 18 to 21 are the width, now 0x7FFFFFFF. It is still positive as a signed number, but
  // three bytes per pixel no longer fit in 32 bits.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
  Bytes no_rows(good.begin(), good.begin() + 60);
  // The table segment announces 0x43 bytes and the data ends after three of them, before any frame
  // header.
  Bytes jpeg_headers_only = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 1, 2, 3};
  // A complete progressive frame header (marker 0xC2) for a 16 x 16 picture of three components,
  // with no scan behind it.
  Bytes progressive = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 8, 0, 16,   0, 16,
                       3,    1,    0x22, 0,    2,    0x11, 1, 3, 0x11, 1};
  for (const Bytes& logo : {huge, no_rows, jpeg_headers_only, progressive, Bytes{'B', 'M'}}) {
    engine::ResetContext();
    boot::ResetBootContext();
    host::Machine m;
    FakeAcpi acpi;
    // This test does not use the Logo fixture, so it has to drop the tables earlier tests left in
    // the static map.
    FakeAcpi::tables.clear();
    m.Install(nullptr, efi::kAcpiTableProtocolGuid, &acpi.protocol);
    m.AddFirmwareVolume(host::BuildFirmwareVolume(
        {{boot::kBoardLogoFileGuid, efi::file_type::kRaw, {{efi::section_type::kRaw, logo}}}}));
    Bytes record(81, 0);
    record[80] = 2;
    m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, record);
    boot::ShowPostScreen();
    EXPECT_TRUE(FakeAcpi::tables.empty());
    // A logo would cover this point: at 1024 x 768 the 40 x 20 picture would fill rows 191 to 394,
    // and a third of the height is row 256.
    EXPECT_EQ(m.Pixel(m.screen_width() / 2, m.screen_height() / 3).red, 0);
    // Reset while this turn's machine still exists, since it is destroyed at the closing brace.
    boot::ResetBootContext();
    engine::ResetContext();
  }
}

// The scaled side follows the exact 40 % of the screen; rounding the box side first loses a row or a column.
TEST(ScaledLogo, TheFreeSideFollowsTheScreenNotTheRoundedBox) {
  struct Case {
    uint32_t w, h;
    int64_t drawn_w, drawn_h;
  };
  // 40 % of 1024 x 768 is 409.6 x 307.2. For 400 x 300 both sides scale by 1.024, giving 409 x
  // 307, whereas a box rounded to 409 first would give only 306 rows. For 250 x 300 the height
  // limits: 250 * 1.024 is 256, but 307 / 300 would give 255.
  for (Case c : {Case{400, 300, 409, 307}, Case{250, 300, 256, 307}, Case{100, 100, 307, 307}}) {
    engine::ResetContext();
    boot::ResetBootContext();
    host::Machine m;
    FakeAcpi acpi;
    m.Install(nullptr, efi::kAcpiTableProtocolGuid, &acpi.protocol);
    m.AddFirmwareVolume(
        host::BuildFirmwareVolume({{boot::kBoardLogoFileGuid,
                                    efi::file_type::kRaw,
                                    {{efi::section_type::kRaw, SolidBmp(c.w, c.h, 0, 0, 200)}}}}));
    Bytes record(81, 0);
    record[80] = 2;
    m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, record);
    boot::ShowPostScreen();
    // The expected sizes hold for this mode only, so the test stops here if another one was
    // chosen.
    ASSERT_EQ(m.screen_width(), 1024u);
    boot::LogoRect r = boot::DrawnLogoBounds();
    EXPECT_EQ(r.right - r.left, c.drawn_w) << c.w << " x " << c.h;
    EXPECT_EQ(r.bottom - r.top, c.drawn_h) << c.w << " x " << c.h;
    boot::ResetBootContext();
    engine::ResetContext();
  }
}

Bytes oem_picture;
int oem_done = 0;
efi::Status OemDone(efi::OemLogoProvider*) {
  oem_done++;
  return EFI_SUCCESS;
}
// Lends the bytes of oem_picture instead of copying them, so the vector must not change while the
// logo is being drawn. The provider's functions get no context pointer for this, hence the
// globals.
efi::Status OemGet(int64_t* x, int64_t* y, const void** bmp) {
  *x = 100;
  *y = 50;
  *bmp = oem_picture.data();
  return EFI_SUCCESS;
}

TEST_F(Logo, TheOemLogoIsDrawnWhereTheProviderSaysAndItIsToldSo) {
  oem_picture = SolidBmp(10, 10, 0, 200, 0);
  oem_done = 0;
  // Without a provider there is nobody to tell, and the counter is still 0 for the check below.
  EXPECT_EQ(boot::ShowOemLogo(), EFI_NOT_FOUND);
  efi::OemLogoProvider provider{};
  provider.Done = efi::kPublished<&OemDone>;
  provider.Get = efi::kPublished<&OemGet>;
  m.Install(nullptr, boot::kOemLogoProviderGuid, &provider);
  EXPECT_EQ(boot::ShowOemLogo(), EFI_SUCCESS);
  EXPECT_EQ(oem_done, 1);
  EXPECT_EQ(m.Pixel(105, 55).green, 200);
  // The picture covers columns 100 to 109, so 111 is past its right edge.
  EXPECT_EQ(m.Pixel(111, 55).green, 0);
  // A picture whose header claims less than its pixels need is refused, and the provider still told.
  oem_picture = SolidBmp(10, 10, 0, 0, 200);
  // Bytes 2 to 5 are the file size, now 60, while ten rows of 32 bytes behind the headers need
  // 374. The new picture is red, so a red of 0 below shows it was not drawn over the green one.
  oem_picture[2] = 60;
  oem_picture[3] = oem_picture[4] = oem_picture[5] = 0;
  EXPECT_EQ(boot::ShowOemLogo(), EFI_SUCCESS);
  EXPECT_EQ(oem_done, 2);
  EXPECT_EQ(m.Pixel(105, 55).red, 0);
}

TEST(LargeScreenHint, IsDrawnAtTheBottomAndPaintedOverWhenTheBoardTurnsTheHintOff) {
  host::Options options;
  options.graphics_modes = {{3840, 2160}};
  options.graphics_start_mode = 0;
  host::Machine m(options);
  boot::ResetBootContext();
  m.AddFirmwareVolume(
      host::BuildFirmwareVolume({{boot::kLargeScreenHintFileGuid,
                                  efi::file_type::kRaw,
                                  {{efi::section_type::kRaw, SolidBmp(200, 20, 255, 255, 255)}}}}));
  EXPECT_EQ(boot::DrawLargeScreenHintHook(nullptr, 0), 0u);
  // The 200 x 20 picture covers columns 1820 to 2019 and rows 2140 to 2159, and this is its
  // middle.
  EXPECT_EQ(m.Pixel(1920, 2150).red, 255) << "centred on the bottom row";
  // The hint stays while the board's switch shows it.
  Bytes switches(29, 1);
  m.SetVariable(u"SIBoardItemControl", kBoardSwitchesGuid, switches);
  EXPECT_EQ(boot::EraseLargeScreenHintHook(nullptr, 0), 0u);
  EXPECT_EQ(m.Pixel(1920, 2150).red, 255);
  // The other bytes stay 1, so byte 7 alone decides.
  switches[7] = 0;
  m.SetVariable(u"SIBoardItemControl", kBoardSwitchesGuid, switches);
  EXPECT_EQ(boot::EraseLargeScreenHintHook(nullptr, 0), 0u);
  EXPECT_EQ(m.Pixel(1920, 2150).red, 0);
  boot::ResetBootContext();
}

// Two badging images from one driver: the first gets a BMP at a position, the second none.
Bytes badge;
efi::Status GetBadge(efi::OemBadging*, uint32_t* instance, uint32_t* format, uint8_t** image, uint64_t* size,
                     uint32_t* attribute, uint64_t* x, uint64_t* y) {
  // The instance number is not advanced here. A caller that asks until EFI_NOT_FOUND has to count
  // it up itself.
  if (*instance > 0) return EFI_NOT_FOUND;
  *format = 0;
  *image = static_cast<uint8_t*>(engine::PoolAlloc(badge.size()));
  // The image is a pool copy of its own, unlike the one OemGet lends, so releasing it leaves badge
  // intact.
  std::memcpy(*image, badge.data(), badge.size());
  *size = badge.size();
  *attribute = uint32_t(boot::LogoAlignment::AtPosition);
  *x = 20;
  *y = 30;
  return EFI_SUCCESS;
}

TEST_F(Logo, BadgingImagesFollowTheLogoAtTheirOwnPlaces) {
  SetQuietBoot(1);
  badge = SolidBmp(8, 8, 0, 180, 0);
  efi::OemBadging badging{};
  badging.GetImage = efi::kPublished<&GetBadge>;
  m.Install(nullptr, efi::kOemBadgingProtocolGuid, &badging);
  boot::ShowPostScreen();
  EXPECT_EQ(m.Pixel(24, 34).green, 180);
  EXPECT_EQ(m.Pixel(640, 300).red, 200) << "the logo is there too";
  // The drawn area spans both.
  boot::LogoRect r = boot::DrawnLogoBounds();
  // The unscaled logo starts at column 590 and row 255, so the left and top edges both come from
  // the badge at 20, 30.
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
}

}  // namespace
