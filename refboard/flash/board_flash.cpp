/*
 * Checks signed image files and hands the accepted ones to a store, behind a table of plain
 * function pointers. The constructor enters the object in g_slots and fills protocol_ with the
 * functions made for that slot, which find the object again through the table. Both Check and
 * Update go through Verified, so Update does not rely on an earlier Check.
 */
#include "refboard/flash/board_flash.h"

#include <cstring>

namespace board {

namespace {

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kRefused = 1;
constexpr uint32_t kWriteFailed = 2;
constexpr size_t kSlots = size_t(FlashSlot::kCount);

BoardFlash* g_slots[kSlots] = {};

template <size_t Slot>
uint32_t CheckIn(const void* image, efi::FlashProgress, uint64_t) {
  return g_slots[Slot] ? g_slots[Slot]->Check(static_cast<const uint8_t*>(image)) : kRefused;
}
template <size_t Slot>
uint32_t UpdateIn(const void* image, efi::FlashProgress progress, uint64_t) {
  return g_slots[Slot] ? g_slots[Slot]->Update(static_cast<const uint8_t*>(image), progress) : kRefused;
}

template <size_t Slot>
void Publish(efi::FlashProtocol& protocol) {
  protocol.Check = efi::kPublished<&CheckIn<Slot>>;
  protocol.Update = efi::kPublished<&UpdateIn<Slot>>;
}

}  // namespace

BoardFlash::BoardFlash(FlashSlot slot, FlashIdentity identity, std::span<const uint8_t, kPublicKeySize> key,
                       FlashStore* store)
    : slot_(slot), identity_(identity), store_(store) {
  std::memcpy(key_, key.data(), kPublicKeySize);
  g_slots[size_t(slot)] = this;
  // The slot is known only at run time but the template needs a constant, hence the branch.
  // Another slot would need a branch of its own, or it would get the Image functions.
  if (slot == FlashSlot::Resident)
    Publish<size_t(FlashSlot::Resident)>(protocol_);
  else
    Publish<size_t(FlashSlot::Image)>(protocol_);
  protocol_.info = &info_;
  using namespace efi::flash_info;
  efi::SetFlashInfoPointer(&info_, kVersionMajor, identity_.version_major);
  efi::SetFlashInfoPointer(&info_, kVersionMinor, identity_.version_minor);
  efi::SetFlashInfoPointer(&info_, kDate, identity_.date);
  // info_ holds the addresses of members from here on, so the object must stay where it was built.
  efi::SetFlashInfoPointer(&info_, kFlags, &flags_);
  efi::SetFlashInfoPointer(&info_, kCounter, &counter_);
  efi::SetFlashInfoPointer(&info_, kModel, identity_.model);
  efi::SetFlashInfoPointer(&info_, kFailure, failure_);
}

BoardFlash::~BoardFlash() {
  // A newer object may have taken the slot; its entry is left alone.
  if (g_slots[size_t(slot_)] == this) g_slots[size_t(slot_)] = nullptr;
}

std::span<const uint8_t> BoardFlash::Verified(const uint8_t* image) {
  if (!image) return {};
  uint32_t size = SignedFileSize(image);
  if (size < kSignedRegionStart) return {};
  std::span<const uint8_t> file(image, size);
  if (VerifyImageSignature(file, std::span<const uint8_t, kPublicKeySize>(key_)) != SignatureCheck::Valid)
    return {};
  return file;
}

uint32_t BoardFlash::Check(const uint8_t* image) {
  std::span<const uint8_t> file = Verified(image);
  if (file.empty()) {
    Fail("Signature check failed");
    return kRefused;
  }
  if (slot_ == FlashSlot::Image) Adopt(file);
  return kSuccess;
}

void BoardFlash::Adopt(std::span<const uint8_t> file) {
  // When the identity cannot be read, the published pointers stay as they are and Check still
  // succeeds.
  if (!ReadImageIdentity(file, &adopted_)) return;
  using namespace efi::flash_info;
  efi::SetFlashInfoPointer(&info_, kVersionMajor, adopted_.version_major);
  efi::SetFlashInfoPointer(&info_, kVersionMinor, adopted_.version_minor);
  efi::SetFlashInfoPointer(&info_, kDate, adopted_.date);
  efi::SetFlashInfoPointer(&info_, kModel, adopted_.model);
}

uint32_t BoardFlash::Update(const uint8_t* image, efi::FlashProgress progress) {
  std::span<const uint8_t> file = Verified(image);
  if (file.empty()) {
    Fail("Signature check failed");
    return kRefused;
  }
  // Readers see counter_ through info_, so the callback finds 16, 15, down to 1 here and 0 in the
  // call after the loop: 17 calls, all before the store writes. The count is then reset ahead of
  // the write, so a retry after a failure starts from 16 again.
  for (; counter_ > 0; counter_--)
    if (progress) progress();
  if (progress) progress();
  counter_ = kBlocks;
  if (!store_ || efi::IsError(store_->Write(file))) {
    Fail("Erase error");
    return kWriteFailed;
  }
  return kSuccess;
}

}  // namespace board
