// The frame's tool buttons: the header's row (language, My Favorite, fan page, hot keys), each with its
// tooltip under the pointer, and the bottom bar (Last Modified, PimMode, FAQ with its popup). A click does
// what the button's key does, so that the mouse reaches every screen the keys reach.
#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/frame.h"
#include "frontend/hot_keys.h"
#include "frontend/palette.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/language_choice.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/static_widget.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace colour = palette;

inline constexpr uint32_t kToolButtonKey = 0x5010;
inline constexpr uint16_t kNoTooltip = 0, kNoKey = 0;

struct ButtonLook {
  StringId text;
  uint16_t tooltip;    // own string under the pointer, or kNoTooltip
  TooltipEdge edge;    // what the tooltip does at the screen's right edge
  uint16_t scan_code;  // the key the button stands for, or kNoKey
  bool bottom_bar;     // in the bottom bar, else in the header's tool row
  int32_t x, width;    // design pixels in its bar
};
// The tool row fills the header between the title and the clock; the bottom bar's buttons start at the
// left, each set off by a rule.
constexpr ButtonLook kButtons[kFrameButtonCount] = {
    {StringId::LanguageName, uint16_t(StringId::PimLanguageTooltip), TooltipEdge::kHide, kNoKey, false, 322,
     96},
    {StringId::FrameMyFavorite, uint16_t(StringId::MyFavoriteTooltip), TooltipEdge::kHide, efi::scan::kF3,
     false, 424, 126},
    {StringId::PimVentraControl, uint16_t(StringId::PimVentraTooltip), TooltipEdge::kHide, efi::scan::kF6,
     false, 556, 140},
    {StringId::FrameHotKeys, uint16_t(StringId::HotKeysTooltip), TooltipEdge::kSlide, efi::scan::kF1, false,
     702, 120},
    {StringId::LastModified, kNoTooltip, TooltipEdge::kHide, kNoKey, true, 24, 180},
    {StringId::FramePimMode, kNoTooltip, TooltipEdge::kHide, efi::scan::kF7, true, 216, 180},
    {StringId::PimSearchFaq, kNoTooltip, TooltipEdge::kHide, kNoKey, true, 408, 180},
};
inline constexpr int32_t kToolTop = 14, kToolHeight = 32, kToolTextSize = 13, kBarTop = 4, kBarHeight = 28,
                         kBarTextSize = 14, kRuleWidth = 2, kRuleInset = 6;
inline constexpr uint16_t kFaqEmblem = 2573;
// The FAQ popup stands over its button, in the band above the bottom bar.
inline constexpr int32_t kFaqGap = 3, kBottomBarTop = kFrameLegendTop;

}  // namespace

void CAdvancedFrame::BuildButtons(PageItemNode& header, PageItemNode& bottom_bar) {
  for (size_t i = 0; i < kFrameButtonCount; i++) {
    const ButtonLook& look = kButtons[i];
    PageItemNode& bar = look.bottom_bar ? bottom_bar : header;
    PageNodeRow row{kToolButtonKey,
                    PageNodeType::Label,
                    look.x,
                    look.bottom_bar ? kBarTop : kToolTop,
                    look.width,
                    look.bottom_bar ? kBarHeight : kToolHeight,
                    colour::kTabBar,
                    colour::kDimText,
                    look.bottom_bar ? kBarTextSize : kToolTextSize};
    buttons_[i] = bar.AddChild(row, PageItemRecord{kToolButtonKey, 0, ItemKey{}, nullptr});
    BuildStaticWidget(*buttons_[i], bar.widget(), OwnString(uint16_t(look.text)), geometry_);
    static_cast<gui::CTextLabel*>(buttons_[i]->widget()->container())
        ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    // The bottom bar's buttons are parted by a rule.
    if (look.bottom_bar && i + 1 < kFrameButtonCount) {
      auto* rule = new gui::CWidget(bottom_bar.widget());
      rule->SetPosition(geometry_.X(look.x + look.width + (kButtons[i + 1].x - look.x - look.width) / 2),
                        geometry_.Y(kBarTop + kRuleInset));
      rule->SetSize(geometry_.X(kRuleWidth), geometry_.Y(kBarHeight - 2 * kRuleInset));
      rule->SetBackground(colour::kTabBar);
    }
  }
  const ButtonLook& faq = kButtons[size_t(FrameButton::kFaq)];
  faq_ = BuildFaqPopup(root_->widget(), geometry_, faq.x, kBottomBarTop - kFaqPopupHeight - kFaqGap,
                       gui_.images().ById(gui::kImagePackageGuid, kFaqEmblem));
}

gui::CWidget* CAdvancedFrame::button_widget(FrameButton button) const {
  PageItemNode* node = buttons_[size_t(button)];
  return node ? node->widget() : nullptr;
}

size_t CAdvancedFrame::ButtonAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < kFrameButtonCount; i++)
    if (buttons_[i] && buttons_[i]->widget()->PointInside(x, y)) return i;
  return kFrameButtonCount;
}

void CAdvancedFrame::ShowButtonTexts() {
  for (size_t i = 0; i < kFrameButtonCount; i++)
    if (buttons_[i] && buttons_[i]->widget())
      static_cast<gui::CTextLabel*>(buttons_[i]->widget()->container())
          ->SetText(OwnString(uint16_t(kButtons[i].text)));
}

void CAdvancedFrame::ShowFaq(bool shown) {
  if (!faq_.popup || faq_.popup->visible() == shown) return;
  faq_.popup->SetVisible(shown);
  if (shown) faq_.popup->BringToFront();
  engine::DebugLog(shown ? "Setup: frame FAQ shown\n" : "Setup: frame FAQ hidden\n");
}

void CAdvancedFrame::PressButton(FrameButton button) {
  ForgetHover();
  const ButtonLook& look = kButtons[size_t(button)];
  engine::DebugLog("Setup: frame button %d pressed\n", int(button));
  switch (button) {
    case FrameButton::kLanguage:
      if (ChooseSetupLanguage(OwnString(uint16_t(StringId::PimLanguageTooltip)))) ApplyLanguage();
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

void CAdvancedFrame::OnMove(int32_t x, int32_t y) {
  size_t over = shown() && !ModalDialogActive() ? ButtonAt(x, y) : kFrameButtonCount;
  if (over == hovered_) return;
  ForgetHover();
  if (over == kFrameButtonCount) return;
  hovered_ = over;
  buttons_[over]->widget()->SetForeground(colour::kAccent);
  const ButtonLook& look = kButtons[over];
  if (FrameButton(over) == FrameButton::kFanPage)
    ShowVentraTooltip(gui_, geometry_);
  else if (look.tooltip != kNoTooltip)
    ShowButtonTooltip(gui_, geometry_, look.tooltip, look.edge);
  else if (FrameButton(over) == FrameButton::kFaq)
    ShowFaq(true);
}

void CAdvancedFrame::ForgetHover() {
  if (hovered_ == kFrameButtonCount) return;
  size_t was = hovered_;
  hovered_ = kFrameButtonCount;
  buttons_[was]->widget()->SetForeground(colour::kDimText);
  if (FrameButton(was) == FrameButton::kFanPage)
    HideVentraTooltip(gui_);
  else if (kButtons[was].tooltip != kNoTooltip)
    HideButtonTooltip(gui_);
  else if (FrameButton(was) == FrameButton::kFaq)
    ShowFaq(false);
}

}  // namespace frontend
