/*
 * Turns a question's key into the text of a live timing or voltage, and keeps the overclocking
 * mode in step with two bytes of the register settings. For timings the processor generation picks
 * both the key table and the way to the controller, direct registers or an index and data pair.
 * The classification call also probes which channels are present, and the text call relies on that
 * result. The mode half works on the cached variables and remembers the two bytes it last saw, so
 * that a change made elsewhere can be told from its own.
 */
#include "frontend/board/dram_timing.h"

#include "engine/core/format.h"
#include "engine/save/exit_commands.h"
#include "frontend/board/board_variables.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"

namespace frontend::board {
namespace {

// The configuration window of this board's chipset.
constexpr uint64_t kPciWindow = 0xF8000000;
// Each function has 4 KiB of registers in the window. Device 0x18, function 2, register 0x98 lies
// at 0xF8000000 + 0xC0000 + 0x2000 + 0x98 = 0xF80C2098.
constexpr uint64_t PciAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
  return kPciWindow + (uint64_t(bus) << 20 | uint64_t(device) << 15 | uint64_t(function) << 12 | reg);
}
// Generation 1: the DRAM controller at 0:18.2, its channel select in 0:18.1.
constexpr uint32_t kDctDevice = 0x18, kDctFunction = 2, kDctSelectFunction = 1;
constexpr uint32_t kDctSelect = 0x10C, kSelectMask = 0x7, kSelectChannelB = 0x1;
constexpr uint32_t kChannelPresent0 = 0x40, kChannelPresent1 = 0x48;
constexpr uint32_t kExtraIndex = 0x98, kExtraData = 0x9C, kExtraReady = 1u << 31;
// Generations 2 to 5: the memory controller through the host bridge's index and data pair.
constexpr uint32_t kIndexRegister = 0xB8, kDataRegister = 0xBC;
constexpr uint32_t kChannelBase3 = 0x50000, kChannelBase2 = 0x150000, kPresenceOffset = 0x200;
constexpr uint32_t kPresenceMask = 0x7F;
// Polls of a controller that is slow to answer; each waits this long.
constexpr uint32_t kReadyPolls = 1000, kPollMicroseconds = 1;
constexpr uint32_t kGenerationMask = 0x0F;
constexpr uint8_t kGenerationHighBit = 0x80;

// Keys that need more than a shift and a mask: one is shown a step higher than stored, and two
// share a register between the channels at different bit positions.
constexpr uint16_t kIncrementedKey = 2053, kShiftedKeyA = 2019, kShiftedKeyB = 2177;
constexpr uint32_t kShiftB2019 = 16, kShiftB2177 = 8;
// A marker that must be replaced before shifting: a shift of 255 on a 32-bit value is undefined.
constexpr uint32_t kSpecialShift = 0xFF;

struct TimingRow {
  uint16_t key;
  uint32_t reg, mask, shift;
};
// The mask applies after the shift: key 2013 takes bits 24 to 29 of register 0x200.
constexpr TimingRow kG1[] = {{2007, 0x200, 0x1F, 0},
                             {2009, 0x200, 0x1F, 8},
                             {2011, 0x200, 0x1F, 16},
                             {2013, 0x200, 0x3F, 24},
                             {kIncrementedKey, 0x094, 0x1, 20},
                             {2015, 0x204, 0x7F, 0},
                             {2092, 0x204, 0xF, 24},
                             {2094, 0x204, 0xF, 8},
                             {2100, 0x204, 0xF, 12},
                             {2017, 0x20C, 0xF, 8},
                             {2102, 0x20C, 0xF, 12},
                             {2090, 0x20C, 0x1F, 0},
                             {2096, 0x22C, 0x1F, 0},
                             {2098, 0x204, 0x3F, 16},
                             {kShiftedKeyA, 0x2A0, 0x7FF, kSpecialShift},
                             {2112, 0x218, 0x3, 30},
                             {2114, 0x218, 0xF, 24},
                             {2116, 0x218, 0xF, 16},
                             {2118, 0x218, 0xF, 8},
                             {2120, 0x218, 0xF, 0},
                             {2122, 0x21C, 0xF, 28},
                             {2124, 0x21C, 0xF, 24},
                             {2126, 0x21C, 0x1F, 16},
                             {2128, 0x21C, 0x1F, 8},
                             {2155, 0x214, 0xF, 16},
                             {2157, 0x214, 0xF, 8},
                             {2159, 0x214, 0xF, 0},
                             {2161, 0x20C, 0x7FF, 20},
                             {2153, 0x094, 0x1, 15},
                             {2163, 0x208, 0x3FF, 20},
                             {2165, 0x208, 0xFFFF, 0},
                             {2167, 0x220, 0x3F, 8},
                             {2169, 0x220, 0xF, 0},
                             {2171, 0x224, 0xFF, 24},
                             {2173, 0x224, 0xF, 8},
                             {2175, 0x224, 0x1F, 0},
                             {kShiftedKeyB, 0x228, 0xFF, kSpecialShift},
                             {2181, 0x22C, 0xFF, 24}};

struct EncodedRow {
  uint16_t key;
  uint32_t index, mask;
};
// These keys must stay out of kG1, which is searched first and would hide them here.
constexpr EncodedRow kG1E[] = {{2055, 0x3041, 0x3F},   {2056, 0x209041, 0x3F}, {2057, 0x4041, 0x3F},
                               {2058, 0x102041, 0x3F}, {2059, 0x10041, 0x7F},  {2060, 0x18041, 0x7F},
                               {2061, 0x1B04D, 0x0F}};
struct EncodedText {
  uint32_t value;
  const char16_t* text;
};
constexpr EncodedText kTextsShort[] = {{0, u"    0"},  {1, u"  120"},  {3, u"   60"}, {7, u"   40"},
                                       {15, u"   30"}, {31, u"   24"}, {63, u"   20"}};
constexpr EncodedText kTextsLong[] = {{0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},
                                      {12, u"  120"},  {13, u"   96"},  {15, u"   80"},  {21, u"   68"},
                                      {48, u"   60"},  {49, u" 53.3"},  {52, u"   48"},  {53, u" 43.6"},
                                      {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"}, {117, u"   32"},
                                      {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"}};
// Keys from here on read their value through the long table, the earlier ones through the short
// one. The same raw value means different things in the two: 1 is 120 in the short table and 480
// in the long one.
constexpr uint16_t kFirstLongEncodedKey = 2059;
constexpr const char16_t* kUnknownEncoded = u"    0";

// Some keys stand in kG1 too, with other registers (2007 is at 0x200 there and 0x204 here), so the
// generation has to be known before a key is looked up.
constexpr TimingRow kG2[] = {
    {2007, 0x204, 0x3F, 0},  {2011, 0x208, 0x3F, 16}, {2013, 0x204, 0x7F, 8},   {2130, 0x204, 0x3F, 16},
    {2132, 0x204, 0x3F, 24}, {2100, 0x20C, 0x1F, 8},  {2094, 0x20C, 0x1F, 0},   {2183, 0x208, 0xFF, 0},
    {2185, 0x20C, 0x1F, 0},  {2187, 0x20C, 0x1F, 8},  {2189, 0x210, 0x7F, 0},   {2191, 0x214, 0x1F, 8},
    {2193, 0x214, 0x7F, 16}, {2195, 0x218, 0x7F, 0},  {2197, 0x21C, 0xFFF, 20}, {2199, 0x220, 0xF, 24},
    {2201, 0x224, 0xF, 24},  {2203, 0x260, 0x7FF, 0}, {2205, 0x260, 0x7FF, 11}, {2207, 0x260, 0x3FF, 22},
    {2209, 0x214, 0x3F, 0},  {2211, 0x20C, 0x1F, 24}, {2213, 0x228, 0x1F, 8},   {2215, 0x228, 0xF, 0},
    {2217, 0x224, 0xF, 16},  {2219, 0x224, 0xF, 8},   {2221, 0x224, 0xF, 0},    {2223, 0x220, 0xF, 16},
    {2225, 0x220, 0xF, 8},   {2227, 0x220, 0xF, 0},   {2229, 0x254, 0x1F, 24}};

struct VoltageRow {
  uint16_t key;
  efi::Guid provider;
};
constexpr VoltageRow kVoltages[] = {{1839, efi::MakeGuid("2AE82C66-56F0-47CC-AC88-6413DF3D2B13")},
                                    {1865, efi::MakeGuid("6AFC9097-9A43-4BDC-80BF-487167967DB8")},
                                    {1938, efi::MakeGuid("6895BF48-92A7-4AAE-BDC8-7E8B1231C4FF")},
                                    {1941, efi::MakeGuid("D9E31335-3EAE-43A0-927D-353E730E9C02")},
                                    {1944, efi::MakeGuid("7A820971-026C-4413-8509-D128274A2B7B")},
                                    {1947, efi::MakeGuid("100B7135-7E0D-4F78-A011-5CBD6839E92A")},
                                    {1951, efi::MakeGuid("9655D846-8F47-4C1C-BC18-97C1837393AE")},
                                    {1959, efi::MakeGuid("BA096440-09FB-4703-A9FB-10EF9CA40778")},
                                    {1961, efi::MakeGuid("B5C460EC-F065-4B46-A46C-57A579B0BDA3")}};

constexpr efi::Guid kOcmrGuid = efi::MakeGuid("C05FBA7D-7A92-49E0-BCEE-233B14DCA803");
constexpr char16_t kOcmrName[] = u"VARSTORE_OCMR_SETTINGS_NAME";
// The size is the highest byte used, 13, plus one.
constexpr size_t kOcmrByte8 = 8, kOcmrByte13 = 13, kOcmrSize = 14;
constexpr size_t kSetupOcMode = 449;
constexpr uint8_t kModeCustomized = 3, kUnset = 0xFF;

// Written by IsDramTimingItem and read when a text is made. Until a probe has run, both channels
// count as present.
bool g_channel[2] = {true, true};
// The two register bytes as the setup last knew them; kUnset means no baseline has been taken yet.
uint8_t g_shadow13 = kUnset, g_shadow8 = kUnset, g_shadow_mode = kUnset;

uint32_t ReadPci(uint32_t device, uint32_t function, uint32_t reg) {
  return platform::Hw().Read32(PciAddress(0, device, function, reg));
}
void WritePci(uint32_t device, uint32_t function, uint32_t reg, uint32_t value) {
  platform::Hw().Write32(PciAddress(0, device, function, reg), value);
}

// The choice stays in the hardware and decides which channel the function 2 registers answer for,
// so it has to come before each channel's reads. The register's other bits are written back as
// they were.
void SelectChannel(uint32_t channel) {
  uint32_t v = ReadPci(kDctDevice, kDctSelectFunction, kDctSelect) & ~kSelectMask;
  WritePci(kDctDevice, kDctSelectFunction, kDctSelect, channel ? v | kSelectChannelB : v);
}

// The index must be written first: the data register answers for the address last put there.
uint32_t ReadIndexed(uint32_t address) {
  WritePci(0, 0, kIndexRegister, address);
  return ReadPci(0, 0, kDataRegister);
}

// The channel bases of generations 2 to 5: A at 0x50000 for 3 and 4, at 0x150000 for 2 and 5.
uint32_t ChannelBase(uint8_t generation, uint32_t channel) {
  bool swapped = generation == 2 || generation == 5;
  // The inequality acts as an exclusive or. Generation 2, channel 1 gives false != true, so
  // 0x50000; generation 3, channel 1 gives false != false, so 0x150000.
  return (channel == 0) != swapped ? kChannelBase3 : kChannelBase2;
}

// Reads the controller's additional data; false when it never reports ready.
bool ReadExtra(uint32_t index, uint32_t* value) {
  // Writing the index starts the request, and bit 31 of the same register then tells when the data
  // may be read. A controller that stays silent costs 1000 waits of 1 microsecond, about a
  // millisecond, and *value is left alone.
  WritePci(kDctDevice, kDctFunction, kExtraIndex, index);
  for (uint32_t poll = 0; poll < kReadyPolls; poll++) {
    if (ReadPci(kDctDevice, kDctFunction, kExtraIndex) & kExtraReady) {
      *value = ReadPci(kDctDevice, kDctFunction, kExtraData);
      return true;
    }
    efi::Ignore(platform::Boot().Stall(kPollMicroseconds));
  }
  return false;
}

// Key 2055 with value 3 gives "   60". Value 2 has no row in the short table and gives the same
// text as 0.
const char16_t* EncodedValueText(uint16_t key, uint32_t value) {
  std::span<const EncodedText> table = key >= kFirstLongEncodedKey
                                           ? std::span<const EncodedText>(kTextsLong)
                                           : std::span<const EncodedText>(kTextsShort);
  for (const EncodedText& t : table)
    if (t.value == value) return t.text;
  return kUnknownEncoded;
}

void VoltageText(uint16_t key, HwText* out) {
  uint64_t mv = 0;
  for (const VoltageRow& row : kVoltages) {
    if (row.key != key) continue;
    auto* provider = platform::LocateProtocol<efi::VoltageProviderProtocol>(row.provider);
    // Clears what a failed read may have left, so a missing provider or a failed read shows as
    // "0.000V". A reading of 1350 splits into 1 and 350, "1.350V".
    if (!provider || efi::IsError(provider->Read(&mv))) mv = 0;
    break;
  }
  engine::FormatWideSized(out->text, kHwTextChars, u"%d.%03dV", int32_t(mv / 1000), int32_t(mv % 1000));
}

// Tries the plain registers first and the encoded ones after them. A key in neither table leaves
// the text empty.
void TimingTextG1(uint16_t key, uint32_t channel, HwText* out) {
  bool found = false;
  uint32_t value = 0;
  for (const TimingRow& row : kG1) {
    if (row.key != key) continue;
    found = true;
    if (!g_channel[channel]) continue;
    SelectChannel(channel);
    uint32_t shift = row.shift;
    // Channel A's field starts at bit 0 for both keys. For channel B, key 2019 takes bits 16 to 26
    // and key 2177 bits 8 to 15.
    if (shift == kSpecialShift) shift = channel == 0 ? 0 : key == kShiftedKeyA ? kShiftB2019 : kShiftB2177;
    value = (ReadPci(kDctDevice, kDctFunction, row.reg) >> shift) & row.mask;
    if (key == kIncrementedKey) value++;
  }
  // An absent channel keeps the empty text the caller prepared, rather than showing a zero.
  if (!g_channel[channel]) return;
  if (found) {
    engine::FormatWideSized(out->text, kHwTextChars, u"%5d", int32_t(value));
    return;
  }
  for (const EncodedRow& row : kG1E) {
    if (row.key != key) continue;
    SelectChannel(channel);
    uint32_t raw = 0;
    if (!ReadExtra(row.index, &raw)) return;  // the controller did not answer: no value
    engine::FormatWideSized(out->text, kHwTextChars, u"%s", EncodedValueText(key, raw & row.mask));
  }
}

// Unlike generation 1, a key without a row here prints as 0 on a present channel.
void TimingTextG2(uint8_t generation, uint16_t key, uint32_t channel, HwText* out) {
  if (!g_channel[channel]) return;
  uint32_t value = 0;
  for (const TimingRow& row : kG2)
    if (row.key == key)
      value = (ReadIndexed(ChannelBase(generation, channel) + row.reg) >> row.shift) & row.mask;
  engine::FormatWideSized(out->text, kHwTextChars, u"%5d", int32_t(value));
}

// Both variables must be long enough, 14 and 450 bytes, before either is touched; otherwise the
// callers change nothing.
bool OcmrAndSetup(CachedVariable* ocmr, CachedVariable* setup) {
  *ocmr = FindCachedVariable(kOcmrName, kOcmrGuid);
  *setup = FindCachedVariable(u"Setup", kSetupVariableGuid);
  return ocmr->Holds(kOcmrSize) && setup->Holds(kSetupOcMode + 1);
}

}  // namespace

uint8_t ReadOcGeneration(bool* high_bit) {
  auto* oc = platform::LocateProtocol<efi::OcRegisterProtocol>(efi::kOcRegisterProtocolGuid);
  uint8_t raw = 0;
  if (!oc || efi::IsError(oc->ReadRegister(oc, efi::kOcGenerationRegister, &raw))) raw = 0;
  // A raw byte of 0x83 gives generation 3 with the high bit set. Callers that don't need the bit
  // pass null.
  if (high_bit) *high_bit = (raw & kGenerationHighBit) != 0;
  return raw & kGenerationMask;
}

// Has a side effect: it refreshes the channel presence that GetDramTimingText uses, so it should
// run before texts are asked for. An unsupported generation leaves the presence as it was.
bool IsDramTimingItem(uint16_t key, DramItemKind* kind) {
  uint8_t generation = ReadOcGeneration(nullptr);
  bool found = false;
  if (generation == 1) {
    for (uint32_t channel = 0; channel < 2; channel++) {
      SelectChannel(channel);
      // A channel counts as present when either register is nonzero, read after the channel has
      // been selected.
      g_channel[channel] = ReadPci(kDctDevice, kDctFunction, kChannelPresent0) ||
                           ReadPci(kDctDevice, kDctFunction, kChannelPresent1);
    }
    for (const TimingRow& row : kG1) found = found || row.key == key;
    for (const EncodedRow& row : kG1E) found = found || row.key == key;
  } else if (generation >= 2 && generation <= 5) {
    for (uint32_t channel = 0; channel < 2; channel++)
      g_channel[channel] =
          (ReadIndexed(ChannelBase(generation, channel) + kPresenceOffset) & kPresenceMask) != 0;
    for (const TimingRow& row : kG2) found = found || row.key == key;
  }
  if (found) {
    *kind = DramItemKind::kTiming;
    return true;
  }
  // Voltage keys are recognised whatever the generation, and without asking whether their provider
  // is installed.
  for (const VoltageRow& row : kVoltages) {
    if (row.key != key) continue;
    *kind = DramItemKind::kVoltage;
    return true;
  }
  *kind = DramItemKind::kNone;
  return false;
}

// The text is cleared first, so each path that returns without formatting leaves it empty.
void GetDramTimingText(uint16_t key, DramTextType type, HwText* out) {
  *out = HwText{};
  if (type == DramTextType::kVoltage) {
    VoltageText(key, out);
    return;
  }
  if (type == DramTextType::kPadded) {
    // This type ignores the key and gives a fixed "  0".
    engine::FormatWideSized(out->text, kHwTextChars, u"%3d", 0);
    return;
  }
  if (type != DramTextType::kChannelA && type != DramTextType::kChannelB) return;
  uint32_t channel = type == DramTextType::kChannelB ? 1 : 0;
  uint8_t generation = ReadOcGeneration(nullptr);
  if (generation == 1)
    TimingTextG1(key, channel, out);
  else if (generation >= 2 && generation <= 5)
    TimingTextG2(generation, key, channel, out);
}

efi::Status GetOcModeSetting(uint8_t* value, uint8_t* count) {
  CachedVariable setup = FindCachedVariable(u"Setup", kSetupVariableGuid);
  // Byte 449 needs a size of 450. On failure neither output is written.
  if (!setup.Holds(kSetupOcMode + 1)) return EFI_NOT_FOUND;
  *value = setup.data[kSetupOcMode];
  *count = kOcModeCount;
  return EFI_SUCCESS;
}

void SetOcModeSetting(uint8_t value) {
  CachedVariable setup = FindCachedVariable(u"Setup", kSetupVariableGuid);
  // Storing the mode already in force does nothing, so it does not ask for a reset.
  if (!setup.Holds(kSetupOcMode + 1) || setup.data[kSetupOcMode] == value) return;
  setup.data[kSetupOcMode] = value;
  // Must follow the store above, because the sync reads the mode back from the Setup copy.
  SyncOcmrFromSetup();
  engine::ResetRequiredFlag() = 1;
}

// Modes 0, 1 and 2 each fix bytes 13 and 8 as a pair: 1 and 0, 0 and 0, 0 and 1.
void SyncOcmrFromSetup() {
  CachedVariable ocmr, setup;
  if (!OcmrAndSetup(&ocmr, &setup)) return;
  uint8_t b13, b8;
  switch (setup.data[kSetupOcMode]) {
    case 0:
      b13 = 1, b8 = 0;
      break;
    case 1:
      b13 = 0, b8 = 0;
      break;
    case 2:
      b13 = 0, b8 = 1;
      break;
    // The customized mode, 3, has no fixed pair: the register bytes keep what they hold.
    default:
      return;
  }
  // The shadows move together with the bytes, so CheckOcmrConsistency does not take this change
  // for one made elsewhere.
  ocmr.data[kOcmrByte13] = g_shadow13 = b13;
  ocmr.data[kOcmrByte8] = g_shadow8 = b8;
}

// Takes the current bytes as the new baseline, so differences from before this call no longer
// count.
void SaveOcmrShadows() {
  CachedVariable ocmr, setup;
  if (!OcmrAndSetup(&ocmr, &setup)) return;
  g_shadow_mode = setup.data[kSetupOcMode];
  g_shadow13 = ocmr.data[kOcmrByte13];
  g_shadow8 = ocmr.data[kOcmrByte8];
}

void CheckOcmrConsistency() {
  CachedVariable ocmr, setup;
  if (!OcmrAndSetup(&ocmr, &setup)) return;
  // Without a baseline the current bytes become it, and the comparison below then finds no
  // difference.
  if (g_shadow13 == kUnset || g_shadow8 == kUnset) {
    g_shadow13 = ocmr.data[kOcmrByte13];
    g_shadow8 = ocmr.data[kOcmrByte8];
  }
  // One differing byte is enough. If mode 2 left bytes 13 and 8 at 0 and 1 and byte 8 now reads 0,
  // the mode becomes 3; the register bytes themselves stay as found.
  if (ocmr.data[kOcmrByte13] != g_shadow13 || ocmr.data[kOcmrByte8] != g_shadow8)
    setup.data[kSetupOcMode] = g_shadow_mode = kModeCustomized;
}

void ResetOcmrShadows() {
  g_shadow13 = g_shadow8 = g_shadow_mode = kUnset;
  // Both channels count as present again until the next probe.
  g_channel[0] = g_channel[1] = true;
}

}  // namespace frontend::board
