// The Save & reset dialog (the changes of this boot, and Ok saves, records and resets) and the Last
// modified dialog (what the last Save & reset recorded), each declared as its table.
#include "engine/core/debug_print.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/exit_steps.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

using L = LayoutType;

namespace id {
inline constexpr uint32_t kRoot = 40960, kTitle = 40964, kHelp = 40966, kList = 40967, kFirstButton = 40968,
                          kSecondButton = 40969;
}
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kListLines = uint32_t(gui::ValueType::OneOfText);
constexpr uint32_t Own(StringId string) { return uint32_t(string); }

void SaveAndResetOk(GuiItemRecord& record, const void* data);
void ChangeListCallback(GuiItemRecord& record, const void* data);
void LastModifiedListCallback(GuiItemRecord& record, const void* data);

// Both dialogs: the screen dimmed, a band, a 512-wide column of title, help, rule and list, and the buttons.
namespace save_set {
inline constexpr uint32_t kRoot = 40970, kBackdrop = 40971, kBand = 40972, kColumn = 40973, kTitle = 40974,
                          kRule = 40975, kHelp = 40976, kList = 40977, kOk = 40978, kCancel = 40979;
}
constexpr LayoutRow kSaveResetRows[] = {
    {nullptr, 0, 0, L::Popup, 0, 40960, save_set::kRoot},
    {nullptr, 0, 0, L::Picture, 40960, 40961, save_set::kBackdrop},
    {nullptr, 0, 0, L::Picture, 40960, 40962, save_set::kBand},
    {nullptr, 0, 0, L::ControlRow, 40960, 40963, save_set::kColumn},
    {nullptr, Own(StringId::SaveAndReset), kText, L::Caption, 40963, 40964, save_set::kTitle},
    {nullptr, Own(StringId::SaveAndResetPrompt), kText, L::Caption, 40963, 40966, save_set::kHelp},
    {nullptr, 0, 0, L::Separator, 40963, 40965, save_set::kRule},
    {nullptr, 0, kListLines, L::OptionList, 40963, 40967, save_set::kList},
    {&SaveAndResetOk, Own(StringId::DialogOk), kText, L::PushButton, 40960, 40968, save_set::kOk},
    {&CloseDialog, Own(StringId::DialogCancel), kText, L::PushButton, 40960, 40969, save_set::kCancel},
};

namespace last_set {
inline constexpr uint32_t kRoot = 40969, kBackdrop = 40970, kBand = 40971, kColumn = 40972, kTitle = 40973,
                          kRule = 40974, kHelp = 40975, kList = 40976, kCancel = 40977;
}
constexpr LayoutRow kLastModifiedRows[] = {
    {nullptr, 0, 0, L::Popup, 0, 40960, last_set::kRoot},
    {nullptr, 0, 0, L::Picture, 40960, 40961, last_set::kBackdrop},
    {nullptr, 0, 0, L::Picture, 40960, 40962, last_set::kBand},
    {nullptr, 0, 0, L::ControlRow, 40960, 40963, last_set::kColumn},
    {nullptr, Own(StringId::LastModified), kText, L::Caption, 40963, 40964, last_set::kTitle},
    {nullptr, Own(StringId::LastModifiedHelp), kText, L::Caption, 40963, 40966, last_set::kHelp},
    {nullptr, 0, 0, L::Separator, 40963, 40965, last_set::kRule},
    {nullptr, 0, kListLines, L::OptionList, 40963, 40967, last_set::kList},
    {&CloseDialog, Own(StringId::DialogCancel), kText, L::PushButton, 40960, 40968, last_set::kCancel},
};

constexpr uint32_t kColumn = 40963;
constexpr int32_t kBandTop = 229, kColumnTop = 239, kButtonTop = 594;

// The sets that both tables share but for their keys.
struct ChangeListKeys {
  uint32_t root, backdrop, band, column, title, rule, help, list;
};
template <size_t N>
constexpr void AddChangeListSets(SetTable<N>& t, const ChangeListKeys& k) {
  style::AddBox(t, k.root, 0, 0, kDesignWidth, style::kPopupRootHeight);
  t.Add(EndSet(k.root));
  style::AddBackdropAndBand(t, k.backdrop, k.band, kBandTop, 410);
  style::AddBox(t, k.column, 256, kColumnTop, 512, 360);
  t.Add(EndSet(k.column));
  style::AddText(t, k.title, 0, 0, 512, 18);
  t.Add(EndSet(k.title));
  style::AddText(t, k.help, 0, 0, 512, 14);
  t.Add(EndSet(k.help));
  style::AddRule(t, k.rule);
  // The list is as high as its lines, up to ten of them.
  t.Add(style::ListLook(k.list, 240)).Add(Attr(k.list, gui::attribute::kFitContent, 1)).Add(EndSet(k.list));
}
template <size_t N>
constexpr void AddButtonSet(SetTable<N>& t, uint32_t key, uint32_t x) {
  style::AddPopupButton(t, key, x, kButtonTop);
  t.Add(EndSet(key));
}

