// The board's small boot application. The loader lists it twice in front of BootOrder (as \BOARD\FIRST.EFI
// and \BOARD\SECOND.EFI), with load options that say which one it is; each start logs the option it was
// started as and its load options, so that the boot order can be read from the log. The one whose load
// options say "last" shuts the machine down; the other returns, and the next option boots. The stock
// firmware's boot manager reads the same BootOrder at the next power-on, before the loader has run: started
// that way (no post interface yet) the application returns at once, so that the loader further on boots.
// Before it shuts down, the last one ends boot services as an operating system's loader would and says
// whether the setup's password record can still be read.
#include <string>

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/uefi/acpi_table.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/post_interface.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"

namespace board {
namespace {

constexpr std::u16string_view kLastOption = u"last";

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return narrow;
}

// The load options as UCS-2 text, without a terminator.
std::u16string LoadOptionsText(const efi::LoadedImage* self) {
  std::u16string text;
  if (!self || !self->load_options) return text;
  const auto* bytes = static_cast<const uint8_t*>(self->load_options);
  for (uint32_t i = 0; i + 1 < self->load_options_size; i += 2) {
    char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (!c) break;
    text += c;
  }
  return text;
}

// Says what the operating system would find of the boot logo: how many BGRT there are, and whether the last
// one is whole (56 bytes summing to 0).
void ReportBgrt() {
  constexpr char kSignature[4] = {'B', 'G', 'R', 'T'};
  constexpr size_t kLengthAt = 4, kStatusAt = 38, kXAt = 48, kYAt = 52, kBgrtSize = 56;
  constexpr uint64_t kMostTables = 256;
  auto* sdt = LocateProtocol<efi::AcpiSdtProtocol>(efi::kAcpiSdtProtocolGuid);
  if (!sdt) return Log("bootapp: no ACPI table walk\n");
  int count = 0;
  bool whole = false;
  uint32_t x = 0, y = 0, status = 0;
  for (uint64_t index = 0; index < kMostTables; index++) {
    const void* table = nullptr;
    uint32_t version = 0;
    uint64_t key = 0;
    if (efi::IsError(sdt->GetAcpiTable(index, &table, &version, &key)) || !table) break;
    if (std::memcmp(table, kSignature, sizeof(kSignature)) != 0) continue;
    count++;
    uint32_t length = platform::ByteReader(table, kLengthAt + 4).PeekAt<uint32_t>(kLengthAt);
    platform::ByteReader r(table, length);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) sum = uint8_t(sum + r.PeekAt<uint8_t>(i));
    whole = length == kBgrtSize && sum == 0;
    status = r.PeekAt<uint8_t>(kStatusAt);
    x = r.PeekAt<uint32_t>(kXAt);
    y = r.PeekAt<uint32_t>(kYAt);
  }
  Log("bootapp: %d BGRT, last %s, status %u, image at %u,%u\n", count, whole ? "whole" : "damaged", status, x,
      y);
}

// Says what the operating system would find of the setup's password record: boot services end here, as an
// OS loader ends them, and then only variables with runtime access can still be read.
void ExitBootServicesAndReportPasswordRecord(efi::Handle image) {
  constexpr efi::Guid kPasswordRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
  constexpr uint64_t kSpareDescriptors = 8;
  constexpr int kTries = 4;
  bool exited = false;
  for (int attempt = 0; attempt < kTries && !exited; attempt++) {
    uint64_t size = 0, key = 0, descriptor_size = 0;
    uint32_t version = 0;
    efi::Ignore(platform::Boot().GetMemoryMap(&size, nullptr, &key, &descriptor_size, &version));
    size += kSpareDescriptors * descriptor_size;
    void* map = nullptr;
    if (efi::IsError(platform::Boot().AllocatePool(efi::MemoryType::LoaderData, size, &map))) break;
    // The map, once read, must not change before the exit: nothing is allocated or freed in between.
    if (!efi::IsError(platform::Boot().GetMemoryMap(&size, static_cast<efi::MemoryDescriptor*>(map), &key,
                                                    &descriptor_size, &version)) &&
        !efi::IsError(platform::Boot().ExitBootServices(image, key))) {
      exited = true;
      break;
    }
    efi::Ignore(platform::Boot().FreePool(map));
  }
  if (!exited) return Log("bootapp: boot services could not be ended\n");
  uint8_t record[128];
  uint64_t size = sizeof(record);
  uint32_t attributes = 0;
  efi::Status status =
      platform::Runtime().GetVariable(u"OrlZulSetup", &kPasswordRecordGuid, &attributes, &size, record);
  Log("bootapp: after boot services the password record is %s\n",
      efi::IsError(status) ? "out of reach" : "readable");
}

}  // namespace

efi::Status RunBootApp(efi::Handle image, efi::SystemTable*) {
  if (!LocateProtocol<void>(efi::kPostInterfaceGuid)) {
    Log("bootapp: started before the setup driver, returning\n");
    return EFI_NOT_STARTED;
  }
  auto* self = HandleProtocol<efi::LoadedImage>(image, efi::kLoadedImageProtocolGuid);
  std::u16string options = LoadOptionsText(self);
  uint16_t current = 0;
  uint64_t size = sizeof(current);
  bool has_current = !efi::IsError(
      platform::Runtime().GetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, nullptr, &size, &current));
  if (has_current)
    Log("bootapp: started as Boot%04X with load options \"%s\"\n", current, Narrow(options).c_str());
  else
    Log("bootapp: started without BootCurrent, load options \"%s\"\n", Narrow(options).c_str());
  ReportBgrt();
  if (options != kLastOption) {
    Log("bootapp: returning\n");
    return EFI_SUCCESS;
  }
  Log("bootapp: last in the order, shutting down\n");
  ExitBootServicesAndReportPasswordRecord(image);
  platform::Runtime().ResetSystem(efi::ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}

}  // namespace board
