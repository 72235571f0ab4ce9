#include "boot/board/platform_members.h"

#include <cstring>

#include "boot/board/board_setup.h"
#include "boot/board/hook_members.h"
#include "boot/launch/launch.h"
#include "boot/options/boot_options.h"
#include "boot/variables.h"
#include "engine/core/device_paths.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/config_strings.h"
#include "engine/vars/cache.h"
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/board_services.h"
#include "platform/uefi/drive_location.h"
#include "platform/uefi/file.h"
#include "platform/uefi/legacy_bios.h"

namespace boot {

// Our own test keys' digests until a board names its vendor keys; nothing signed for shipping matches them.
const uint8_t kVendorKeyDigests[2][kKeyDigestSize] = {
    {0x6E, 0x34, 0x0B, 0x9C, 0xFF, 0xB3, 0x7A, 0x98, 0x9C, 0xA5, 0x44, 0xE6, 0xBB, 0x78, 0x0A, 0x2C,
     0x78, 0x90, 0x1D, 0x3F, 0xB3, 0x37, 0x38, 0x76, 0x85, 0x11, 0xA3, 0x06, 0x17, 0xAF, 0xA0, 0x1D},
    {0x2C, 0xF2, 0x4D, 0xBA, 0x5F, 0xB0, 0xA3, 0x0E, 0x26, 0xE8, 0x3B, 0x2A, 0xC5, 0xB9, 0xE2, 0x9E,
     0x1B, 0x16, 0x1E, 0x5C, 0x1F, 0xA7, 0x42, 0x5E, 0x73, 0x04, 0x33, 0x62, 0x93, 0x8B, 0x98, 0x24},
};

namespace {

constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr efi::Guid kAcpi20TableGuid = efi::MakeGuid("8868E871-E4F1-11D3-BC22-0080C73C8881");
constexpr efi::Guid kAcpi10TableGuid = efi::MakeGuid("EB9D2D30-2D88-11D3-9A16-0090273FC14D");
constexpr efi::Guid kSmbiosTableGuid = efi::MakeGuid("EB9D2D31-2D88-11D3-9A16-0090273FC14D");
constexpr efi::Guid kImageSecurityDatabaseGuid = efi::MakeGuid("D719B2CB-3D3A-4596-A3BC-DAD00E67656F");
constexpr efi::Guid kSecureVarPresentGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kPcrBitmapGuid = efi::MakeGuid("70FFF0FF-A543-45B9-8BE3-1BDB90412080");
constexpr efi::Guid kDeploymentModeNvGuid = efi::MakeGuid("97E8965F-C761-4F48-B6E4-9FFA9CB2A2D6");
constexpr efi::Guid kVendorKeysNvGuid = efi::MakeGuid("550E42E1-B6FA-4E99-BBD9-1A901F001D7A");
constexpr efi::Guid kCpuSetupStoreGuid = efi::MakeGuid("3A997502-647A-4C82-998E-52EF9486A247");
constexpr efi::Guid kRsa2048SignatureGuid = efi::MakeGuid("3C5766E8-269C-4E34-AA14-ED776E85B3B6");
constexpr efi::Guid kX509SignatureGuid = efi::MakeGuid("A5C059A1-94E4-4AA7-87B5-AB155C2BF072");

// The legacy table copies: the ACPI root pointer, the mark that tells legacy code the tables are there,
// the SMBIOS entry point; all 16-byte aligned.
constexpr uint64_t kTableAlignment = 16;
constexpr uint64_t kAcpiRootPointerSize = 36, kSmbiosEntrySize = 31;
constexpr char kLegacyTableMark[] = "IFE$";  // copied with its terminator: five bytes

// "Setup": the CSM setting in force.
constexpr size_t kCsmPolicyAt = 435;
constexpr uint8_t kCsmEnabled = 1;

// The processor's fixed-range memory types of 0xE0000-0xFFFFF, and SYSCFG's bits that expose them.
constexpr uint32_t kSyscfgMsr = 0xC0010010;
constexpr uint64_t kSyscfgFixedRangeBits = 0xC0000;
constexpr uint32_t kFixedRangeMsrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
constexpr uint64_t kReadWriteDram = 0x1818181818181818;

// The OS boot manager's file under the switch's folder.
constexpr efi::Char16 kOsBootManagerPrefix[] = u"EFI\\";
constexpr efi::Char16 kOsBootManagerFile[] = u"\\Boot\\bootmgfw.efi";

// TPM state: Setup byte n takes policy byte m; the TPM access register reads all ones with no TPM.
constexpr struct {
  uint8_t setup, policy;
} kTpmBytes[] = {{20, 19}, {17, 3},  {9, 4},   {16, 8},  {10, 9},
                 {11, 10}, {12, 11}, {14, 12}, {15, 13}, {19, 14}};
constexpr size_t kTpmAbsentAt = 18, kTpmEnableAt = 40, kTpmPolicyByte25 = 23, kTpmSetupByte25 = 25;
constexpr size_t kPcrBankBitsAt = 28, kPcrBankBits = 5, kPcrFeatureBitsAt = 33, kPcrFeatureBits = 5;
constexpr uint64_t kTpmAccessRegister = 0xFED40000;
constexpr uint8_t kNoTpm = 0xFF;

// Secure Boot keys, in the order of their state bytes.
constexpr struct {
  const efi::Char16* name;
  const efi::Char16* default_name;
  bool image_security;
} kKeys[] = {{u"dbx", u"dbxDefault", true}, {u"dbt", u"dbtDefault", true},  {u"dbr", u"dbrDefault", true},
             {u"db", u"dbDefault", true},   {u"KEK", u"KEKDefault", false}, {u"PK", u"PKDefault", false}};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
enum KeyState : uint8_t {
  kKeyAbsent = 0,
  kKeyPresent = 1,
  kKeyDefault = 2,
  kKeyDefaultAndMore = 3,
  kVendorKey = 4
};
constexpr size_t kSignatureListHeader = 28, kSignatureOwnerSize = 16;
constexpr uint32_t kMinDefaultList = 45, kMinHashedList = 76, kMaxList = 0x20000;
constexpr const efi::Char16* kSecureBootStateNames[] = {u"SetupMode", u"SecureBoot", u"VendorKeys",
                                                        u"AuditMode", u"DeployedMode"};

// PCI: class code word, vendor and device ids; the chipset's own SATA functions.
constexpr uint32_t kPciIdsAt = 0x00, kPciClassAt = 0x0A;
constexpr uint16_t kAhciClass = 0x0106, kNvmeClass = 0x0108;
constexpr uint32_t kChipsetSataIds[] = {0x43B51022, 0x43B61022, 0x43B71022,
                                        0x43B81022, 0x43BD1022, 0x43C81022};
constexpr uint64_t kChipsetDevice = 0, kChipsetFunction = 1;

// The processors whose setup keeps a copy of their variable: family and model bits, package type 2.
constexpr uint32_t kExtendedCpuidLeaf = 0x80000001;
constexpr uint32_t kCopyFamilyMask = 0x0FFF0F00, kCopyFamily = 0x00800F00;
constexpr int kPackageTypeShift = 28;
constexpr uint32_t kCopyPackageType = 2;

struct {
  LegacyRegion region;
  uint64_t saved_fixed_ranges[sizeof(kFixedRangeMsrs) / sizeof(kFixedRangeMsrs[0])] = {};
  uint8_t secure_var_present[kKeyCount] = {};
  struct CpuCopy {
    uint8_t* data = nullptr;  // pool
    size_t size = 0;
    uint8_t taken = 0;
  } cpu_copies[2];
} state;

bool VariableExists(const efi::Char16* name, const efi::Guid& guid) {
  uint64_t size = 0;
  efi::Status status = platform::Runtime().GetVariable(name, &guid, nullptr, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL || status == EFI_SUCCESS;
}

// The cached "Setup" of the session, or null when there is none or it is shorter than `needed`.
uint8_t* CachedSetup(size_t needed) {
  void* found = nullptr;
  uint64_t size = 0;
  if (efi::IsError(FindVariableByName(u"Setup", &kSetupGuid, &found, &size)) || !found || size < needed)
    return nullptr;
  return static_cast<uint8_t*>(found);
}

void ZeroPhysical(uint64_t address, uint64_t size) {
  platform::Hardware& hw = platform::Hw();
  constexpr uint64_t kWord = sizeof(uint32_t);
  for (uint64_t at = address; at < address + size;) {
    uint64_t word = at & ~(kWord - 1);
    uint32_t value = hw.Read32(word);
    uint64_t from = at - word, to = address + size - word < kWord ? address + size - word : kWord;
    for (uint64_t b = from; b < to; b++) value &= ~(uint32_t(0xFF) << (8 * b));
    hw.Write32(word, value);
    at = word + kWord;
  }
}

// One state byte of a Secure Boot key whose bytes are `key`.
uint8_t DefaultState(std::span<const uint8_t> key, const efi::Char16* default_name) {
  OwnedVariable fallback = ReadVariable(default_name, efi::kGlobalVariableGuid);
  if (!fallback.data || !fallback.size) return kKeyPresent;
  platform::ByteReader r(key);
  for (size_t at = 0; r.Fits(at, kSignatureListHeader);) {
    uint32_t list_size = r.PeekAt<uint32_t>(at + sizeof(efi::Guid));
    if (list_size < kMinDefaultList || list_size > kMaxList) break;
    // Only the key's own bytes are compared: a default longer than what is left does not match.
    if (r.Fits(at, fallback.size) && std::memcmp(key.data() + at, fallback.data.get(), fallback.size) == 0)
      return key.size() > fallback.size ? kKeyDefaultAndMore : kKeyDefault;
    if (!r.Fits(at, list_size)) break;
    at += list_size;
  }
  return kKeyPresent;
}

bool IsVendorKey(std::span<const uint8_t> key) {
  auto* hash = platform::LocateProtocol<efi::HashService>(efi::kHashServiceGuid);
  if (!hash) return false;
  platform::ByteReader r(key);
  for (size_t at = 0; r.Fits(at, kSignatureListHeader);) {
    efi::Guid type = r.PeekAt<efi::Guid>(at);
    uint32_t list_size = r.PeekAt<uint32_t>(at + sizeof(efi::Guid));
    uint32_t signature_size = r.PeekAt<uint32_t>(at + sizeof(efi::Guid) + 8);
    if (list_size < kMinHashedList || list_size > kMaxList || !r.Fits(at, list_size)) break;
    if ((type == kRsa2048SignatureGuid || type == kX509SignatureGuid) &&
        signature_size > kSignatureOwnerSize && signature_size <= list_size - kSignatureListHeader) {
      efi::HashDataElement element{key.data() + at + kSignatureListHeader + kSignatureOwnerSize,
                                   signature_size - kSignatureOwnerSize};
      uint8_t digest[kKeyDigestSize] = {};
      if (!efi::IsError(hash->Hash(hash, &efi::kSha256AlgorithmGuid, 1, &element, digest)))
        for (const uint8_t* reference : kVendorKeyDigests)
          if (std::memcmp(digest, reference, kKeyDigestSize) == 0) return true;
    }
    at += list_size;
  }
  return false;
}

// The form browser's copies of the Secure Boot state stores take what storage holds now. The write goes
// the browser callback's road, which a driver takes from inside its callback: allowed for the call, and it
// leaves the cache's variable-written hook alone.
void PublishSecureBootState() {
  engine::forms::DriverCallScope browser_write;
  auto publish = [](const efi::Char16* name, const efi::Guid& guid) {
    OwnedVariable stored = ReadVariable(name, guid);
    if (stored.data)
      efi::Ignore(engine::forms::WriteBrowserStore(stored.size, stored.data.get(), guid, name));
  };
  publish(u"SecureVarPresent", kSecureVarPresentGuid);
  for (const efi::Char16* name : kSecureBootStateNames) publish(name, efi::kGlobalVariableGuid);
  (void)ReadVariable(u"DeploymentModeNv", kDeploymentModeNvGuid);
  (void)ReadVariable(u"VendorKeysNv", kVendorKeysNvGuid);
}

uint64_t CacheCpuVariableCopy(size_t instance) {
  platform::CpuidResult id = platform::Hw().Cpuid(kExtendedCpuidLeaf, 0);
  if ((id.eax & kCopyFamilyMask) != kCopyFamily || (id.ebx >> kPackageTypeShift) != kCopyPackageType)
    return 0;
  auto& copy = state.cpu_copies[instance];
  for (uint32_t v = 0;; v++) {
    engine::SetupVariableRecord* record = engine::GetVariableRecord(v);
    if (!record) return uint64_t(EFI_NOT_FOUND);
    if (record->guid != kCpuSetupStoreGuid) continue;
    size_t size = 0;
    void* data = engine::GetCachedVariableCopy(v, &size);
    if (!data) return uint64_t(EFI_NOT_FOUND);
    efi::Ignore(engine::FreePoolAndClear(&copy.data));
    copy.data = static_cast<uint8_t*>(data);
    copy.size = size;
    copy.taken = 1;
    return 0;
  }
}

}  // namespace

uint64_t CopyLegacyTablesHook(void*, uint64_t) {
  void* root = engine::FindConfigurationTable(kAcpi20TableGuid);
  if (!root) root = engine::FindConfigurationTable(kAcpi10TableGuid);
  if (!root) return uint64_t(EFI_NOT_FOUND);
  auto* service = platform::LocateProtocol<efi::LegacyTableService>(efi::kLegacyTableServiceGuid);
  if (!service || VariableExists(u"Exitflag", efi::kLegacyTableServiceGuid)) return 0;
  efi::LegacyRegionRecord placed{};
  efi::Status status = service->CopyTable(root, kTableAlignment, kAcpiRootPointerSize, &placed);
  if (!efi::IsError(status)) state.region = {placed.address, placed.size};
  status = service->CopyTable(kLegacyTableMark, kTableAlignment, sizeof(kLegacyTableMark), nullptr);
  if (void* smbios = engine::FindConfigurationTable(kSmbiosTableGuid))
    status = service->CopyTable(smbios, kTableAlignment, kSmbiosEntrySize, nullptr);
  return uint64_t(status);
}

void SetLegacyRegionWritable(bool on) {
  platform::Hardware& hw = platform::Hw();
  uint64_t syscfg = hw.ReadMsr(kSyscfgMsr);
  hw.WriteMsr(kSyscfgMsr, syscfg | kSyscfgFixedRangeBits);
  for (size_t i = 0; i < sizeof(kFixedRangeMsrs) / sizeof(kFixedRangeMsrs[0]); i++) {
    if (on) {
      state.saved_fixed_ranges[i] = hw.ReadMsr(kFixedRangeMsrs[i]);
      hw.WriteMsr(kFixedRangeMsrs[i], kReadWriteDram);
    } else {
      hw.WriteMsr(kFixedRangeMsrs[i], state.saved_fixed_ranges[i]);
    }
  }
  hw.WriteMsr(kSyscfgMsr, syscfg);
}

uint64_t ClearLegacyRegionHook(void*, uint64_t) {
  if (!state.region.address) return 0;
  OwnedVariable setup = ReadVariable(u"Setup", kSetupGuid);
  if (setup.size <= kCsmPolicyAt || setup.data.get()[kCsmPolicyAt] != kCsmEnabled) return 0;
  SetLegacyRegionWritable(true);
  ZeroPhysical(state.region.address, state.region.size);
  SetLegacyRegionWritable(false);
  return 0;
}

uint64_t RetryLegacyBootDevicesHook(void*, uint64_t) {
  auto* bios = platform::LocateProtocol<efi::LegacyBios>(efi::kLegacyBiosGuid);
  if (!bios) return 0;
  uint16_t hdd_count = 0, bbs_count = 0;
  void* hdd_info = nullptr;
  efi::BbsTableEntry* bbs = nullptr;
  efi::Ignore(bios->GetBbsInfo(bios, &hdd_count, &hdd_info, &bbs_count, &bbs));
  OwnedVariable current = ReadVariable(u"BootCurrent", efi::kGlobalVariableGuid);
  if (current.size < sizeof(uint16_t)) return 0;
  BootOptionEntry* option = FindBootOption(platform::ByteReader(current.bytes()).PeekAt<uint16_t>(0));
  if (!option || !IsBbsOption(*option) || option->legacy_device_count < 2) return 0;
  efi::Status status = EFI_SUCCESS;
  for (uint16_t d = 1; d < option->legacy_device_count; d++)
    status = bios->LegacyBoot(bios, option->file_path, uint32_t(option->optional_data_size),
                              option->optional_data);
  return uint64_t(status);
}

uint64_t LaunchOsBootManagerHook(void*, uint64_t) {
  auto* sw = platform::LocateProtocol<efi::OsBootManagerSwitch>(efi::kOsBootManagerSwitchGuid);
  if (!sw) return 0;
  efi::OsBootManagerRecord record{};
  if (efi::IsError(sw->Get(&record)) || record.enabled != 1 || !sw->MayReplaceBoot()) return 0;
  // The folder name comes from another module: it must end inside its field.
  size_t folder = 0;
  while (folder < efi::OsBootManagerRecord::kFolderChars && record.folder[folder]) folder++;
  if (folder == efi::OsBootManagerRecord::kFolderChars) return uint64_t(EFI_INVALID_PARAMETER);
  constexpr size_t kPrefix = sizeof(kOsBootManagerPrefix) / sizeof(efi::Char16) - 1;
  constexpr size_t kFile = sizeof(kOsBootManagerFile) / sizeof(efi::Char16);
  efi::Char16 file_name[kPrefix + efi::OsBootManagerRecord::kFolderChars + kFile];
  std::memcpy(file_name, kOsBootManagerPrefix, kPrefix * sizeof(efi::Char16));
  std::memcpy(file_name + kPrefix, record.folder, folder * sizeof(efi::Char16));
  std::memcpy(file_name + kPrefix + folder, kOsBootManagerFile, kFile * sizeof(efi::Char16));

  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kSimpleFileSystemProtocolGuid, nullptr, &count, &handles)))
    return uint64_t(EFI_NOT_FOUND);
  efi::Status status = EFI_NOT_FOUND;
  for (uint64_t i = 0; i < count; i++) {
    efi::BlockIo* block = nullptr;
    efi::SimpleFileSystem* fs = nullptr;
    efi::DevicePath* volume_path = nullptr;
    // Without Block I/O a volume cannot say it is fixed: it is passed over.
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kBlockIoProtocolGuid,
                                                     reinterpret_cast<void**>(&block))) ||
        !block || !block->media || block->media->removable_media ||
        efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kSimpleFileSystemProtocolGuid,
                                                     reinterpret_cast<void**>(&fs))) ||
        efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid,
                                                     reinterpret_cast<void**>(&volume_path))))
      continue;
    efi::FileProtocol* root = nullptr;
    efi::FileProtocol* file = nullptr;
    if (efi::IsError(fs->OpenVolume(fs, &root))) continue;
    status = root->Open(root, &file, file_name, efi::file_mode::kRead, 0);
    efi::Ignore(root->Close(root));
    if (efi::IsError(status)) continue;
    efi::Ignore(file->Close(file));
    engine::PoolPtr<efi::DevicePath> path(AppendFileNode(volume_path, file_name));
    if (!path) continue;
    efi::Handle image = nullptr;
    status = platform::Boot().LoadImage(true, platform::Sys().image, path.get(), nullptr, 0, &image);
    if (efi::IsError(status)) {
      // A refused image may still have a handle; nothing may start it.
      if (image) efi::Ignore(platform::Boot().UnloadImage(image));
      continue;
    }
    efi::Ignore(engine::SignalProtocolNotify(efi::kBeforeOsBootManagerGuid));
    status = platform::Boot().StartImage(image, nullptr, nullptr);
  }
  efi::Ignore(platform::Boot().FreePool(handles));
  return uint64_t(status);
}

