// The selection list: a title, a subtitle and the caller's items, of which one is picked. It serves the post
// interface's select-from-list operation during a setup session. The list is its table; the options it shows
// are the dialog values' string ids.
#include <cstring>
#include <vector>

#include "engine/hii/strings.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/choice/option_list_container.h"

namespace frontend {
namespace {

namespace row {
inline constexpr uint32_t kRoot = 17, kBackdrop = 18, kTitle = 20, kList = 21, kOk = 22, kCancel = 23,
                          kColumn = 24, kListPage = 25, kRule = 26, kSubtitle = 27, kButtonPage = 28;
}
namespace set {
inline constexpr uint32_t kList = 16384, kScreen = 16385, kBackdrop = 16386, kTitle = 16388, kOk = 16389,
                          kCancel = 16390, kListPage = 16392, kRule = 16393, kSubtitle = 16394,
                          kButtonPage = 16395, kColumn = 24;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kSelectFileSystem = 120, kNoSubtitle = 75, kErrorTitle = 71,
                          kNoValidFile = 176;
}
// The list's root item.
inline constexpr uint32_t kSelectionRoot = 0x10160;
// Items that cannot be chosen, and the string id that marks one.
constexpr bool Unselectable(textui::ListItemKind kind) {
  return kind == textui::ListItemKind::TrailingHotKey || kind == textui::ListItemKind::TrailingEnd;
}
constexpr uint16_t kUnselectableString = 1;

void SelectionListOk(GuiItemRecord& record, const void* data);
void SelectionListCancel(GuiItemRecord& record, const void* data);
void SelectionListChosen(GuiItemRecord& record, const void* data);

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kOneOf = uint32_t(gui::ValueType::OneOfText);
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, LayoutType::Popup, 0, row::kRoot, set::kScreen},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBackdrop, set::kBackdrop},
    {nullptr, 0, 0, LayoutType::ControlRow, row::kRoot, row::kColumn, set::kColumn},
    {nullptr, own::kSelectFileSystem, kText, LayoutType::Caption, row::kColumn, row::kTitle, set::kTitle},
    {nullptr, own::kNoSubtitle, kText, LayoutType::Caption, row::kColumn, row::kSubtitle, set::kSubtitle},
    {nullptr, 0, 0, LayoutType::Separator, row::kColumn, row::kRule, set::kRule},
    {nullptr, 0, 0, LayoutType::Page, row::kColumn, row::kListPage, set::kListPage},
    {nullptr, 0, kOneOf, LayoutType::OptionList, row::kListPage, row::kList, set::kList},
    {nullptr, 0, 0, LayoutType::Page, row::kListPage, row::kButtonPage, set::kButtonPage},
    {SelectionListOk, own::kOk, kText, LayoutType::PushButton, row::kButtonPage, row::kOk, set::kOk},
    {SelectionListCancel, own::kCancel, kText, LayoutType::PushButton, row::kButtonPage, row::kCancel,
     set::kCancel},
};
constexpr int32_t kColumnWidth = 512;
constexpr uint32_t C = set::kColumn, L = set::kList;
using style::code::kAutoHeight, style::code::kBackground, style::code::kHeight, style::code::kLeft,
    style::code::kTop, style::code::kWidth;
