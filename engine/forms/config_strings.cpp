#include "engine/forms/config_strings.h"

#include <cstring>

#include "engine/browser/form_browser.h"
#include "engine/core/device_paths.h"
#include "engine/core/hex.h"
#include "engine/core/nvram.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/function.h"
#include "platform/uefi/hii.h"

namespace engine::forms {
namespace {

constexpr size_t kNumberBytes = 8;  // a value up to this size is one number; wider, UCS-2 text
constexpr size_t kDigitsPerChar = 4;
// A driver's store that is never written back.
constexpr efi::Guid kUndiStoreGuid = efi::MakeGuid("A31ABB16-C627-475B-988E-7EE0776740F3");
constexpr efi::Char16 kUndiStoreName[] = u"UndiNVData";

// A growing UCS-2 string in pool memory; any failed growth leaves it failed.
class WideText {
 public:
  ~WideText() { FreePool(text_); }
  bool ok() const { return ok_; }
  efi::Char16* Release() {
    efi::Char16* t = text_;
    text_ = nullptr;
    return t;
  }
  const efi::Char16* get() const { return text_; }
  void Append(const efi::Char16* more) {
    for (size_t i = 0; more[i]; i++) Put(more[i]);
  }
  void Put(efi::Char16 c) {
    if (!ok_) return;
    if (length_ + 2 > capacity_) {
      size_t grown = capacity_ ? capacity_ * 2 : kInitialChars;
      void* bigger = ResizePool(text_, capacity_ * sizeof(efi::Char16), grown * sizeof(efi::Char16));
      if (!bigger) {
        ok_ = false;
        return;
      }
      text_ = static_cast<efi::Char16*>(bigger);
      capacity_ = grown;
    }
    text_[length_++] = c;
    text_[length_] = 0;
  }
  void Digit(unsigned nibble) {  // lower case
    Put(efi::Char16(nibble < 10 ? u'0' + nibble : u'a' + nibble - 10));
  }
  void Bytes(const uint8_t* bytes, size_t count) {  // first byte first, lower case
    for (size_t i = 0; i < count; i++) {
      Digit(bytes[i] >> 4);
      Digit(bytes[i] & 0xF);
    }
  }
  void Name(const efi::Char16* name) {
    for (size_t i = 0; name[i]; i++)
      for (int shift = 12; shift >= 0; shift -= 4) Digit((name[i] >> shift) & 0xF);
  }
  void Number(uint64_t value) {  // lower case, no leading zeros
    int shift = 60;
    while (shift > 0 && !((value >> shift) & 0xF)) shift -= 4;
    for (; shift >= 0; shift -= 4) Digit((value >> shift) & 0xF);
  }

