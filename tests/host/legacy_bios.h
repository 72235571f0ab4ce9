// A Legacy BIOS on the host machine (stock firmware has none): a BBS table that tests fill, drive
// information, and LegacyBoot calls recorded and answered as the test says. Real-mode description strings
// live in the fake hardware's memory below 1 MB (`SetDescription`).
#pragma once
#include <string>
#include <vector>

#include "platform/uefi/legacy_bios.h"
#include "tests/host/machine.h"

namespace host {

class LegacyBios : public Service {
 public:
  static constexpr size_t kHddInfoEntrySize = 1045;

  // Installs the protocol on a new handle of `machine`.
  explicit LegacyBios(Machine& machine);
  ~LegacyBios() override;

  // A BBS entry of `type` (1 floppy, 2 hard disk, 3 CD-ROM, 5 USB, 6 network, 0x80 BEV) for the device
  // `handle` (may be null); returns its index.
  uint16_t AddDevice(uint16_t type, efi::Handle handle = nullptr);
  // Puts an ASCII description at the real-mode address segment:offset and points the entry at it.
  void SetDescription(uint16_t index, const std::string& text, uint16_t segment, uint16_t offset);
  efi::BbsTableEntry& entry(uint16_t index) { return table_[index]; }

  struct Boot {
    std::vector<uint8_t> path;
    std::vector<uint16_t> priorities;  // the table's BootPriority fields at the call
  };
  const std::vector<Boot>& boots() const { return boots_; }
  void AnswerBoots(efi::Status status) { boot_answer_ = status; }

  efi::LegacyBios protocol{};

 private:
  static efi::Status GetBbsInfo(efi::LegacyBios*, uint16_t* hdd_count, void** hdd_info, uint16_t* bbs_count,
                                efi::BbsTableEntry** bbs_table);
  static efi::Status LegacyBoot(efi::LegacyBios*, efi::DevicePath* path, uint32_t, void*);

  Machine& machine_;
  efi::Handle handle_ = nullptr;
  std::vector<efi::BbsTableEntry> table_;
  std::vector<uint8_t> hdd_info_;
  std::vector<Boot> boots_;
  efi::Status boot_answer_ = EFI_SUCCESS;
};

}  // namespace host
