// Checks a BIOS image, asks, and flashes it: the one routine behind the USB, capsule and network roads.
//
// No code of a candidate image runs before the running firmware accepted the whole file: the resident flash
// protocol (the instance found before any image was loaded) checks it first, and only then is the image's
// own flash driver loaded and started. Without a resident instance an image is taken only while Secure Boot
// is enforcing, so that LoadImage verifies the driver.
#pragma once
#include <cstdint>
#include <span>

#include "frontend/board/running_firmware.h"
#include "platform/uefi/flash_protocol.h"
#include "update/flash_front_end.h"

namespace update {

enum class FlashRoad { Usb, Capsule, Network };

// The running firmware's flash protocol, kept from before the first image was loaded.
class ResidentFlash {
 public:
  static constexpr size_t kModelLength = 64;

  // Looks the protocol up the first time only; later calls keep what the first one found.
  void Capture();
  // For a new boot of a test machine.
  void Forget() { *this = ResidentFlash{}; }

  efi::FlashProtocol* protocol() const { return protocol_; }
  // The running firmware's model, copied once at capture; empty without a resident instance.
  const char* model() const { return model_; }
  // Takes the protocol off its handles, and puts it back.
  void Remove();
  void Restore();

 private:
  bool captured_ = false;
  bool removed_ = false;
  efi::Handle handle_ = nullptr;
  efi::FlashProtocol* protocol_ = nullptr;
  char model_[kModelLength] = {};
};
ResidentFlash& Resident();

// The running firmware's version and date, shown and compared by the utility.
using frontend::board::kRunningDate;
using frontend::board::kRunningVersionMajor;
using frontend::board::kRunningVersionMinor;

// How the routine ended when it returned.
enum class FlashOutcome { NotUefiBios, NotProperBios, Declined, Failed };

// Runs once the running firmware and the image's own driver accepted the file, before the question: what
// may only happen to an accepted image (the network road's copy on the USB drives).
struct FlashAcceptedHook {
  void (*run)(void* context);
  void* context;
};

// Checks `file`, asks (USB and network roads), flashes, and on success resets the machine (it does not
// return then). Every refusal shows its box and leaves the flash and the protocols as they were.
FlashOutcome CheckConfirmFlash(std::span<const uint8_t> file, FlashRoad road, FlashFrontEnd& front_end,
                               const FlashAcceptedHook* accepted = nullptr);

// Secure Boot enforcing: "SecureBoot" 1 and "SetupMode" 0.
bool SecureBootEnforcing();

}  // namespace update