 private:
  static constexpr size_t kInitialChars = 128;
  efi::Char16* text_ = nullptr;
  size_t length_ = 0, capacity_ = 0;
  bool ok_ = true;
};

// Whether `text` begins with `part`; never reads past the end of `text`.
bool StartsWith(const efi::Char16* text, const efi::Char16* part) {
  size_t i = 0;
  for (; part[i]; i++)
    if (text[i] != part[i]) return false;  // text's terminator differs from any part character
  return true;
}

const efi::Char16* Find(const efi::Char16* text, const efi::Char16* part) {
  for (; text && *text; text++)
    if (StartsWith(text, part)) return text;
  return nullptr;
}

// The value digits into `width` bytes: as one number (last digit lowest) its lowest bytes, or as UCS-2 text
// (four digits per character) its first characters; the rest of `out` is zero.
efi::Status DecodeValue(const efi::Char16* digits, bool text, uint8_t* out, size_t width) {
  auto decode = text ? DecodeHexWords : DecodeHexNumber;
  size_t size = 0;
  (void)decode(nullptr, &size, digits, nullptr);
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(PoolAllocZero(size ? size : 1)));
  if (!bytes) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(decode(bytes.get(), &size, digits, nullptr));
  std::memset(out, 0, width);
  std::memcpy(out, bytes.get(), size < width ? size : width);
  return EFI_SUCCESS;
}

efi::Status DriverOf(const SetupVariableRecord& record, efi::Handle* driver) {
  efi::HiiDatabase* database = Hii().database;
  if (!database || !IsLiveHandle(record.hii_handle)) return EFI_NOT_READY;
  return database->GetPackageListHandle(
      database, reinterpret_cast<efi::HiiHandle>(uintptr_t(record.hii_handle)), driver);
}

// The store's header for its own driver, and that driver's handle when asked for.
efi::Status StoreHeader(const SetupVariableRecord& record, PoolPtr<efi::Char16>& header,
                        efi::Handle* driver_handle = nullptr) {
  efi::Handle driver = nullptr;
  EFI_TRY(DriverOf(record, &driver));
  efi::Char16* text = nullptr;
  EFI_TRY(BuildConfigHeader(record, record.name, driver, &text));
  header.reset(text);
  if (driver_handle) *driver_handle = driver;
  return EFI_SUCCESS;
}

// Where `text` holds `part` at `at` and that part ends there (at "&" or the end of the text).
bool HoldsWhole(const efi::Char16* at, const efi::Char16* part) {
  size_t n = engine::StrLen(part);
  return StartsWith(at, part) && (at[n] == u'&' || at[n] == 0);
}

// A driver may know its store under another name than the one its forms declare, and refuse requests
// under the declared one. Asked with no request, its Config Access answers every store it keeps, each under
// the header it takes: the first of them with the store's GUID and the driver's path gives the header to
// address the store with. `header` is the one built from the forms; `EFI_NOT_FOUND` when the driver names
// no other.
efi::Status DriverOwnHeader(efi::Handle driver, const efi::Char16* header, efi::Char16** own) {
  const efi::Char16* name_at = Find(header, u"&NAME=");
  const efi::Char16* path_at = Find(header, u"&PATH=");
  if (!name_at || !path_at) return EFI_NOT_FOUND;
  WideText guid_part;
  for (const efi::Char16* c = header; c < name_at; c++) guid_part.Put(*c);
  if (!guid_part.ok()) return EFI_OUT_OF_RESOURCES;
  void* access = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(driver, &efi::kHiiConfigAccessProtocolGuid, &access));
  if (!access) return EFI_NOT_FOUND;
  auto* config = static_cast<efi::HiiConfigAccess*>(access);
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  efi::Status status;
  {
    DriverCallScope call;
    status = config->ExtractConfig(config, nullptr, &progress, &results);
  }
  if (status == EFI_SUCCESS && !results) status = EFI_NOT_FOUND;
  if (status != EFI_SUCCESS) {
    if (results) (void)platform::Boot().FreePool(results);
    return status == EFI_OUT_OF_RESOURCES ? status : EFI_NOT_FOUND;
  }
  status = EFI_NOT_FOUND;
  for (const efi::Char16* block = results; block && *block; block = Find(block + 1, u"&GUID=")) {
    if (*block == u'&') block++;
    if (!StartsWith(block, guid_part.get())) continue;
    const efi::Char16* path = Find(block, u"&PATH=");
    const efi::Char16* next = Find(block, u"&GUID=");
    if (!path || (next && path > next) || !HoldsWhole(path, path_at)) continue;
    size_t length = size_t(path - block) + engine::StrLen(path_at);
    WideText found;
    for (size_t i = 0; i < length; i++) found.Put(block[i]);
    if (!found.ok()) {
      status = EFI_OUT_OF_RESOURCES;
    } else if (engine::StrLen(found.get()) == engine::StrLen(header) &&
               std::memcmp(found.get(), header, length * sizeof(efi::Char16)) == 0) {
      status = EFI_NOT_FOUND;  // the driver's own name is the declared one: nothing else to try
    } else {
      *own = found.Release();
      status = EFI_SUCCESS;
    }
    break;
  }
  (void)platform::Boot().FreePool(results);
  return status;
}

}  // namespace

