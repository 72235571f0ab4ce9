#include "update/net/http/http_download.h"

#include <cstring>
#include "update/net/heap_object.h"

#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/file.h"
#include "update/net/net_log.h"

namespace update::net {
namespace {

// ACPI root, then one PCI node, then USB: a stick in a root port. Anything behind a bridge is left alone.
struct PathNode {
  uint8_t type, subtype;
};
constexpr PathNode kUsbStickPath[] = {
    {efi::device_path::kAcpi, 1}, {efi::device_path::kHardware, 1}, {efi::device_path::kMessaging, 5}};

bool IsUsbStick(const efi::DevicePath* node) {
  for (const PathNode& want : kUsbStickPath) {
    if (node->type != want.type || node->subtype != want.subtype || node->Length() < sizeof(efi::DevicePath))
      return false;
    node = reinterpret_cast<const efi::DevicePath*>(reinterpret_cast<const uint8_t*>(node) + node->Length());
  }
  return true;
}

efi::Status WriteFile(efi::SimpleFileSystem* fs, const char16_t* name, std::span<const uint8_t> bytes) {
  efi::FileProtocol* root = nullptr;
  EFI_TRY(fs->OpenVolume(fs, &root));
  efi::FileProtocol* file = nullptr;
  efi::Status status = root->Open(
      root, &file, name, efi::file_mode::kRead | efi::file_mode::kWrite | efi::file_mode::kCreate, 0);
  if (!efi::IsError(status)) {
    // Replace what was there: an older, longer file would otherwise keep its tail.
    efi::Ignore(file->Delete(file));
    status = root->Open(root, &file, name,
                        efi::file_mode::kRead | efi::file_mode::kWrite | efi::file_mode::kCreate, 0);
  }
  if (!efi::IsError(status)) {
    uint64_t size = bytes.size();
    status = file->Write(file, &size, bytes.data());
    if (!efi::IsError(status) && size != bytes.size()) status = EFI_VOLUME_FULL;
    efi::Status closed = file->Close(file);
    if (!efi::IsError(status)) status = closed;
  }
  efi::Ignore(root->Close(root));
  return status;
}

}  // namespace

HttpData::~HttpData() {
  stream.reset();
  free(index);
}

efi::Status HttpInit(efi::Handle image, efi::Handle interface, const efi::Ipv4Address& station,
                     const efi::Ipv4Address& mask, HttpData** out) {
  Log("HTTP Init Start\n");
  auto* data = NewObject<HttpData>();
  if (!data) {
    Log("Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  data->image = image, data->interface = interface;
  data->endpoint.image = image;
  data->endpoint.station = station;
  data->endpoint.subnet_mask = mask;
  *out = data;
  return EFI_SUCCESS;
}

void DestroyHttpData(HttpData* data) { DeleteObject(data); }

efi::Status HttpConnect(HttpData* data, efi::Handle device, const CableIpConfig* routes,
                        const efi::Ipv4Address& server) {
  if (!device || !data) return EFI_ABORTED;
  data->routes = routes;
  data->endpoint.device = device;
  data->endpoint.routes = routes;
  data->endpoint.remote = server;
  data->endpoint.remote_port = kHttpPort;
  data->stream.reset();
  data->stream.emplace(data->endpoint);
  return data->stream->Connect();
}

efi::Status GetIdx(HttpData* data, const char* host, const char* path) {
  if (!data->stream) return EFI_NOT_STARTED;
  OwnedBytes body;
  efi::Status status = HttpGet(*data->stream, host, path, &body, {.progress = &data->progress});
  Log("HTTP_RecieveFile end, Status = %llx\n", (unsigned long long)status);
  if (efi::IsError(status)) {
    Log("HTTP_GET cmd fail\n");
    return status;
  }
  Log("contentBufferSize = %zu\n", body.size());
  if (!data->index) data->index = static_cast<UpdateIndex*>(malloc(sizeof(UpdateIndex)));
  if (!data->index) return EFI_OUT_OF_RESOURCES;
  efi::Ignore(AnalyzeIdx({reinterpret_cast<const char*>(body.data()), body.size()}, data->index));
  data->index_count = data->index->count;
  Log("Final (HTTPptr->IdexDataptr)->Version = %04llu\n", (unsigned long long)data->index->summary.version);
  return EFI_SUCCESS;
}

efi::Status DownloadFile(HttpData* data, const char* host, const char* path, bool unzip) {
  if (!path) return EFI_INVALID_PARAMETER;
  if (!data->stream) return EFI_NOT_STARTED;
  data->unzipped.image.Reset();
  data->unzipped.file_name[0] = 0;
  efi::Status status = HttpGet(*data->stream, host, path, &data->zip, {.progress = &data->progress});
  if (efi::IsError(status)) {
    Log("HTTP_RecieveFile Fail\n");
    return status;
  }
  Log("HTTPptr->zipRomSize = %zu\n", data->zip.size());
  if (!unzip) return EFI_SUCCESS;
  status = UnzipFirstEntry(data->zip.span(), &data->unzipped);
  if (efi::IsError(status)) Log("File Unzip fail, Status = %llx\n", (unsigned long long)status);
  return status;
}

efi::Status CopyFileToUsb(HttpData* data) {
  bool unzipped = !data->unzipped.image.empty();
  const char16_t* name = unzipped ? data->unzipped.file_name : kDownloadFileName;
  std::span<const uint8_t> bytes = unzipped ? data->unzipped.image.span() : data->zip.span();
  Log("CopyFileToUSB\n");
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  EFI_TRY(platform::Boot().LocateHandleBuffer(
      efi::LocateSearch::ByProtocol, &efi::kSimpleFileSystemProtocolGuid, nullptr, &count, &handles));
  efi::Status result = EFI_NOT_FOUND;
  for (uint64_t i = 0; i < count; i++) {
    void* path = nullptr;
    void* fs = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid, &path)) ||
        !IsUsbStick(static_cast<const efi::DevicePath*>(path)))
      continue;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kSimpleFileSystemProtocolGuid, &fs)))
      continue;
    efi::Status status = WriteFile(static_cast<efi::SimpleFileSystem*>(fs), name, bytes);
    if (result == EFI_NOT_FOUND || efi::IsError(status)) result = status;
  }
  efi::Ignore(platform::Boot().FreePool(handles));
  return result;
}

efi::Status HttpDisconnect(HttpData* data) {
  if (data->stream) data->stream->Close();
  return EFI_SUCCESS;
}

}  // namespace update::net
