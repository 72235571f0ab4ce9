// EFI_LOADED_IMAGE_PROTOCOL.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct LoadedImage {
  uint32_t revision;
  Handle parent_handle;
  SystemTable* system_table;
  Handle device_handle;
  DevicePath* file_path;
  void* reserved;
  uint32_t load_options_size;
  void* load_options;
  void* image_base;
  uint64_t image_size;
  MemoryType image_code_type, image_data_type;
  Function<Status(Handle)> Unload;
};
static_assert(offsetof(LoadedImage, image_base) == 64);

inline constexpr Guid kLoadedImageProtocolGuid = MakeGuid("5B1B31A1-9562-11D2-8E3F-00A0C969723B");
inline constexpr Guid kLoadedImageDevicePathProtocolGuid = MakeGuid("BC62157E-3E33-4FEC-9920-2D3B36D750DF");

}  // namespace efi
