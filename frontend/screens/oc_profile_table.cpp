#include "frontend/screens/oc_profile_table.h"

#include <array>
#include <cstring>

#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/oc_profile_page.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::oc_profile_table {
namespace {

using namespace board_table;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kChoice = uint32_t(gui::ValueType::OneOfText);
constexpr uint32_t S(StringId id) { return uint32_t(id); }
// Each row's set key is its id moved up by 0x800.
constexpr uint32_t K(RowId id) { return uint32_t(id) + 0x800; }

constexpr LayoutRow kRows[kRowCount] = {
    {nullptr, 0, 0, L::Page, 0, kRoot, K(kRoot)},
    {nullptr, 0, 0, L::Picture, kRoot, kBackdrop, K(kBackdrop)},
    {nullptr, 0, 0, L::Picture, kRoot, kLogo, K(kLogo)},
    {nullptr, 0, 0, L::Picture, kRoot, kLogoText, K(kLogoText)},
    {nullptr, S(StringId::OcIntro), kText, L::Caption, kRoot, kIntro, K(kIntro)},
    {nullptr, 0, 0, L::Picture, kRoot, kFlashMark, K(kFlashMark)},
    {nullptr, S(StringId::OcFlash), kText, L::Caption, kRoot, kFlash, K(kFlash)},
    {nullptr, S(StringId::OcModel), kText, L::Caption, kRoot, kModel, K(kModel)},
    {nullptr, S(StringId::OcVersion), kText, L::Caption, kRoot, kVersion, K(kVersion)},
    {nullptr, S(StringId::OcDate), kText, L::Caption, kRoot, kDate, K(kDate)},
    {nullptr, S(StringId::OcFilePath), kText, L::Caption, kRoot, kPath, K(kPath)},
    {nullptr, S(StringId::OcDrive), kText, L::Caption, kRoot, kDriveTitle, K(kDriveTitle)},
    {nullptr, S(StringId::OcFolder), kText, L::Caption, kRoot, kFolderTitle, K(kFolderTitle)},
    {nullptr, 0, 0, L::Page, kRoot, kDriveBox, K(kDriveBox)},
    {nullptr, 0, 0, L::Page, kRoot, kFileBox, K(kFileBox)},
    {nullptr, 0, kChoice, L::OptionList, kDriveBox, kDrives, K(kDrives)},
    {nullptr, 0, kChoice, L::OptionList, kFileBox, kFiles, K(kFiles)},
    {nullptr, 0, 0, L::Page, kRoot, kHelpBox, K(kHelpBox)},
    {nullptr, 0, 0, L::Picture, kHelpBox, kHelpMark, K(kHelpMark)},
    {nullptr, S(StringId::OcHelp), kText, L::Caption, kHelpBox, kHelpTitle, K(kHelpTitle)},
    {nullptr, S(StringId::OcKeyHelp), kText, L::Caption, kHelpBox, kKeyHelp, K(kKeyHelp)},
    {nullptr, 0, 0, L::Page, kRoot, kExitBox, K(kExitBox)},
    {&OcProfileExitButton, S(StringId::OcExit), kText, L::PushButton, kExitBox, kExit, K(kExit)},
};

// A header caption: white text of the board's font in the given size, as tall as its text.
constexpr Rows<8> Line(uint32_t key, int32_t x, int32_t y, uint32_t size = 14) {
  return Join(TextBox(key, x, y, 1024), Font(key, size), One(key, code::kTextColour, kWhite), End(key));
}
// A list of the page: one line per entry in the list font, lit under the pointer and the focus, unframed.
constexpr Rows<19> List(uint32_t key, uint32_t w) {
  return Join(Box(key, 0, 0, w, 300),
              Rows<14>{Attr(key, code::kFitContent, 1), AttrSigned(key, code::kHorizontalMargin, 0),
                       Attr(key, code::kListLastParameter, 0), Attr(key, code::kRowSpacing, 240),
                       Attr(key, code::kTextColour, kWhite), Attr(key, code::kHoverText, kAccent),
                       Attr(key, code::kFocusedText, kAccent), Attr(key, code::kFontSize, 14),
                       Attr(key, code::kCaptionAlign, 0), AttrGuid(key, code::kFontGuid, kListFont),
                       Attr(key, code::kCaptionLeft, 0), Attr(key, code::kFill, 0),
                       Attr(key, code::kBorder, 0), Attr(key, code::kShadow, 0)},
              End(key));
}

constexpr auto kSets =
    Join(Box(K(kRoot), 0, 0, 1024, 768), One(K(kRoot), code::kPageNavigation, 5), End(K(kRoot)),
         Box(K(kBackdrop), 0, 0, 1024, 768), Picture(K(kBackdrop), 2050), End(K(kBackdrop)),
         Box(K(kLogo), 19, 15, 67, 14), Picture(K(kLogo), 4), End(K(kLogo)),  //
         Box(K(kLogoText), 105, 14, 360, 19), Picture(K(kLogoText), 5), End(K(kLogoText)),
         Line(K(kIntro), 47, 70),  //
         Box(K(kFlashMark), 47, 108, 17, 17), Picture(K(kFlashMark), 2051), End(K(kFlashMark)),
         Line(K(kFlash), 69, 110), Line(K(kModel), 105, 135), Line(K(kVersion), 365, 135),
         Line(K(kDate), 818, 135), Line(K(kPath), 47, 175), Line(K(kDriveTitle), 80, 206),
         Line(K(kFolderTitle), 315, 206), Box(K(kDriveBox), 90, 230, 230, 180), End(K(kDriveBox)),  //
         Box(K(kFileBox), 320, 230, 230, 660), End(K(kFileBox)),                                    //
         List(K(kDrives), 180), List(K(kFiles), 660),                                               //
         Box(K(kHelpBox), 40, 585, 940, 105), End(K(kHelpBox)),                                     //
         Box(K(kHelpMark), 4, 5, 26, 26), Picture(K(kHelpMark), 6), End(K(kHelpMark)),
         Line(K(kHelpTitle), 35, 9, 15), Line(K(kKeyHelp), 35, 34),  //
         Box(K(kExitBox), 860, 30, 120, 35), End(K(kExitBox)),       //
         Box(K(kExit), 0, 0, 120, 35), FramedButton(K(kExit), 16), End(K(kExit)), EndOfSets());

uint32_t ItemTypeOf(uint32_t row) {
  switch (row) {
    case kRoot:
      return kRootItem;
    case kDrives:
    case kFiles:
      return item_type::kTextListToo;
    case kExit:
      return item_type::kTextButton;
    default:
      for (const LayoutRow& r : kRows)
        if (r.id == row) return r.string_id ? item_type::kText : 0;
      return 0;
  }
}

}  // namespace

