// The one-page view's header and corners: the board's wordmark and the view's title on its plate, its own
// clock, the language and FAQ buttons with the FAQ popup and the language tooltip, and the light that runs
// along the traces of two corners while the view is shown; and reading every text again in another language.
#include <algorithm>
#include <array>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/board/board_variables.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/language_choice.h"
#include "frontend/screens/one_page_style.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/screens/one_page_view.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/toolkit/text/label_box.h"
#include "gui/toolkit/text/text_label.h"

namespace frontend {
namespace {

using namespace one_page;

// The header: the board's wordmark over the view's title, then the clock and the two tool buttons, each
// part set off by an upright rule.
constexpr uint16_t kLogoPicture = 4, kRulePicture = 768, kTitleStrip = 1827;
constexpr int32_t kTitleStripX = 14, kTitleStripY = 37, kTitleStripWidth = 360, kTitleStripHeight = 19;
constexpr int32_t kHeaderHeight = 70, kLogoX = 24, kLogoY = 14, kLogoWidth = 67, kLogoHeight = 14,
                  kTitleY = 30, kTitleWidth = 360, kTitleHeight = 32, kRuleY = 23, kRuleWidth = 3,
                  kRuleHeight = 24, kClockX = 414, kClockY = 11, kClockWidth = 170, kClockHeight = 48,
                  kToolY = 19, kToolWidth = 180, kToolHeight = 32, kLanguageX = 608, kFaqX = 796,
                  kToolCaptionLeft = 34, kToolTextSize = 13, kTitleTextSize = 20, kScreenWidth = 1024;
constexpr int32_t kRuleXs[] = {400, 596};
constexpr ViewButtonPictures kLanguagePictures{773, 774, 775, 776}, kFaqPictures{777, 778, 779, 780};
// The language button's tooltip, under the pointer.
constexpr int32_t kTooltipWidth = 200, kTooltipHeight = 25, kTooltipBelow = 32;
// The trace loops: 28 frames each, played one frame per tick of their spinners, in the bottom-left corner
// (in the free band above the button bar) and in the top-right corner (behind the header's tool buttons).
constexpr uint16_t kBottomLeftFrames = 2385, kTopRightFrames = 2415, kTraceFrames = 28;
constexpr int32_t kTraceWidth = 370, kTraceHeight = 80, kBottomLeftY = 620, kTopRightY = -6;
}  // namespace

void COnePageView::BuildHeaderAndCorners(gui::CWidget* root) {
  decorations_[0] = Decoration(root, 0, kBottomLeftY, kBottomLeftFrames);
  gui::CWidget* header = Panel(root, 0, 0, kScreenWidth, kHeaderHeight, colour::kBand);
  decorations_[1] = Decoration(header, kScreenWidth - kTraceWidth, kTopRightY, kTopRightFrames);
  // The board may leave its wordmark out of its screens.
  if (!board::BoardSwitch(board::kTrimmedScreensSwitch))
    Picture(header, kLogoX, kLogoY, kLogoWidth, kLogoHeight, kLogoPicture);
  // The title lies on its plate, the plate's accent edge just left of the text.
  Picture(header, kTitleStripX, kTitleStripY, kTitleStripWidth, kTitleStripHeight, kTitleStrip)
      ->SetAcceptsPointer(false);
  Label(header, kLogoX, kTitleY, kTitleWidth, kTitleHeight, kTitleTextSize, colour::kText,
        StringId::PimTitle);
  for (int32_t x : kRuleXs) Picture(header, x, kRuleY, kRuleWidth, kRuleHeight, kRulePicture);

  clock_ = new gui::CClockContainer(header);
  clock_->widget()->SetPosition(geometry_.X(kClockX), geometry_.Y(kClockY));
  clock_->widget()->SetSize(geometry_.X(kClockWidth), geometry_.Y(kClockHeight));
  AttributeList looks;
  for (auto [code, colour] : {std::pair{gui::attribute::kTextColour, colour::kText},
                              std::pair{gui::attribute::kHoverText, colour::kAccent},
                              std::pair{gui::attribute::kFocusedText, colour::kAccent}}) {
    const std::array<uint8_t, 4> bytes = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                                          uint8_t(colour >> 24)};
    looks.Append(code, bytes);
  }
  clock_->ApplyAttributes(looks.entries());
  clock_->SetOwner(this);
  clock_->SetOwnerValue(uint64_t(ViewControl::kClock));
  ShowClockLanguage();

