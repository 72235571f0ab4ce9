// The frame's tool buttons: the header's row (language, My Favorite, fan page, hot keys), each with its
// tooltip under the pointer, and the bottom bar (Last Modified, PimMode, FAQ with its popup). A click does
// what the button's key does, so that the mouse reaches every screen the keys reach. The buttons are push
// buttons of the frame's table; their presses and the pointer over them come through the item event handler.
#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/faq_popup.h"
#include "frontend/frame.h"
#include "frontend/frame_table.h"
#include "frontend/hot_keys.h"
#include "frontend/palette.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/language_popup.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/display/caption_container.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace colour = palette;

inline constexpr uint16_t kNoTooltip = 0, kNoKey = 0;

struct ButtonLook {
  uint16_t tooltip;    // own string under the pointer, or kNoTooltip
  TooltipEdge edge;    // what the tooltip does at the screen's right edge
  uint16_t scan_code;  // the key the button stands for, or kNoKey
};
// The buttons' places and texts are the frame table's; here is what they do.
constexpr ButtonLook kButtons[kFrameButtonCount] = {
    {uint16_t(StringId::PimLanguageTooltip), TooltipEdge::kHide, kNoKey},
    {uint16_t(StringId::MyFavoriteTooltip), TooltipEdge::kHide, efi::scan::kF3},
    {uint16_t(StringId::PimVentraTooltip), TooltipEdge::kHide, efi::scan::kF6},
    {uint16_t(StringId::HotKeysTooltip), TooltipEdge::kSlide, efi::scan::kF1},
    {kNoTooltip, TooltipEdge::kHide, kNoKey},
    {kNoTooltip, TooltipEdge::kHide, efi::scan::kF7},
    {kNoTooltip, TooltipEdge::kHide, kNoKey},
};
}  // namespace

void CAdvancedFrame::BindButtons() {
  faq_ = faq_popup::BuildFaqPopup(geometry_, this);
  if (!faq_) return;
  ShowTree(*host_, *faq_, WidgetOf(tree_.get()));
  if (auto* text = static_cast<gui::CCaptionContainer*>(FindById(*faq_, faq_popup::kText)))
    text->label()->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  if (gui::CWidget* popup = WidgetOf(faq_.get())) popup->SetVisible(false);
}

bool CAdvancedFrame::faq_shown() const {
  gui::CWidget* popup = WidgetOf(faq_.get());
  return popup && popup->visible();
}

gui::CWidget* CAdvancedFrame::button_widget(FrameButton button) const {
  return WidgetOf(buttons_[size_t(button)]);
}

void CAdvancedFrame::ShowFaq(bool shown) {
  gui::CWidget* popup = WidgetOf(faq_.get());
  if (!popup || popup->visible() == shown) return;
  popup->SetVisible(shown);
  if (shown) popup->BringToFront();
  engine::DebugLog(shown ? "Setup: frame FAQ shown\n" : "Setup: frame FAQ hidden\n");
}

void CAdvancedFrame::PressButton(FrameButton button) {
  ForgetHover();
  const ButtonLook& look = kButtons[size_t(button)];
  engine::DebugLog("Setup: frame button %d pressed\n", int(button));
  switch (button) {
    case FrameButton::kLanguage:
      if (ShowLanguagePopup(button_widget(FrameButton::kLanguage))) ApplyLanguage();
      return;
    case FrameButton::kLastModified:
      engine::DebugLog("Setup: last modified shown\n");
      return ShowLastModifiedDialog();
    case FrameButton::kFaq:
      return ShowFaq(true);
    default:
      break;
  }
  gui::KeyRecord key;
  key.scan_code = look.scan_code;
  (void)DispatchHotKey(key);
}

void CAdvancedFrame::OnLeftPress(int32_t, int32_t) {
  if (!page_sliding()) return;
  StopPageSlides();
  gui::CGuiApplication& app = gui_.application();
  app.CancelPointerInput();
  if (!app.HasPointerListener(this)) app.AddPointerListener(this);
  engine::DebugLog("Setup: a press on a sliding page put it in its place\n");
}

