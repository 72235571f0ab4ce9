#include "update/screens/flash_tables.h"

#include <array>
#include <vector>

#include "engine/hii/strings.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "update/screens/table_attributes.h"
#include "update/screens/update_dialog.h"

namespace update {
namespace {

using frontend::AttributeSetRow;
using frontend::LayoutRow;
using frontend::LayoutType;
using namespace flash_row;
using namespace table_attribute;
using frontend::Attr;
using frontend::AttrGuid;
using frontend::EndSet;

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kListText = uint32_t(gui::ValueType::OneOfText);
constexpr LayoutType kPageBox = LayoutType::Page, kPicture = LayoutType::Picture,
                     kCaption = LayoutType::Caption;

// The flash page: the running firmware's identity, the path line, the drive and folder lists, the chosen
// image's identity, the help box (the progress bar takes its place while a flash runs) and Exit.
constexpr LayoutRow kFlashRows[] = {
    TableRow(kPage, 0, kPageBox),
    TableRow(kBackdrop, kPage, kPicture),
    TableRow(kTopPicture, kPage, kPicture),
    TableRow(kTitlePicture, kPage, kPicture),
    TableRow(kTitle, kPage, kCaption, kText, 569),
    TableRow(kFlashIcon, kPage, kPicture),
    TableRow(kFlash, kPage, kCaption, kText, 570),
    TableRow(kRunningModel, kPage, kCaption, kText, 577),
    TableRow(kRunningVersion, kPage, kCaption, kText, 579),
    TableRow(kRunningDate, kPage, kCaption, kText, 581),
    TableRow(kPath, kPage, kCaption, kText, 572),
    TableRow(kDrive, kPage, kCaption, kText, 573),
    TableRow(kFolder, kPage, kCaption, kText, 574),
    TableRow(kInternetBox, kPage, kPageBox),
    TableRow(kInternetButton, kInternetBox, LayoutType::PushButton, kText, 597),
    TableRow(kInternetSeparator, kPage, LayoutType::Separator),
    TableRow(kStorageBox, kPage, kPageBox),
    TableRow(kStorageIcon, kStorageBox, kPicture),
    TableRow(kStorage, kStorageBox, kCaption, kText, 635),
    TableRow(kDriveBox, kPage, kPageBox),
    TableRow(kFolderBox, kPage, kPageBox),
    TableRow(kDriveList, kDriveBox, LayoutType::OptionList, kListText),
    TableRow(kFolderList, kFolderBox, LayoutType::OptionList, kListText),
    TableRow(kFileBox, kPage, kPageBox),
    TableRow(kFileIcon, kFileBox, kPicture),
    TableRow(kFile, kFileBox, kCaption, kText, 575),
    TableRow(kNewModel, kFileBox, kCaption, kText, 583),
    TableRow(kNewVersion, kFileBox, kCaption, kText, 585),
    TableRow(kNewDate, kFileBox, kCaption, kText, 586),
    TableRow(kHelpBox, kPage, kPageBox),
    TableRow(kHelpIcon, kHelpBox, kPicture),
    TableRow(kHelp, kHelpBox, kCaption, kText, 587),
    TableRow(kHelpKeys, kHelpBox, kCaption, kText, 589),
    TableRow(kProgressCaption, kPage, kCaption, kText, 565),
    TableRow(kProgressBar, kPage, LayoutType::ProgressBar),
    TableRow(kExitBox, kPage, kPageBox),
    TableRow(kExit, kExitBox, LayoutType::PushButton, kText, 568, &ExitButtonHandler),
};
static_assert(std::size(kFlashRows) == 37);

using Sets = frontend::SetTable<512>;

// A list of the page: white rows, the focused row in the accent colour, fitted to its options.
constexpr void ListLooks(Sets& t, uint32_t key, uint32_t x, uint32_t width) {
  Place(t, key, x, 0, width, 300);
  t.Add(Attr(key, kFitContent, 1));
  t.Add(Attr(key, kHorizontalMargin, 0));
  t.Add(Attr(key, kLayoutParameter7, 0));
  t.Add(Attr(key, kLayoutParameter1, 240));
  PlainLooks(t, key);
  t.Add(EndSet(key));
}

constexpr Sets MakeFlashSets() {
  Sets t;
  Box(t, KeyOf(kPage), 0, 0, 1024, 768, 0);
  Picture(t, KeyOf(kBackdrop), 0, 0, 1024, 768, 2050);
  Picture(t, KeyOf(kTopPicture), 19, 15, 67, 14, 4, true);
  Picture(t, KeyOf(kTitlePicture), 105, 14, 360, 19, 5, true);
  Caption(t, KeyOf(kTitle), 47, 70, 1024, 14, kWhite);
  Picture(t, KeyOf(kFlashIcon), 47, 108, 17, 17, 2051);
  Caption(t, KeyOf(kFlash), 69, 110, 1024, 14, kWhite);
  Caption(t, KeyOf(kRunningModel), 105, 135, 1024, 14, kWhite);
  Caption(t, KeyOf(kRunningVersion), 400, 135, 1024, 14, kWhite);
  Caption(t, KeyOf(kRunningDate), 818, 135, 1024, 14, kWhite);
  Caption(t, KeyOf(kPath), 47, 175, 1024, 14, kWhite);
  Caption(t, KeyOf(kDrive), 80, 206, 1024, 14, kWhite);
  Caption(t, KeyOf(kFolder), 315, 206, 1024, 14, kWhite);
  Box(t, KeyOf(kInternetBox), 90, 230, 230, 20, 3);
  uint32_t key = KeyOf(kInternetButton);
  t.Add(Attr(key, kButtonLayout, 1));
  t.Add(Attr(key, kHolderFits, 1));
  Place(t, key, 0, 0, 150, 20);
  t.Add(Attr(key, kIconSize, 18));
  PlainLooks(t, key);
  t.Add(Attr(key, kIconNormal, 2580));
  t.Add(Attr(key, kIconFocused, 2581));
  t.Add(Attr(key, kIconHover, 2581));
  t.Add(EndSet(key));
  // The rule between the internet button and the storage caption draws its line across its middle: it is
  // kept above the caption.
  Place(t, KeyOf(kInternetSeparator), 90, 254, 180, 10);
  t.Add(Attr(KeyOf(kInternetSeparator), kTextColour, kGrey));
  t.Add(EndSet(KeyOf(kInternetSeparator)));
  Box(t, KeyOf(kStorageBox), 90, 265, 230, 20, 0);
  Picture(t, KeyOf(kStorageIcon), 0, 5, 18, 18, 2582);
  Caption(t, KeyOf(kStorage), 23, 5, 210, 14, kWhite, kSmallFont);
  Box(t, KeyOf(kDriveBox), 90, 290, 230, 180, 5);
  ListLooks(t, KeyOf(kDriveList), 10, 180);
  // The folder box is as wide as its list and ends above the file box.
  Box(t, KeyOf(kFolderBox), 320, 230, 660, 240, 3);
  ListLooks(t, KeyOf(kFolderList), 0, 660);
  Box(t, KeyOf(kFileBox), 42, 487, 940, 83, 0);
  Picture(t, KeyOf(kFileIcon), 20, 11, 17, 17, 2051);
  Caption(t, KeyOf(kFile), 43, 13, 1024, 14, kWhite);
  Caption(t, KeyOf(kNewModel), 63, 38, 1024, 14, kWhite);
  Caption(t, KeyOf(kNewVersion), 358, 38, 1024, 14, kWhite);
  Caption(t, KeyOf(kNewDate), 728, 38, 1024, 14, kWhite);
  Box(t, KeyOf(kHelpBox), 40, 585, 940, 105, 0);
  Picture(t, KeyOf(kHelpIcon), 4, 5, 26, 26, 6);
  Caption(t, KeyOf(kHelp), 35, 9, 1024, 15, kWhite);
  Caption(t, KeyOf(kHelpKeys), 35, 34, 1024, 14, kWhite);
  Caption(t, KeyOf(kProgressCaption), 100, 620, 1024, 14, kWhite);
  Place(t, KeyOf(kProgressBar), 100, 640, 770, 20);
  t.Add(EndSet(KeyOf(kProgressBar)));
  Box(t, KeyOf(kExitBox), 885, 714, 120, 35, 4);
  TextButton(t, KeyOf(kExit), 0, 0, 120, 35, 16);
  t.Add(frontend::kEndOfSets);
  return t;
}
constexpr Sets kFlashSets = MakeFlashSets();

// The update-method dialog over the flash page: storage or internet, then Next.
constexpr LayoutRow kMethodRows[] = {
    TableRow(kMethodRoot, 0, LayoutType::Popup),
    TableRow(kMethodBand, kMethodRoot, kPicture),
    TableRow(kMethodBox, kMethodRoot, kPageBox),
    TableRow(kMethodTitle, kMethodBox, kCaption, kText, 593),
    TableRow(kMethodPrompt, kMethodBox, kCaption, kText, 594),
    TableRow(kMethodSeparator, kMethodBox, LayoutType::Separator),
    TableRow(kMethodRow, kMethodBox, kPageBox),
    TableRow(kStorageMethod, kMethodRow, LayoutType::PushButton, kText, 595, &OnStorageMethod),
    TableRow(kMethodDivider, kMethodRow, kPicture),
    TableRow(kInternetMethod, kMethodRow, LayoutType::PushButton, kText, 596, &OnInternetMethod),
    TableRow(kMethodNext, kMethodBox, LayoutType::PushButton, kText, 631, &OnMethodNext),
};
static_assert(std::size(kMethodRows) == 11);

using MethodSets = frontend::SetTable<160>;

// A method button: its caption under its picture, lit while focused.
constexpr void MethodButton(MethodSets& t, uint32_t key, uint32_t x, uint16_t normal, uint16_t focused,
                            uint16_t hover) {
  t.Add(Attr(key, kX, x));
  t.Add(Attr(key, kY, 10));
  t.Add(Attr(key, kButtonLayout, 3));
  t.Add(Attr(key, kWidth, 150));
  t.Add(Attr(key, kHeight, 84));
  t.Add(Attr(key, kFontSize, 13));
  t.Add(Attr(key, kButtonWidth, 150));
  t.Add(Attr(key, kIconSize, 85));
  t.Add(AttrGuid(key, kFont, kBoardFont));
  t.Add(Attr(key, kTextColour, kButtonGrey));
  t.Add(Attr(key, kFocusedText, kAccent));
  t.Add(Attr(key, kHoverText, kWhite));
  t.Add(Attr(key, kHoverFocusedText, kAccent));
  t.Add(Attr(key, kIconNormal, normal));
  t.Add(Attr(key, kIconFocused, focused));
  t.Add(Attr(key, kIconHoverFocused, focused));
  t.Add(Attr(key, kIconHover, hover));
  t.Add(Attr(key, kActivateOnFocus, 1));
  t.Add(EndSet(key));
}

constexpr MethodSets MakeMethodSets() {
  MethodSets t;
  Box(t, KeyOf(kMethodRoot), 0, 0, 1024, 768, 8);
  Place(t, KeyOf(kMethodBand), 0, 229, 1024, 340);
  t.Add(Attr(KeyOf(kMethodBand), kBackground, 0xFF2B2C2D));
  t.Add(EndSet(KeyOf(kMethodBand)));
  Box(t, KeyOf(kMethodBox), 256, 229, 512, 340, 9, true);
  Caption(t, KeyOf(kMethodTitle), 20, 10, 512, 16, kAccent);
  Caption(t, KeyOf(kMethodPrompt), 20, 44, 512, 16, kWhite);
  t.Add(Attr(KeyOf(kMethodSeparator), kX, 20));
  t.Add(Attr(KeyOf(kMethodSeparator), kY, 74));
  t.Add(Attr(KeyOf(kMethodSeparator), kTextColour, kGrey));
  t.Add(Attr(KeyOf(kMethodSeparator), kWidth, 472));
  t.Add(Attr(KeyOf(kMethodSeparator), kHeight, 34));
  t.Add(EndSet(KeyOf(kMethodSeparator)));
  Box(t, KeyOf(kMethodRow), 0, 118, 512, 150, 3, true);
  MethodButton(t, KeyOf(kStorageMethod), 60, 2577, 2579, 2578);
  Picture(t, KeyOf(kMethodDivider), 255, 5, 4, 115, 768, true);
  MethodButton(t, KeyOf(kInternetMethod), 340, 2564, 2566, 2565);
  TextButton(t, KeyOf(kMethodNext), 380, 300, 130, 35, 14);
  t.Add(frontend::kEndOfSets);
  return t;
}
constexpr MethodSets kMethodSets = MakeMethodSets();

uint32_t FlashItemType(uint32_t row) {
  switch (row) {
    case kPage:
      return kFlashPageRootType;
    case kInternetButton:
      return frontend::item_type::kTextItemToo;
    case kDriveList:
    case kFolderList:
      return frontend::item_type::kTextListToo;
    case kProgressBar:
      return frontend::item_type::kProgressMessage;
    case kExit:
      return frontend::item_type::kTextButton;
    default:
      return 0;
  }
}

uint32_t MethodItemType(uint32_t row) {
  switch (row) {
    case kMethodRoot:
      return frontend::item_type::kDialogRoot;
    case kStorageMethod:
    case kInternetMethod:
    case kMethodNext:
      return frontend::item_type::kTextButton;
    default:
      return 0;
  }
}

}  // namespace

void ForwardRowEvent(frontend::GuiItemRecord& record, uint32_t row, const void* data) {
  if (record.payload && record.payload->context)
    static_cast<IRowEvents*>(record.payload->context)->OnRowEvent(row, data);
}

void FlashPageKeyHandler(frontend::GuiItemRecord& record, const void* data) {
  ForwardRowEvent(record, kPage, data);
}
void FlashInternetButton(frontend::GuiItemRecord& record, const void* data) {
  ForwardRowEvent(record, kInternetButton, data);
}
void FlashDriveListCallback(frontend::GuiItemRecord& record, const void* data) {
  ForwardRowEvent(record, kDriveList, data);
}
void SelectFlashFile(frontend::GuiItemRecord& record, const void* data) {
  ForwardRowEvent(record, kFolderList, data);
}
void ExitButtonHandler(frontend::GuiItemRecord& record, const void* data) {
  ForwardRowEvent(record, kExit, data);
}
void OnStorageMethod(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnInternetMethod(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }
void OnMethodNext(frontend::GuiItemRecord& record, const void*) { CUpdatePopup::Pressed(record); }

void SetRowString(frontend::TreeHost& host, frontend::GuiItemNode& root, uint32_t row,
                  std::u16string_view text) {
  frontend::GuiItemNode* node = frontend::FindNodeById(&root, row);
  if (!node || !node->record->payload) return;
  std::u16string terminated(text);
  (void)engine::SetTokenAllLanguages(engine::kOwnPackage, node->record->payload->string_id,
                                     reinterpret_cast<const efi::Char16*>(terminated.c_str()));
  node->Raise(frontend::RedrawLevel::ValueText);
  frontend::RefreshItemTree(host, root);
}

std::vector<LayoutRow> KeptRows(std::span<const LayoutRow> table, std::span<const uint32_t> dropped) {
  std::vector<LayoutRow> rows(table.begin(), table.end());
  size_t count = rows.size();
  if (!dropped.empty()) efi::Ignore(frontend::RemoveLayoutRows(rows, count, dropped));
  rows.resize(count);
  return rows;
}

void ShowRowStrings(frontend::GuiItemNode& root) {
  frontend::ForEachNode(&root, [](frontend::GuiItemNode& node) {
    frontend::GuiItemRecord& record = *node.record;
    if (record.item_type == 0 && record.payload && record.payload->string_id != 0 &&
        record.payload->string_id != frontend::StaticItemPayload::kNoString)
      record.item_type = frontend::item_type::kText;
  });
}

std::unique_ptr<frontend::GuiItemNode> BuildFlashPageTree(const FlashPageOptions& options, bool have_volumes,
                                                          const frontend::ScreenGeometry& geometry,
                                                          void* context) {
  std::vector<uint32_t> dropped;
  if (!options.internet_update)
    dropped.insert(dropped.end(), {kInternetBox, kInternetButton, kInternetSeparator});
  if (options.top_picture_hidden) dropped.push_back(kTopPicture);
  if (!have_volumes) dropped.insert(dropped.end(), {kDriveList, kFolderList});
  std::vector<LayoutRow> rows = KeptRows(kFlashRows, dropped);
  auto root = frontend::BuildLayoutTree(rows, kFlashSets.sets(), geometry, &FlashItemType, context);
  if (!root) return nullptr;
  ShowRowStrings(*root);
  frontend::ForEachNode(root.get(), [](frontend::GuiItemNode& node) {
    node.value_kind = uint32_t(gui::ValueKind::OneOf);
    frontend::StaticItemPayload& payload = *node.record->payload;
    switch (node.id) {
      case kPage:
        payload.second = &FlashPageKeyHandler;
        node.has_callback = true;
        break;
      case kInternetButton:
        payload.second = &FlashInternetButton;
        node.has_callback = true;
        break;
      case kDriveList:
      case kFolderList: {
        // The lists' texts are their payload's, which the item model turns into their options.
        auto list = std::make_unique<frontend::TextListPayload>();
        list->string_id = payload.string_id;
        list->handler = payload.handler;
        list->context = payload.context;
        list->first = node.id == kDriveList ? &FlashDriveListCallback : &SelectFlashFile;
        node.record->payload = std::move(list);
        node.has_callback = true;
        break;
      }
      case kExit:
        // The item event handler hands a text button's press to its second callback: the row's handler.
        payload.second = payload.handler;
        break;
      case kProgressBar:
        node.value_kind = kProgressValueKind;
        node.value_type = uint32_t(gui::ValueType::S64);
        break;
      default:
        break;
    }
  });
  return root;
}

std::vector<LayoutRow> UpdateMethodRows(const FlashPageOptions& options) {
  std::vector<uint32_t> dropped;
  if (!options.internet_update) dropped.insert(dropped.end(), {kMethodDivider, kInternetMethod});
  return KeptRows(kMethodRows, dropped);
}

frontend::DialogTable UpdateMethodTable(std::span<const LayoutRow> rows) {
  return {rows, kMethodSets.sets(), &MethodItemType};
}

void CompleteUpdateMethodTree(frontend::GuiItemNode& root) {
  ShowRowStrings(root);
  frontend::ForEachNode(&root, [](frontend::GuiItemNode& node) {
    node.value_kind = uint32_t(gui::ValueKind::OneOf);
    if (node.id == kMethodRoot) node.has_callback = true;
    // The item event handler hands a text button's press to its second callback: the row's handler.
    if (node.record->item_type == frontend::item_type::kTextButton)
      node.record->payload->second = node.record->payload->handler;
  });
}

}  // namespace update