  auto tool = [&](int32_t x, const ViewButtonPictures& pictures, ViewControl control) {
    auto* button = new CViewImageButton(header, pictures);
    button->widget()->SetPosition(geometry_.X(x), geometry_.Y(kToolY));
    button->widget()->SetSize(geometry_.X(kToolWidth), geometry_.Y(kToolHeight));
    button->SetOwner(this);
    button->SetOwnerValue(uint64_t(control));
    return button;
  };
  language_button_ = tool(kLanguageX, kLanguagePictures, ViewControl::kLanguage);
  faq_button_ = tool(kFaqX, kFaqPictures, ViewControl::kFaq);
  RunDecorations(false);
}

void COnePageView::BuildFaqPopup(gui::CWidget* root) {
  // The popup is its table's tree, drawn by the factory on the view and hidden until its button shows it.
  faq_tree_ = one_page::BuildPimFaqPopup(geometry_, this);
  if (!faq_tree_) return;
  TreeHost host = ViewTreeHost();
  ShowTree(host, *faq_tree_, root);
  gui::CContainer* popup = faq_tree_->container.get();
  faq_popup_ = popup ? popup->widget() : nullptr;
  if (faq_popup_) faq_popup_->SetVisible(false);
}

TreeHost COnePageView::ViewTreeHost() const {
  TreeHost host = CurrentTreeHost();
  host.gui = &gui_;
  host.geometry = geometry_;
  host.content_layer = root_.get();
  host.owner = &CurrentItemEvents();
  return host;
}

void COnePageView::ShowFaqLanguage() {
  if (!faq_tree_ || !faq_tree_->container.get()) return;
  InvalidateItemTree(*faq_tree_);
  TreeHost host = ViewTreeHost();
  RefreshItemTree(host, *faq_tree_);
}

gui::CSpinnerContainer* COnePageView::Decoration(gui::CWidget* parent, int32_t x, int32_t y, uint16_t first) {
  auto* loop = new gui::CSpinnerContainer(parent);
  loop->widget()->SetPosition(geometry_.X(x), geometry_.Y(y));
  loop->widget()->SetSize(geometry_.X(kTraceWidth), geometry_.Y(kTraceHeight));
  loop->widget()->SetAcceptsPointer(false);
  loop->SetTurningImage(first);
  // Drawn upright, a frame per tick.
  loop->SetTurning(gui::Turning::Off);
  loop->SetSpeed(gui::SpinnerSpeed::Medium);
  return loop;
}

void COnePageView::RunDecorations(bool running) {
  const uint16_t firsts[kCorners] = {kBottomLeftFrames, kTopRightFrames};
  // Without the loops' frames a spinner would draw its busy ring: the corners stay plain then.
  gui::CImage* frame = gui_.images().ById(gui::kImagePackageGuid, kBottomLeftFrames);
  bool pictures = frame && frame != gui_.images().fallback();
  running = running && pictures;
  for (size_t i = 0; i < kCorners; i++) {
    gui::CSpinnerContainer* loop = decorations_[i];
    if (!loop) continue;
    loop->widget()->SetVisible(pictures);
    loop->SetTurningImage(firsts[i]);
    loop->SetTickCallback(nullptr);
    loop->SetRunning(running ? gui::Running::Yes : gui::Running::No);
  }
  // One loop's ticks set the frames of both, so that they play in step.
  if (running && decorations_[0])
    decorations_[0]->SetTickCallback([this](uint64_t ticks) {
      uint16_t frame = uint16_t(ticks % kTraceFrames);
      decorations_[0]->SetTurningImage(uint16_t(kBottomLeftFrames + frame));
      if (decorations_[1]) {
        decorations_[1]->SetTurningImage(uint16_t(kTopRightFrames + frame));
        decorations_[1]->widget()->RequestRender();
      }
    });
}

