// In-process images: registration by device path, file bytes or firmware file; LoadImage, StartImage, Exit,
// UnloadImage; the driver's own image handle.
#pragma once
#include <csetjmp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uefi/loaded_image.h"
#include "tests/host/machine.h"

namespace host {

struct RegisteredImage {
  std::vector<uint8_t> path;  // exact device path, or empty
  std::vector<uint8_t> file;  // exact file bytes, or empty
  std::optional<efi::Guid> firmware_file;
  ImageEntry entry;
  ImageKind kind;
  // What LoadImage answers; a refusal for security still hands out the handle, as firmware does.
  efi::Status verdict = EFI_SUCCESS;
};

struct LoadedImageRecord {
  efi::LoadedImage loaded{};
  std::vector<uint8_t> file_path, full_path;
  const RegisteredImage* image = nullptr;
  efi::Handle handle = nullptr;
  bool started = false;
};

class Images {
 public:
  efi::Handle CreateDriverImage(Parts& parts);
  efi::Status Load(efi::Handle parent, const efi::DevicePath* path, const void* source, size_t size,
                   efi::Handle* image);
  efi::Status Start(efi::Handle image, uint64_t* exit_size, efi::Char16** exit_data);
  efi::Status Exit(efi::Handle image, efi::Status status, uint64_t exit_size, efi::Char16* exit_data);
  efi::Status Unload(efi::Handle image);
  void AbandonFrames() { frames_.clear(); }
  LoadedImageRecord* Find(efi::Handle image);

  std::vector<std::unique_ptr<RegisteredImage>> registered;
  size_t started = 0;

 private:
  const RegisteredImage* Resolve(const efi::DevicePath* path, const void* source, size_t size,
                                 efi::Handle* device, const efi::DevicePath** remaining, efi::Status* status);
  void Remove(LoadedImageRecord* record);
  struct Frame {
    efi::Handle image;
    std::jmp_buf jump;
    efi::Status status;
    uint64_t exit_size;
    efi::Char16* exit_data;
  };
  std::vector<std::unique_ptr<LoadedImageRecord>> loaded_;
  std::vector<std::unique_ptr<Frame>> frames_;
};

}  // namespace host
