#include "update/screens/network_tables.h"

#include <array>
#include <vector>

#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "update/screens/flash_tables.h"
#include "update/screens/table_attributes.h"
#include "update/screens/update_dialog.h"

namespace update {
namespace {

using frontend::LayoutRow;
using frontend::LayoutType;
using namespace network_row;
using namespace table_attribute;
using frontend::Attr;
using frontend::AttrGuid;
using frontend::EndSet;

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kSecret = uint32_t(gui::ValueType::Password),
                   kOctet = uint32_t(gui::ValueType::S16);
constexpr LayoutType kPageBox = LayoutType::Page, kCaption = LayoutType::Caption,
                     kButton = LayoutType::PushButton;

constexpr LayoutRow kNetworkRows[] = {
    TableRow(kRoot, 0, LayoutType::Popup),
    TableRow(kShade, kRoot, LayoutType::Picture),
    TableRow(kBand, kRoot, LayoutType::Picture),
    // The connection type: three image buttons, each armed by its first press.
    TableRow(kTypePage, kRoot, kPageBox),
    TableRow(kTypeTitle, kTypePage, kCaption, kText, 600),
    TableRow(kTypePrompt, kTypePage, kCaption, kText, 607),
    TableRow(kTypeSeparator, kTypePage, LayoutType::Separator),
    TableRow(kTypeRow, kTypePage, kPageBox),
    TableRow(kDhcp, kTypeRow, LayoutType::ImageButton, kText, 608, &OnDhcpButton),
    TableRow(kPppoe, kTypeRow, LayoutType::ImageButton, kText, 609, &OnPppoeButton),
    TableRow(kFixedIp, kTypeRow, LayoutType::ImageButton, kText, 610, &OnFixedIpButton),
    TableRow(kTypeNext, kTypePage, kButton, kText, 631, &OnConnectionNext),
    TableRow(kTypeCancel, kTypePage, kButton, kText, 633, &OnNetworkCancel),
    // The PPPoE login.
    TableRow(kPppoePage, kRoot, kPageBox),
    TableRow(kPppoeTitle, kPppoePage, kCaption, kText, 611),
    TableRow(kPppoePrompt, kPppoePage, kCaption, kText, 612),
    TableRow(kPppoeSeparator, kPppoePage, LayoutType::Separator),
    TableRow(kAccountCaption, kPppoePage, kCaption, kText, 613),
    TableRow(kAccount, kPppoePage, LayoutType::EditBox, kText),
    TableRow(kPasswordCaption, kPppoePage, kCaption, kText, 614),
    TableRow(kPassword, kPppoePage, LayoutType::EditBox, kSecret),
    TableRow(kPppoeBack, kPppoePage, kButton, kText, 630, &OnAddressPageBack),
    TableRow(kPppoeOk, kPppoePage, kButton, kText, 632, &OnAddressPageOk),
    // The fixed address: four lines of a caption and four octet boxes with dots between them.
    TableRow(kFixedPage, kRoot, kPageBox),
    TableRow(kFixedTitle, kFixedPage, kCaption, kText, 615),
    TableRow(kFixedPrompt, kFixedPage, kCaption, kText, 616),
    TableRow(kFixedSeparator, kFixedPage, LayoutType::Separator),
    TableRow(700493, kFixedPage, kCaption, kText, 617),
    TableRow(700494, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700495, kFixedPage, kCaption, kText, 622),
    TableRow(700496, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700497, kFixedPage, kCaption, kText, 622),
    TableRow(700498, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700499, kFixedPage, kCaption, kText, 622),
    TableRow(700500, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700501, kFixedPage, kCaption, kText, 618),
    TableRow(700502, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700503, kFixedPage, kCaption, kText, 622),
    TableRow(700504, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700505, kFixedPage, kCaption, kText, 622),
    TableRow(700506, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700507, kFixedPage, kCaption, kText, 622),
    TableRow(700508, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700509, kFixedPage, kCaption, kText, 619),
    TableRow(700510, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700511, kFixedPage, kCaption, kText, 622),
    TableRow(700512, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700513, kFixedPage, kCaption, kText, 622),
    TableRow(700514, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700515, kFixedPage, kCaption, kText, 622),
    TableRow(700516, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700517, kFixedPage, kCaption, kText, 620),
    TableRow(700518, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700519, kFixedPage, kCaption, kText, 622),
    TableRow(700520, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700521, kFixedPage, kCaption, kText, 622),
    TableRow(700522, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(700523, kFixedPage, kCaption, kText, 622),
    TableRow(700524, kFixedPage, LayoutType::EditBox, kOctet),
    TableRow(kFixedBack, kFixedPage, kButton, kText, 630, &OnAddressPageBack),
    TableRow(kFixedOk, kFixedPage, kButton, kText, 632, &OnAddressPageOk),
    // The latest file on the server, and the question whether to download it.
    TableRow(kLatestPage, kRoot, kPageBox),
    TableRow(kLatestPicture, kLatestPage, LayoutType::Picture),
    TableRow(kLatestTitle, kLatestPage, kCaption, kText, 623),
    TableRow(kLatestPrompt, kLatestPage, kCaption, kText, 624),
    TableRow(kLatestName, kLatestPage, kCaption, kText, 625),
    TableRow(kLatestQuestion, kLatestPage, kCaption, kText, 626),
    TableRow(kDownloading, kLatestPage, kCaption, kText, 627),
    TableRow(kLatestOk, kLatestPage, kButton, kText, 634, &DownloadAndFlash),
    TableRow(kLatestCancel, kLatestPage, kButton, kText, 633, &OnNetworkCancel),
    // What a connection or a fetch came to.
    TableRow(kResultPage, kRoot, kPageBox),
    TableRow(kResultFirst, kResultPage, kCaption, kText, 628),
    TableRow(kResultSecond, kResultPage, kCaption, kText, 629),
    TableRow(kResultOk, kResultPage, kButton, kText, 632, &OnResultOk),
};
static_assert(std::size(kNetworkRows) == 74);

constexpr uint32_t kBandColour = 0xFF2B2C2D, kBlack = 0xFF000000, kNoteYellow = 0xFFFFF100,
                   kFieldColour = 0xFF101418;
// An entry box's text sits in the middle of its height.
constexpr uint32_t kCentred = 1;
constexpr uint32_t kShadeAlpha = 100, kNavigateAll = 8, kNavigateBox = 9, kNavigateRow = 3;
constexpr uint32_t kPageX = 256, kPageY = 229, kPageWidth = 512, kPageHeight = 340, kTextX = 20, kTitleY = 10,
                   kPromptY = 44, kSeparatorY = 74, kSeparatorWidth = 472, kSeparatorHeight = 34,
                   kBottomY = 300, kBottomLeft = 240, kBottomRight = 380, kBottomWidth = 130,
                   kBottomHeight = 35, kTitleSize = 16, kFieldSize = 14;
// The fixed-address page's rule sits above the first address line, which starts where the others' rules end.
constexpr uint32_t kFixedSeparatorHeight = 10;
constexpr uint32_t kTypeRowY = 118, kTypeRowHeight = 150, kTypeButtonWidth = 85, kTypeButtonHeight = 84;
constexpr uint32_t kTypeButtonX[] = {64, 213, 362};
constexpr uint16_t kTypeImages[][3] = {{2564, 2565, 2566}, {2567, 2568, 2569}, {2570, 2571, 2572}};
constexpr uint32_t kLoginBoxX = 100, kLoginBoxWidth = 200, kLoginBoxHeight = 30, kAccountY = 124,
                   kPasswordY = 174, kLoginCaptionWidth = 78;
constexpr uint32_t kOctetX = 300, kOctetStep = 50, kOctetWidth = 40, kOctetHeight = 30, kFirstLineY = 84,
                   kLineStep = 40, kDotWidth = 5, kDotGap = 3, kAddressCaptionWidth = 270;
constexpr uint32_t kLatestPictureX = 404, kLatestPictureY = 15, kLatestPictureWidth = 106,
                   kLatestPictureHeight = 104, kLatestImage = 2584, kNameY = 69, kNameSize = 20,
                   kQuestionY = 99, kDownloadingY = 199, kQuestionWidth = 380;

using Sets = frontend::SetTable<1200>;

// A page of the dialog: the box over the band, its title, its prompt and its rule.
// A page of the dialog: the box that tracks its focus path.
constexpr void PageArea(Sets& t, uint32_t page) {
  Place(t, KeyOf(page), kPageX, kPageY, kPageWidth, kPageHeight);
  t.Add(Attr(KeyOf(page), kTrackFocusPath, 1));
  t.Add(Attr(KeyOf(page), kNavigation, kNavigateBox));
  t.Add(EndSet(KeyOf(page)));
}

constexpr void PageFrame(Sets& t, uint32_t page, uint32_t title, uint32_t prompt, uint32_t separator,
                         uint32_t separator_height) {
  PageArea(t, page);
  Caption(t, KeyOf(title), kTextX, kTitleY, kPageWidth - 2 * kTextX, kTitleSize, kAccent);
  Caption(t, KeyOf(prompt), kTextX, kPromptY, kPageWidth - 2 * kTextX, kTitleSize, kWhite);
  Place(t, KeyOf(separator), kTextX, kSeparatorY, kSeparatorWidth, separator_height);
  t.Add(Attr(KeyOf(separator), kTextColour, kGrey));
  t.Add(EndSet(KeyOf(separator)));
}

// A bottom button.
constexpr void Button(Sets& t, uint32_t row, uint32_t x) {
  TextButton(t, KeyOf(row), x, kBottomY, kBottomWidth, kBottomHeight, kFieldSize);
}

// An entry box: white text on a dark field.
constexpr void Field(Sets& t, uint32_t row, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  uint32_t key = KeyOf(row);
  Place(t, key, x, y, width, height);
  t.Add(Attr(key, kTextAlignment, kCentred));
  t.Add(Attr(key, kFontSize, kFieldSize));
  t.Add(AttrGuid(key, kFont, kBoardFont));
  t.Add(Attr(key, kTextColour, kWhite));
  t.Add(Attr(key, kFocusedText, kWhite));
  t.Add(Attr(key, kBackground, kFieldColour));
  t.Add(Attr(key, kBorderNormal, kGrey));
  t.Add(Attr(key, kBorderFocused, kAccent));
  t.Add(EndSet(key));
}

constexpr Sets MakeNetworkSets() {
  Sets t;
  Place(t, KeyOf(kRoot), 0, 0, frontend::kDesignWidth, frontend::kDesignHeight);
  t.Add(Attr(KeyOf(kRoot), kNavigation, kNavigateAll));
  t.Add(EndSet(KeyOf(kRoot)));
  Place(t, KeyOf(kShade), 0, 0, frontend::kDesignWidth, frontend::kDesignHeight);
  t.Add(Attr(KeyOf(kShade), kBackground, kBlack));
  t.Add(Attr(KeyOf(kShade), kAlpha, kShadeAlpha));
  t.Add(EndSet(KeyOf(kShade)));
  Place(t, KeyOf(kBand), 0, kPageY, frontend::kDesignWidth, kPageHeight);
  t.Add(Attr(KeyOf(kBand), kBackground, kBandColour));
  t.Add(EndSet(KeyOf(kBand)));

  PageFrame(t, kTypePage, kTypeTitle, kTypePrompt, kTypeSeparator, kSeparatorHeight);
  Place(t, KeyOf(kTypeRow), 0, kTypeRowY, kPageWidth, kTypeRowHeight);
  t.Add(Attr(KeyOf(kTypeRow), kTrackFocusPath, 1));
  t.Add(Attr(KeyOf(kTypeRow), kNavigation, kNavigateRow));
  t.Add(EndSet(KeyOf(kTypeRow)));
  const uint32_t type_buttons[] = {kDhcp, kPppoe, kFixedIp};
  for (size_t i = 0; i < 3; i++) {
    uint32_t key = KeyOf(type_buttons[i]);
    Place(t, key, kTypeButtonX[i], 0, kTypeButtonWidth, kTypeButtonHeight);
    t.Add(Attr(key, kImageId, kTypeImages[i][0]));
    t.Add(Attr(key, kFocusedImageId, kTypeImages[i][2]));
    t.Add(Attr(key, kHoverImageId, kTypeImages[i][1]));
    t.Add(EndSet(key));
  }
  Button(t, kTypeNext, kBottomLeft);
  Button(t, kTypeCancel, kBottomRight);

  PageFrame(t, kPppoePage, kPppoeTitle, kPppoePrompt, kPppoeSeparator, kSeparatorHeight);
  Caption(t, KeyOf(kAccountCaption), kTextX, kAccountY + 6, kLoginCaptionWidth, kFieldSize, kWhite);
  Field(t, kAccount, kLoginBoxX, kAccountY, kLoginBoxWidth, kLoginBoxHeight);
  Caption(t, KeyOf(kPasswordCaption), kTextX, kPasswordY + 6, kLoginCaptionWidth, kFieldSize, kWhite);
  Field(t, kPassword, kLoginBoxX, kPasswordY, kLoginBoxWidth, kLoginBoxHeight);
  Button(t, kPppoeBack, kBottomLeft);
  Button(t, kPppoeOk, kBottomRight);

  PageFrame(t, kFixedPage, kFixedTitle, kFixedPrompt, kFixedSeparator, kFixedSeparatorHeight);
  for (uint32_t line = 0; line < kAddressLines; line++) {
    uint32_t first = kFirstAddressLine + line * kAddressLineRows, y = kFirstLineY + line * kLineStep;
    Caption(t, KeyOf(first), kTextX, y + 6, kAddressCaptionWidth, kFieldSize, kWhite);
    for (uint32_t octet = 0; octet < 4; octet++) {
      uint32_t x = kOctetX + octet * kOctetStep;
      Field(t, first + 1 + 2 * octet, x, y, kOctetWidth, kOctetHeight);
      if (octet < 3)
        Caption(t, KeyOf(first + 2 + 2 * octet), x + kOctetWidth + kDotGap, y + 6, kDotWidth, kFieldSize,
                kWhite);
    }
  }
  Button(t, kFixedBack, kBottomLeft);
  Button(t, kFixedOk, kBottomRight);

  Place(t, KeyOf(kLatestPage), kPageX, kPageY, kPageWidth, kPageHeight);
  t.Add(Attr(KeyOf(kLatestPage), kTrackFocusPath, 1));
  t.Add(Attr(KeyOf(kLatestPage), kNavigation, kNavigateBox));
  t.Add(EndSet(KeyOf(kLatestPage)));
  Place(t, KeyOf(kLatestPicture), kLatestPictureX, kLatestPictureY, kLatestPictureWidth,
        kLatestPictureHeight);
  t.Add(Attr(KeyOf(kLatestPicture), kImageId, kLatestImage));
  t.Add(EndSet(KeyOf(kLatestPicture)));
  Caption(t, KeyOf(kLatestTitle), kTextX, kTitleY, kQuestionWidth, kTitleSize, kAccent);
  Caption(t, KeyOf(kLatestPrompt), kTextX, kPromptY, kQuestionWidth, kTitleSize, kWhite);
  Caption(t, KeyOf(kLatestName), kTextX, kNameY, kQuestionWidth, kNameSize, kWhite);
  Caption(t, KeyOf(kLatestQuestion), kTextX, kQuestionY, kQuestionWidth, kTitleSize, kWhite);
  Caption(t, KeyOf(kDownloading), kTextX, kDownloadingY, kQuestionWidth, kTitleSize, kNoteYellow);
  Button(t, kLatestOk, kBottomLeft);
  Button(t, kLatestCancel, kBottomRight);

  PageArea(t, kResultPage);
  Caption(t, KeyOf(kResultFirst), kTextX, kTitleY, kPageWidth - 2 * kTextX, kTitleSize, kAccent);
  Caption(t, KeyOf(kResultSecond), kTextX, kPromptY, kPageWidth - 2 * kTextX, kTitleSize, kWhite);
  Button(t, kResultOk, kBottomRight);
  t.Add(frontend::kEndOfSets);
  return t;
}
constexpr Sets kNetworkSets = MakeNetworkSets();
static_assert(kNetworkSets.rows[kNetworkSets.count - 1].key == 0, "the table ends with its end row");

uint32_t NetworkItemType(uint32_t row) {
  using namespace frontend::item_type;
  if (row == kRoot) return kDialogRoot;
  if (row == kAccount) return kNetworkText;
  if (row == kPassword) return kNetworkTextToo;
  for (uint32_t i = 0; i < 16; i++)
    if (row == OctetRow(i)) return kFirstAddressField + i;
  switch (row) {
    case kDhcp:
    case kPppoe:
    case kFixedIp:
    case kTypeNext:
    case kTypeCancel:
    case kPppoeBack:
    case kPppoeOk:
    case kFixedBack:
    case kFixedOk:
    case kLatestOk:
    case kLatestCancel:
    case kResultOk:
      return kTextButton;
    default:
      return 0;
  }
}

}  // namespace

void OnDhcpButton(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnPppoeButton(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnFixedIpButton(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnConnectionNext(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnNetworkCancel(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnAddressPageBack(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnAddressPageOk(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void DownloadAndFlash(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnResultOk(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }

frontend::DialogTable NetworkDialogTable() { return {kNetworkRows, kNetworkSets.sets(), &NetworkItemType}; }

void CompleteNetworkDialogTree(frontend::GuiItemNode& root) {
  ShowRowStrings(root);
  // Only the entry boxes take a range: the login's texts by length, the octets by their item types.
  frontend::ForEachNode(&root, [](frontend::GuiItemNode& node) {
    uint32_t type = node.record->item_type;
    if (type == frontend::item_type::kNetworkText || type == frontend::item_type::kNetworkTextToo) {
      node.value_kind = uint32_t(gui::ValueKind::TextLength);
      node.has_callback = true;
    } else if (type >= frontend::item_type::kFirstAddressField &&
               type <= frontend::item_type::kLastAddressField) {
      node.value_kind = kDialogNumberKind;
      node.has_callback = true;
    } else {
      node.value_kind = 0;
    }
    // The item event handler hands a text button's press to its second callback: the row's handler.
    if (type == frontend::item_type::kTextButton)
      node.record->payload->second = node.record->payload->handler;
  });
}

}  // namespace update
