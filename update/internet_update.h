// The internet update's road into the check-confirm-flash routine: the network stack switched on, a
// connection by DHCP, PPPoE or a fixed address, the update server resolved, the index fetched and judged, the
// archive downloaded and unpacked, the image checked and flashed, and only then copied to the USB drives.
// The dialog that drives it is a screen of its own; this is the part a test can run without one.
#pragma once
#include <cstdint>

#include "resources/string_ids.h"
#include "update/flash_front_end.h"
#include "update/net/network_interfaces.h"

namespace update {

inline constexpr efi::Guid kNetworkStackVarGuid = efi::MakeGuid("D1405D16-7AFC-4695-BB12-41459D3695A2");
inline constexpr efi::Guid kSetupVariableGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
inline constexpr efi::Guid kFtmActiveFlagGuid = efi::MakeGuid("4034591C-48EA-4CDC-864F-E7CB61CFD0F2");
inline constexpr size_t kNetworkStackVarSize = 8;
inline constexpr size_t kSetupVariableSize = 452;
inline constexpr size_t kSetupNetworkStackByte = 435;
inline constexpr size_t kSetupNetworkModeByte = 441;
inline constexpr uint8_t kSetupNetworkModeOn = 6;
// The running firmware's version as the index numbers them: "48" and "01".
inline constexpr uint64_t kRunningVersion = 4801;
inline constexpr size_t kLoginBufferChars = 256;
inline constexpr size_t kFixedOctets = 16;

// EnsureNetworkStack: true when the platform's network stack is on. Otherwise asks; Yes switches it on,
// asks for the flashing utility at the next start and resets. A variable that cannot be read is written
// back never; a failed write does not reset. False when nothing more happens now.
bool EnsureNetworkStack(FlashFrontEnd& front_end);

enum class ConnectionType : uint8_t { None = 0, Dhcp = 1, Pppoe = 2, FixedIp = 3 };
// The result page's kinds.
enum class NetworkResult : uint8_t {
  ConnectionFailed = 0,  // connection kept
  ConnectionLost = 1,    // connection torn down
  IndexNotFound = 2,
  DownloadFailed = 3,
  UpToDate = 4,
};

// The result page's two lines for a kind.
struct NetworkResultTexts {
  StringId first;
  StringId second;
};
NetworkResultTexts ResultTexts(NetworkResult kind);

struct InternetSettings {
  char16_t account[kLoginBufferChars] = {};
  char16_t password[kLoginBufferChars] = {};
  // IP address, subnet mask, default gateway, primary DNS server: four octets each.
  uint16_t octets[kFixedOctets] = {};
  void WipePassword();
};

// The download's progress as the dialog shows it: called from the receive loop when the percent changes.
class DownloadProgressSink {
 public:
  virtual void Open() = 0;
  virtual void Percent(uint64_t percent) = 0;
  virtual void Close() = 0;

 protected:
  ~DownloadProgressSink() = default;
};

class InternetUpdate {
 public:
  static constexpr size_t kHostChars = 64, kPathChars = 400, kNameChars = 128;

  // The update server and the index folder follow "FTMActiveFlag": missing or 1 the first server.
  void ChooseServer();
  // InternetConnect: the connection of `type`. On failure `result` says which page to show, and a kind
  // that tears down has done so.
  efi::Status Connect(ConnectionType type, InternetSettings& settings, NetworkResult* result);
  // FetchBiosIndex: true when the index names a newer image (its name is then `latest_name()`); else
  // `result` is IndexNotFound (the connection is torn down) or UpToDate.
  bool FetchIndex(NetworkResult* result);
  // DownloadAndFlash: the latest image downloaded, checked, confirmed and flashed (a success resets). False
  // with DownloadFailed when the download failed; true when the flash routine ran and returned.
  bool DownloadAndFlash(FlashFrontEnd& front_end, DownloadProgressSink& progress, NetworkResult* result);
  // Stops the connection in use and forgets the devices.
  void TearDown();

  bool connected() const { return connected_; }
  const char16_t* latest_name() const { return latest_name_; }
  const char* host() const { return host_; }
  const char* index_path() const { return index_path_; }
  const char* download_path() const { return download_path_; }

 private:
  efi::Status ConnectOn(ConnectionType type, InternetSettings& settings, size_t device,
                        NetworkResult* result);
  efi::Status Resolve(ConnectionType type, efi::Handle nic, NetworkResult* result);
  efi::Status OpenHttp(ConnectionType type, efi::Handle nic, NetworkResult* result);
  void ReleaseRoutes();

  net::NetworkInterfaces net_{};
  bool installed_ = false, connected_ = false;
  ConnectionType in_use_ = ConnectionType::None;
  net::CableIpConfig routes_{};
  net::Ip4RouteEntry fixed_route_{};
  net::pppoe::PppoeService* pppoe_ = nullptr;
  // The service's configuration record, kept while the service lives; wiped when it ends.
  net::PppoeConfigData pppoe_config_{};
  net::DnsData* dns_ = nullptr;
  net::HttpData* http_ = nullptr;
  char host_[kHostChars] = {};
  char index_path_[kPathChars] = {};
  char download_path_[kPathChars] = {};
  char16_t latest_name_[kNameChars] = {};
};

// The one internet update of the boot: a connection made earlier survives leaving the dialog.
InternetUpdate& TheInternetUpdate();

}  // namespace update
