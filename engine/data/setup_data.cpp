#include "engine/data/setup_data.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"

namespace engine {
namespace {

constexpr size_t kRecordAlignment = 8;

// A list {u32 count, u32 offsets[count]} at `at`; every element of `record_size` bytes at base + offset.
bool ValidList(const platform::ByteReader& blob, size_t at, size_t base, size_t record_size, size_t alignment,
               uint32_t* count_out = nullptr) {
  if (at % 4 || !blob.Fits(at, 4)) return false;
  uint32_t count = blob.PeekAt<uint32_t>(at);
  if (!blob.Fits(at + 4, size_t(count) * 4)) return false;
  for (uint32_t i = 0; i < count; i++) {
    size_t offset = base + blob.PeekAt<uint32_t>(at + 4 + 4 * size_t(i));
    if (offset % alignment || !blob.Fits(offset, record_size)) return false;
  }
  if (count_out) *count_out = count;
  return true;
}

}  // namespace

efi::Status ValidateSetupDataBlob(std::span<const uint8_t> bytes) {
  platform::ByteReader blob(bytes);
  if (!blob.Fits(0, sizeof(SetupDataHeader))) return EFI_VOLUME_CORRUPTED;
  auto field = [&](size_t offset) { return size_t(blob.PeekAt<uint32_t>(offset)); };
  size_t title = field(offsetof(SetupDataHeader, title_offset));
  size_t pages = field(offsetof(SetupDataHeader, page_list_offset));
  size_t controls = field(offsetof(SetupDataHeader, control_table_offset));
  size_t variables = field(offsetof(SetupDataHeader, variable_list_offset));
  size_t lengths = field(offsetof(SetupDataHeader, formset_length_offset));
  size_t specials = field(offsetof(SetupDataHeader, special_list_offset));
  size_t classes = field(offsetof(SetupDataHeader, formset_class_list_offset));

  if (title % 2 || !blob.Fits(title, sizeof(ScreenTitleRecord))) return EFI_VOLUME_CORRUPTED;
  if (controls % kRecordAlignment || controls > blob.size()) return EFI_VOLUME_CORRUPTED;
  if (!ValidList(blob, variables, variables, sizeof(SetupVariableRecord), kRecordAlignment))
    return EFI_VOLUME_CORRUPTED;
  if (!ValidList(blob, specials, specials, sizeof(SpecialControlRecord), 4)) return EFI_VOLUME_CORRUPTED;
  if (lengths % 4 || lengths > specials || (specials - lengths) % sizeof(FormsetLengthEntry))
    return EFI_VOLUME_CORRUPTED;

  // Formset classes: addressed by index from the first offset, 20 bytes apart.
  uint32_t class_count = 0;
  if (!ValidList(blob, classes, classes, 0, 4, &class_count)) return EFI_VOLUME_CORRUPTED;
  if (class_count) {
    size_t first = classes + field(classes + 4);
    if (first % 4 || !blob.Fits(first, size_t(class_count) * sizeof(FormsetClassEntry)))
      return EFI_VOLUME_CORRUPTED;
  }

  // Pages, each with its controls.
  uint32_t page_count = 0;
  if (!ValidList(blob, pages, 0, sizeof(SetupPageRecord), kRecordAlignment, &page_count))
    return EFI_VOLUME_CORRUPTED;
  for (uint32_t p = 0; p < page_count; p++) {
    size_t page = field(pages + 4 + 4 * size_t(p));
    uint32_t count = blob.PeekAt<uint32_t>(page + offsetof(SetupPageRecord, control_count));
    uint16_t formset = blob.PeekAt<uint16_t>(page + offsetof(SetupPageRecord, formset_index));
    if (!blob.Fits(page + sizeof(SetupPageRecord), size_t(count) * 4)) return EFI_VOLUME_CORRUPTED;
    if (class_count && formset >= class_count) return EFI_VOLUME_CORRUPTED;
    for (uint32_t c = 0; c < count; c++) {
      size_t control = controls + field(page + sizeof(SetupPageRecord) + 4 * size_t(c));
      if (control % kRecordAlignment || !blob.Fits(control, sizeof(SetupControlRecord)))
        return EFI_VOLUME_CORRUPTED;
      size_t width = blob.PeekAt<uint16_t>(control + offsetof(SetupControlRecord, default_width));
      size_t stores = blob.PeekAt<uint8_t>(control + offsetof(SetupControlRecord, default_store_count));
      if (!blob.Fits(control, sizeof(SetupControlRecord) + 2 * width + stores * (width + 2)))
        return EFI_VOLUME_CORRUPTED;
    }
  }
  return EFI_SUCCESS;
}

efi::Status AdoptSetupDataBlob(std::span<const uint8_t> blob) {
  EFI_TRY(ValidateSetupDataBlob(blob));
  auto* copy = static_cast<uint8_t*>(PoolAlloc(blob.size()));
  if (!copy) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, blob.data(), blob.size());
  SetupTables& t = MutableTables();
  FreePool(t.blob);
  t = {};
  t.blob = copy;
  t.blob_size = blob.size();
  return EFI_SUCCESS;
}