efi::Status BuildConfigHeader(const SetupVariableRecord& record, const efi::Char16* name, efi::Handle driver,
                              efi::Char16** header) {
  void* path = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(driver, &efi::kDevicePathProtocolGuid, &path));
  if (!path) return EFI_NOT_FOUND;
  WideText text;
  uint8_t guid[sizeof(efi::Guid)];
  std::memcpy(guid, &record.guid, sizeof guid);
  text.Append(u"GUID=");
  text.Bytes(guid, sizeof guid);
  text.Append(u"&NAME=");
  text.Name(name);
  text.Append(u"&PATH=");
  text.Bytes(static_cast<const uint8_t*>(path),
             DevicePathByteSize(static_cast<const efi::DevicePath*>(path)));
  if (!text.ok()) return EFI_OUT_OF_RESOURCES;
  *header = text.Release();
  return EFI_SUCCESS;
}

efi::Status FindConfigElement(const efi::Char16* results, bool name_value) {
  if (!results || !StartsWith(results, u"GUID=")) return EFI_NOT_FOUND;
  const efi::Char16* at = results;
  const efi::Char16* buffer_parts[] = {u"&NAME=", u"&PATH=", u"&OFFSET=", u"&WIDTH=", u"&VALUE="};
  size_t parts = name_value ? 2 : 5;
  for (size_t i = 0; i < parts; i++) {
    at = Find(at, buffer_parts[i]);
    if (!at) return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

namespace {

// One read of the store under `header`; the value into `out`.
efi::Status ReadUnder(const SetupVariableRecord& record, efi::Handle driver, const efi::Char16* header,
                      uint32_t offset, uint32_t width, uint8_t* out) {
  bool name_value = (record.flags & variable_flag::kNameValue) != 0;
  WideText request;
  request.Append(header);
  if (name_value) {
    request.Put(u'&');
    request.Append(record.name);
  } else {
    request.Append(u"&OFFSET=");
    request.Number(offset);
    request.Append(u"&WIDTH=");
    request.Number(width);
  }
  if (!request.ok()) return EFI_OUT_OF_RESOURCES;
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  efi::Status status;
  void* access = nullptr;
  efi::HiiConfigRouting* routing = Hii().routing;
  if (name_value) {
    EFI_TRY(platform::Boot().HandleProtocol(driver, &efi::kHiiConfigAccessProtocolGuid, &access));
    if (!access) return EFI_NOT_FOUND;
  } else if (!routing) {
    return EFI_NOT_READY;
  }
  {
    // The driver may call BrowserCallback from inside: it is served the store's formset.
    SetCallbackContext(reinterpret_cast<efi::HiiHandle>(uintptr_t(record.hii_handle)), 0);
    DriverCallScope call;
    if (name_value) {
      auto* config = static_cast<efi::HiiConfigAccess*>(access);
      status = config->ExtractConfig(config, request.get(), &progress, &results);
    } else {
      status = routing->ExtractConfig(routing, request.get(), &progress, &results);
    }
    SetCallbackContext(nullptr, 0);
  }
  if (status == EFI_SUCCESS && !results) status = EFI_NOT_FOUND;
  if (status == EFI_SUCCESS) status = FindConfigElement(results, name_value);
  if (status == EFI_SUCCESS) {
    const efi::Char16* value = nullptr;
    if (name_value) {
      WideText key;
      key.Put(u'&');
      key.Append(record.name);
      key.Put(u'=');
      value = key.ok() ? Find(results, key.get()) : nullptr;
      if (value) value += engine::StrLen(key.get());
    } else {
      value = Find(results, u"&VALUE=");
      if (value) value += engine::StrLen(u"&VALUE=");
    }
    status = value ? DecodeValue(value, name_value && width > kNumberBytes, out, width) : EFI_NOT_FOUND;
  }
  if (results) (void)platform::Boot().FreePool(results);
  return status;
}

// One whole-store write under `header`.
efi::Status WriteUnder(const SetupVariableRecord& record, const efi::Char16* header, const uint8_t* value,
                       uint32_t width) {
  WideText request;
  request.Append(header);
  if (record.flags & variable_flag::kNameValue) {
    request.Put(u'&');
    request.Append(record.name);
    request.Put(u'=');
    efi::Char16* text = nullptr;
    EFI_TRY(EncodeHexValue(&text, nullptr, value, width));
    PoolPtr<efi::Char16> digits(text);
    request.Append(digits.get());
    request.Put(u'&');
  } else {
    request.Append(u"&OFFSET=0&WIDTH=");
    request.Number(width);
    request.Append(u"&VALUE=");
    size_t chars = size_t(width) * 2 + 1, length = 0;
    PoolPtr<efi::Char16> digits(static_cast<efi::Char16*>(PoolAlloc(chars * sizeof(efi::Char16))));
    if (!digits) return EFI_OUT_OF_RESOURCES;
    EFI_TRY(EncodeHexReversed({digits.get(), chars}, &length, value, width));
    request.Append(digits.get());
  }
  if (!request.ok()) return EFI_OUT_OF_RESOURCES;
  efi::HiiConfigRouting* routing = Hii().routing;
  if (!routing) return EFI_NOT_READY;
  efi::Char16* progress = nullptr;
  DriverCallScope call;
  return routing->RouteConfig(routing, request.get(), &progress);
}

// A buffer store that its driver refuses under the declared name (`EFI_NOT_FOUND`) is tried once more under
// the header the driver answers it with.
template <typename Operation>
efi::Status UnderDriverHeader(const SetupVariableRecord& record, efi::Handle driver,
                              const efi::Char16* header, Operation operation) {
  efi::Status status = operation(header);
  if (status != EFI_NOT_FOUND || (record.flags & variable_flag::kNameValue)) return status;
  efi::Char16* own_text = nullptr;
  if (DriverOwnHeader(driver, header, &own_text) != EFI_SUCCESS) return status;
  PoolPtr<efi::Char16> own(own_text);
  return operation(own.get());
}

}  // namespace

efi::Status ConfigStringRead(const SetupVariableRecord& record, uint32_t offset, uint32_t width,
                             uint8_t* out) {
  if (!out) return EFI_INVALID_PARAMETER;
  efi::Handle driver = nullptr;
  PoolPtr<efi::Char16> header;
  EFI_TRY(StoreHeader(record, header, &driver));
  return UnderDriverHeader(record, driver, header.get(), [&](const efi::Char16* under) {
    return ReadUnder(record, driver, under, offset, width, out);
  });
}

efi::Status ConfigStringWrite(const SetupVariableRecord& record, const uint8_t* value, uint32_t width) {
  if (record.guid == kUndiStoreGuid && engine::StrLen(record.name) == engine::StrLen(kUndiStoreName) &&
      std::memcmp(record.name, kUndiStoreName, sizeof kUndiStoreName) == 0)
    return EFI_SUCCESS;
  efi::Handle driver = nullptr;
  PoolPtr<efi::Char16> header;
  EFI_TRY(StoreHeader(record, header, &driver));
  return UnderDriverHeader(record, driver, header.get(),
                           [&](const efi::Char16* under) { return WriteUnder(record, under, value, width); });
}

// ---- A Config Access for plain NVRAM variable stores ----

namespace {

constexpr efi::Char16 kGuidKey[] = u"GUID=", kNameKey[] = u"&NAME=", kPathKey[] = u"&PATH=",
                      kOffsetKey[] = u"&OFFSET=", kWholeRequest[] = u"&OFFSET=0&WIDTH=";
constexpr size_t kGuidDigits = 2 * sizeof(efi::Guid);
constexpr uint32_t kFallbackAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;

// "GUID=<32 digits>&NAME=<4 digits per character>&": the store's GUID and name. On failure `at` is where
// the parse stopped. A name that does not fit a setup variable's name is refused rather than cut.
bool ParseStoreHeader(const efi::Char16* text, efi::Guid* guid, efi::Char16 (&name)[kVariableNameChars],
                      const efi::Char16** at) {
  *at = text;
  if (!StartsWith(text, kGuidKey)) return false;
  const efi::Char16* p = text + engine::StrLen(kGuidKey);
  uint8_t bytes[sizeof(efi::Guid)];
  for (size_t i = 0; i < kGuidDigits; i++, p++) {
    int d = HexDigitValue(*p);
    if (d < 0) {
      *at = p;
      return false;
    }
    if (i % 2 == 0)
      bytes[i / 2] = uint8_t(d << 4);
    else
      bytes[i / 2] |= uint8_t(d);
  }
  std::memcpy(guid, bytes, sizeof bytes);
  if (!StartsWith(p, kNameKey)) {
    *at = p;
    return false;
  }
  p += engine::StrLen(kNameKey);
  size_t chars = 0;
  for (;; chars++) {
    int d[kDigitsPerChar];
    bool group = true;
    for (size_t k = 0; k < kDigitsPerChar && group; k++) group = (d[k] = HexDigitValue(p[k])) >= 0;
    if (!group) break;
    if (chars + 1 >= kVariableNameChars) {
      *at = p;
      return false;
    }
    name[chars] = efi::Char16((d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3]);
    p += kDigitsPerChar;
  }
  name[chars] = 0;
  *at = p;
  return *p == u'&';
}

const efi::Char16* SkipHexDigits(const efi::Char16* p) {
  while (HexDigitValue(*p) >= 0) p++;
  return p;
}

// The "&PATH=" of a configuration string names a handle that carries its device path.
efi::Status ResolveConfigPath(const efi::Char16* config) {
  const efi::Char16* path = Find(config, kPathKey);
  if (!path) return EFI_NOT_FOUND;
  path += engine::StrLen(kPathKey);
  size_t digits = size_t(SkipHexDigits(path) - path);
  size_t size = (digits + 1) / 2;
  if (size < sizeof(efi::DevicePath)) return EFI_NOT_FOUND;
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(PoolAllocZero(size)));
  if (!bytes) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < digits; i++) {
    int d = HexDigitValue(path[i]);
    bytes.get()[i / 2] |= uint8_t(i % 2 ? d : d << 4);
  }
  uint16_t first_length = uint16_t(bytes.get()[2] | (bytes.get()[3] << 8));
  uint8_t type = bytes.get()[0] & 0x7F;
  bool known = (type >= efi::device_path::kHardware && type <= efi::device_path::kBbs) ||
               type == efi::device_path::kEnd;
  if (first_length < sizeof(efi::DevicePath) || first_length > size || !known) return EFI_NOT_FOUND;
  auto* remaining = reinterpret_cast<efi::DevicePath*>(bytes.get());
  efi::Handle handle = nullptr;
  efi::Status status = platform::Boot().LocateDevicePath(&efi::kDevicePathProtocolGuid, &remaining, &handle);
  return efi::IsError(status) ? EFI_NOT_FOUND : EFI_SUCCESS;
}

efi::Status VarStoreCallback(const efi::HiiConfigAccess*, uint64_t, efi::QuestionId, uint8_t,
                             efi::IfrTypeValue*, uint64_t*) {
  return EFI_UNSUPPORTED;
}

efi::HiiConfigRouting* Routing() {
  if (efi::IsError(LocateHiiProtocols())) return nullptr;
  return Hii().routing;
}

}  // namespace