uint64_t CopyTpmStateToSetupHook(void*, uint64_t) {
  uint8_t* setup = CachedSetup(kTpmEnableAt + 1);
  if (!setup) return uint64_t(EFI_NOT_FOUND);
  auto* policy = platform::LocateProtocol<efi::TpmPolicy>(efi::kTpmPolicyGuid);
  if (!policy) return 0;
  OwnedVariable pcr = ReadVariable(u"PCRBitmap", kPcrBitmapGuid);
  uint8_t banks = pcr.size ? pcr.data.get()[0] : 0;
  bool tpm_enabled = setup[kTpmEnableAt] != 0;
  auto put = [](size_t at, uint8_t value) {
    efi::Ignore(engine::SetCachedVariableBytes(engine::variable_id::kMainSetup, uint32_t(at), 1, &value));
  };
  for (const auto& b : kTpmBytes) put(b.setup, policy->bytes[b.policy]);
  put(kTpmAbsentAt,
      tpm_enabled && uint8_t(platform::Hw().Read32(kTpmAccessRegister)) == kNoTpm ? uint8_t(1) : uint8_t(0));
  for (size_t bit = 0; bit < kPcrBankBits; bit++) put(kPcrBankBitsAt + bit, uint8_t(banks & (1u << bit)));
  put(kTpmSetupByte25, policy->bytes[kTpmPolicyByte25]);
  for (size_t bit = 0; bit < kPcrFeatureBits; bit++) {
    uint32_t masked = policy->pcr_features & (1u << bit);
    // The last one is stored as 0 or 1, the others as the masked bit.
    put(kPcrFeatureBitsAt + bit, bit + 1 == kPcrFeatureBits ? uint8_t(masked != 0) : uint8_t(masked));
  }
  return 0;
}

