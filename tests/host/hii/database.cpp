// HII Database: package lists copied in, checked, listed, exported and announced.
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/system.h"
#include "tests/host/hii/state.h"

namespace host::hii {
namespace {

using State = HiiServices::State;

constexpr uintptr_t kHiiHandleBase = 0xA11C'0000'0000'0000;
constexpr uintptr_t kNotifyHandleBase = 0xA11D'0000'0000'0000;
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
constexpr size_t kListHeaderSize = sizeof(efi::HiiPackageListHeader);
constexpr uint32_t kPackageLengthMask = 0xFFFFFF;  // a package header: length in bits 0..23, type above
constexpr unsigned kPackageTypeShift = 24;
constexpr uint8_t kSystemPackagesBegin = 0xE0;  // 0xE0..0xFF belong to the system, opaque to us
constexpr uint64_t kNotifyTypes =
    uint64_t(efi::DatabaseNotifyType::NewPack) | uint64_t(efi::DatabaseNotifyType::RemovePack) |
    uint64_t(efi::DatabaseNotifyType::ExportPack) | uint64_t(efi::DatabaseNotifyType::AddPack);
constexpr uint8_t kEndPackage[kPackageHeaderSize] = {kPackageHeaderSize, 0, 0, efi::package_type::kEnd};

State* Of(const efi::HiiDatabase* self) { return StateOf<State::DatabaseProtocol>(self); }

// Checks one package's own framing; string packages are decoded on the way.
efi::Status CheckPackage(uint8_t type, std::span<const uint8_t> bytes, Package* package) {
  platform::ByteReader r(bytes);
  r.Skip(kPackageHeaderSize);
  switch (type) {
    case efi::package_type::kGuid:
      package->guid = r.Read<efi::Guid>();
      return r.ok() ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    case efi::package_type::kForms:
    case efi::package_type::kKeyboardLayout:
    case efi::package_type::kAnimations:
      return EFI_SUCCESS;
    case efi::package_type::kStrings: {
      StringPackage strings;
      EFI_TRY(StringPackage::Decode(bytes, &strings));
      package->strings = std::move(strings);
      return EFI_SUCCESS;
    }
    case efi::package_type::kFonts: {
      uint32_t header_size = r.U32(), glyphs = r.U32();
      bool ok = r.ok() && bytes.size() >= efi::kFontPackageFixedHeaderSize &&
                header_size >= efi::kFontPackageFixedHeaderSize && header_size <= bytes.size() &&
                glyphs >= header_size && glyphs <= bytes.size();
      return ok ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }
    case efi::package_type::kImages: {
      uint32_t info = r.U32(), palette = r.U32();
      auto fits = [&](uint32_t offset) {
        return offset == 0 || (offset >= efi::kImagePackageHeaderSize && offset < bytes.size());
      };
      return r.ok() && fits(info) && fits(palette) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }
    case efi::package_type::kSimpleFonts: {
      uint64_t narrow = r.U16(), wide = r.U16();
      uint64_t need = sizeof(efi::HiiSimpleFontPackageHeader) + narrow * efi::kNarrowGlyphSize +
                      wide * efi::kWideGlyphSize;
      return r.ok() && need <= bytes.size() ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }
    case efi::package_type::kDevicePath:
      return IsDevicePath(r.Rest()) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    default:
      return type >= kSystemPackagesBegin ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }
}

PackagePtr DevicePathPackage(std::span<const uint8_t> path) {
  auto p = std::make_shared<Package>();
  p->type = efi::package_type::kDevicePath;
  uint32_t length = uint32_t(kPackageHeaderSize + path.size());
  p->bytes = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), efi::package_type::kDevicePath};
  p->bytes.insert(p->bytes.end(), path.begin(), path.end());
  return p;
}

std::vector<Notice> NoticesFor(const std::vector<PackagePtr>& packages, efi::HiiHandle list,
                               efi::DatabaseNotifyType type) {
  std::vector<Notice> notices;
  for (const PackagePtr& p : packages) notices.push_back({p, list, type});
  return notices;
}

