#include "frontend/screens/oc_profile_table.h"

#include <array>
#include <cstring>

#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/oc_profile_page.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::oc_profile_table {
namespace {

using namespace board_table;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kChoice = uint32_t(gui::ValueType::OneOfText);
constexpr uint32_t S(StringId id) { return uint32_t(id); }
constexpr uint32_t K(RowId id) { return SetKeyOf(id); }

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
template <size_t N>
constexpr void AddLine(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t size = 14) {
  AddTextBox(t, key, x, y, 1024);
  AddFont(t, key, size);
  t.Add(Attr(key, code::kTextColour, kWhite)).Add(EndSet(key));
}
// A list of the page: one line per entry in the list font, lit under the pointer and the focus, unframed.
template <size_t N>
constexpr void AddList(SetTable<N>& t, uint32_t key, uint32_t w) {
  AddBox(t, key, 0, 0, w, 300);
  t.Add(Attr(key, code::kFitContent, 1)).Add(AttrSigned(key, code::kHorizontalMargin, 0));
  t.Add(Attr(key, code::kListLastParameter, 0)).Add(Attr(key, code::kRowSpacing, 240));
  t.Add(Attr(key, code::kTextColour, kWhite)).Add(Attr(key, code::kHoverText, kAccent));
  t.Add(Attr(key, code::kFocusedText, kAccent)).Add(Attr(key, code::kFontSize, 14));
  t.Add(Attr(key, code::kCaptionAlign, 0)).Add(AttrGuid(key, code::kFontGuid, kListFont));
  t.Add(Attr(key, code::kCaptionLeft, 0)).Add(Attr(key, code::kFill, 0));
  t.Add(Attr(key, code::kBorder, 0)).Add(Attr(key, code::kShadow, 0)).Add(EndSet(key));
}
// A box with nothing more, or with one picture of the program's package.
template <size_t N>
constexpr void AddPlain(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        uint32_t image = 0) {
  AddBox(t, key, x, y, w, h);
  if (image) AddPicture(t, key, image);
  t.Add(EndSet(key));
}

constexpr auto kSets = [] {
  SetTable<256> t;
  AddBox(t, K(kRoot), 0, 0, 1024, 768);
  t.Add(Attr(K(kRoot), code::kPageNavigation, 5)).Add(EndSet(K(kRoot)));
  AddPlain(t, K(kBackdrop), 0, 0, 1024, 768, 2050);
  AddPlain(t, K(kLogo), 19, 15, 67, 14, 4);
  AddPlain(t, K(kLogoText), 105, 14, 360, 19, 5);
  AddLine(t, K(kIntro), 47, 70);
  AddPlain(t, K(kFlashMark), 47, 108, 17, 17, 2051);
  AddLine(t, K(kFlash), 69, 110);
  AddLine(t, K(kModel), 105, 135);
  AddLine(t, K(kVersion), 365, 135);
  AddLine(t, K(kDate), 818, 135);
  AddLine(t, K(kPath), 47, 175);
  AddLine(t, K(kDriveTitle), 80, 206);
  AddLine(t, K(kFolderTitle), 315, 206);
  AddPlain(t, K(kDriveBox), 90, 230, 230, 180);
  AddPlain(t, K(kFileBox), 320, 230, 230, 660);
  AddList(t, K(kDrives), 180);
  AddList(t, K(kFiles), 660);
  AddPlain(t, K(kHelpBox), 40, 585, 940, 105);
  AddPlain(t, K(kHelpMark), 4, 5, 26, 26, 6);
  AddLine(t, K(kHelpTitle), 35, 9, 15);
  AddLine(t, K(kKeyHelp), 35, 34);
  AddPlain(t, K(kExitBox), 860, 30, 120, 35);
  AddBox(t, K(kExit), 0, 0, 120, 35);
  AddFramedButton(t, K(kExit), 16);
  t.Add(EndSet(K(kExit))).Add(kEndOfSets);
  return t;
}();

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

OcProfileRows OcProfileTableRows(bool without_logo) {
  OcProfileRows table;
  std::copy(std::begin(kRows), std::end(kRows), table.rows.begin());
  table.count = table.rows.size();
  if (without_logo) {
    constexpr uint32_t kDropped[] = {kLogo};
    efi::Ignore(RemoveLayoutRows(table.rows, table.count, kDropped));
  }
  return table;
}
std::span<const AttributeSetRow> OcProfileSets() { return kSets.sets(); }
uint32_t OcProfileItemType(uint32_t row) { return ItemTypeOf(row); }

void CompleteOcProfileMenu(GuiItemNode& root) {
  ForEachNode(&root, [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
  root.has_callback = true;
  // The item event handler gives the root's keys and its cancel to the second callback.
  if (StaticItemPayload* payload = root.record ? root.record->static_payload() : nullptr)
    payload->handler = payload->second = &OcProfileKeyHandler;
  const struct {
    RowId id;
    ItemHandler callback;
  } lists[] = {{kDrives, &OcProfileDriveCallback}, {kFiles, &OcProfileFileCallback}};
  for (const auto& l : lists)
    if (GuiItemNode* list = FindNodeById(&root, l.id)) MakeTextList(*list, l.callback);
  BindButtonHandlers(root);
}

// The page's items reach the page that built them.
namespace {
COcProfilePage* PageOf(GuiItemRecord& record) {
  return static_cast<COcProfilePage*>(CModalDialog::Of(record));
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
    page->OnListRequest(record, COcProfilePage::Control::kDrives, IsFillRequest(data) ? -1 : Request(data));
}
void OcProfileFileCallback(GuiItemRecord& record, const void* data) {
  if (COcProfilePage* page = PageOf(record))
    page->OnListRequest(record, COcProfilePage::Control::kFiles, IsFillRequest(data) ? -1 : Request(data));
}
void OcProfileExitButton(GuiItemRecord& record, const void*) {
  if (COcProfilePage* page = PageOf(record)) page->ConfirmLeave();
}

}  // namespace frontend::oc_profile_table
