// Pictures by id from the board's image resource protocol, started on the host machine as the firmware
// starts it: the cursors decode at 32 x 32, anything the board lacks gives no picture, and without the
// protocol the cache goes on with none.
#include <gtest/gtest.h>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/image/firmware_image_source.h"
#include "gui/toolkit/render/image.h"
#include "platform/uefi/image_resource.h"
#include "refboard/common/modules.h"
#include "refboard/image_resource/picture_table.h"
#include "tests/host/machine.h"

namespace gui::test {
namespace {

constexpr int32_t kCursorSize = 32;

TEST(PictureSourceTest, CursorsComeFromTheBoard) {
  host::Machine m;
  ASSERT_EQ(m.Run([&] { return board::StartImageResource(m.driver_image(), m.table()); }).status,
            EFI_SUCCESS);
  CFileAccess files(m.boot(), m.driver_image(), {});
  CFirmwareImageSource source(m.boot(), files);
  CImageCache cache(&source);
  EXPECT_EQ(CFirmwareImageSource::OpenPackage(m.boot(), kImagePackageGuid), EFI_SUCCESS);
  for (uint16_t id : {kArrowCursor, kHandCursor}) {
    CImage* image = cache.ById(kImagePackageGuid, id);
    ASSERT_NE(image, nullptr) << id;
    EXPECT_EQ(image->width(), kCursorSize);
    EXPECT_EQ(image->height(), kCursorSize);
  }
  // A series picture the board does not carry, another package, an unknown id.
  EXPECT_TRUE(source.ReadResource(kImagePackageGuid, efi::kSecondSeriesImage + 3).empty());
  EXPECT_TRUE(source.ReadResource(efi::kImageResourceProtocolGuid, kArrowCursor).empty());
  EXPECT_TRUE(source.ReadResource(kImagePackageGuid, 1).empty());
  EXPECT_EQ(CFirmwareImageSource::ClosePackage(m.boot(), kImagePackageGuid), EFI_SUCCESS);
}

TEST(PictureSourceTest, NoProtocolNoPicture) {
  host::Machine m;
  CFileAccess files(m.boot(), m.driver_image(), {});
  CFirmwareImageSource source(m.boot(), files);
  EXPECT_TRUE(source.ReadResource(kImagePackageGuid, kArrowCursor).empty());
  EXPECT_EQ(CFirmwareImageSource::OpenPackage(m.boot(), kImagePackageGuid), EFI_NOT_FOUND);
}

// A protocol that records which entry was asked and with what; every picture is the same 3 bytes.
struct RecordingResources {
  static efi::Status EFIAPI Image(const efi::Guid*, uint64_t id, const void** data, uint64_t* size) {
    calls.push_back({false, id, 0, 0});
    *data = kBytes, *size = sizeof(kBytes);
    return EFI_SUCCESS;
  }
  static efi::Status EFIAPI Series(const efi::Guid*, uint64_t id, uint64_t series, uint64_t index,
                                   const void** data, uint64_t* size) {
    calls.push_back({true, id, series, index});
    *data = kBytes, *size = sizeof(kBytes);
    return EFI_SUCCESS;
  }
  struct Call {
    bool series;
    uint64_t id, series_number, index;
    bool operator==(const Call&) const = default;
  };
  static inline std::vector<Call> calls;
  static constexpr uint8_t kBytes[3] = {1, 2, 3};
  efi::ImageResourceProtocol protocol{};
};

TEST(PictureSourceTest, SeriesIdsAreAskedByTheirIndexInTheirSeries) {
  host::Machine m;
  RecordingResources resources;
  resources.protocol.GetImage.pointer = &RecordingResources::Image;
  resources.protocol.GetSeriesImage.pointer = &RecordingResources::Series;
  m.Install(nullptr, efi::kImageResourceProtocolGuid, &resources.protocol);
  CFileAccess files(m.boot(), m.driver_image(), {});
  CFirmwareImageSource source(m.boot(), files);
  using Call = RecordingResources::Call;
  const Call cases[] = {
      {false, 2384, 0, 0},
      {true, 2385, efi::kImageSeries, 0},
      {true, 2414, efi::kImageSeries, 29},
      {true, 2415, efi::kImageSeries, 0},
      {true, 2444, efi::kImageSeries, 29},
      {false, 2445, 0, 0},
  };
  for (const Call& c : cases) {
    RecordingResources::calls.clear();
    EXPECT_EQ(source.ReadResource(kImagePackageGuid, uint16_t(c.id)).size(), 3u) << c.id;
    ASSERT_EQ(RecordingResources::calls.size(), 1u) << c.id;
    EXPECT_TRUE(RecordingResources::calls[0] == c) << c.id;
  }
}

TEST(PictureSourceTest, TableChecksItsArguments) {
  const uint8_t png[] = {1, 2, 3};
  const board::BoardPicture pictures[] = {{efi::kFirstSeriesImage + 2, png}};
  board::PictureTable table(pictures);
  const void* data = nullptr;
  uint64_t size = 0;
  const efi::Guid& package = efi::kBoardImagePackageGuid;
  EXPECT_EQ(table.FindInSeries(&package, efi::kFirstSeriesImage + 2, efi::kImageSeries, 2, &data, &size),
            EFI_SUCCESS);
  EXPECT_EQ(size, sizeof(png));
  // The index must agree with the id; the series number must be the board's; outputs are required.
  EXPECT_EQ(table.FindInSeries(&package, efi::kFirstSeriesImage + 2, efi::kImageSeries, 3, &data, &size),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(table.FindInSeries(&package, efi::kFirstSeriesImage + 2, 27, 2, &data, &size), EFI_NOT_FOUND);
  EXPECT_EQ(table.Find(&package, efi::kFirstSeriesImage + 2, nullptr, &size), EFI_INVALID_PARAMETER);
  EXPECT_EQ(table.Find(nullptr, efi::kFirstSeriesImage + 2, &data, &size), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace gui::test