std::vector<uint8_t> ExportList(const PackageList& list) {
  std::vector<uint8_t> out(kListHeaderSize);
  for (const PackagePtr& p : list.packages) out.insert(out.end(), p->bytes.begin(), p->bytes.end());
  out.insert(out.end(), std::begin(kEndPackage), std::end(kEndPackage));
  efi::HiiPackageListHeader header{list.guid, uint32_t(out.size())};
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

efi::Status NewPackageList(const efi::HiiDatabase* self, const efi::HiiPackageListHeader* package_list,
                           efi::Handle driver, efi::HiiHandle* handle) {
  State* s = Of(self);
  if (!s || !package_list || !handle) return EFI_INVALID_PARAMETER;
  if (auto failure = s->TakeFailure(HiiCall::NewPackageList)) return *failure;
  FrameScope frame(*s);
  std::vector<PackagePtr>& packages = frame->added;
  efi::Guid guid;
  EFI_TRY(s->ReadPackageList(package_list, &guid, &packages));
  for (const auto& list : s->lists)
    if (list->guid == guid && list->driver == driver) return EFI_INVALID_PARAMETER;

  // The driver's own device path ties the list to it, in place of one the list may carry.
  void* path = nullptr;
  if (driver &&
      !efi::IsError(platform::Boot().HandleProtocol(driver, &efi::kDevicePathProtocolGuid, &path))) {
    std::vector<uint8_t> bytes = DevicePathBytes(static_cast<const efi::DevicePath*>(path));
    if (!bytes.empty()) {
      std::erase_if(packages, [](const PackagePtr& p) { return p->type == efi::package_type::kDevicePath; });
      packages.push_back(DevicePathPackage(bytes));
    }
  }
  auto list = std::make_unique<PackageList>();
  list->handle = s->NewToken(kHiiHandleBase);
  list->guid = guid;
  list->driver = driver;
  list->packages = packages;
  *handle = list->handle;
  s->lists.push_back(std::move(list));
  frame->notices = NoticesFor(packages, *handle, efi::DatabaseNotifyType::NewPack);
  s->Deliver(frame->notices);
  return EFI_SUCCESS;
}

efi::Status RemovePackageList(const efi::HiiDatabase* self, efi::HiiHandle handle) {
  State* s = Of(self);
  if (!s) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list || list->removing) return EFI_NOT_FOUND;
  list->removing = true;
  // Each package is announced while it is still in the database.
  FrameScope frame(*s);
  frame->notices = NoticesFor(list->packages, handle, efi::DatabaseNotifyType::RemovePack);
  s->Deliver(frame->notices);
  std::erase_if(s->lists, [&](const auto& l) { return l->handle == handle; });
  return EFI_SUCCESS;
}

efi::Status UpdatePackageList(const efi::HiiDatabase* self, efi::HiiHandle handle,
                              const efi::HiiPackageListHeader* package_list) {
  State* s = Of(self);
  if (!s || !package_list) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list || list->removing) return EFI_NOT_FOUND;
  if (auto failure = s->TakeFailure(HiiCall::UpdatePackageList)) return *failure;
  FrameScope frame(*s);
  std::vector<PackagePtr>& added = frame->added;
  std::vector<PackagePtr>& removed = frame->removed;
  efi::Guid guid;
  EFI_TRY(s->ReadPackageList(package_list, &guid, &added));

  // Every package of a type that the update brings is replaced.
  for (const PackagePtr& p : list->packages) {
    bool replaced = false;
    for (const PackagePtr& a : added) replaced |= a->type == p->type;
    if (replaced) removed.push_back(p);
  }
  frame->notices = NoticesFor(removed, handle, efi::DatabaseNotifyType::RemovePack);
  s->Deliver(frame->notices);
  list = s->Find(handle);  // a callback may have removed it
  if (!list) return EFI_NOT_FOUND;
  std::erase_if(list->packages, [&](const PackagePtr& p) {
    for (const PackagePtr& r : removed)
      if (r == p) return true;
    return false;
  });
  list->packages.insert(list->packages.end(), added.begin(), added.end());
  frame->notices = NoticesFor(added, handle, efi::DatabaseNotifyType::AddPack);
  s->Deliver(frame->notices);
  return EFI_SUCCESS;
}

