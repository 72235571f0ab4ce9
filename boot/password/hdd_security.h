// Hard-disk security passwords: the drives that the storage driver's security protocol offers, the
// power-on prompt for a locked drive, setting and clearing a drive's password from setup, and closing every
// drive's security before a boot. "IDESecDev" holds the drive count for the setup's questions; the typed
// passwords never go into it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/hdd_security.h"
#include "platform/uefi/hii.h"

namespace boot {

// One drive. The array and its count are handed to the storage driver by address: fixed width.
struct HddSecurityDevice {
  efi::HddSecurityProtocol* security;
  efi::HiiHandle strings;
  uint16_t name_id;
  uint16_t prompt_id;
  uint8_t locked;
  uint8_t unlocked_by_master;
  uint8_t asked;
  uint8_t password_copy[efi::kHddPasswordBytes + 1];  // what unlocked it, to clear the password later
  efi::Handle handle;
};
static_assert(sizeof(HddSecurityDevice) == 64);

inline constexpr size_t kIdeSecDevSize = 146;
inline constexpr efi::Guid kIdeSecDevGuid = efi::MakeGuid("3DD0DE67-02D7-4129-914A-9F377CC34B0D");

// Finds the drives (keeping the records of drives seen before); the number of records.
uint64_t BuildHddSecurityRecords();
HddSecurityDevice* GetHddSecurityDevice(size_t index);

// The password upper-cased, one low byte per character, zero-filled to 33 bytes; EFI_ACCESS_DENIED when
// the drive refuses it.
efi::Status UnlockHdd(const efi::Char16* password, HddSecurityDevice* record, bool user);
// Sets (or, with an empty password, clears) the drive's user or master password; the drive's answer.
efi::Status SetHddPassword(size_t index, const efi::Char16* password, bool user);
// Closes the security of every drive not closed yet for this boot (a drive that refused is asked again
// before the next boot).
void FreezeHddSecurity();

// The boot-time prompt for one locked drive, and for every locked drive not asked yet.
void PromptHddPassword(uint16_t label_id, HddSecurityDevice* record);
void AskHddPasswords();
// Setup's drive questions: fields 2-16 of an IDESecDev image (146 bytes) for drive `index`, which becomes
// the drive setup shows; the password fields from byte 18 on are never written here.
void FillHddSecurityStatus(uint8_t* image, size_t index);
// The stored IDESecDev filled for drive `index` and written back; the drive's label id (0: no such drive).
uint16_t UpdateHddSecurityVariable(size_t index);
// The cached IDESecDev filled afresh for the drive setup shows.
void RefreshHddSecurityItem();
// A typed password for the question stored at `offset` of IDESecDev (18: the user password, else the
// master one): checked against the cached record and, with unlock, tried on the current drive.
efi::Status CheckHddPasswordEntry(uint16_t offset, const efi::Char16* password, bool unlock);
// A new password of the question (variable id, offset) for the current drive: the drive's own answer.
efi::Status StoreHddPassword(uint32_t variable_id, uint16_t offset, const efi::Char16* password);
inline constexpr uint16_t kHddUserQuestionOffset = 18;

// Hook 2 member: watches for the drives' arrival and asks their passwords then.
uint64_t ArmHddSecurityNotifyHook(void* object, uint64_t value);

// Frees the records (tests, and a driver that goes away).
void ResetHddSecurity();

}  // namespace boot
