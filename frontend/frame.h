// The advanced-mode frame: the header (title, the tool buttons, the clock), the tab bar of the top-level
// form pages, the page area with the help line under it, the hardware monitor on the right, and the bottom
// bar (Last Modified, PimMode, FAQ) over the version line. Left and Right move between
// tabs, a click on a tab selects it, Esc leaves setup.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/pages/form_page.h"
#include "frontend/screens/hw_monitor_panel.h"
#include "gui/toolkit/app/event_hook.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/input/focus_manager.h"

namespace frontend {

class GuiItemNode;
struct TreeHost;

// Where the frame's tab bar ends and its bottom bar begins (design pixels): a full-screen page over the frame
// keeps its band between the two, so that the tabs and the bar's buttons stay whole in sight.
inline constexpr int32_t kFrameTabBarBottom = 110, kFrameBottomBarTop = 708;

// The buttons of the header's tool row and of the bottom bar, in screen order.
enum class FrameButton : uint8_t {
  kLanguage,
  kMyFavorite,
  kFanPage,
  kHotKeys,
  kLastModified,
  kPimMode,
  kFaq
};
inline constexpr size_t kFrameButtonCount = 7;

// One tab: its title and its own page. The page last shown under the tab (its own, or one opened from it)
// is what the tab opens when it is chosen again.
struct FrameTab {
  std::u16string title;
  uint16_t page;
  uint16_t last_page = 0;  // 0: the tab's own page
};

class CAdvancedFrame final : public gui::IKeyListener,
                             public gui::IPointerListener,
                             public gui::IEventHook,
                             public pages::IFormPageClient {
 public:
  CAdvancedFrame(gui::CGuiContext& gui, const ScreenGeometry& geometry, std::vector<FrameTab> tabs,
                 size_t first_tab);
  ~CAdvancedFrame();
  CAdvancedFrame(const CAdvancedFrame&) = delete;
  CAdvancedFrame& operator=(const CAdvancedFrame&) = delete;

  void OnAction(gui::ActionCode action) override;
  void OnLeftRelease(int32_t x, int32_t y) override;
  // A press while a page slides puts the page in its place and is not taken as a click: what lay under the
  // pointer was still on its way.
  void OnLeftPress(int32_t x, int32_t y) override;
  void OnMove(int32_t x, int32_t y) override;
  // The pointer over a tool button shows its tooltip (over the FAQ button, the FAQ popup); leaving it, or
  // the frame, hides it. The buttons' items report the pointer coming and going.
  void HoverButton(FrameButton button, bool entered);
  void ForgetHover() override;
  // Selects a tab; an index past the tabs changes nothing. The user's choice of another form slides its page
  // in (when the board has the page animation on); a tab chosen by the program shows its page at once.
  enum class TabChoice : uint8_t { ByUser, ByCode };
  void SelectTab(size_t index, TabChoice choice = TabChoice::ByUser);
  // A tab took the focus: its page opens (the page shown keeps it when it is that tab's).
  void OnTabActivated(GuiItemRecord& record);
  // Builds the rows of the tab's own page again (its questions changed from elsewhere: My Favorite); a page
  // opened inside the tab stays as it is.
  void ReloadPage();
  // Applies the form changes that other drivers queued, between two passes of the main loop: the rows go
  // first (they point into the pages), then each tab and the page shown are found again. False while an
  // editor is open in a row: the changes wait.
  bool ApplyQueuedFormChanges();
  // Selects the tab of a form; false when no tab shows it.
  bool SelectFormTab(uint16_t form_id);
  // Shows the page of a question under the tab it belongs to and focuses the question's row (a favourite's
  // question, from the tree map). False when no tab leads to the page or the row is not on it (suppressed).
  bool ShowQuestion(uint16_t page, uint32_t position);
  // The frame on screen or not: hidden, it takes no keys and no clicks.
  void Show(bool shown);
  bool shown() const;
  size_t current_tab() const { return current_; }
  size_t tab_count() const { return tabs_.size(); }
  size_t first_shown_tab() const { return first_visible_; }
  uint16_t tab_page(size_t index) const { return index < tabs_.size() ? tabs_[index].page : 0; }
  const GuiItemNode& root() const { return *tree_; }
  size_t row_count() const { return form_page() ? form_page()->row_count() : 0; }
  size_t focused_row() const { return form_page() ? form_page()->focused_row() : 0; }
  // The form page shown in the page area.
  pages::CFormPage* form_page() const { return shown_ ? shown_->form.get() : nullptr; }
  // How many form pages the frame keeps (every page shown in the session, until the forms change).
  size_t kept_page_count() const { return kept_.size(); }
  // The kept page of a page number as a tab shows it, or null.
  pages::CFormPage* kept_page(uint16_t page) const {
    for (const auto& kept : kept_)
      if (kept->page == page && kept->header == pages::BackHeader::None) return kept->form.get();
    return nullptr;
  }
  // The page change slides the new page in (the board's "Setup" byte 450 is 0).
  bool page_sliding() const;
  // While a page slides: once a paint shows it at its place, the debug log says so.
  void OnHook(gui::EventHookType type, uint32_t value) override;
  void OpenLinkedPage(uint16_t page) override { OpenPage(page); }
  void RowFocused(size_t row, std::u16string_view help) override;
  // A question's button: a special item runs; a password opens its dialog.
  void QuestionButton(const ItemKey& key) override;
  void ValueChanged(const ItemKey& key) override;
  // A page that slides, or a popup over the frame, holds the page's timed refreshes.
  bool PageMoving() const override;
  // The values were loaded again (previous values, defaults): the page shows them.
  void ValuesReloaded();
  uint16_t shown_page() const { return shown_page_; }
  // What a driver's form-exit request does to the page shown: a page opened inside a tab goes back to its
  // parent (EFI_UNSUPPORTED); a tab's own page asks whether to leave setup without saving (EFI_SUCCESS).
  efi::Status LeaveCurrentForm();
  // The header's clock: a click opens the date and time dialog (its row's handler).
  gui::CControlContainer* clock() const;
  // What a click on the button does: the same as its hot key where it has one.
  void PressButton(FrameButton button);
  gui::CWidget* button_widget(FrameButton button) const;
  CHwMonitorPanel* monitor() const { return monitor_.get(); }
  bool faq_shown() const;
  // The language question changed (here or on another screen): every text of the frame and the page is read
  // again in the new language.
  void ApplyLanguage();

 private:
  void BindButtons();
  // The buttons answer the pointer and their keys; the arrow keys walk the tabs and the rows only, so the
  // buttons are held out of the focus chain for the frame's life.
  void HoldButtonsOffTheChain();
  void ShowFaq(bool shown);
  // The clock's weekday in the session's language.
  void ShowClockLanguage();
  // The text of a caption that the frame computes (a tab's title, the page's title, the help line).
  static void SetCaption(GuiItemNode* node, std::u16string_view text);
  static gui::CWidget* WidgetOf(const GuiItemNode* node);
  // The container of the first node of a tree with this row id, or null.
  static gui::CContainer* FindById(GuiItemNode& root, uint32_t id);
  void AddTabs();
  // Puts the tabs in the focus chain of the page shown, so that the bar's arrow keys can move to them.
  void OfferTabs();
  // A tab in its look: lit when it is the selected one.
  void ShowTabLook(GuiItemNode& tab, bool selected);
  // Places the tabs in view; with `follow_selected` the bar first scrolls so that the selected one shows.
  void PaintTabs(bool follow_selected = true);
  void AddTabArrows(gui::CWidget* bar);
  void ScrollTabs(bool right);
  // How a page comes into the page area: its kept page when it has one, or built anew (its questions or the
  // forms changed); `Again` says so in the debug log, it is not a new page for the user.
  enum class PageBuild : uint8_t { KeptWhenThere, Anew, Again };
  // Shows a page in the page area: its rows are one per question, text and subtitle that is not suppressed.
  // The page that was shown is kept, hidden, with the control that had the focus.
  void BuildPageRows(uint16_t page, std::u16string_view title, PageBuild build = PageBuild::KeptWhenThere);
  struct KeptPage;
  void HidePage(KeptPage& kept);
  // Shows a kept page again: its values read anew, its focus given back.
  void ShowKeptPage(KeptPage& kept);
  // Lets every kept page go (the forms changed under them).
  void ForgetPages();
  static constexpr uint16_t kAnyForm = 0xFFFF;
  // Lets the pages out of sight of one form go (kAnyForm: every one).
  void ForgetPagesOfForm(uint16_t form_id);
  // Opens a page in the page area: a link's target, or the parent on the way back. A page that is gone
  // changes nothing.
  void OpenPage(uint16_t page);
  void LeavePage();
  // The exit question; without the front end's confirm box the session simply ends.
  void AskExitWithoutSaving();
  void FocusRow(size_t index);
  // Puts a page that slides in (and the one it replaces) where the slide would have left them.
  void StopPageSlides();
  // The page shown slides in from the right through its page container while the one it replaces fades out.
  void SlideFormPages(gui::CWidget* previous, gui::CWidget* current);
  void ReportSlideOver();
  // Builds the pages of the forms the user reaches first, hidden and kept, so that their first visit shows a
  // kept page.
  void PrebuildPages();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  std::vector<FrameTab> tabs_;
  // The frame's tree, built from its table; the tabs hang under its tab bar.
  std::unique_ptr<GuiItemNode> tree_;
  std::unique_ptr<TreeHost> host_;
  std::vector<GuiItemNode*> tab_nodes_;
  std::vector<bool> tab_lit_;
  GuiItemNode* clock_ = nullptr;
  GuiItemNode* tab_bar_ = nullptr;
  GuiItemNode* page_title_ = nullptr;
  GuiItemNode* buttons_[kFrameButtonCount] = {};
  uint32_t buttons_hold_ = 0;
  size_t hovered_ = kFrameButtonCount;  // the button under the pointer, as its item reported
  std::unique_ptr<CHwMonitorPanel> monitor_;
  std::unique_ptr<GuiItemNode> faq_;
  GuiItemNode* page_area_ = nullptr;
  GuiItemNode* help_text_ = nullptr;
  // The form pages shown so far, each with its focus chain while it is hidden.
  struct KeptPage {
    uint16_t page;
    pages::BackHeader header;
    std::unique_ptr<pages::CFormPage> form;
    gui::CSavedFocusChain focus{gui::CSavedFocusChain::Below::Aside};
  };
  std::vector<std::unique_ptr<KeptPage>> kept_;
  KeptPage* shown_ = nullptr;
  // The row last focused on each page shown in the session: a page shown again (on the way back from a page
  // opened from it, or under its tab) gives the focus back to that row.
  struct FocusMark {
    uint16_t page;
    pages::RowMark row;
  };
  std::vector<FocusMark> focus_marks_;
  uint16_t shown_page_ = 0;  // the page in the page area: the tab's, or one opened from it
  size_t current_ = 0;
  size_t first_visible_ = 0;
  gui::CWidget* left_arrow_ = nullptr;  // owned by the tab bar's widget
  gui::CWidget* right_arrow_ = nullptr;
  // The pages of the slide under way: the one coming in and the one it replaces.
  gui::CWeakPtr<gui::CWidget> sliding_in_, fading_out_;
  bool slide_unreported_ = false, paint_watched_ = false;
  bool selecting_ = false;  // a tab's page is being shown
};

}  // namespace frontend
