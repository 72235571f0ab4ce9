// The debug log on the host machine: a listener registered with the status code router writes each debug
// string report to the debug console port and the serial port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uefi/status_code_router.h"
#include "refboard/common/modules.h"
#include "tests/host/machine.h"

namespace {

constexpr uint16_t kDebugConsolePort = 0xE9, kSerialData = 0x3F8;

efi::StatusCodeListener listener;
efi::Tpl listener_tpl;

efi::Status Register(efi::StatusCodeListener l, efi::Tpl tpl) {
  listener = l;
  listener_tpl = tpl;
  return EFI_SUCCESS;
}
efi::Status Unregister(efi::StatusCodeListener) { return EFI_SUCCESS; }
efi::StatusCodeRouter router{.Register = efi::kPublished<&Register>,
                             .Unregister = efi::kPublished<&Unregister>};

struct StringRecord {
  efi::StatusCodeData header;
  efi::StatusCodeStringType type;
  const void* text;
  uint64_t reserved;
};

std::string Written(host::Machine& m, uint16_t port) {
  std::vector<uint8_t> bytes = m.hardware().WritesTo(port);
  return {bytes.begin(), bytes.end()};
}

TEST(DebugLog, WritesDebugStringReportsToBothPorts) {
  host::Machine m;
  m.Install(nullptr, efi::kStatusCodeRouterProtocolGuid, &router);
  ASSERT_EQ(m.Run([&] { return board::StartDebugLog(m.driver_image(), m.table()); }).status, EFI_SUCCESS);
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener_tpl, efi::kTplHighLevel);  // called at once, while the reporter's text still exists
  m.hardware().ClearPortWrites();

  const char text[] = "SetupCore: entry\n";
  StringRecord record{
      {20, 20, efi::kStatusCodeDataTypeStringGuid}, efi::StatusCodeStringType::kAscii, text, 0};
  EXPECT_EQ(listener(efi::status_code_type::kDebugCode, 0x03000000, 0, nullptr, &record.header), EFI_SUCCESS);
  EXPECT_EQ(Written(m, kDebugConsolePort), "SetupCore: entry\n");
  EXPECT_EQ(Written(m, kSerialData), "SetupCore: entry\r\n");

  // Progress codes, reports without data and other records print nothing.
  m.hardware().ClearPortWrites();
  EXPECT_EQ(listener(efi::status_code_type::kProgressCode, 0x03050007, 0, nullptr, &record.header),
            EFI_SUCCESS);
  EXPECT_EQ(listener(efi::status_code_type::kDebugCode, 0x03000000, 0, nullptr, nullptr), EFI_SUCCESS);
  record.header.type = efi::kStatusCodeDataTypeDebugGuid;
  EXPECT_EQ(listener(efi::status_code_type::kDebugCode, 0x03000000, 0, nullptr, &record.header), EFI_SUCCESS);
  record.header.type = efi::kStatusCodeDataTypeStringGuid;
  record.header.size = 0xFFFF;  // a record larger than any real one
  EXPECT_EQ(listener(efi::status_code_type::kDebugCode, 0x03000000, 0, nullptr, &record.header), EFI_SUCCESS);
  EXPECT_EQ(Written(m, kDebugConsolePort), "");
}

TEST(DebugLog, WithoutARouterTheModuleFails) {
  host::Machine m;
  EXPECT_EQ(m.Run([&] { return board::StartDebugLog(m.driver_image(), m.table()); }).status, EFI_NOT_FOUND);
}

}  // namespace