efi::Status VarStoreExtractConfig(const efi::HiiConfigAccess*, const efi::Char16* request,
                                  efi::Char16** progress, efi::Char16** results) {
  if (!progress || !results) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(request);
  *results = nullptr;
  if (!request) return EFI_INVALID_PARAMETER;
  efi::HiiConfigRouting* routing = Routing();
  if (!routing) return EFI_NOT_FOUND;
  efi::Guid guid{};
  efi::Char16 name[kVariableNameChars] = {};
  const efi::Char16* at = nullptr;
  if (!ParseStoreHeader(request, &guid, name, &at)) {
    *progress = const_cast<efi::Char16*>(at);
    return EFI_INVALID_PARAMETER;
  }
  size_t size = 0;
  void* read = nullptr;
  efi::Status status = ReadVariableGrow(name, guid, nullptr, &size, &read);
  PoolPtr<uint8_t> block(static_cast<uint8_t*>(read));
  if (efi::IsError(status)) return status;
  if (!block) return EFI_NOT_FOUND;
  const efi::Char16* path = Find(at, kPathKey);
  const efi::Char16* rest = path ? SkipHexDigits(path + engine::StrLen(kPathKey)) : at;
  efi::Char16* inner = nullptr;
  if (path && !*rest) {
    // A bare header asks for the whole variable.
    WideText whole;
    whole.Append(request);
    whole.Append(kWholeRequest);
    whole.Number(size);
    if (!whole.ok()) return EFI_OUT_OF_RESOURCES;
    EFI_TRY(routing->BlockToConfig(routing, whole.get(), block.get(), size, results, &inner));
    *progress = const_cast<efi::Char16*>(request + engine::StrLen(request));
    return EFI_SUCCESS;
  }
  if (!path || !StartsWith(rest, kOffsetKey)) {
    *progress = const_cast<efi::Char16*>(rest);
    return EFI_INVALID_PARAMETER;
  }
  return routing->BlockToConfig(routing, request, block.get(), size, results, progress);
}

