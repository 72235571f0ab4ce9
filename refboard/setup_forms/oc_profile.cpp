#include "refboard/setup_forms/oc_profile.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/board_setup.h"
#include "platform/uefi/function.h"
#include "refboard/board_forms.h"

namespace board_forms {
namespace {

constexpr uint32_t kFamilyLeaf = 1, kFamilyMask = 0x0FFF0FF0;
constexpr uint32_t kChecksumPolynomial = 0xEDB88320, kChecksumSeed = 0xFFFFFFFF;
constexpr uint32_t kExport = 1, kImport = 0;
constexpr size_t kSettingsSize = store_oc_setup::kSize;

uint8_t exported[kProfileHeaderSize + kSettingsSize];

void Put16(std::span<uint8_t> out, size_t at, uint16_t v) {
  out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::span<uint8_t> out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
}

// The setup's working copy of the overclocking settings: what the pages show and a save writes.
std::span<uint8_t> CachedSettings() {
  efi::BoardSetupInterface* setup = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr,
                                                   reinterpret_cast<void**>(&setup))) ||
      !setup)
    return {};
  void* data = nullptr;
  uint64_t size = 0;
  efi::Guid guid = store_oc_setup::kGuid;
  if (efi::IsError(setup->FindVariableByName(store_oc_setup::kName, &guid, &data, &size)) || !data ||
      size != kSettingsSize)
    return {};
  return {static_cast<uint8_t*>(data), size_t(size)};
}

void Log(const char* text) { platform::DebugConsoleWrite(text); }

}  // namespace

uint32_t ProfileChecksum(std::span<const uint8_t> bytes) {
  uint32_t crc = kChecksumSeed;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >> 1) ^ kChecksumPolynomial : crc >> 1;
  }
  return ~crc;
}

uint32_t ProcessorFamily() { return platform::Hw().Cpuid(kFamilyLeaf, 0).eax & kFamilyMask; }

void EncodeProfile(std::span<const uint8_t> settings, uint32_t family, std::span<uint8_t> out) {
  if (out.size() != kProfileHeaderSize + settings.size()) return;
  Put32(out, kMarkAt, kProfileMark);
  Put16(out, kFormatAt, kProfileFormat);
  Put16(out, kSettingsSizeAt, uint16_t(settings.size()));
  Put32(out, kBoardAt, kBoardId);
  Put32(out, kFamilyAt, family);
  Put32(out, kChecksumAt, ProfileChecksum(settings));
  std::memcpy(out.data() + kProfileHeaderSize, settings.data(), settings.size());
}

ProfileCheck CheckProfile(std::span<const uint8_t> file, size_t settings_size, uint32_t family) {
  platform::ByteReader r(file);
  // A file of any other length is not one of ours, or not whole.
  if (file.size() != kProfileHeaderSize + settings_size || r.PeekAt<uint32_t>(kMarkAt) != kProfileMark ||
      r.PeekAt<uint16_t>(kFormatAt) != kProfileFormat ||
      r.PeekAt<uint16_t>(kSettingsSizeAt) != settings_size ||
      r.PeekAt<uint32_t>(kChecksumAt) != ProfileChecksum(file.subspan(kProfileHeaderSize)))
    return ProfileCheck::kDamaged;
  if (r.PeekAt<uint32_t>(kBoardAt) != kBoardId) return ProfileCheck::kOtherPlatform;
  if (r.PeekAt<uint32_t>(kFamilyAt) != family) return ProfileCheck::kOtherCpuFamily;
  return ProfileCheck::kOk;
}

int64_t ProfileCallback(uint32_t mode, uint64_t* size, void** buffer) {
  if (!size || !buffer) return int64_t(ProfileCheck::kDamaged);
  std::span<uint8_t> settings = CachedSettings();
  if (settings.empty()) {
    Log("board-forms: no overclocking settings to profile\n");
    return int64_t(ProfileCheck::kFailed);
  }
  if (mode == kExport) {
    EncodeProfile(settings, ProcessorFamily(), exported);
    *buffer = exported;
    *size = sizeof exported;
    Log("board-forms: profile exported\n");
    return int64_t(ProfileCheck::kOk);
  }
  if (mode != kImport || !*buffer) return int64_t(ProfileCheck::kDamaged);
  std::span<const uint8_t> file(static_cast<const uint8_t*>(*buffer), size_t(*size));
  ProfileCheck check = CheckProfile(file, settings.size(), ProcessorFamily());
  if (check == ProfileCheck::kOk) {
    std::memcpy(settings.data(), file.data() + kProfileHeaderSize, settings.size());
    Log("board-forms: profile imported\n");
  } else {
    Log("board-forms: profile refused\n");
  }
  return int64_t(check);
}

void OpenProfileScreen() {
  efi::BoardSetupInterface* setup = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr,
                                                   reinterpret_cast<void**>(&setup))) ||
      !setup) {
    Log("board-forms: no setup interface for the profile page\n");
    return;
  }
  efi::Status status =
      setup->ShowOcProfileScreen(reinterpret_cast<void*>(efi::kPublished<&ProfileCallback>.pointer));
  Log(efi::IsError(status) ? "board-forms: profile page refused\n" : "board-forms: profile page closed\n");
}

}  // namespace board_forms