constexpr auto kSets = style::TableOf(
    style::ScreenSet(set::kScreen, 786), style::BackdropSet(set::kBackdrop),
    // The band holds one column, as high as what it holds: the title, the subtitle, a rule, the list and
    // the buttons under it.
    style::Run(Attr(C, kLeft, 0), Attr(C, kTop, 229), Attr(C, kWidth, kDesignWidth), Attr(C, kAutoHeight, 1),
               Attr(C, kBackground, style::kBand), Attr(C, 343, 5), Attr(C, 342, 256), EndSet(C)),
    style::Run(Attr(set::kTitle, kWidth, kColumnWidth), Attr(set::kTitle, kAutoHeight, 1),
               Attr(set::kTitle, style::code::kFontSize, style::kTitleFont),
               AttrGuid(set::kTitle, style::code::kFont, style::kTextFace),
               Attr(set::kTitle, style::code::kText, style::kWhite), EndSet(set::kTitle)),
    style::Run(Attr(set::kSubtitle, kWidth, kColumnWidth), Attr(set::kSubtitle, kAutoHeight, 1),
               Attr(set::kSubtitle, style::code::kFontSize, style::kTextFont),
               AttrGuid(set::kSubtitle, style::code::kFont, style::kTextFace),
               Attr(set::kSubtitle, style::code::kText, style::kWhite), EndSet(set::kSubtitle)),
    style::Run(Attr(set::kRule, style::code::kText, style::kRule), Attr(set::kRule, kWidth, kColumnWidth),
               Attr(set::kRule, kHeight, 10), EndSet(set::kRule)),
    style::Run(Attr(set::kListPage, kLeft, 0), Attr(set::kListPage, kTop, 0),
               Attr(set::kListPage, kWidth, kColumnWidth), Attr(set::kListPage, kHeight, 360),
               Attr(set::kListPage, style::code::kNavigation, 9), EndSet(set::kListPage)),
    style::Run(Attr(L, kLeft, 0), Attr(L, kTop, 0), Attr(L, kWidth, kColumnWidth), Attr(L, kHeight, 300),
               Attr(L, style::code::kMarginX, 0), Attr(L, 347, 0), Attr(L, 341, 300),
               Attr(L, style::code::kText, style::kWhite), Attr(L, kBackground, 0),
               Attr(L, style::code::kHoverText, style::kAccent),
               Attr(L, style::code::kFocusedText, style::kAccent), Attr(L, 1016, style::kListLooks[0]),
               Attr(L, 1017, style::kListLooks[1]), Attr(L, 1018, style::kListLooks[2]),
               Attr(L, 1019, style::kListLooks[3]), Attr(L, 1020, style::kListLooks[4]),
               Attr(L, 1021, style::kListLooks[5]), Attr(L, style::code::kFontSize, style::kListFont),
               Attr(L, style::code::kAlign, 0), AttrGuid(L, style::code::kFont, style::kTextFace),
               Attr(L, style::code::kEditTextLeft, 0), Attr(L, style::code::kFill, 0),
               Attr(L, style::code::kBorder, 0), Attr(L, style::code::kShadow, 0), EndSet(L)),
    style::Run(Attr(set::kButtonPage, kLeft, 0), Attr(set::kButtonPage, kTop, 300),
               Attr(set::kButtonPage, kWidth, kColumnWidth), Attr(set::kButtonPage, kHeight, 60),
               Attr(set::kButtonPage, style::code::kNavigation, 6), EndSet(set::kButtonPage)),
    style::ButtonSet(set::kOk, 240, 15, 130, 35), style::ButtonSet(set::kCancel, 380, 15, 130, 35));

uint32_t ItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return kSelectionRoot;
    case row::kTitle:
    case row::kSubtitle:
    case row::kOk:
    case row::kCancel:
      return item_type::kDialogText;
    case row::kList:
      return item_type::kTextList;
    default:
      return 0;
  }
}

// The strings under which the list keeps its title, subtitle and the lines of a list of texts, reused for
// the whole session.
struct ListTexts {
  uint16_t title = 0, subtitle = 0;
  std::vector<uint16_t> lines;
};
ListTexts& KeptListTexts() {
  static ListTexts texts;
  return texts;
}

