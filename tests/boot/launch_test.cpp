// Launches that need more than a path: a USB short-form path that names a device by its ids and class, and
// the shell watch that stands while a started image runs.
#include "boot/launch/launch.h"

#include <gtest/gtest.h>

#include <vector>

#include "boot/context.h"
#include "boot/launch/shell_watch.h"
#include "boot/launch/usb_boot.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/usb_io.h"
#include "tests/host/machine.h"
#include "tests/host/volume.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A USB device with the given ids and class; its descriptor is all this test asks of it.
struct UsbDevice {
  efi::UsbIo io{};
  uint8_t descriptor[efi::usb::kDeviceDescriptorSize] = {};
  static inline UsbDevice* devices[2] = {};
  static efi::Status Descriptor(efi::UsbIo* io, void* out) {
    for (UsbDevice* d : devices)
      if (d && &d->io == io) std::memcpy(out, d->descriptor, sizeof(d->descriptor));
    return EFI_SUCCESS;
  }
  UsbDevice(uint16_t vendor, uint16_t product, uint8_t device_class) {
    io.GetDeviceDescriptor = efi::kPublished<&Descriptor>;
    descriptor[efi::usb::kDeviceClassAt] = device_class;
    std::memcpy(descriptor + efi::usb::kVendorAt, &vendor, 2);
    std::memcpy(descriptor + efi::usb::kProductAt, &product, 2);
  }
};

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
  }
  void TearDown() override {
    boot::CloseShellWatch();
    boot::ResetBootContext();
    engine::ResetContext();
  }
  // A USB device whose disk a file system driver opened; the file system holds the removable-media file
  // when `bootable`.
  efi::Handle AddUsbDisk(UsbDevice& device, uint8_t port, bool bootable, int* runs) {
    efi::Handle usb = m.AddDevice(host::DevicePathOf({host::PciNode(0, 0x14), host::UsbNode(port)}));
    m.Install(usb, efi::kUsbIoProtocolGuid, &device.io);
    m.Install(usb, efi::kDiskIoProtocolGuid, &disk_io);
    host::Volume& volume = m.AddVolume({.label = "STICK", .device_path = host::UsbStickPath(port)});
    opens.push_back({usb, volume.handle()});
    if (bootable) {
      Bytes file = host::UsbStickPath(port);
      file.resize(file.size() - 4);
      Bytes node = host::FilePathNode(u"\\EFI\\BOOT\\BOOTX64.EFI");
      file.insert(file.end(), node.begin(), node.end());
      file.insert(file.end(), {0x7F, 0xFF, 4, 0});
      m.RegisterImage(file, [runs](efi::Handle, efi::SystemTable*) {
        ++*runs;
        return EFI_SUCCESS;
      });
    }
    return volume.handle();
  }
  // The file system driver's opens of each disk, made from inside the machine.
  void OpenDisks() {
    for (auto [usb, controller] : opens) {
      void* interface = nullptr;
      EXPECT_EQ(
          platform::Boot().OpenProtocol(usb, &efi::kDiskIoProtocolGuid, &interface, platform::Sys().image,
                                        controller, efi::open_protocol::kByDriver),
          EFI_SUCCESS);
    }
  }
  host::Machine m;
  uint8_t disk_io = 0;
  std::vector<std::pair<efi::Handle, efi::Handle>> opens;
};