uint64_t BuildSecureVarPresentHook(void*, uint64_t) {
  for (size_t k = 0; k < kKeyCount; k++) {
    const efi::Guid& guid = kKeys[k].image_security ? kImageSecurityDatabaseGuid : efi::kGlobalVariableGuid;
    uint64_t size = 0;
    if (platform::Runtime().GetVariable(kKeys[k].name, &guid, nullptr, &size, nullptr) !=
        EFI_BUFFER_TOO_SMALL) {
      state.secure_var_present[k] = kKeyAbsent;
      continue;
    }
    state.secure_var_present[k] = kKeyPresent;
    OwnedVariable key = ReadVariable(kKeys[k].name, guid);
    uint64_t signatures = 0;
    efi::Status status = CountSignatureListEntries(key.data.get(), key.size, &signatures);
    if (efi::IsError(status)) return uint64_t(status);
    state.secure_var_present[k] = DefaultState(key.bytes(), kKeys[k].default_name);
    if (IsVendorKey(key.bytes())) state.secure_var_present[k] = kVendorKey;
  }
  efi::Ignore(WriteVariable(u"SecureVarPresent", kSecureVarPresentGuid, vars::kBootService,
                            state.secure_var_present, sizeof(state.secure_var_present)));
  PublishSecureBootState();
  return 0;
}