efi::Status LoadSetupDataBlob(efi::Handle image) {
  efi::LoadedImage* loaded = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(image, &efi::kLoadedImageProtocolGuid,
                                          reinterpret_cast<void**>(&loaded)));
  efi::FirmwareVolume2* volume = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(loaded->device_handle, &efi::kFirmwareVolume2ProtocolGuid,
                                          reinterpret_cast<void**>(&volume)));
  // The file name: the firmware-file node that begins the image's file path.
  const efi::DevicePath* path = loaded->file_path;
  if (!path || path->type != efi::device_path::kMedia ||
      path->subtype != efi::device_path::kMediaFirmwareFile ||
      path->Length() < sizeof(efi::FirmwareFileDevicePath))
    return EFI_NOT_FOUND;
  efi::Guid file;
  std::memcpy(&file, reinterpret_cast<const uint8_t*>(path) + sizeof(efi::DevicePath), sizeof file);
  for (uint64_t instance = 0;; instance++) {
    void* section = nullptr;
    uint64_t size = 0;
    uint32_t authentication = 0;
    EFI_TRY(volume->ReadSection(volume, &file, efi::section_type::kFreeformSubtypeGuid, instance, &section,
                                &size, &authentication));
    platform::ByteReader data(section, size_t(size));
    efi::Guid subtype = data.Read<efi::Guid>();
    if (data.ok() && subtype == kSetupDataSectionGuid) {
      efi::Status status = AdoptSetupDataBlob(data.Rest());
      FreePool(section);
      return status;
    }
    FreePool(section);
  }
}

efi::Status MapSetupTables() {
  SetupTables& t = MutableTables();
  if (!t.blob) return EFI_NOT_READY;
  EFI_TRY(ValidateSetupDataBlob({t.blob, t.blob_size}));
  SetupDataHeader header;
  std::memcpy(&header, t.blob, sizeof header);
  uint8_t* b = t.blob;
  t.title = reinterpret_cast<ScreenTitleRecord*>(b + header.title_offset);
  t.pages = t.blob_pages = {b, reinterpret_cast<uint32_t*>(b + header.page_list_offset)};
  t.control_table = b + header.control_table_offset;
  t.variables = t.blob_variables = {b + header.variable_list_offset,
                                    reinterpret_cast<uint32_t*>(b + header.variable_list_offset)};
  t.formset_lengths = reinterpret_cast<FormsetLengthEntry*>(b + header.formset_length_offset);
  t.formset_lengths_size = header.special_list_offset - header.formset_length_offset;
  t.specials = {b + header.special_list_offset, reinterpret_cast<uint32_t*>(b + header.special_list_offset)};
  t.formset_class_list = reinterpret_cast<uint32_t*>(b + header.formset_class_list_offset);
  t.formset_class_count = t.formset_class_list[0];
  t.formset_classes = t.formset_class_count
                          ? reinterpret_cast<FormsetClassEntry*>(b + header.formset_class_list_offset +
                                                                 t.formset_class_list[1])
                          : nullptr;
  return EFI_SUCCESS;
}

void ReleaseSetupTables() {
  SetupTables& t = MutableTables();
  FreePool(t.blob);
  t = {};
}

const SetupTables& Tables() { return Ctx().tables; }
SetupTables& MutableTables() { return Ctx().tables; }

efi::Status GetPageRecord(uint32_t page_index, SetupPageRecord** page) {
  const SetupTables& t = Tables();
  if (!t.pages.list) return EFI_NOT_READY;
  if (page_index >= t.pages.Count()) return EFI_INVALID_PARAMETER;
  if (page) *page = t.pages.At(page_index);
  return EFI_SUCCESS;
}

bool IsModalPage(uint32_t page_index) {
  // While a session's tables stand, page numbers are theirs: the blob's page of the same number is another.
  if (forms::Page(0)) {
    const forms::ParsedPage* parsed = forms::Page(page_index);
    return parsed && (parsed->record.flags & page_flag::kModal);
  }
  SetupPageRecord* page = nullptr;
  if (!Tables().blob || efi::IsError(GetPageRecord(page_index, &page))) return false;
  return page->flags & page_flag::kModal;
}

SetupVariableRecord* FindVariableByStoreId(uint32_t* variable_id) {
  const SetupTables& t = Tables();
  for (uint32_t i = 0; i < t.variables.Count(); i++) {
    SetupVariableRecord* v = t.variables.At(i);
    if (v->store_id == kResetFlagStoreId) {
      if (variable_id) *variable_id = i;
      return v;
    }
  }
  return nullptr;
}

SetupVariableRecord* GetVariableRecord(uint32_t variable_id) {
  SetupVariableRecord* v = Tables().variables.At(variable_id);
  if (v && v->attributes == 0) v->attributes = kDefaultVariableAttributes;
  return v;
}

FormsetClassEntry* GetFormsetClass(uint32_t index) {
  const SetupTables& t = Tables();
  return index < t.formset_class_count ? &t.formset_classes[index] : nullptr;
}

bool FindStartPage(uint16_t class_id, uint16_t subclass, uint16_t form_id, uint16_t* page_index) {
  const SetupTables& t = Tables();
  for (uint32_t i = 0; i < t.pages.Count(); i++) {
    SetupPageRecord* page = t.pages.At(i);
    FormsetClassEntry* formset = GetFormsetClass(page->formset_index);
    if (formset && formset->class_id == class_id && formset->subclass == subclass &&
        page->form_id == form_id) {
      MutableTables().start_page = uint16_t(i);
      MutableTables().prebuilt_start = uint16_t(i);
      if (page_index) *page_index = uint16_t(i);
      return true;
    }
  }
  return false;
}

bool SameVariableName(const efi::Char16* a, const efi::Char16* b) {
  for (size_t i = 0; i < kVariableNameChars; i++) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

}  // namespace engine