TEST_F(Launch, AUsbClassPathBootsTheFirstMatchingDeviceThatHoldsTheRemovableMediaFile) {
  constexpr uint8_t kMassStorage = 8, kHid = 3;
  UsbDevice keyboard(0x1234, 1, kHid), stick(0x5678, 2, kMassStorage);
  UsbDevice::devices[0] = &keyboard;
  UsbDevice::devices[1] = &stick;
  int keyboard_runs = 0, stick_runs = 0;
  AddUsbDisk(keyboard, 1, true, &keyboard_runs);
  AddUsbDisk(stick, 2, true, &stick_runs);
  // Any vendor and product, mass storage, any subclass and protocol.
  const Bytes usb_class{3, 15, 11, 0, 0xFF, 0xFF, 0xFF, 0xFF, kMassStorage, 0xFF, 0xFF, 0x7F, 0xFF, 4, 0};
  const Bytes other_class{3, 15, 11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0E, 0xFF, 0xFF, 0x7F, 0xFF, 4, 0};
  efi::Status booted = EFI_SUCCESS, none = EFI_SUCCESS;
  host::Outcome outcome = m.Run([&] {
    OpenDisks();
    booted =
        boot::LaunchDevicePath(reinterpret_cast<const efi::DevicePath*>(usb_class.data()), nullptr, 0, true);
    none = boot::LaunchDevicePath(reinterpret_cast<const efi::DevicePath*>(other_class.data()), nullptr, 0,
                                  true);
    return EFI_SUCCESS;
  });
  UsbDevice::devices[0] = UsbDevice::devices[1] = nullptr;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(booted, EFI_SUCCESS);
  EXPECT_EQ(stick_runs, 1);
  EXPECT_EQ(keyboard_runs, 0);
  EXPECT_EQ(none, EFI_NOT_FOUND);
}

// A machine without any USB device: the look-up of USB I/O handles fails and frees nothing it never got.
TEST_F(Launch, AUsbShortFormPathOnAMachineWithoutUsbDevicesFindsNoHandle) {
  const Bytes usb_class{3, 15, 11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0x7F, 0xFF, 4, 0};
  const Bytes usb_wwid{3, 16, 10, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 0x7F, 0xFF, 4, 0};
  efi::Handle by_class = &disk_io, by_wwid = &disk_io;
  efi::Status launched = EFI_SUCCESS;
  host::Outcome outcome = m.Run([&] {
    by_class =
        boot::FindUsbBootHandle(reinterpret_cast<const efi::DevicePath*>(usb_class.data()), usb_class.size());
    by_wwid =
        boot::FindUsbBootHandle(reinterpret_cast<const efi::DevicePath*>(usb_wwid.data()), usb_wwid.size());
    launched =
        boot::LaunchDevicePath(reinterpret_cast<const efi::DevicePath*>(usb_class.data()), nullptr, 0, true);
    return EFI_SUCCESS;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(by_class, nullptr);
  EXPECT_EQ(by_wwid, nullptr);
  EXPECT_EQ(launched, EFI_NOT_FOUND);
}

// The watch stands while the image runs; a shell that the image starts ends it.
TEST_F(Launch, AShellStartedByTheImageEndsTheShellWatch) {
  Bytes path = host::FilePathNode(u"\\shell.efi");
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  m.AddVolume({.label = "DISK", .device_path = {}});
  bool watched = false, after_shell = true;
  uint8_t shell = 0;
  m.RegisterImage(path, [&](efi::Handle, efi::SystemTable*) {
    watched = boot::ShellWatchOpen();
    m.Install(nullptr, boot::kShellProtocolGuid, &shell);
    after_shell = boot::ShellWatchOpen();
    return EFI_SUCCESS;
  });
  host::Outcome outcome = m.Run([&] {
    return boot::LaunchDevicePath(reinterpret_cast<const efi::DevicePath*>(path.data()), nullptr, 0, true);
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_TRUE(watched);
  EXPECT_FALSE(after_shell);
  EXPECT_FALSE(boot::ShellWatchOpen());
}

// The file systems one by one: each one's path to the file, then the end.
TEST_F(Launch, NextFileSystemPathWalksEachFileSystemOnce) {
  m.AddVolume({.label = "ONE", .device_path = host::UsbStickPath(1)});
  m.AddVolume({.label = "TWO", .device_path = host::UsbStickPath(2)});
  std::vector<int64_t> indexes;
  size_t paths = 0;
  m.Run([&] {
    int64_t index = 0;
    for (int i = 0; i < 3; i++) {
      efi::DevicePath* path = boot::NextFileSystemPath(&index, boot::kRemovableMediaFile);
      paths += path != nullptr;
      engine::FreePool(path);
      indexes.push_back(index);
    }
    return EFI_SUCCESS;
  });
  EXPECT_EQ(paths, 2u);
  EXPECT_EQ(indexes, (std::vector<int64_t>{1, 2, -1}));
}

}  // namespace