uint64_t CacheCpuVariableCopyHook(void*, uint64_t) { return CacheCpuVariableCopy(0); }
uint64_t CacheCpuVariableCopySecondHook(void*, uint64_t) { return CacheCpuVariableCopy(1); }

bool IsAddOnStorageController(const efi::DevicePath* path) {
  if (!path) return false;
  efi::DevicePath* remaining = const_cast<efi::DevicePath*>(path);
  efi::Handle handle = nullptr;
  efi::PciIo* pci = nullptr;
  if (efi::IsError(platform::Boot().LocateDevicePath(&efi::kPciIoProtocolGuid, &remaining, &handle)) ||
      efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kPciIoProtocolGuid,
                                                   reinterpret_cast<void**>(&pci))) ||
      !pci)
    return false;
  uint64_t segment = 0, bus = 0, device = 0, function = 0;
  uint32_t ids = 0;
  uint16_t class_code = 0;
  if (efi::IsError(pci->GetLocation(pci, &segment, &bus, &device, &function)) ||
      efi::IsError(pci->PciRead(pci, efi::kPciWidthUint32, kPciIdsAt, 1, &ids)) ||
      efi::IsError(pci->PciRead(pci, efi::kPciWidthUint16, kPciClassAt, 1, &class_code)))
    return false;
  if (device == kChipsetDevice && function == kChipsetFunction)
    for (uint32_t chipset : kChipsetSataIds)
      if (ids == chipset) return false;
  return class_code == kAhciClass || class_code == kNvmeClass;
}

LegacyRegion CurrentLegacyRegion() { return state.region; }

void ResetPlatformMembers() {
  for (auto& copy : state.cpu_copies) efi::Ignore(engine::FreePoolAndClear(&copy.data));
  state = {};
}

}  // namespace boot