efi::Status VarStoreRouteConfig(const efi::HiiConfigAccess*, const efi::Char16* configuration,
                                efi::Char16** progress) {
  if (!progress) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(configuration);
  if (!configuration) return EFI_INVALID_PARAMETER;
  efi::HiiConfigRouting* routing = Routing();
  if (!routing) return EFI_NOT_FOUND;
  if (!StartsWith(configuration, kGuidKey)) return EFI_INVALID_PARAMETER;
  EFI_TRY(ResolveConfigPath(configuration));
  efi::Guid guid{};
  efi::Char16 name[kVariableNameChars] = {};
  const efi::Char16* at = nullptr;
  if (!ParseStoreHeader(configuration, &guid, name, &at)) {
    *progress = const_cast<efi::Char16*>(at);
    return EFI_INVALID_PARAMETER;
  }
  uint32_t attributes = 0;
  size_t size = 0;
  PoolPtr<uint8_t> block(static_cast<uint8_t*>(GetVariableBuffer(name, guid, &attributes, &size)));
  if (!block) {
    attributes = kFallbackAttributes;
    size = 0;
  }
  uint64_t filled = size;
  efi::Status status = routing->ConfigToBlock(routing, configuration, block.get(), &filled, progress);
  // A block too small for the configuration grows to the size the routing reports, once.
  if ((status == EFI_BUFFER_TOO_SMALL || status == EFI_DEVICE_ERROR) && filled > size) {
    void* grown = ResizePool(block.get(), size, size_t(filled));
    if (!grown) return EFI_OUT_OF_RESOURCES;
    (void)block.release();
    block.reset(static_cast<uint8_t*>(grown));
    size = size_t(filled);
    status = routing->ConfigToBlock(routing, configuration, block.get(), &filled, progress);
  }
  EFI_TRY(status);
  // What storage did is the answer: a refused write is not a stored configuration.
  return platform::Runtime().SetVariable(name, &guid, attributes, size, block.get());
}