void COnePageView::ShowClockLanguage() {
  std::array<std::u16string, gui::CClockContainer::kDaysInWeek> names;
  for (size_t i = 0; i < names.size(); i++) names[i] = T(StringId(uint16_t(StringId::WeekdaySunday) + i));
  clock_->SetWeekdayNames(std::move(names));
}

void COnePageView::ChooseLanguage() {
  if (engine::Languages().count < 2) return;
  language_button_->SetPressed(true);
  bool chosen = ChooseSetupLanguage(T(StringId::PimLanguageTooltip));
  language_button_->SetPressed(false);
  if (!chosen) return;
  ShowLanguage();
  engine::DebugLog("Setup: one-page view in language %a\n", engine::CurrentLanguage());
  if (client_) client_->OnViewLanguageChanged();
}

void COnePageView::ShowLanguage() {
  const char* language = engine::CurrentLanguage();
  shown_language_ = language ? language : "";
  for (const FixedText& text : texts_) text.label->SetText(T(text.id));
  for (auto& [button, id] : button_texts_) {
    gui::CTextLabel* label = button->label();
    button->SetCaption(T(id), label->FontSize(), label->widget()->foreground());
  }
  // A value that still shows no reading says so in the new language; the readings keep theirs.
  std::u16string none = T(StringId::PimNotAvailable);
  for (Value& value : values_) {
    std::u16string prefix = value.prefix_id ? T(StringId(value.prefix_id)) + u" " : std::u16string();
    bool empty = value.text.size() >= value.prefix.size() && !value.reading &&
                 value.text.compare(value.prefix.size(), std::u16string::npos, shown_none_) == 0;
    std::u16string rest = value.text.substr(std::min(value.prefix.size(), value.text.size()));
    value.prefix = prefix;
    value.text = prefix + (empty ? none : rest);
    value.label->SetText(value.text);
  }
  shown_none_ = none;
  ShowClockLanguage();
  ShowFaqLanguage();
  language_button_->SetCaption(T(StringId::LanguageName), geometry_.Y(kToolTextSize),
                               geometry_.X(kToolCaptionLeft));
  faq_button_->SetCaption(T(StringId::PimSearchFaq), geometry_.Y(kToolTextSize),
                          geometry_.X(kToolCaptionLeft));
  bool choice = engine::Languages().count > 1;
  language_button_->SetState(choice ? gui::ControlState::Normal : gui::ControlState::Disabled);
  if (shown_) {
    ShowFanProfiles();
    ShowDramProfile(false);
    ShowTuningProfile();
  }
}

void COnePageView::ShowFaq(bool shown) {
  if (!faq_popup_ || faq_popup_->visible() == shown) return;
  faq_popup_->SetVisible(shown);
  if (shown) faq_popup_->BringToFront();
  faq_button_->SetPressed(shown);
  engine::DebugLog(shown ? "Setup: one-page view FAQ shown\n" : "Setup: one-page view FAQ hidden\n");
}

void COnePageView::ShowTooltip(std::u16string_view text) {
  gui::CWidget* tip = gui_.compositor().tooltip();
  gui::CWidget* screen = gui_.compositor().root();
  if (!tip || !screen) return;
  int32_t x = gui_.application().PointerX(), y = gui_.application().PointerY();
  int32_t w = geometry_.X(kTooltipWidth), h = geometry_.Y(kTooltipHeight), below = geometry_.Y(kTooltipBelow);
  // Kept on the screen: moved left of the pointer near the right edge.
  x = std::clamp(x, 0, std::max(0, screen->width() - w));
  tip->SetPosition(x, y + below);
  tip->SetSize(w, h);
  tip->SetVisible(true);
  tip->BringToFront();
  if (tip->container() && tip->container()->IsKind(gui::CLabelBox::kKind))
    static_cast<gui::CLabelBox*>(tip->container())->SetText(text);
}

void COnePageView::HideTooltip() {
  gui::CWidget* tip = gui_.compositor().tooltip();
  if (!tip || !tip->visible()) return;
  tip->SetVisible(false);
  tip->SendToBack();
}

bool COnePageView::faq_shown() const { return faq_popup_ && faq_popup_->visible(); }

}  // namespace frontend