class CSelectionList : public CModalDialog {
 public:
  // The options are the string ids of `package` in the dialog values; the title and subtitle are the
  // program's strings.
  CSelectionList(const DialogContext& context, efi::HiiHandle package, std::vector<efi::StringId> options,
                 uint16_t title, uint16_t subtitle, uint16_t initial = 0)
      : CModalDialog(context, {kRows, kSets.sets(), ItemType}), initial_(initial) {
    SetKeyboardUse(KeyboardUse::None);
    auto& selection = CurrentDialogValues().selection;
    lines_ = uint16_t(options.size());
    selection.package = package ? package : engine::kOwnPackage;
    selection.string_ids = std::move(options);
    if (GuiItemNode* list = Node(row::kList)) {
      list->value_kind = uint32_t(gui::ValueKind::OneOf);
      // The line chosen reaches the list's first callback.
      if (StaticItemPayload* payload = list->record ? list->record->static_payload() : nullptr)
        payload->first = &SelectionListChosen;
    }
    // Every row of the list reports, the option list its chosen line among them.
    ForEachNode(tree(), [](GuiItemNode& node) { node.has_callback = true; });
    SetSelectionListTitles(title, subtitle);
    CreateWidgets();
    SetInitialFocus(ControlOf(row::kList));
    open_ = this;
  }
  ~CSelectionList() override {
    CurrentDialogValues().selection = {};
    if (open_ == this) open_ = outer_;
  }
  bool confirmed() const { return confirmed_; }
  uint16_t chosen() const { return chosen_; }
  // Only a line picks; both buttons and a cancel close the list without a choice.
  void Choose(uint16_t line) {
    chosen_ = line, confirmed_ = true;
    End();
  }
  void Cancel() {
    chosen_ = 0, confirmed_ = false;
    End();
  }
  // The newest list open (a list opened from inside another covers it), or null.
  static CSelectionList* open() { return open_; }

 protected:
  void OnFilled() override {
    // The list opens on the line the caller names (the current choice), highlighted.
    auto* list = static_cast<gui::COptionListContainer*>(ControlOf(row::kList));
    if (list && initial_ && initial_ < lines_) {
      list->SetValue({uint8_t(initial_), uint8_t(initial_ >> 8)});
      list->HighlightSelected();
    }
  }

 private:
  void SetSelectionListTitles(uint16_t title, uint16_t subtitle) {
    SetRowString(row::kTitle, title);
    SetRowString(row::kSubtitle, subtitle);
  }
  static inline CSelectionList* open_ = nullptr;
  CSelectionList* outer_ = open_;
  uint16_t initial_ = 0, lines_ = 0;
  bool confirmed_ = false;
  uint16_t chosen_ = 0;
};

// The list whose loop runs now (a list opened from inside another's callback runs inside it).
CSelectionList* running_list = nullptr;

void SelectionListOk(GuiItemRecord& record, const void*) {
  if (CModalDialog* list = CModalDialog::Of(record)) static_cast<CSelectionList*>(list)->Cancel();
}

void SelectionListCancel(GuiItemRecord& record, const void*) {
  if (CModalDialog* list = CModalDialog::Of(record)) static_cast<CSelectionList*>(list)->Cancel();
}

void SelectionListChosen(GuiItemRecord& record, const void* data) {
  auto* list = static_cast<CSelectionList*>(CModalDialog::Of(record));
  if (!list || !data) return;
  uint32_t line = 0;
  std::memcpy(&line, data, sizeof(line));
  list->Choose(uint16_t(line));
}

// Runs a list of these options; EFI_SUCCESS with the chosen line, EFI_UNSUPPORTED without a choice.
efi::Status RunList(efi::HiiHandle package, std::vector<efi::StringId> options, uint16_t title,
                    uint16_t subtitle, uint16_t& chosen, uint16_t initial = 0) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return EFI_UNSUPPORTED;
  size_t count = options.size();
  CSelectionList list(context, package, std::move(options), title, subtitle, initial);
  CSelectionList* outer = running_list;
  running_list = &list;
  list.Run();
  running_list = outer;
  if (!list.confirmed() || list.chosen() >= count) return EFI_UNSUPPORTED;
  chosen = list.chosen();
  return EFI_SUCCESS;
}

