// The board's modules started on the host machine, as the firmware starts them. Each module keeps its state
// in its image, so each is started once per test program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/uefi/console_control.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/key_code.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/usb_io.h"
#include "refboard/common/modules.h"
#include "tests/host/machine.h"

namespace {

template <class T>
T* Locate(const efi::Guid& guid) {
  // The lookup goes to the current host::Machine, so one has to exist. A failed lookup gives null,
  // which the tests assert on before use.
  void* p = nullptr;
  return efi::IsError(host::Machine::Current().boot()->LocateProtocol(&guid, nullptr, &p))
             ? nullptr
             : static_cast<T*>(p);
}

TEST(BoardModules, KeyCodeReadsTheConsoleAndHonoursTheInputLock) {
  host::Machine m;
  ASSERT_EQ(m.Run([&] { return board::StartConsoleControl(m.driver_image(), m.table()); }).status,
            EFI_SUCCESS);
  ASSERT_EQ(m.Run([&] { return board::StartKeyCode(m.driver_image(), m.table()); }).status, EFI_SUCCESS);
  auto* keys =
      static_cast<efi::KeyCodeProtocol*>(m.Protocol(m.console_in_handle(), efi::kKeyCodeProtocolGuid));
  auto* control = Locate<efi::ConsoleControl>(efi::kConsoleControlProtocolGuid);
  ASSERT_TRUE(keys && control);
  EXPECT_NE(keys->wait_for_key, nullptr);

  efi::ScreenMode mode = efi::ScreenMode::kGraphics;
  // The outputs start at the opposite of what is expected, so a field that GetMode left alone
  // would fail the checks below.
  bool graphics = false, locked = true;
  ASSERT_EQ(control->GetMode(control, &mode, &graphics, &locked), EFI_SUCCESS);
  EXPECT_EQ(mode, efi::ScreenMode::kText);
  EXPECT_TRUE(graphics);
  EXPECT_FALSE(locked);
  ASSERT_EQ(control->SetMode(control, efi::ScreenMode::kGraphics), EFI_SUCCESS);
  // The two flags are optional and may be null. The mode pointer is not, as the refused call below
  // shows.
  ASSERT_EQ(control->GetMode(control, &mode, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(mode, efi::ScreenMode::kGraphics);
  EXPECT_EQ(control->SetMode(control, efi::ScreenMode(2)), EFI_INVALID_PARAMETER);
  EXPECT_EQ(control->GetMode(control, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);

  efi::KeyCodeRecord record;
  // The fill makes a field that ReadKey forgot visible: physical_key has to be written as 0, not
  // left at the pattern.
  std::memset(&record, 0xAA, sizeof record);
  m.PressKey(efi::scan::kF2, 0, efi::shift_state::kValid | efi::shift_state::kLeftShift);
  ASSERT_EQ(keys->ReadKey(keys, &record), EFI_SUCCESS);
  EXPECT_EQ(record.key.scan_code, efi::scan::kF2);
  EXPECT_EQ(record.shift_state, efi::shift_state::kValid | efi::shift_state::kLeftShift);
  EXPECT_EQ(record.physical_key, 0u);
  EXPECT_TRUE(efi::IsError(keys->ReadKey(keys, &record)));  // nothing waiting

  // While console input is locked, keys are taken and dropped.
  ASSERT_EQ(control->LockStdIn(control, u"update"), EFI_SUCCESS);
  ASSERT_EQ(control->GetMode(control, &mode, nullptr, &locked), EFI_SUCCESS);
  EXPECT_TRUE(locked);
  m.PressKey(efi::scan::kNull, u'x');
  // The 'x' is taken out of the queue although the call reports nothing ready. That is why the
  // first key read after the unlock is 'y'.
  EXPECT_EQ(keys->ReadKey(keys, &record), EFI_NOT_READY);
  // LockStdIn works as a toggle: while locked, a different password is denied and the lock stays,
  // and the same password given again unlocks.
  EXPECT_EQ(control->LockStdIn(control, u"other"), EFI_ACCESS_DENIED);
  ASSERT_EQ(control->LockStdIn(control, u"update"), EFI_SUCCESS);
  m.PressKey(efi::scan::kNull, u'y');
  ASSERT_EQ(keys->ReadKey(keys, &record), EFI_SUCCESS);
  EXPECT_EQ(record.key.unicode_char, u'y');
}

// Returns the mode information by value. QueryMode hands out a pool buffer that the caller must
// free, so it is copied first and then released. After a failed query the result is all zeros,
// which also fails the caller's comparison.
efi::GraphicsOutputModeInformation Query(efi::GraphicsOutput* gop, uint32_t mode) {
  uint64_t size = 0;
  efi::GraphicsOutputModeInformation* info = nullptr;
  EXPECT_EQ(gop->QueryMode(gop, mode, &size, &info), EFI_SUCCESS);
  efi::GraphicsOutputModeInformation copy = info ? *info : efi::GraphicsOutputModeInformation{};
  if (info) efi::Ignore(host::Machine::Current().boot()->FreePool(info));
  return copy;
}

TEST(BoardModules, DisplayPutsTheDesignModeFirstOnTheSameHandle) {
  host::Options options;
  // Entries 1 and 2 are the pair to be swapped. The start mode, 3, lies outside the pair, so it
  // has the same number before and after.
  options.graphics_modes = {{800, 600}, {1024, 600}, {1024, 768}, {1280, 800}};
  options.graphics_start_mode = 3;
  host::Machine m(options);
  auto* stock =
      static_cast<efi::GraphicsOutput*>(m.Protocol(m.graphics_handle(), efi::kGraphicsOutputProtocolGuid));
  ASSERT_EQ(m.Run([&] { return board::StartDisplay(m.driver_image(), m.table()); }).status, EFI_SUCCESS);
  auto* gop =
      static_cast<efi::GraphicsOutput*>(m.Protocol(m.graphics_handle(), efi::kGraphicsOutputProtocolGuid));
  // The stock pointer was fetched before the module started. A different pointer on the same
  // handle means the module put its own protocol there, and keeping both lets the test compare the
  // two numberings.
  ASSERT_NE(gop, stock);
  EXPECT_EQ(gop->mode->max_mode, 4u);
  EXPECT_EQ(gop->mode->mode, 3u);
  EXPECT_EQ(Query(gop, 1).vertical_resolution, 768u);
  EXPECT_EQ(Query(gop, 2).vertical_resolution, 600u);
  EXPECT_EQ(Query(gop, 0).horizontal_resolution, 800u);

  // Presented mode 1 is entry 2 of the stock list, 1024 x 768. The module's protocol therefore
  // reports mode 1, while the stock one underneath reports 2.
  ASSERT_EQ(m.Run([&] { return gop->SetMode(gop, 1); }).status, EFI_SUCCESS);
  EXPECT_EQ(m.screen_width(), 1024u);
  EXPECT_EQ(m.screen_height(), 768u);
  EXPECT_EQ(gop->mode->mode, 1u);
  EXPECT_EQ(gop->mode->info->vertical_resolution, 768u);
  EXPECT_EQ(stock->mode->mode, 2u);

  // The pixel's bytes are blue, green, red and reserved, so this is full red. The fill covers one
  // pixel at column 10, row 20.
  efi::BltPixel red{0, 0, 255, 0};
  ASSERT_EQ(
      m.Run([&] { return gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 10, 20, 1, 1, 0); }).status,
      EFI_SUCCESS);
  EXPECT_EQ(m.Pixel(10, 20).red, 255);
  // Four modes are numbered 0 to 3, so 4 is the first number out of range.
  EXPECT_EQ(gop->SetMode(gop, 4), EFI_UNSUPPORTED);
}

// A USB tablet as the host controller presents it: descriptors, and the transfer callback kept for the test.
struct FakeTablet {
  efi::UsbIo io;
  efi::UsbTransferCallback callback = nullptr;
  void* context = nullptr;
  uint8_t endpoint = 0;
};
// The functions below are plain functions with no pointer to the test, so what the module passes
// to StartTransfer is kept in this one object, where Report finds it.
FakeTablet tablet;

efi::Status GetInterface(efi::UsbIo*, void* descriptor) {
  // Class 3 is HID. Subclass 0 and protocol 0 mean no boot protocol, which sets the tablet apart
  // from a boot mouse with 1 and 2.
  const uint8_t hid_without_boot_protocol[] = {9, 4, 0, 0, 1, 3, 0, 0, 0};
  std::memcpy(descriptor, hid_without_boot_protocol, sizeof hid_without_boot_protocol);
  return EFI_SUCCESS;
}
efi::Status GetEndpoint(efi::UsbIo*, uint8_t index, void* descriptor) {
  // Address 0x81 is endpoint 1 with the IN direction bit, attribute 0x03 is interrupt, and the
  // packet size is 8 bytes. The interface descriptor announces a single endpoint, so index 0 is
  // the one that answers.
  const uint8_t interrupt_in[] = {7, 5, 0x81, 0x03, 8, 0, 10};
  if (index != 0) return EFI_NOT_FOUND;
  std::memcpy(descriptor, interrupt_in, sizeof interrupt_in);
  return EFI_SUCCESS;
}
efi::Status StartTransfer(efi::UsbIo*, uint8_t endpoint, bool is_new, uint64_t interval, uint64_t length,
                          efi::UsbTransferCallback callback, void* context) {
  // No transfer runs here. The callback and its context are kept, and a report reaches the module
  // when the test calls Report.
  tablet.endpoint = endpoint;
  tablet.callback = callback;
  tablet.context = context;
  return EFI_SUCCESS;
}

void Report(uint8_t buttons, uint16_t x, uint16_t y) {
  // Coordinates go low byte first: 0x4000 becomes 0x00, 0x40. The last byte is the wheel, at rest.
  uint8_t bytes[] = {buttons, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), 0};
  // A failed ASSERT leaves this helper, not the test that called it, but it does prevent a call
  // through a null callback.
  ASSERT_NE(tablet.callback, nullptr);
  efi::BootServices* bs = host::Machine::Current().boot();
  efi::Tpl old = bs->RaiseTPL(efi::kTplNotify);  // where the host controller's poll calls it
  efi::Ignore(tablet.callback(bytes, sizeof bytes, tablet.context, 0));
  bs->RestoreTPL(old);
}

TEST(BoardModules, PointerReadsATabletThatArrivesLater) {
  host::Machine m;  // 1280 x 800 at start
  ASSERT_EQ(m.Run([&] { return board::StartPointer(m.driver_image(), m.table()); }).status, EFI_SUCCESS);
  auto* pointer = Locate<efi::PointerProtocol>(efi::kPointerProtocolGuid);
  ASSERT_NE(pointer, nullptr);

  tablet.io.GetInterfaceDescriptor = efi::kPublished<&GetInterface>;
  tablet.io.GetEndpointDescriptor = efi::kPublished<&GetEndpoint>;
  tablet.io.AsyncInterruptTransfer = efi::kPublished<&StartTransfer>;
  // The tablet appears after the module has started, so it has to be found through a notification.
  // Advancing the machine's time lets that run.
  m.Install(nullptr, efi::kUsbIoProtocolGuid, &tablet.io);
  m.Advance(1000);
  ASSERT_NE(tablet.callback, nullptr) << "the arrival notification did not start the transfer";
  EXPECT_EQ(tablet.endpoint, 0x81);

  int32_t x = -1, y = -1;
  uint32_t buttons = 99;
  efi::PointerEvent event;
  // One poll: Sample comes before the two reads, and EFI_TRY leaves with the first failing status.
  // The results land in the variables above.
  auto read = [&] {
    return m.Run([&] {
      EFI_TRY(pointer->Sample(pointer, nullptr));
      EFI_TRY(pointer->ReadPosition(pointer, &x, &y, &buttons));
      return pointer->ReadEvent(pointer, &event);
    });
  };
  // 0x4000 is half of the tablet's range and 0x2000 a quarter, so 1280 gives x = 640 and 800 gives
  // y = 200.
  Report(0, 0x4000, 0x2000);  // without an area of the caller's: the current mode, 1280 x 800
  ASSERT_EQ(read().status, EFI_SUCCESS);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(event, efi::PointerEvent::kMove);

  ASSERT_EQ(pointer->SetArea(pointer, 0, 0, 1024, 768), EFI_SUCCESS);
  // The top of the range must land on the last pixel, 1023 and 767, not one past it.
  Report(1, 0x7FFF, 0x7FFF);
  ASSERT_EQ(read().status, EFI_SUCCESS);
  EXPECT_EQ(x, 1023);
  EXPECT_EQ(y, 767);
  EXPECT_EQ(event, efi::PointerEvent::kLeftHeld);
  EXPECT_TRUE(pointer->IsButtonHeld(nullptr, pointer));
  Report(0, 0x7FFF, 0x7FFF);
  ASSERT_EQ(read().status, EFI_SUCCESS);
  EXPECT_EQ(event, efi::PointerEvent::kMove);  // a release reads as a move

  ASSERT_EQ(pointer->Hide(pointer), EFI_SUCCESS);  // switched off around a boot: reports are dropped
  // A right press at the origin would change both event and position, so an unchanged 1023 and a
  // move show that it was dropped.
  Report(2, 0, 0);
  ASSERT_EQ(read().status, EFI_SUCCESS);
  EXPECT_EQ(event, efi::PointerEvent::kMove);
  EXPECT_EQ(x, 1023);
  ASSERT_EQ(pointer->SetInputMask(pointer, efi::pointer_input::kAll), EFI_SUCCESS);
  ASSERT_EQ(pointer->Start(pointer), EFI_SUCCESS);
  // The same report as the dropped one, now taken because the mask is set and Start was called.
  Report(2, 0, 0);
  ASSERT_EQ(read().status, EFI_SUCCESS);
  EXPECT_EQ(event, efi::PointerEvent::kRightHeld);
  EXPECT_EQ(x, 0);
  // An area without width is refused, since no position could lie inside it.
  EXPECT_EQ(pointer->SetArea(pointer, 0, 0, 0, 768), EFI_INVALID_PARAMETER);
  EXPECT_EQ(pointer->ReadPosition(pointer, nullptr, &y, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(pointer->reserved5(pointer), EFI_UNSUPPORTED);
  pointer->Service(nullptr);
}

}  // namespace
