// Small services that the board's other modules may publish and that the boot flow's hook members call:
// only the slots we call are declared, each at its fixed offset.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// The board's boot checks, consulted by the boot flow before the setup-key wait: two flags that another
// module sets, a query whose answer may send the machine into setup, and the check itself.
struct BootCheckInterface {
  uint8_t reserved0;
  uint8_t check_requested;  // 1
  uint8_t check_forced;     // 2
  uint8_t reserved3[5];
  Function<Status(uint8_t* enter_setup)> Query;  // 8
  Function<Status()> Reserved16;
  Function<Status()> Reserved24;
  Function<Status()> Run;  // 32
};
static_assert(offsetof(BootCheckInterface, check_requested) == 1);
static_assert(offsetof(BootCheckInterface, Query) == 8);
static_assert(offsetof(BootCheckInterface, Run) == 32);
inline constexpr Guid kBootCheckInterfaceGuid = MakeGuid("3EBBF3E6-455B-4526-8645-AE5DF327FBCD");

// Judges whether the boot checks' query is to be asked.
struct BootCheckValidator {
  Function<Status(BootCheckInterface*)> Validate;  // 0
};
inline constexpr Guid kBootCheckValidatorGuid = MakeGuid("E9B69347-0A01-43BE-99C1-85C0E146D4E0");

// The board's key service: its second slot polls the board's own keys.
struct BoardKeyService {
  Function<Status()> Reserved0;
  Function<Status(BoardKeyService*, uint64_t)> Poll;  // 8
};
static_assert(offsetof(BoardKeyService, Poll) == 8);
inline constexpr Guid kBoardKeyServiceGuid = MakeGuid("C7D5F90C-142D-4378-9CEA-50999C883913");

// Runs board code around a UEFI boot: before the image starts and after it returned.
struct BootBracket {
  Function<Status()> Before;  // 0
  Function<Status()> After;   // 8
};
static_assert(offsetof(BootBracket, After) == 8);
inline constexpr Guid kBootBracketGuid = MakeGuid("A33319B5-8EE1-45E0-8C9F-809F5B0902CC");

// What the OS boot manager switch reports: whether it is on, and the folder under \EFI of the OS boot
// manager to start in place of the chosen option.
#pragma pack(push, 1)
struct OsBootManagerRecord {
  static constexpr size_t kFolderChars = 64;
  uint8_t enabled;
  Char16 folder[kFolderChars];
};
#pragma pack(pop)
static_assert(sizeof(OsBootManagerRecord) == 129);

// The OS boot manager switch; its second slot is the board's check at setup entry.
struct OsBootManagerSwitch {
  Function<Status()> Reserved0;
  Function<Status()> SetupEntryCheck;          // 8
  Function<bool()> MayReplaceBoot;             // 16
  Function<Status(OsBootManagerRecord*)> Get;  // 24
};
static_assert(offsetof(OsBootManagerSwitch, SetupEntryCheck) == 8);
static_assert(offsetof(OsBootManagerSwitch, Get) == 24);
inline constexpr Guid kBeforeOsBootManagerGuid = MakeGuid("3677770F-EFB2-43B2-B8AE-B302E9604882");
inline constexpr Guid kOsBootManagerSwitchGuid = MakeGuid("473A2909-ED0E-4A61-8792-DC3383C8C01A");

// A reset that another module asked for, carried out when the power-on screen starts.
struct ResetRequest {
  uint8_t requested;
  uint8_t type;  // a ResetType; 0 (cold) also stands for "not given"
};
static_assert(sizeof(ResetRequest) == 2);
inline constexpr Guid kResetRequestGuid = MakeGuid("6CECD5BB-28B5-479A-9532-699B9A0912DE");

// Copies the legacy tables below 1 MB: data, alignment and length; `placed` (may be null) receives where
// the copy went.
struct LegacyRegionRecord {
  uint64_t address;
  uint64_t size;
};
struct LegacyTableService {
  Function<Status()> Reserved0;
  Function<Status(const void* data, uint64_t alignment, uint64_t length, LegacyRegionRecord* placed)>
      CopyTable;  // 8
};
static_assert(offsetof(LegacyTableService, CopyTable) == 8);
inline constexpr Guid kLegacyTableServiceGuid = MakeGuid("01FA319E-C36C-4F19-9D9D-D0290DBEE928");

// The TPM policy that another module publishes: 28 bytes of settings, copied into "Setup".
struct TpmPolicy {
  static constexpr size_t kSize = 28;
  uint8_t bytes[24];
  uint32_t pcr_features;  // 24: bits 0-4
};
static_assert(sizeof(TpmPolicy) == TpmPolicy::kSize);
static_assert(offsetof(TpmPolicy, pcr_features) == 24);
inline constexpr Guid kTpmPolicyGuid = MakeGuid("BB6CBEFF-E072-40D2-A6EB-BAB75BDE87E7");

// A hash service of another module; its third slot hashes a list of data elements.
struct HashDataElement {
  const void* data;
  uint64_t size;
};
struct HashService {
  Function<Status()> Reserved0;
  Function<Status()> Reserved1;
  Function<Status(HashService*, const Guid* algorithm, uint64_t count, const HashDataElement* elements,
                  uint8_t* digest)>
      Hash;  // 16
};
static_assert(offsetof(HashService, Hash) == 16);
inline constexpr Guid kHashServiceGuid = MakeGuid("5F87BA17-957D-433D-9E15-C0E7C8798899");
inline constexpr Guid kSha256AlgorithmGuid = MakeGuid("51AA59DE-FDF2-4EA3-BC63-875FB7842EE9");

// Another module's OEM logo: its second slot gives a BMP and where it goes; the first is told the draw is
// done.
struct OemLogoProvider {
  Function<Status(OemLogoProvider*)> Done;                         // 0
  Function<Status(int64_t* x, int64_t* y, const void** bmp)> Get;  // 8
};
static_assert(offsetof(OemLogoProvider, Get) == 8);

// Signalled once the console input exists.
inline constexpr Guid kConInReadyGroupGuid = MakeGuid("1BB13967-8B24-411B-9828-18D285A9CC4D");

}  // namespace efi
