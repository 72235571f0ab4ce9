#include "tests/engine/fake_uefi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/context.h"
#include "platform/system.h"
#include "platform/uefi/form_browser.h"

namespace fake {
namespace {

Uefi* current = nullptr;

std::u16string Text(const efi::Char16* s) { return s ? std::u16string(s) : std::u16string(); }

// Boot services.
efi::Status AllocatePool(efi::MemoryType, uint64_t size, void** buffer) {
  Uefi& u = Get();
  if (u.fail_allocation_at >= 0 && u.fail_allocation_at-- == 0) return EFI_OUT_OF_RESOURCES;
  *buffer = std::malloc(size ? size : 1);
  u.live[*buffer] = size;
  u.allocations++;
  return EFI_SUCCESS;
}
efi::Status FreePool(void* buffer) {
  Uefi& u = Get();
  auto it = u.live.find(buffer);
  if (it == u.live.end()) return EFI_INVALID_PARAMETER;
  u.live.erase(it);
  std::free(buffer);
  return EFI_SUCCESS;
}

Handle* FindHandle(efi::Handle h) {
  for (Handle* x : Get().handles)
    if (x == h) return x;
  return nullptr;
}

efi::Status InstallProtocolInterface(efi::Handle* handle, const efi::Guid* guid, efi::InterfaceType,
                                     void* interface) {
  Uefi& u = Get();
  Handle* h = *handle ? FindHandle(*handle) : u.NewHandle();
  if (!h) return EFI_INVALID_PARAMETER;
  for (auto& p : h->protocols)
    if (p.first == *guid) return EFI_INVALID_PARAMETER;
  h->protocols.push_back({*guid, interface});
  *handle = h;
  return EFI_SUCCESS;
}
efi::Status UninstallProtocolInterface(efi::Handle handle, const efi::Guid* guid, void* interface) {
  Handle* h = FindHandle(handle);
  if (!h) return EFI_INVALID_PARAMETER;
  for (auto it = h->protocols.begin(); it != h->protocols.end(); ++it)
    if (it->first == *guid && it->second == interface) {
      h->protocols.erase(it);
      return EFI_SUCCESS;
    }
  return EFI_NOT_FOUND;
}
efi::Status HandleProtocol(efi::Handle handle, const efi::Guid* guid, void** interface) {
  Handle* h = FindHandle(handle);
  if (!h) return EFI_INVALID_PARAMETER;
  for (auto& p : h->protocols)
    if (p.first == *guid) {
      *interface = p.second;
      return EFI_SUCCESS;
    }
  return EFI_UNSUPPORTED;
}
efi::Status OpenProtocol(efi::Handle handle, const efi::Guid* guid, void** interface, efi::Handle,
                         efi::Handle, uint32_t) {
  return HandleProtocol(handle, guid, interface);
}
efi::Status LocateProtocol(const efi::Guid* guid, void*, void** interface) {
  for (Handle* h : Get().handles)
    for (auto& p : h->protocols)
      if (p.first == *guid) {
        *interface = p.second;
        return EFI_SUCCESS;
      }
  return EFI_NOT_FOUND;
}
efi::Status LocateHandleBuffer(efi::LocateSearch, const efi::Guid* guid, void*, uint64_t* count,
                               efi::Handle** buffer) {
  std::vector<efi::Handle> found;
  for (Handle* h : Get().handles)
    for (auto& p : h->protocols)
      if (p.first == *guid) found.push_back(h);
  if (found.empty()) return EFI_NOT_FOUND;
  void* out = nullptr;
  EFI_TRY(AllocatePool(efi::MemoryType::BootServicesData, found.size() * sizeof(efi::Handle), &out));
  std::memcpy(out, found.data(), found.size() * sizeof(efi::Handle));
  *buffer = static_cast<efi::Handle*>(out);
  *count = found.size();
  return EFI_SUCCESS;
}

// Events exist only as tokens: nothing is ever signalled, so no notification runs.
efi::Status CreateEvent(uint32_t, efi::Tpl, efi::EventNotify, void*, efi::Event* event) {
  static uint8_t tokens[256];
  static size_t next = 0;
  *event = &tokens[next++ % sizeof(tokens)];
  return EFI_SUCCESS;
}
efi::Status RegisterProtocolNotify(const efi::Guid*, efi::Event event, void** registration) {
  *registration = event;
  return EFI_SUCCESS;
}
efi::Status SignalEvent(efi::Event) { return EFI_SUCCESS; }
efi::Status CloseEvent(efi::Event) { return EFI_SUCCESS; }

// Runtime services.
efi::Status GetVariable(const efi::Char16* name, const efi::Guid* guid, uint32_t* attributes, uint64_t* size,
                        void* data) {
  auto& vars = Get().variables;
  auto it = vars.find({Text(name), GuidKey(*guid)});
  if (it == vars.end()) return EFI_NOT_FOUND;
  if (attributes) *attributes = it->second.attributes;
  if (*size < it->second.data.size()) {
    *size = it->second.data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = it->second.data.size();
  if (*size) std::memcpy(data, it->second.data.data(), *size);
  return EFI_SUCCESS;
}
efi::Status SetVariable(const efi::Char16* name, const efi::Guid* guid, uint32_t attributes, uint64_t size,
                        const void* data) {
  auto& vars = Get().variables;
  auto key = std::make_pair(Text(name), GuidKey(*guid));
  if (!size) {
    vars.erase(key);
    return EFI_SUCCESS;
  }
  auto* bytes = static_cast<const uint8_t*>(data);
  vars[key] = {attributes, std::vector<uint8_t>(bytes, bytes + size)};
  return EFI_SUCCESS;
}

// Status code: keeps the text of string-data debug codes.
efi::Status ReportStatusCode(uint32_t type, uint32_t, uint32_t, const efi::Guid*,
                             const efi::StatusCodeData* data) {
  if (type != efi::status_code_type::kDebugCode || !data ||
      !(data->type == efi::kStatusCodeDataTypeStringGuid))
    return EFI_SUCCESS;
  const char* text = nullptr;
  std::memcpy(&text, reinterpret_cast<const uint8_t*>(data) + 24, sizeof text);
  Get().log.push_back(text ? text : "");
  return EFI_SUCCESS;
}

// HII String over the stand-in's package lists.
StringPackage* FindLanguage(efi::HiiHandle handle, const char* language) {
  auto it = Get().hii.find(handle);
  if (it == Get().hii.end() || !language) return nullptr;
  for (auto& p : it->second.packages)
    if (p.language == language) return &p;
  return nullptr;
}
efi::Status GetLanguages(const efi::HiiString*, efi::HiiHandle handle, char* languages, uint64_t* size) {
  auto it = Get().hii.find(handle);
  if (it == Get().hii.end()) return EFI_INVALID_PARAMETER;
  std::string list;
  for (auto& p : it->second.packages) list += (list.empty() ? "" : ";") + p.language;
  if (*size < list.size() + 1) {
    *size = list.size() + 1;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(languages, list.c_str(), list.size() + 1);
  *size = list.size() + 1;
  return EFI_SUCCESS;
}
efi::Status GetString(const efi::HiiString*, const char* language, efi::HiiHandle handle, efi::StringId id,
                      efi::Char16* text, uint64_t* size, efi::FontInfo**) {
  if (!Get().hii.count(handle)) return EFI_NOT_FOUND;
  StringPackage* p = FindLanguage(handle, language);
  if (!p) return EFI_INVALID_LANGUAGE;
  auto it = p->strings.find(id);
  if (it == p->strings.end()) return EFI_NOT_FOUND;
  uint64_t needed = (it->second.size() + 1) * 2;
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(text, it->second.c_str(), needed);
  *size = needed;
  return EFI_SUCCESS;
}
efi::Status SetString(const efi::HiiString*, efi::HiiHandle handle, efi::StringId id, const char* language,
                      const efi::Char16* text, const efi::FontInfo*) {
  StringPackage* p = FindLanguage(handle, language);
  if (!p) return EFI_NOT_FOUND;
  auto it = p->strings.find(id);
  if (it == p->strings.end()) return EFI_NOT_FOUND;
  it->second = Text(text);
  return EFI_SUCCESS;
}
efi::Status NewString(const efi::HiiString*, efi::HiiHandle handle, efi::StringId* id, const char* language,
                      const efi::Char16*, const efi::Char16* text, const efi::FontInfo*) {
  StringPackage* p = FindLanguage(handle, language);
  if (!p) return EFI_NOT_FOUND;
  uint16_t top = 0;
  for (auto& q : Get().hii[handle].packages)
    if (!q.strings.empty()) top = std::max<uint16_t>(top, q.strings.rbegin()->first);
  *id = uint16_t(top + 1);
  // The id is taken in every language of the list; the others hold an empty text until set.
  if (Get().reserve_new_ids)
    for (auto& q : Get().hii[handle].packages) q.strings[*id] = u"";
  p->strings[*id] = Text(text);
  return EFI_SUCCESS;
}

efi::Status NewPackageList(const efi::HiiDatabase*, const efi::HiiPackageListHeader* list, efi::Handle,
                           efi::HiiHandle* handle) {
  if (!list) return EFI_INVALID_PARAMETER;
  auto* bytes = reinterpret_cast<const uint8_t*>(list);
  std::vector<uint8_t> copy(bytes, bytes + list->package_length);
  void* h = std::malloc(1);
  Get().hii[h] = ParseStringPackages(copy);
  *handle = h;
  return EFI_SUCCESS;
}
efi::Status RemovePackageList(const efi::HiiDatabase*, efi::HiiHandle handle) {
  auto it = Get().hii.find(handle);
  if (it == Get().hii.end()) return EFI_NOT_FOUND;
  Get().hii.erase(it);
  std::free(handle);
  return EFI_SUCCESS;
}

efi::Status GetGlyph(const efi::HiiFont*, efi::Char16 c, const efi::FontDisplayInfo*,
                     efi::ImageOutput** image, uint64_t*) {
  constexpr efi::Char16 kFirstWide = 0x1100, kNoGlyph = 0xFFFE;
  if (c == kNoGlyph) {
    *image = nullptr;
    return EFI_WARN_UNKNOWN_GLYPH;
  }
  void* out = nullptr;
  EFI_TRY(AllocatePool(efi::MemoryType::BootServicesData, sizeof(efi::ImageOutput), &out));
  auto* i = static_cast<efi::ImageOutput*>(out);
  i->width = c >= kFirstWide ? 16 : 8;
  i->height = 19;
  void* bitmap = nullptr;
  EFI_TRY(AllocatePool(efi::MemoryType::BootServicesData, 4, &bitmap));
  i->bitmap = static_cast<efi::BltPixel*>(bitmap);
  *image = i;
  return EFI_SUCCESS;
}

// Firmware Volume 2 over the stand-in's files.
efi::Status ReadSection(const efi::FirmwareVolume2*, const efi::Guid* name, uint8_t type, uint64_t instance,
                        void** buffer, uint64_t* size, uint32_t* authentication) {
  auto it = Get().files.find(GuidKey(*name));
  if (it == Get().files.end()) return EFI_NOT_FOUND;
  uint64_t seen = 0;
  for (auto& s : it->second) {
    if (s.type != type || seen++ != instance) continue;
    if (!*buffer)
      EFI_TRY(AllocatePool(efi::MemoryType::BootServicesData, s.data.size(), buffer));
    else if (*size < s.data.size())
      return EFI_BUFFER_TOO_SMALL;
    std::memcpy(*buffer, s.data.data(), s.data.size());
    *size = s.data.size();
    if (authentication) *authentication = 0;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// The text console records its calls.
void Record(std::string entry) { Get().console.push_back(std::move(entry)); }
efi::Status OutReset(efi::SimpleTextOutput*, bool) { return EFI_SUCCESS; }
efi::Status OutString(efi::SimpleTextOutput*, const efi::Char16* text) {
  std::string s = "S";
  for (const efi::Char16* c = text; *c; c++) s += *c < 0x80 ? char(*c) : '?';
  Record(s);
  return EFI_SUCCESS;
}
efi::Status OutQueryMode(efi::SimpleTextOutput*, uint64_t mode, uint64_t* columns, uint64_t* rows) {
  static const uint64_t kModes[][2] = {{80, 25}, {80, 50}, {100, 31}};
  if (mode >= 3) return EFI_UNSUPPORTED;
  *columns = kModes[mode][0];
  *rows = kModes[mode][1];
  return EFI_SUCCESS;
}
efi::Status OutSetMode(efi::SimpleTextOutput*, uint64_t mode) {
  Record("M" + std::to_string(mode));
  return EFI_SUCCESS;
}
efi::Status OutAttribute(efi::SimpleTextOutput*, uint64_t attribute) {
  Record("A" + std::to_string(attribute));
  return EFI_SUCCESS;
}
efi::Status OutClear(efi::SimpleTextOutput*) {
  Record("X");
  return EFI_SUCCESS;
}
efi::Status OutCursor(efi::SimpleTextOutput*, uint64_t column, uint64_t row) {
  Record("C" + std::to_string(column) + "," + std::to_string(row));
  return EFI_SUCCESS;
}
efi::Status OutEnableCursor(efi::SimpleTextOutput*, bool) { return EFI_SUCCESS; }

}  // namespace

Handle* Uefi::NewHandle() {
  handles.push_back(new Handle);
  return handles.back();
}
void Uefi::Install(Handle* handle, const efi::Guid& guid, void* interface) {
  handle->protocols.push_back({guid, interface});
}
size_t Uefi::CountProtocol(const efi::Guid& guid) const {
  size_t n = 0;
  for (Handle* h : handles)
    for (auto& p : h->protocols) n += p.first == guid;
  return n;
}
bool Uefi::HasProtocol(const efi::Guid& guid) const { return CountProtocol(guid) != 0; }

std::string GuidKey(const efi::Guid& guid) { return std::string(reinterpret_cast<const char*>(&guid), 16); }

Uefi& Get() { return *current; }

void TearDown() {
  if (!current) return;
  // The engine gives back what it holds while its pool is still there.
  engine::ResetContext();
  for (Handle* h : current->handles) delete h;
  for (auto& [handle, list] : current->hii) std::free(handle);
  for (auto& [pointer, size] : current->live) std::free(pointer);
  delete current;
  current = nullptr;
  platform::BindSystem(nullptr, nullptr);
}

Uefi& Reset() {
  TearDown();
  current = new Uefi;
  Uefi& u = *current;
  u.boot.AllocatePool = efi::kPublished<&AllocatePool>;
  u.boot.FreePool = efi::kPublished<&FreePool>;
  u.boot.InstallProtocolInterface = efi::kPublished<&InstallProtocolInterface>;
  u.boot.UninstallProtocolInterface = efi::kPublished<&UninstallProtocolInterface>;
  u.boot.HandleProtocol = efi::kPublished<&HandleProtocol>;
  u.boot.OpenProtocol = efi::kPublished<&OpenProtocol>;
  u.boot.LocateProtocol = efi::kPublished<&LocateProtocol>;
  u.boot.LocateHandleBuffer = efi::kPublished<&LocateHandleBuffer>;
  u.boot.CreateEvent = efi::kPublished<&CreateEvent>;
  u.boot.RegisterProtocolNotify = efi::kPublished<&RegisterProtocolNotify>;
  u.boot.SignalEvent = efi::kPublished<&SignalEvent>;
  u.boot.CloseEvent = efi::kPublished<&CloseEvent>;
  u.runtime.GetVariable = efi::kPublished<&GetVariable>;
  u.runtime.SetVariable = efi::kPublished<&SetVariable>;
  u.table.boot_services = &u.boot;
  u.con_out = {efi::kPublished<&OutReset>,
               efi::kPublished<&OutString>,
               {},
               efi::kPublished<&OutQueryMode>,
               efi::kPublished<&OutSetMode>,
               efi::kPublished<&OutAttribute>,
               efi::kPublished<&OutClear>,
               efi::kPublished<&OutCursor>,
               efi::kPublished<&OutEnableCursor>,
               &u.con_out_mode};
  u.con_out_mode.max_mode = 3;
  u.table.con_out = &u.con_out;
  u.table.runtime_services = &u.runtime;
  u.status_code.ReportStatusCode = efi::kPublished<&ReportStatusCode>;
  u.hii_string = {efi::kPublished<&NewString>,
                  efi::kPublished<&GetString>,
                  efi::kPublished<&SetString>,
                  efi::kPublished<&GetLanguages>,
                  {}};
  u.hii_database.NewPackageList = efi::kPublished<&NewPackageList>;
  u.hii_database.RemovePackageList = efi::kPublished<&RemovePackageList>;
  u.hii_font.GetGlyph = efi::kPublished<&GetGlyph>;
  u.volume.ReadSection = efi::kPublished<&ReadSection>;
  Handle* services = u.NewHandle();
  u.Install(services, efi::kStatusCodeRuntimeProtocolGuid, &u.status_code);
  u.Install(services, efi::kHiiStringProtocolGuid, &u.hii_string);
  u.Install(services, efi::kHiiDatabaseProtocolGuid, &u.hii_database);
  u.Install(services, efi::kHiiFontProtocolGuid, &u.hii_font);
  u.Install(services, efi::kHiiConfigRoutingProtocolGuid, &u.hii_routing);
  platform::BindSystem(nullptr, nullptr);
  platform::BindSystem(nullptr, &u.table);
  engine::ResetContext();
  return u;
}

PackageList ParseStringPackages(const std::vector<uint8_t>& bytes) {
  PackageList list;
  size_t at = sizeof(efi::HiiPackageListHeader);
  while (at + 4 <= bytes.size()) {
    uint32_t word;
    std::memcpy(&word, &bytes[at], 4);
    uint32_t length = word & 0xFFFFFF;
    uint8_t type = uint8_t(word >> 24);
    if (length < 4 || at + length > bytes.size() || type == efi::package_type::kEnd) break;
    if (type == efi::package_type::kStrings) {
      StringPackage p;
      uint32_t header_size;
      std::memcpy(&header_size, &bytes[at + 4], 4);
      p.language = reinterpret_cast<const char*>(&bytes[at + 46]);
      size_t b = at + header_size;
      uint16_t id = 1;
      while (b < at + length) {
        uint8_t block = bytes[b++];
        if (block == efi::string_block::kEnd) break;
        if (block == efi::string_block::kSkip1) {
          id = uint16_t(id + bytes[b++]);
        } else if (block == efi::string_block::kSkip2) {
          uint16_t n;
          std::memcpy(&n, &bytes[b], 2);
          b += 2;
          id = uint16_t(id + n);
        } else if (block == efi::string_block::kStringUcs2) {
          std::u16string s;
          for (;; b += 2) {
            char16_t c;
            std::memcpy(&c, &bytes[b], 2);
            if (!c) break;
            s += c;
          }
          b += 2;
          p.strings[id++] = s;
        } else {
          break;
        }
      }
      list.packages.push_back(p);
    }
    at += length;
  }
  return list;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

Image* MakeImage(const efi::Guid& file, const std::vector<uint8_t>* package_list) {
  Uefi& u = Get();
  static Image image;
  image = {};
  Handle* device = u.NewHandle();
  u.Install(device, efi::kFirmwareVolume2ProtocolGuid, &u.volume);
  Handle* h = u.NewHandle();
  image.image = h;
  image.path[0].header = {efi::device_path::kMedia, efi::device_path::kMediaFirmwareFile, {20, 0}};
  image.path[0].file_name = file;
  image.path[1].header = {efi::device_path::kEnd, efi::device_path::kEndEntire, {4, 0}};
  image.loaded.device_handle = device;
  image.loaded.file_path = &image.path[0].header;
  u.Install(h, efi::kLoadedImageProtocolGuid, &image.loaded);
  if (package_list)
    u.Install(h, efi::kHiiPackageListProtocolGuid, const_cast<uint8_t*>(package_list->data()));
  return &image;
}

}  // namespace fake
