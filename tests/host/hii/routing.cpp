// HII Config Routing: configuration strings go, by the PATH of their header, to the Config Access protocol of
// the driver whose package list carries that device path (or, failing that, of the handle with that path).
#include <cstring>
#include <string>

#include "platform/byte_reader.h"
#include "platform/system.h"
#include "tests/host/hii/config_string.h"
#include "tests/host/hii/state.h"

namespace host::hii {
namespace {

using State = HiiServices::State;

// The IFR opcodes that declare buffer storage, and where their fields are.
constexpr uint8_t kIfrVarStore = 0x24, kIfrVarStoreEfi = 0x26;
constexpr size_t kIfrHeaderSize = 2;
constexpr uint8_t kIfrLengthMask = 0x7F;
constexpr size_t kVarStoreGuidAt = 2, kVarStoreNameAt = 22;        // then VarStoreId, Size
constexpr size_t kVarStoreEfiGuidAt = 4, kVarStoreEfiNameAt = 26;  // after VarStoreId; Attributes, Size

State* Of(const efi::HiiConfigRouting* self) { return StateOf<State::RoutingProtocol>(self); }

std::u16string_view View(const efi::Char16* text) {
  return text ? std::u16string_view(text) : std::u16string_view{};
}

efi::Char16* PoolString(std::u16string_view text) {
  auto* p = AllocateArray<efi::Char16>(text.size() + 1);
  if (!p) return nullptr;
  if (!text.empty()) std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  p[text.size()] = 0;
  return p;
}

// The Config Access for a device path: the driver of a package list with that path, else a handle with it.
efi::HiiConfigAccess* FindConfigAccess(State* s, std::span<const uint8_t> path) {
  auto access_on = [](efi::Handle handle) -> efi::HiiConfigAccess* {
    void* access = nullptr;
    if (!handle ||
        efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kHiiConfigAccessProtocolGuid, &access)))
      return nullptr;
    return static_cast<efi::HiiConfigAccess*>(access);
  };
  for (const auto& list : s->lists) {
    const Package* dp = list->device_path();
    if (!dp || !list->driver) continue;
    std::span<const uint8_t> bytes = std::span(dp->bytes).subspan(sizeof(efi::HiiPackageHeader));
    if (std::equal(bytes.begin(), bytes.end(), path.begin(), path.end()))
      if (auto* access = access_on(list->driver)) return access;
  }
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kDevicePathProtocolGuid, nullptr, &count, &handles)))
    return nullptr;
  efi::HiiConfigAccess* found = nullptr;
  for (uint64_t i = 0; i < count && !found; i++) {
    void* dp = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid, &dp)))
      continue;
    std::vector<uint8_t> bytes = DevicePathBytes(static_cast<const efi::DevicePath*>(dp));
    if (!bytes.empty() && std::equal(bytes.begin(), bytes.end(), path.begin(), path.end()))
      found = access_on(handles[i]);
  }
  Free(handles);
  return found;
}

// Sends each <ConfigRequest> (or <ConfigResp>) of `text` to its driver. `results` null: a route.
efi::Status Route(State* s, const efi::Char16* text, efi::Char16** progress, std::u16string* results) {
  std::u16string_view all(text);
  *progress = const_cast<efi::Char16*>(text);
  FrameScope frame(*s);
  frame->spans = SplitConfigs(all);
  if (frame->spans.empty()) return EFI_INVALID_PARAMETER;
  for (ConfigSpan span : frame->spans) {
    std::u16string& part = frame->part;
    part = all.substr(span.begin, span.end - span.begin);
    size_t opening = span.begin == 0 ? 0 : span.begin - 1;  // the '&' before this GUID=
    ConfigHeader& header = frame->header;
    size_t fault;
    if (!ParseConfigHeader(part, 0, &header, &fault)) {
      *progress = const_cast<efi::Char16*>(text + (fault == 0 ? opening : span.begin + fault));
      return EFI_INVALID_PARAMETER;
    }
    efi::HiiConfigAccess* access = FindConfigAccess(s, header.path);
    if (!access) {
      *progress = const_cast<efi::Char16*>(text + opening);
      return EFI_NOT_FOUND;
    }
    efi::Char16* driver_progress = nullptr;
    efi::Status status;
    if (results) {
      efi::Char16* answer = nullptr;
      status = access->ExtractConfig(access, part.c_str(), &driver_progress, &answer);
      if (!efi::IsError(status) && answer) {
        if (!results->empty()) *results += u'&';
        *results += answer;
      }
      Free(answer);
    } else {
      status = access->RouteConfig(access, part.c_str(), &driver_progress);
    }
    if (efi::IsError(status)) {
      // The driver's progress, moved from its copy to the caller's string.
      size_t at = opening;
      if (driver_progress >= part.data() && driver_progress <= part.data() + part.size())
        at = span.begin + size_t(driver_progress - part.data());
      *progress = const_cast<efi::Char16*>(text + at);
      return status;
    }
  }
  *progress = const_cast<efi::Char16*>(text + all.size());
  return EFI_SUCCESS;
}

