// The HTTP client record and its operations: connect, fetch the update index, download and unpack the
// archive, and copy the accepted image to the USB drives.
#pragma once
#include <optional>

#include "update/net/http/http_client.h"
#include "update/net/http/tcp4_stream.h"
#include "update/net/unzip.h"
#include "update/net/update_index.h"

namespace update::net {

// The file name on the USB drives before an archive was unpacked.
inline constexpr char16_t kDownloadFileName[] = u"\\Download.zip";

struct HttpData {
  const CableIpConfig* routes = nullptr;
  UnzippedImage unzipped{};  // Rom, RomSize and outFileName
  OwnedBytes zip;            // the received body, zipRomSize
  TcpEndpoint endpoint;
  std::optional<Tcp4Stream> stream;
  efi::Handle image = nullptr, interface = nullptr;
  uint8_t index_count = 0;
  UpdateIndex* index = nullptr;  // IdexDataptr, owned
  DownloadProgress progress;

  HttpData() = default;
  HttpData(const HttpData&) = delete;
  HttpData& operator=(const HttpData&) = delete;
  ~HttpData();
};

// HTTPInit: a new record (free with DestroyHttpData) for the station address and mask.
efi::Status HttpInit(efi::Handle image, efi::Handle interface, const efi::Ipv4Address& station,
                     const efi::Ipv4Address& mask, HttpData** out);
void DestroyHttpData(HttpData* data);
// HTTPConnect: to port 80 of `server`, through the device's TCP4 service.
efi::Status HttpConnect(HttpData* data, efi::Handle device, const CableIpConfig* routes,
                        const efi::Ipv4Address& server);
// GET_Idx: fetches and parses the index into data->index.
efi::Status GetIdx(HttpData* data, const char* host, const char* path);
// Download_File: the archive into data->zip, and with `unzip` its first entry into data->unzipped. The copy
// to USB drives waits for the image check: CopyFileToUsb.
efi::Status DownloadFile(HttpData* data, const char* host, const char* path, bool unzip);
// CopyFileToUSB: the unpacked image (else the archive) onto every USB drive behind a root port; success only
// when every drive took every byte.
efi::Status CopyFileToUsb(HttpData* data);
efi::Status HttpDisconnect(HttpData* data);

}  // namespace update::net