efi::Status ListPackageLists(const efi::HiiDatabase* self, uint8_t type, const efi::Guid* guid,
                             uint64_t* buffer_size, efi::HiiHandle* buffer) {
  State* s = Of(self);
  if (!s || !buffer_size || (*buffer_size && !buffer)) return EFI_INVALID_PARAMETER;
  if ((type == efi::package_type::kGuid) != (guid != nullptr)) return EFI_INVALID_PARAMETER;
  std::vector<efi::HiiHandle> found;
  for (const auto& list : s->lists) {
    bool match = type == efi::package_type::kAll;
    for (const PackagePtr& p : list->packages)
      match |= p->type == type && (type != efi::package_type::kGuid || p->guid == *guid);
    if (match) found.push_back(list->handle);
  }
  if (found.empty()) return EFI_NOT_FOUND;
  uint64_t need = found.size() * sizeof(efi::HiiHandle);
  if (*buffer_size < need) {
    *buffer_size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  *buffer_size = need;
  std::memcpy(buffer, found.data(), need);
  return EFI_SUCCESS;
}

efi::Status ExportPackageLists(const efi::HiiDatabase* self, efi::HiiHandle handle, uint64_t* buffer_size,
                               efi::HiiPackageListHeader* buffer) {
  State* s = Of(self);
  if (!s || !buffer_size || (*buffer_size && !buffer)) return EFI_INVALID_PARAMETER;
  if (handle && !s->Find(handle)) return EFI_NOT_FOUND;
  FrameScope frame(*s);
  {
    std::vector<const PackageList*> lists;
    if (handle) {
      lists.push_back(s->Find(handle));
    } else {
      for (const auto& list : s->lists) lists.push_back(list.get());
    }
    std::vector<uint8_t> out;
    for (const PackageList* list : lists) {
      std::vector<uint8_t> bytes = ExportList(*list);
      out.insert(out.end(), bytes.begin(), bytes.end());
      auto more = NoticesFor(list->packages, list->handle, efi::DatabaseNotifyType::ExportPack);
      frame->notices.insert(frame->notices.end(), more.begin(), more.end());
    }
    if (*buffer_size < out.size()) {
      *buffer_size = out.size();
      return EFI_BUFFER_TOO_SMALL;
    }
    *buffer_size = out.size();
    if (!out.empty()) std::memcpy(buffer, out.data(), out.size());
  }
  s->Deliver(frame->notices);
  return EFI_SUCCESS;
}

efi::Status RegisterPackageNotify(const efi::HiiDatabase* self, uint8_t type, const efi::Guid* guid,
                                  efi::DatabaseNotify function, efi::DatabaseNotifyType notify_type,
                                  efi::Handle* notify_handle) {
  State* s = Of(self);
  uint64_t types = uint64_t(notify_type);
  if (!s || !function || !notify_handle || types == 0 || (types & ~kNotifyTypes) != 0)
    return EFI_INVALID_PARAMETER;
  if ((type == efi::package_type::kGuid) != (guid != nullptr)) return EFI_INVALID_PARAMETER;
  Registration r;
  r.handle = s->NewToken(kNotifyHandleBase);
  r.package_type = type;
  if (guid) r.guid = *guid;
  r.function = function;
  r.types = types;
  s->registrations.push_back(r);
  *notify_handle = r.handle;
  return EFI_SUCCESS;
}

efi::Status UnregisterPackageNotify(const efi::HiiDatabase* self, efi::Handle notify_handle) {
  State* s = Of(self);
  if (!s) return EFI_INVALID_PARAMETER;
  size_t removed =
      std::erase_if(s->registrations, [&](const Registration& r) { return r.handle == notify_handle; });
  return removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

efi::Status FindKeyboardLayouts(const efi::HiiDatabase* self, uint16_t* count, efi::Guid* buffer) {
  if (!Of(self) || !count) return EFI_INVALID_PARAMETER;
  *count = 0;
  return EFI_NOT_FOUND;
}

efi::Status GetKeyboardLayout(const efi::HiiDatabase* self, const efi::Guid*, uint16_t* length, void*) {
  if (!Of(self) || !length) return EFI_INVALID_PARAMETER;
  return EFI_NOT_FOUND;
}

efi::Status SetKeyboardLayout(const efi::HiiDatabase* self, const efi::Guid* guid) {
  if (!Of(self) || !guid) return EFI_INVALID_PARAMETER;
  return EFI_NOT_FOUND;
}

efi::Status GetPackageListHandle(const efi::HiiDatabase* self, efi::HiiHandle handle, efi::Handle* driver) {
  State* s = Of(self);
  if (!s || !driver) return EFI_INVALID_PARAMETER;
  const PackageList* list = s->Find(handle);
  if (!list) return EFI_INVALID_PARAMETER;
  *driver = list->driver;
  return EFI_SUCCESS;
}

}  // namespace

efi::HiiDatabase DatabaseTable() {
  return {
      .NewPackageList = efi::kPublished<&NewPackageList>,
      .RemovePackageList = efi::kPublished<&RemovePackageList>,
      .UpdatePackageList = efi::kPublished<&UpdatePackageList>,
      .ListPackageLists = efi::kPublished<&ListPackageLists>,
      .ExportPackageLists = efi::kPublished<&ExportPackageLists>,
      .RegisterPackageNotify = efi::kPublished<&RegisterPackageNotify>,
      .UnregisterPackageNotify = efi::kPublished<&UnregisterPackageNotify>,
      .FindKeyboardLayouts = efi::kPublished<&FindKeyboardLayouts>,
      .GetKeyboardLayout = efi::kPublished<&GetKeyboardLayout>,
      .SetKeyboardLayout = efi::kPublished<&SetKeyboardLayout>,
      .GetPackageListHandle = efi::kPublished<&GetPackageListHandle>,
  };
}

}  // namespace host::hii