efi::Status ExtractConfig(const efi::HiiConfigRouting* self, const efi::Char16* request,
                          efi::Char16** progress, efi::Char16** results) {
  State* s = Of(self);
  if (!s || !request || !progress || !results) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(request);
  *results = nullptr;
  if (auto failure = s->TakeFailure(HiiCall::ExtractConfig)) return *failure;
  FrameScope frame(*s);
  EFI_TRY(Route(s, request, progress, &frame->answer));
  *results = PoolString(frame->answer);
  return *results ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

efi::Status RouteConfig(const efi::HiiConfigRouting* self, const efi::Char16* configuration,
                        efi::Char16** progress) {
  State* s = Of(self);
  if (!s || !configuration || !progress) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(configuration);
  if (auto failure = s->TakeFailure(HiiCall::RouteConfig)) return *failure;
  return Route(s, configuration, progress, nullptr);
}

// The headers of every buffer store that the forms of `list` declare.
std::vector<std::u16string> StoreHeaders(const PackageList& list) {
  std::vector<std::u16string> headers;
  const Package* dp = list.device_path();
  if (!dp) return headers;
  std::span<const uint8_t> path = std::span(dp->bytes).subspan(sizeof(efi::HiiPackageHeader));
  for (const PackagePtr& p : list.packages) {
    if (p->type != efi::package_type::kForms) continue;
    platform::ByteReader r(p->bytes);
    r.Skip(sizeof(efi::HiiPackageHeader));
    while (r.remaining() >= kIfrHeaderSize) {
      size_t at = r.position();
      uint8_t opcode = r.U8();
      size_t length = r.U8() & kIfrLengthMask;
      if (length < kIfrHeaderSize || !r.Seek(at + length)) break;
      if (opcode != kIfrVarStore && opcode != kIfrVarStoreEfi) continue;
      platform::ByteReader op(r.bytes().subspan(at, length));
      size_t guid_at = opcode == kIfrVarStore ? kVarStoreGuidAt : kVarStoreEfiGuidAt;
      size_t name_at = opcode == kIfrVarStore ? kVarStoreNameAt : kVarStoreEfiNameAt;
      if (!op.Fits(name_at, 1)) continue;
      efi::Guid guid = op.PeekAt<efi::Guid>(guid_at);
      std::u16string name;
      for (size_t i = name_at; i < length && op.PeekAt<uint8_t>(i) != 0; i++)
        name += char16_t(op.PeekAt<uint8_t>(i));
      headers.push_back(FormatConfigHeader(guid, name, path));
    }
  }
  return headers;
}

efi::Status ExportConfig(const efi::HiiConfigRouting* self, efi::Char16** results) {
  State* s = Of(self);
  if (!s || !results) return EFI_INVALID_PARAMETER;
  *results = nullptr;
  if (auto failure = s->TakeFailure(HiiCall::ExportConfig)) return *failure;
  // Every store of every driver that answers; a store that fails to answer is left out.
  FrameScope frame(*s);
  for (const auto& list : s->lists)
    for (auto& h : StoreHeaders(*list)) frame->headers.push_back(std::move(h));
  for (const std::u16string& h : frame->headers) {
    efi::Char16* progress = nullptr;
    frame->answer.clear();
    if (!efi::IsError(Route(s, h.c_str(), &progress, &frame->answer)) && !frame->answer.empty()) {
      if (!frame->all.empty()) frame->all += u'&';
      frame->all += frame->answer;
    }
  }
  *results = PoolString(frame->all);
  return *results ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

efi::Status PublishedBlockToConfig(const efi::HiiConfigRouting* self, const efi::Char16* request,
                                   const uint8_t* block, uint64_t size, efi::Char16** config,
                                   efi::Char16** progress) {
  if (!Of(self) || !request || !progress) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(request);
  if (!block || !config) return EFI_INVALID_PARAMETER;
  *config = nullptr;
  std::u16string out;
  size_t at = 0;
  efi::Status status = hii::BlockToConfig(request, std::span(block, size), &out, &at);
  *progress = const_cast<efi::Char16*>(request + at);
  if (efi::IsError(status)) return status;
  *config = PoolString(out);
  return *config ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

efi::Status PublishedConfigToBlock(const efi::HiiConfigRouting* self, const efi::Char16* response,
                                   uint8_t* block, uint64_t* size, efi::Char16** progress) {
  if (!Of(self) || !response || !progress) return EFI_INVALID_PARAMETER;
  *progress = const_cast<efi::Char16*>(response);
  if (!size) return EFI_INVALID_PARAMETER;
  size_t at = 0;
  efi::Status status = hii::ConfigToBlock(response, block, size, &at);
  *progress = const_cast<efi::Char16*>(response + at);
  return status;
}

efi::Status PublishedGetAltConfig(const efi::HiiConfigRouting* self, const efi::Char16* configuration,
                                  const efi::Guid* guid, const efi::Char16* name, const efi::DevicePath* path,
                                  const efi::Char16* alt_id, efi::Char16** result) {
  if (!Of(self) || !configuration || !result) return EFI_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<uint8_t> path_bytes = DevicePathBytes(path);
  if (path && path_bytes.empty()) return EFI_INVALID_PARAMETER;
  std::u16string out;
  EFI_TRY(hii::GetAltConfig(View(configuration), guid, name, path_bytes, path != nullptr, alt_id, &out));
  *result = PoolString(out);
  return *result ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace

efi::HiiConfigRouting RoutingTable() {
  return {
      .ExtractConfig = efi::kPublished<&ExtractConfig>,
      .ExportConfig = efi::kPublished<&ExportConfig>,
      .RouteConfig = efi::kPublished<&RouteConfig>,
      .BlockToConfig = efi::kPublished<&PublishedBlockToConfig>,
      .ConfigToBlock = efi::kPublished<&PublishedConfigToBlock>,
      .GetAltConfig = efi::kPublished<&PublishedGetAltConfig>,
  };
}

}  // namespace host::hii