constexpr auto kSaveResetSets = [] {
  SetTable<160> t;
  AddChangeListSets(t, {save_set::kRoot, save_set::kBackdrop, save_set::kBand, save_set::kColumn,
                        save_set::kTitle, save_set::kRule, save_set::kHelp, save_set::kList});
  AddButtonSet(t, save_set::kOk, 498);
  AddButtonSet(t, save_set::kCancel, 638);
  t.Add(kEndOfSets);
  return t;
}();

constexpr auto kLastModifiedSets = [] {
  SetTable<160> t;
  AddChangeListSets(t, {last_set::kRoot, last_set::kBackdrop, last_set::kBand, last_set::kColumn,
                        last_set::kTitle, last_set::kRule, last_set::kHelp, last_set::kList});
  AddButtonSet(t, last_set::kCancel, 638);
  t.Add(kEndOfSets);
  return t;
}();

uint32_t ChangeListItemType(uint32_t row) {
  switch (row) {
    case id::kRoot:
      return item_type::kDialogRoot;
    case id::kList:
      return item_type::kTextList;
    case id::kTitle:
    case id::kHelp:
    case id::kFirstButton:
    case id::kSecondButton:
      return item_type::kDialogText;
    default:
      return 0;
  }
}

// The dialog of one opening, with the change log its list was filled from.
class CChangeListDialog : public CModalDialog {
 public:
  CChangeListDialog(const DialogContext& context, std::span<const LayoutRow> rows,
                    std::span<const AttributeSetRow> sets, ItemHandler fill)
      : CModalDialog(context, {rows, sets, &ChangeListItemType}) {
    if (!tree()) return;
    tree()->has_callback = true;
    ForEachNode(tree(), [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
    if (GuiItemNode* list = FindNodeById(tree(), id::kList)) MakeTextList(*list, fill);
    CreateWidgets();
  }
  ChangeLog log;

 protected:
  // A short list stands with its title in the middle of the band, not at its top.
  void OnFilled() override { CentreColumn(kColumn, kBandTop, kButtonTop, kColumnTop - kBandTop); }
};

CChangeListDialog* DialogOf(const GuiItemRecord& record) {
  return static_cast<CChangeListDialog*>(CModalDialog::Of(record));
}

// Shows `lines`, or the no-change text when there is none; at most kMostListedLines.
void ShowLines(GuiItemRecord& record, std::vector<std::u16string> lines) {
  auto* list = PayloadOf<TextListPayload>(record);
  if (!list) return;
  if (lines.empty()) lines.push_back(OwnText(uint16_t(StringId::NoChangesMade)));
  if (lines.size() > kMostListedLines) lines.resize(kMostListedLines);
  list->texts = std::move(lines);
}

void ChangeListCallback(GuiItemRecord& record, const void* data) {
  CChangeListDialog* dialog = DialogOf(record);
  if (!IsFillRequest(data) || !dialog) return;  // a line is only read
  // Each opening lists the changes as they are now; Ok records exactly what was listed.
  dialog->log = BuildChangeLog();
  engine::DebugLog("Setup: save and reset lists %d changes\n", int(dialog->log.lines.size()));
  ShowLines(record, dialog->log.lines);
}

void LastModifiedListCallback(GuiItemRecord& record, const void* data) {
  if (IsFillRequest(data)) ShowLines(record, ReadStoredLog());
}

void SaveAndResetOk(GuiItemRecord& record, const void*) {
  CChangeListDialog* dialog = DialogOf(record);
  if (!dialog) return;
  if (SaveAndReset(dialog->log)) return dialog->End();
  // The save failed and the user was told: the list is made again, for another try or Cancel.
  dialog->Redraw();
}

}  // namespace

void ShowSaveAndResetDialog() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  CChangeListDialog dialog(context, kSaveResetRows, kSaveResetSets.sets(), &ChangeListCallback);
  dialog.RunFocused(save_set::kOk);
}

void ShowLastModifiedDialog() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  CChangeListDialog dialog(context, kLastModifiedRows, kLastModifiedSets.sets(), &LastModifiedListCallback);
  dialog.RunFocused(last_set::kCancel);
}

namespace {
void (*save_steps[kMostSaveSteps])() = {};
}

void AddSaveAndResetStep(void (*step)()) {
  for (auto& slot : save_steps) {
    if (slot == step) return;
    if (!slot) {
      slot = step;
      return;
    }
  }
}

void RunSaveAndResetSteps() {
  for (auto* step : save_steps)
    if (step) step();
}

}  // namespace frontend