// A caller's title or subtitle as the program's string that the list shows (none for 0xFFFF).
uint16_t ListTitle(efi::HiiHandle package, uint16_t id, uint16_t& kept) {
  if (id == engine::kNoString) return engine::kNoString;
  if (!package) return id;
  return KeepOwnString(kept, PackageText(package, id));
}

}  // namespace

bool CancelSelectionList() {
  CSelectionList* list = CSelectionList::open();
  if (!list || !list->IsTop()) return false;
  list->Cancel();
  return true;
}

efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              textui::ListItem* items, uint16_t count, uint16_t* index) {
  if (!items || !index) return EFI_INVALID_PARAMETER;
  // The shown order: the selectable items as the caller gave them; the others are never shown.
  std::vector<uint16_t> shown;
  std::vector<efi::StringId> options;
  for (uint16_t i = 0; i < count; i++) {
    if (items[i].string_id == kUnselectableString && !Unselectable(items[i].kind))
      items[i].kind = textui::ListItemKind::TrailingHotKey;
    if (!Unselectable(items[i].kind)) shown.push_back(i), options.push_back(items[i].string_id);
  }
  *index = 0;
  if (!CurrentDialogContext().gui) return EFI_UNSUPPORTED;
  if (shown.empty()) {
    (void)AskConfirmDialog({own::kErrorTitle, own::kNoValidFile}, confirm_action::kNoValidFile, kBoxOkCancel);
    return EFI_UNSUPPORTED;
  }
  ListTexts& kept = KeptListTexts();
  uint16_t title_id = ListTitle(package, title, kept.title);
  uint16_t subtitle_id = ListTitle(package, subtitle, kept.subtitle);
  uint16_t chosen = 0;
  efi::Status status = RunList(package, std::move(options), title_id, subtitle_id, chosen);
  // Items with the same text id are the same choice: the first of them is reported.
  uint16_t picked = chosen < shown.size() ? shown[chosen] : shown.front();
  *index = picked;
  for (uint16_t i = 0; i < count; i++)
    if (items[i].string_id == items[picked].string_id) {
      *index = i;
      break;
    }
  return status;
}

efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              const uint16_t* items, uint16_t count, uint16_t* index) {
  if (!items || !index) return EFI_INVALID_PARAMETER;
  std::vector<textui::ListItem> records(count);
  for (uint16_t i = 0; i < count; i++) records[i].string_id = items[i];
  return GuiSelectFromList(package, title, subtitle, records.data(), count, index);
}

efi::Status GuiSelectFromTexts(const std::u16string& title, const std::u16string& subtitle,
                               const std::vector<std::u16string>& lines, uint16_t* index, uint16_t initial) {
  if (lines.empty() || !index) return EFI_INVALID_PARAMETER;
  *index = 0;
  if (!CurrentDialogContext().gui) return EFI_UNSUPPORTED;
  // Each line is a string of the program's own, kept under the same id from one list to the next.
  ListTexts& kept = KeptListTexts();
  if (kept.lines.size() < lines.size()) kept.lines.resize(lines.size(), 0);
  std::vector<efi::StringId> options;
  for (size_t i = 0; i < lines.size(); i++) options.push_back(KeepOwnString(kept.lines[i], lines[i]));
  uint16_t title_id = KeepOwnString(kept.title, title), subtitle_id = KeepOwnString(kept.subtitle, subtitle);
  uint16_t chosen = 0;
  EFI_TRY(RunList(nullptr, std::move(options), title_id, subtitle_id, chosen, initial));
  *index = chosen;
  return EFI_SUCCESS;
}

bool TakeSelectionListChoice(uint16_t line) {
  if (!running_list || !running_list->IsTop() || running_list->ended()) return false;
  running_list->Choose(line);
  return true;
}

}  // namespace frontend
