#include "frontend/screens/language_popup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/core/widget.h"

namespace frontend {
namespace {

using L = LayoutType;
namespace a = gui::attribute;

// The popup's two rows: its root and the list under it. The rows count from 0, so they are linked here (the
// one build rule ends a table at a row of id 0).
namespace id {
inline constexpr uint32_t kRoot = 0, kList = 1;
}
namespace set {
inline constexpr uint32_t kRoot = 2, kList = 3;
}
constexpr uint32_t kListLines = uint32_t(gui::ValueType::OneOfText);
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, id::kRoot, set::kRoot},
    {nullptr, 0, kListLines, L::OptionList, 0, id::kList, set::kList},
};

// The list: white lines, the focused and hovered ones on the accent; the lines' own height fills 300.
inline constexpr int32_t kWidth = 250, kHeight = 300, kFontSize = 14;
constexpr auto kSets = style::TableOf(
    style::Run(Attr(set::kRoot, a::kLeft, 0), Attr(set::kRoot, a::kTop, 0),
               Attr(set::kRoot, a::kWidth, kWidth), Attr(set::kRoot, a::kHeight, kHeight),
               EndSet(set::kRoot)),
    style::Run(
        Attr(set::kList, a::kLeft, 0), Attr(set::kList, a::kTop, 0), Attr(set::kList, a::kWidth, kWidth),
        Attr(set::kList, a::kHeight, kHeight), Attr(set::kList, a::kHorizontalMargin, 0),
        Attr(set::kList, a::kLastLayoutParameter, 0), Attr(set::kList, a::kFirstLayoutParameter + 1, kHeight),
        Attr(set::kList, a::kTextColour, style::kWhite), Attr(set::kList, a::kBackground, 0),
        Attr(set::kList, a::kHoverText, style::kAccent), Attr(set::kList, a::kFocusedText, style::kAccent),
        Attr(set::kList, a::kFirstItemColour + 0, style::kListLooks[0]),
        Attr(set::kList, a::kFirstItemColour + 1, style::kListLooks[1]),
        Attr(set::kList, a::kFirstItemColour + 2, style::kListLooks[2]),
        Attr(set::kList, a::kFirstItemColour + 3, style::kListLooks[3]),
        Attr(set::kList, a::kFirstItemColour + 4, style::kListLooks[4]),
        Attr(set::kList, a::kFirstItemColour + 5, style::kListLooks[5]),
        Attr(set::kList, a::kFontSize, kFontSize), Attr(set::kList, a::kTextAlignment, 0),
        Attr(set::kList, style::code::kEditTextLeft, 0), Attr(set::kList, a::kReportDismissal, 1),
        EndSet(set::kList)));

void OnLanguageList(GuiItemRecord& record, const void* data);

std::unique_ptr<GuiItemNode> BuildLanguagePopup(const ScreenGeometry& geometry, void* context) {
  std::unique_ptr<GuiItemNode> root;
  for (const LayoutRow& row : kRows) {
    auto node = std::make_unique<GuiItemNode>();
    node->record = std::make_unique<GuiItemRecord>();
    node->record->tag = ItemTag::Static;
    node->value_type = row.value_type;
    node->layout = row.layout;
    node->set_key = row.set_key;
    node->id = row.id;
    node->value_kind = uint32_t(gui::ValueKind::OneOf);
    if (row.id == id::kRoot) {
      node->record->item_type = item_type::kDialogRoot;
      node->record->payload = std::make_unique<StaticItemPayload>();
      node->record->payload->context = context;
      root = std::move(node);
      continue;
    }
    node->record->item_type = item_type::kValueTextList;
    auto list = std::make_unique<TextListPayload>();
    list->context = context;
    list->refresh = &OnLanguageList;
    list->first = &OnLanguageList;
    node->record->payload = std::move(list);
    node->has_callback = true;
    if (root) AppendChildNode(*root, std::move(node));
  }
  if (root) ApplyAttributeSets(*root, kSets.sets(), geometry);
  return root;
}

class CLanguagePopup : public CModalDialog {
 public:
  CLanguagePopup(const DialogContext& context, const gui::CWidget* button)
      : CModalDialog(context, &BuildLanguagePopup) {
    if (button) {
      left_ = button->AbsoluteX();
      top_ = button->AbsoluteY() + button->height() + kBelowButton;
    }
    SetKeyboardUse(KeyboardUse::None);
    CreateWidgets();
  }
  std::optional<uint16_t> chosen;

 protected:
  void OnFilled() override {
    if (gui::CWidget* popup = root()) popup->SetPosition(left_, top_);
    // The list opens on the language selected.
    if (gui::CControlContainer* list = ControlOf(id::kList)) SetInitialFocus(list);
  }

 private:
  static constexpr int32_t kBelowButton = 3;
  int32_t left_ = 0, top_ = 0;
};

// Asked for the lines (-1): every language of the platform by its display name, the one the cache holds
// selected (the first when it holds none of them). Told of a line: that language is the choice.
void OnLanguageList(GuiItemRecord& record, const void* data) {
  auto* popup = static_cast<CLanguagePopup*>(CModalDialog::Of(record));
  auto* list = PayloadOf<TextListPayload>(record);
  if (!popup || !list) return;
  const engine::LanguageList& languages = engine::Languages();
  if (!IsFillRequest(data)) {
    uint32_t line = *static_cast<const uint32_t*>(data);
    if (line < languages.count) popup->chosen = uint16_t(line);
    return popup->End();
  }
  std::vector<std::u16string> names;
  for (size_t i = 0; i < languages.count; i++) {
    const efi::Char16* name = languages.records[i].display_name;
    names.push_back(name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string());
  }
  // Platforms list a language under a short and a long code ("en" and "en-US"): those lines name the code.
  list->texts = names;
  for (size_t i = 0; i < names.size(); i++) {
    const efi::Char16* code = languages.records[i].wide_code;
    if (code && (names[i].empty() || std::count(names.begin(), names.end(), names[i]) > 1))
      list->texts[i] += (names[i].empty() ? u"" : u" ") +
                        (u"(" + std::u16string(reinterpret_cast<const char16_t*>(code)) + u")");
  }
  uint16_t current = 0;
  if (efi::IsError(engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(current),
                                                  &current, false)) ||
      current >= languages.count)
    current = 0;
  list->current = current;
}

}  // namespace

bool ShowLanguagePopup(const gui::CWidget* button) {
  DialogContext context = CurrentDialogContext();
  const engine::LanguageList& languages = engine::Languages();
  if (!context.gui || languages.count < 2) return false;
  std::optional<uint16_t> chosen;
  {
    CLanguagePopup popup(context, button);
    engine::DebugLog("Setup: language popup shown with %d languages\n", int(languages.count));
    popup.Run();
    chosen = popup.chosen;
  }
  if (!chosen || !languages.records[*chosen].code) return false;
  // The cache takes the language as its index in the platform's list and writes the platform language at
  // once.
  uint16_t index = *chosen;
  if (efi::IsError(engine::SetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(index), &index)))
    return false;
  engine::SetCurrentLanguage(languages.records[index].code);
  engine::DebugLog("Setup: language %a chosen\n", languages.records[index].code);
  return true;
}

}  // namespace frontend
