// The item types of the item records: what an item is, which decides its text, range, access and events.
// Setup items (tag 4096) are the engine's pages and questions; the others are the static screens' own.
// A screen that has types of its own names them beside its table.
#pragma once
#include <cstdint>

namespace frontend::item_type {

// Setup items.
inline constexpr uint32_t kPrompt = 0x10000, kHelp = 0x10001, kValue = 0x10002, kDramReadout = 0x10005,
                          kPage = 0x10010, kForm = 0x10011, kControlRow = 0x10012, kQuestionPrompt = 0x40001;

// Static items whose text or event the item model knows.
inline constexpr uint32_t kFormLink = 0x10004, kText = 0x10013, kTextButton = 0x10015,
                          kDisabledButton = 0x10017, kFormPath = 0x10018, kTextList = 0x1001E,
                          kEditBoxText = 0x1001F, kYear = 0x10020, kMonth = 0x10021, kDay = 0x10022,
                          kHour = 0x10023, kMinute = 0x10024, kSecond = 0x10025, kInactive = 0x10026,
                          kTextItem = 0x10027, kTextItemToo = 0x10028, kTextListToo = 0x10029,
                          kValueTextList = 0x1002A, kDialogText = 0x10030, kFrontPageOrder = 0x10031,
                          kNetworkText = 0x10039, kNetworkTextToo = 0x1003A, kFirstAddressField = 0x1003B,
                          kLastAddressField = 0x1004A, kBootOrder = 0x10053, kBootOption = 0x10054,
                          kBbsBoot = 0x10073, kSetupWord = 0x10080, kBootWord = 0x10081,
                          kBootOrderWord = 0x10082, kBbsPrioritiesWord = 0x10083, kNoText = 0x10084,
                          kDialogRoot = 0x10100, kProgressMessage = 0x10121, kQuestionReference = 0x41001,
                          kOptionList = 0x41002, kByteItem = 0x41003, kByteItemToo = 0x41004;

}  // namespace frontend::item_type