std::unique_ptr<GuiItemNode> BuildOcProfileMenu(const ScreenGeometry& geometry, bool without_logo,
                                                void* context) {
  std::array<LayoutRow, kRowCount> rows;
  std::copy(std::begin(kRows), std::end(kRows), rows.begin());
  size_t count = rows.size();
  if (without_logo) {
    constexpr uint32_t kDropped[] = {kLogo};
    efi::Ignore(RemoveLayoutRows(rows, count, kDropped));
  }
  std::unique_ptr<GuiItemNode> root =
      BuildLayoutTree(std::span(rows.data(), count), kSets, geometry, &ItemTypeOf, context);
  if (!root) return nullptr;
  ForEachNode(root.get(), [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
  root->has_callback = true;
  // The item event handler gives the root's keys and its cancel to the second callback.
  if (StaticItemPayload* payload = root->record ? root->record->static_payload() : nullptr)
    payload->handler = payload->second = &OcProfileKeyHandler;
  const struct {
    RowId id;
    ItemHandler callback;
  } lists[] = {{kDrives, &OcProfileDriveCallback}, {kFiles, &OcProfileFileCallback}};
  for (const auto& l : lists)
    if (GuiItemNode* list = FindNodeById(root.get(), l.id)) BindCallbackList(*list, l.callback);
  BindButtonHandlers(*root);
  return root;
}

// The page's items reach the page that built them.
namespace {
COcProfilePage* PageOf(GuiItemRecord& record) {
  StaticItemPayload* payload = record.static_payload();
  return payload ? static_cast<COcProfilePage*>(payload->context) : nullptr;
}
int32_t Request(const void* data) {
  int32_t request = 0;
  if (data) std::memcpy(&request, data, sizeof(request));
  return request;
}
}  // namespace

void OcProfileKeyHandler(GuiItemRecord& record, const void*) {
  if (COcProfilePage* page = PageOf(record)) page->OnUnusedKey();
}
void OcProfileDriveCallback(GuiItemRecord& record, const void* data) {
  if (COcProfilePage* page = PageOf(record))
    page->OnListRequest(COcProfilePage::Control::kDrives, Request(data));
}
void OcProfileFileCallback(GuiItemRecord& record, const void* data) {
  if (COcProfilePage* page = PageOf(record))
    page->OnListRequest(COcProfilePage::Control::kFiles, Request(data));
}
void OcProfileExitButton(GuiItemRecord& record, const void*) {
  if (COcProfilePage* page = PageOf(record)) page->ConfirmLeave();
}

}  // namespace frontend::oc_profile_table
