// The board's debug log: a listener on the status code router that writes the text of every debug report to
// the debug console (port 0xE9) and the first serial port, where the VM tests read it.
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/debuglog/report_text.h"

namespace {

constexpr uint16_t kDebugConsolePort = 0xE9;
constexpr uint16_t kSerialData = 0x3F8, kSerialLineStatus = 0x3FD;
constexpr uint8_t kTransmitterEmpty = 0x20;
constexpr int kSerialWaitLimit = 100000;  // polls; the port may be absent and never become empty
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxRecord = 4096;

void SerialWrite(char c) {
  platform::Hardware& hw = platform::Hw();
  for (int i = 0; i < kSerialWaitLimit && !(hw.In8(kSerialLineStatus) & kTransmitterEmpty); i++) {
  }
  hw.Out8(kSerialData, uint8_t(c));
}

void Emit(const char* text, size_t length) {
  platform::Hardware& hw = platform::Hw();
  for (size_t i = 0; i < length; i++) {
    hw.Out8(kDebugConsolePort, uint8_t(text[i]));
    if (text[i] == '\n') SerialWrite('\r');
    SerialWrite(text[i]);
  }
}

// Registered at TPL_HIGH_LEVEL, so the router calls it at once, while the reporter's text is still there.
efi::Status OnReport(uint32_t type, uint32_t value, uint32_t instance, const efi::Guid* caller,
                     const efi::StatusCodeData* data) {
  if (!data) return EFI_SUCCESS;
  platform::ByteReader header(data, sizeof(efi::StatusCodeData));
  size_t record_size = size_t(header.U16()) + header.U16();
  if (record_size > kMaxRecord) return EFI_SUCCESS;
  board::StringReport report;
  if (!board::ParseDebugStringReport(type, {reinterpret_cast<const uint8_t*>(data), record_size}, report))
    return EFI_SUCCESS;
  static char line[kMaxLine];  // the router does not nest reports to one listener at high level
  Emit(line, board::CopyReportText(report, line, sizeof line));
  return EFI_SUCCESS;
}

}  // namespace

namespace board {
efi::Status StartDebugLog(efi::Handle image, efi::SystemTable* table) {
  auto* router = board::LocateProtocol<efi::StatusCodeRouter>(efi::kStatusCodeRouterProtocolGuid);
  if (!router) {
    board::Log("debuglog: no status code router\n");
    return EFI_NOT_FOUND;
  }
  efi::Status s = router->Register(&efi::EfiEntry<&OnReport>::Call, efi::kTplHighLevel);
  board::Log("debuglog: listening (status %llx)\n", (unsigned long long)s);
  return s;
}
}  // namespace board