namespace host {

efi::Status HiiServices::State::ReadPackageList(const efi::HiiPackageListHeader* list, efi::Guid* guid,
                                                std::vector<hii::PackagePtr>* packages) {
  // The header first, then exactly the length it declares.
  platform::ByteReader head(list, hii::kListHeaderSize);
  *guid = head.Read<efi::Guid>();
  uint32_t length = head.U32();
  if (length < hii::kListHeaderSize) return EFI_INVALID_PARAMETER;
  platform::ByteReader r(list, length);
  r.Skip(hii::kListHeaderSize);
  bool device_path = false;
  while (true) {
    size_t at = r.position();
    platform::ByteReader header = r;
    uint32_t word = header.U32();
    if (!header.ok()) return EFI_INVALID_PARAMETER;  // no end package
    uint32_t size = word & hii::kPackageLengthMask;
    uint8_t type = uint8_t(word >> hii::kPackageTypeShift);
    if (size < hii::kPackageHeaderSize || !r.Fits(at, size)) return EFI_INVALID_PARAMETER;
    std::span<const uint8_t> bytes = r.Bytes(size);
    if (type == efi::package_type::kEnd) {
      // Nothing may follow the end package inside the declared length.
      return size == hii::kPackageHeaderSize && r.AtEnd() ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    }
    auto package = std::make_shared<hii::Package>();
    package->type = type;
    package->bytes.assign(bytes.begin(), bytes.end());
    EFI_TRY(hii::CheckPackage(type, bytes, package.get()));
    if (type == efi::package_type::kDevicePath) {
      if (device_path) return EFI_INVALID_PARAMETER;
      device_path = true;
    }
    if (package->strings) {
      for (const hii::PackagePtr& p : *packages)
        if (p->strings &&
            hii::SameLanguage(p->strings->primary_language(), package->strings->primary_language()))
          return EFI_UNSUPPORTED;
      package->Refresh();
    }
    packages->push_back(std::move(package));
  }
}

}  // namespace host