efi::Status BlockToConfigString(const SetupVariableRecord& record, const uint8_t* block, size_t size,
                                efi::Char16** elements) {
  if (!elements || (size && !block)) return EFI_INVALID_PARAMETER;
  *elements = nullptr;
  efi::HiiConfigRouting* routing = Routing();
  if (!routing) return EFI_NOT_FOUND;
  PoolPtr<efi::Char16> header;
  EFI_TRY(StoreHeader(record, header));
  WideText request;
  request.Append(header.get());
  request.Append(kWholeRequest);
  request.Number(size);
  if (!request.ok()) return EFI_OUT_OF_RESOURCES;
  efi::Char16* config = nullptr;
  efi::Char16* progress = nullptr;
  EFI_TRY(routing->BlockToConfig(routing, request.get(), block, size, &config, &progress));
  if (!config) return EFI_NOT_FOUND;
  // The routing answers with the request's header in front of the elements.
  size_t header_chars = engine::StrLen(header.get());
  efi::Status status = EFI_INVALID_PARAMETER;
  if (StartsWith(config, header.get()) && config[header_chars] == u'&') {
    const efi::Char16* rest = config + header_chars + 1;
    size_t bytes = (engine::StrLen(rest) + 1) * sizeof(efi::Char16);
    *elements = static_cast<efi::Char16*>(PoolAlloc(bytes));
    status = *elements ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    if (*elements) std::memcpy(*elements, rest, bytes);
  }
  (void)platform::Boot().FreePool(config);
  return status;
}

