// The internet update's "Network Connection" dialog as a table: five pages under one popup (connection type,
// PPPoE login, fixed address, latest file, result), of which one is shown at a time. Each row's
// attribute-set key is its id + 2048.
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/geometry.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"

namespace update {

namespace network_row {
inline constexpr uint32_t kKeyOffset = 2048;
inline constexpr uint32_t kRoot = 700466, kShade = 700467, kBand = 700468;
inline constexpr uint32_t kTypePage = 700469, kTypeTitle = 700470, kTypePrompt = 700471,
                          kTypeSeparator = 700472, kTypeRow = 700473, kDhcp = 700474, kPppoe = 700475,
                          kFixedIp = 700476, kTypeNext = 700477, kTypeCancel = 700478;
inline constexpr uint32_t kPppoePage = 700479, kPppoeTitle = 700480, kPppoePrompt = 700481,
                          kPppoeSeparator = 700482, kAccountCaption = 700483, kAccount = 700484,
                          kPasswordCaption = 700485, kPassword = 700486, kPppoeBack = 700487,
                          kPppoeOk = 700488;
inline constexpr uint32_t kFixedPage = 700489, kFixedTitle = 700490, kFixedPrompt = 700491,
                          kFixedSeparator = 700492, kFirstAddressLine = 700493, kAddressLineRows = 8,
                          kAddressLines = 4, kFixedBack = 700527, kFixedOk = 700528;
inline constexpr uint32_t kLatestPage = 700529, kLatestPicture = 700530, kLatestTitle = 700531,
                          kLatestPrompt = 700532, kLatestName = 700533, kLatestQuestion = 700534,
                          kDownloading = 700535, kLatestOk = 700536, kLatestCancel = 700537;
inline constexpr uint32_t kResultPage = 700538, kResultFirst = 700539, kResultSecond = 700540,
                          kResultOk = 700541;
constexpr uint32_t KeyOf(uint32_t row) { return row + kKeyOffset; }
// The octet box `index` (0-15: the address, the mask, the gateway, the DNS server, four octets each).
constexpr uint32_t OctetRow(uint32_t index) {
  return kFirstAddressLine + (index / 4) * kAddressLineRows + 1 + 2 * (index % 4);
}
}  // namespace network_row

// The octets' value kind: the numeric fields of the static dialogs, ranged by item type.
inline constexpr uint32_t kDialogNumberKind = 111;

// The dialog's buttons (internet_update_screen.cpp); the payload's context is the dialog.
void OnDhcpButton(frontend::GuiItemRecord& record, const void* data);
void OnPppoeButton(frontend::GuiItemRecord& record, const void* data);
void OnFixedIpButton(frontend::GuiItemRecord& record, const void* data);
void OnConnectionNext(frontend::GuiItemRecord& record, const void* data);
void OnNetworkCancel(frontend::GuiItemRecord& record, const void* data);
void OnAddressPageBack(frontend::GuiItemRecord& record, const void* data);
void OnAddressPageOk(frontend::GuiItemRecord& record, const void* data);
void DownloadAndFlash(frontend::GuiItemRecord& record, const void* data);
void OnResultOk(frontend::GuiItemRecord& record, const void* data);

// The dialog's table, and what the build rule leaves to the screen: item texts, the entry boxes' value kinds
// and the buttons' presses. The dialog (a popup of the front end) builds its tree from these.
frontend::DialogTable NetworkDialogTable();
void CompleteNetworkDialogTree(frontend::GuiItemNode& root);

}  // namespace update