void CAdvancedFrame::OnMove(int32_t, int32_t) {
  // A pointer that moves puts a sliding page in its place at once, so that a click lands where it is aimed.
  StopPageSlides();
}

void CAdvancedFrame::HoverButton(FrameButton button, bool entered) {
  if (!entered) {
    if (hovered_ == size_t(button)) ForgetHover();
    return;
  }
  if (hovered_ == size_t(button) || !shown() || ModalDialogActive()) return;
  // A button that still counts itself under the pointer after a popup over it went (the language list) may
  // report the pointer again where it no longer is: its tooltip would hang at the pointer far from it.
  gui::CGuiApplication& app = gui_.application();
  if (gui::CWidget* w = button_widget(button); w && !w->PointInside(app.PointerX(), app.PointerY())) return;
  ForgetHover();
  hovered_ = size_t(button);
  const ButtonLook& look = kButtons[hovered_];
  if (button == FrameButton::kFanPage)
    ShowVentraTooltip(gui_, geometry_);
  else if (look.tooltip != kNoTooltip)
    ShowButtonTooltip(gui_, geometry_, look.tooltip, look.edge);
  else if (button == FrameButton::kFaq)
    ShowFaq(true);
}

void CAdvancedFrame::ForgetHover() {
  if (hovered_ == kFrameButtonCount) return;
  size_t was = hovered_;
  hovered_ = kFrameButtonCount;
  if (FrameButton(was) == FrameButton::kFanPage)
    HideVentraTooltip(gui_);
  else if (kButtons[was].tooltip != kNoTooltip)
    HideButtonTooltip(gui_);
  else if (FrameButton(was) == FrameButton::kFaq)
    ShowFaq(false);
}

void CAdvancedFrame::HoldButtonsOffTheChain() {
  std::vector<gui::CWeakPtr<gui::CWidget>> held;
  for (GuiItemNode* node : buttons_)
    if (gui::CWidget* w = WidgetOf(node)) held.emplace_back(w);
  if (buttons_hold_) gui_.focus().Release(buttons_hold_);
  buttons_hold_ = gui_.focus().Hold(held);
}

}  // namespace frontend

// The buttons' items report here (through the item event handler); each finds its frame in the payload.
namespace frontend::frame_table {
namespace {

void OnButton(FrameButton button, GuiItemRecord& record, const void* data) {
  const StaticItemPayload* payload = record.static_payload();
  auto* frame = payload ? static_cast<CAdvancedFrame*>(payload->context) : nullptr;
  if (!frame) return;
  if (!data) return frame->PressButton(button);
  // The pointer came (0) or went (1).
  uint16_t went = 0;
  std::memcpy(&went, data, sizeof(went));
  frame->HoverButton(button, went == 0);
}

}  // namespace

void OnLanguageButton(GuiItemRecord& record, const void* data) {
  OnButton(FrameButton::kLanguage, record, data);
}
void OnMyFavoriteButton(GuiItemRecord& record, const void* data) {
  OnButton(FrameButton::kMyFavorite, record, data);
}
void OnVentraButton(GuiItemRecord& record, const void* data) {
  OnButton(FrameButton::kFanPage, record, data);
}
void OnHotKeysButton(GuiItemRecord& record, const void* data) {
  OnButton(FrameButton::kHotKeys, record, data);
}
void OnFaqButton(GuiItemRecord& record, const void* data) { OnButton(FrameButton::kFaq, record, data); }
void OnLastModifiedButton(GuiItemRecord& record, const void*) {
  OnButton(FrameButton::kLastModified, record, nullptr);
}
void OnPimModeButton(GuiItemRecord& record, const void*) { OnButton(FrameButton::kPimMode, record, nullptr); }

}  // namespace frontend::frame_table