void StripConfigValues(efi::Char16* configuration) {
  static constexpr efi::Char16 kValue[] = u"&VALUE=";
  if (!configuration) return;
  efi::Char16* to = configuration;
  for (const efi::Char16* from = configuration; *from;) {
    if (!StartsWith(from, kValue)) {
      *to++ = *from++;
      continue;
    }
    from += engine::StrLen(kValue);
    while (*from && *from != u'&') from++;
  }
  *to = 0;
}

efi::Status WriteBrowserStore(size_t block_size, const uint8_t* block, const efi::Guid& guid,
                              const efi::Char16* name) {
  // The browser's results carry no header of their own; the routing needs one, any one.
  static constexpr efi::Char16 kPlaceholderHeader[] =
      u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
  constexpr size_t kHeaderChars = sizeof kPlaceholderHeader / sizeof(efi::Char16) - 1;
  efi::HiiConfigRouting* routing = Routing();
  if (!routing || !OwnFormBrowser()) return EFI_NOT_FOUND;
  uint64_t size = 0;
  efi::Status status = BrowserCallback(&size, nullptr, true, &guid, name);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  size_t bytes = sizeof kPlaceholderHeader + size_t(size);
  PoolPtr<efi::Char16> request(static_cast<efi::Char16*>(PoolAllocZero(bytes)));
  if (!request) return EFI_OUT_OF_RESOURCES;
  std::memcpy(request.get(), kPlaceholderHeader, kHeaderChars * sizeof(efi::Char16));
  EFI_TRY(BrowserCallback(&size, request.get() + kHeaderChars, true, &guid, name));
  StripConfigValues(request.get());
  efi::Char16* config = nullptr;
  efi::Char16* progress = nullptr;
  EFI_TRY(routing->BlockToConfig(routing, request.get(), block, block_size, &config, &progress));
  if (!config) return EFI_NOT_FOUND;
  // The browser puts the store's own header in front of what it is handed.
  uint64_t config_size = (engine::StrLen(config) + 1) * sizeof(efi::Char16);
  status = StartsWith(config, kPlaceholderHeader)
               ? BrowserCallback(&config_size, config + kHeaderChars, false, &guid, name)
               : EFI_INVALID_PARAMETER;
  (void)platform::Boot().FreePool(config);
  return status;
}

const efi::HiiConfigAccess* VarStoreConfigAccess() {
  static const efi::HiiConfigAccess access{efi::kPublished<&VarStoreExtractConfig>,
                                           efi::kPublished<&VarStoreRouteConfig>,
                                           efi::kPublished<&VarStoreCallback>};
  return &access;
}

}  // namespace engine::forms
