/*
 * Registers a Legacy BIOS protocol on the host machine and plays the firmware's side of it from
 * data that tests prepare. The two static callbacks ignore the protocol pointer and reach the live
 * object through `current`. GetBbsInfo hands out pointers into the object's own storage, so the
 * caller and the test work on the same BBS entries. LegacyBoot then copies the path and the
 * priorities as they stand, and returns the status chosen by the test.
 */
#include "tests/host/legacy_bios.h"

#include <cstring>

namespace host {
namespace {

LegacyBios* current = nullptr;  // the protocol has no room for its owner
constexpr size_t kHddEntries = 4;

// Walks the nodes by the little-endian length in bytes 2 and 3, end node included: an 8-byte BBS
// node and a 4-byte end node give 12.
size_t PathSize(const uint8_t* path) {
  size_t size = 0;
  for (;;) {
    size_t length = size_t(path[size + 2] | path[size + 3] << 8);
    bool end = (path[size] & 0x7F) == 0x7F && path[size + 1] == 0xFF;
    // A node header is 4 bytes, so a smaller length still advances by 4 and the walk cannot stand
    // still.
    size += length < 4 ? 4 : length;
    if (end) return size;
  }
}

}  // namespace

LegacyBios::LegacyBios(Machine& machine) : machine_(machine), hdd_info_(kHddEntries * kHddInfoEntrySize) {
  protocol.GetBbsInfo = efi::kPublished<&LegacyBios::GetBbsInfo>;
  protocol.LegacyBoot = efi::kPublished<&LegacyBios::LegacyBoot>;
  table_.reserve(256);  // the BBS table's address stays put while tests add devices
  current = this;
  handle_ = machine_.Install(nullptr, efi::kLegacyBiosGuid, &protocol);
}

LegacyBios::~LegacyBios() {
  // A later instance may have taken over `current`; its pointer must survive this destructor.
  if (current == this) current = nullptr;
}

uint16_t LegacyBios::AddDevice(uint16_t type, efi::Handle handle) {
  efi::BbsTableEntry e{};
  e.boot_priority = 0xFFFE;
  e.device_type = type;
  e.device_handle = uint64_t(reinterpret_cast<uintptr_t>(handle));
  table_.push_back(e);
  return uint16_t(table_.size() - 1);
}

// The fake memory holds 32-bit words, so each byte is merged into its word. F000:1235 is address
// 0xF1235: word 0xF1234, bits 8 to 15.
void LegacyBios::SetDescription(uint16_t index, const std::string& text, uint16_t segment, uint16_t offset) {
  uint64_t address = uint64_t(segment) * 16 + offset;
  FakeHardware& hw = machine_.hardware();
  std::string bytes = text + '\0';
  for (size_t i = 0; i < bytes.size(); i++) {
    uint64_t at = address + i, word = at & ~uint64_t(3);
    uint32_t value = hw.mmio.count(word) ? hw.mmio[word] : 0;
    value &= ~(0xFFu << (8 * (at & 3)));
    value |= uint32_t(uint8_t(bytes[i])) << (8 * (at & 3));
    hw.mmio[word] = value;
  }
  table_[index].desc_string_segment = segment;
  table_[index].desc_string_offset = offset;
}

efi::Status LegacyBios::GetBbsInfo(efi::LegacyBios*, uint16_t* hdd_count, void** hdd_info,
                                   uint16_t* bbs_count, efi::BbsTableEntry** bbs_table) {
  if (!current) return EFI_NOT_FOUND;
  if (hdd_count) *hdd_count = uint16_t(kHddEntries);
  if (hdd_info) *hdd_info = current->hdd_info_.data();
  if (bbs_count) *bbs_count = uint16_t(current->table_.size());
  if (bbs_table) *bbs_table = current->table_.data();
  return EFI_SUCCESS;
}

efi::Status LegacyBios::LegacyBoot(efi::LegacyBios*, efi::DevicePath* path, uint32_t, void*) {
  if (!current) return EFI_NOT_FOUND;
  Boot boot;
  auto* bytes = reinterpret_cast<const uint8_t*>(path);
  boot.path.assign(bytes, bytes + PathSize(bytes));
  for (const efi::BbsTableEntry& e : current->table_) boot.priorities.push_back(uint16_t(e.boot_priority));
  current->boots_.push_back(boot);
  return current->boot_answer_;
}

}  // namespace host
