// The one-page view: the machine's state on one screen (system information, CPU temperature with its running
// chart, voltage and board temperature, DRAM modules and their stored profile, storage ports, turning fans
// and the fan profile's curve, the system tuning profile, whose pictures slide in when it changes) and a
// boot priority list that the user drags into a new order. It is its table (one_page_table.h) built once and
// shown through the widget factory; what changes reaches the screen through the redraw levels. The root's
// page timer drives the reading step (one_page_info.h); light runs along traces in two corners while it is
// shown.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/board/pim_model.h"
#include "frontend/geometry.h"
#include "frontend/screens/one_page_info.h"
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"

namespace gui {
class CClockContainer;
class CCurveChartContainer;
class COneOfContainer;
class CPushButtonContainer;
class CScrollStackContainer;
class CSlideShowContainer;
class CSpinnerContainer;
}  // namespace gui

namespace frontend {

class GuiItemNode;
struct TreeHost;

// Who carries out what the view's bottom buttons ask for: the same as the function keys they name.
class IOnePageViewClient {
 public:
  virtual void OnViewKey(uint16_t scan_code) = 0;
  // The user chose another language here: the other screens read their texts again.
  virtual void OnViewLanguageChanged() {}

 protected:
  ~IOnePageViewClient() = default;
};

// What a button that reports the pointer told its item: clicked, or the pointer came or went.
enum class ViewButtonEvent : uint8_t { Clicked, Entered, Left };

class COnePageView final : public gui::IControlOwner {
 public:
  // One reading step per tick of the root's page timer (its ten ticks of 100 ms): a round of the four
  // rotating readings takes four seconds.
  static constexpr uint32_t kStepTicks = 10, kStepMs = kStepTicks * gui::kTimerTickMs;
  static constexpr uint32_t kRotatingReadings = one_page::kPimInfoRows;

  COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~COnePageView();
  COnePageView(const COnePageView&) = delete;
  COnePageView& operator=(const COnePageView&) = delete;

  // Shows the view over the frame (readings, boot list, DRAM and tuning profiles read afresh) and starts its
  // corners; Hide stops them. Leaving hands the dragged boot order and the chosen tuning profile to the
  // setup's values.
  void Show();
  void Hide();
  void SetClient(IOnePageViewClient* client) { client_ = client; }
  // What a button that names a function key does: what the key does.
  void PressKey(uint16_t scan_code) {
    if (client_) client_->OnViewKey(scan_code);
  }
  bool shown() const { return shown_; }
  // The page timer's step: one reading, and after each round the chart's sample and the fans.
  void Step();
  // The boot priority list's drag (the list reports its new order to the view).
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

  // Before a save from the view: the dragged order goes into the cached BootOrder, the tuning profile
  // into its setting.
  void CommitChoices();
  // After the values were loaded again (defaults, a discard): the boot list, the DRAM profile and the
  // tuning profile as the setup has them now.
  void Reload();
  // The fan profile graph as the fan table holds it now (the fan page applied or optimised).
  void RefreshFanGraph();
  // Every item's text is computed again and what changed is shown (a page over the view changed them).
  void ReadItemsAgain();

  // The tuning arrows, the picture and the name button.
  void NextTuningProfile();
  void PreviousTuningProfile();
  // The M.P.R.S. choice: the next option ("+"), or the one the list was set to.
  void ChooseNextDramProfile();
  void DramProfileChosen();
  // "Switch all": the boot priority list takes the tuning panel's room as well, or gives it back.
  void SwitchAllBootPriority();
  // The language button: the platform's languages to choose from; a choice is stored at once and every
  // text of the view is read again in it.
  void ChooseLanguage();
  // The view's texts in the current language.
  void ShowLanguage();
  // The FAQ button: its popup shows once the button was clicked, and from then on while the pointer is over
  // the button.
  void ShowFaq(bool shown);
  bool faq_shown() const;
  // The pointer over the tool buttons (language, FAQ, fan page), or a click on them.
  void OnLanguageButton(ViewButtonEvent event);
  void OnFaqButton(ViewButtonEvent event);
  void OnVentraButton(ViewButtonEvent event);

  // The view's tree and the controls the factory made for its rows (null before they exist).
  GuiItemNode* tree() const { return tree_.get(); }
  GuiItemNode* NodeOf(uint32_t row_id) const;
  gui::CContainer* ContainerOf(uint32_t row_id) const;
  gui::CPushButtonContainer* language_button() const;
  gui::CPushButtonContainer* faq_button() const;
  gui::CPushButtonContainer* fan_page_button() const;
  gui::CPushButtonContainer* tuning_name() const;
  gui::COneOfContainer* dram_choice() const;
  gui::CSlideShowContainer* tuning_picture() const;
  gui::CSlideShowContainer* tuning_badge() const;
  gui::CSpinnerContainer* decoration(size_t corner) const;
  gui::CClockContainer* clock() const;
  gui::CCurveChartContainer* cpu_chart() const;
  gui::CCurveChartContainer* fan_graph() const;
  gui::CWidget* boot_panel() const;
  gui::CScrollStackContainer* boot_list() const;
  bool boot_expanded() const { return boot_expanded_; }
  uint8_t tuning_profile() const { return tuning_selected_; }
  const board::DramProfileOptions& dram_profile() const { return dram_; }
  // The boot options the list shows, in their order now.
  const std::vector<uint16_t>& boot_entries() const { return boot_shown_; }
  const one_page::CPimInformation& information() const { return info_; }

 private:
  TreeHost ViewTreeHost(bool new_page = false) const;
  // Applies the redraw levels of the view's tree (and of its FAQ popup).
  void Refresh(bool new_page = false);
  // The language button can be used only when there is another language to choose.
  void ShowLanguageChoice();
  void CompleteControls();
  void CompleteBootItems();
  void RebuildBootList();
  void UpdateTuningProfileIndex();
  void ShowTuningProfile();
  void RefreshDramProfileText(bool force_disabled);
  void UpdateFanSpinners(bool animate);
  void RunDecorations(bool running);
  void ShowTooltip(std::u16string_view text);
  void HideTooltip();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  IOnePageViewClient* client_ = nullptr;
  gui::CRefPtr<gui::CWidget> root_;  // the layer the view's tree lies on
  // The chain of the screen below while the view is up.
  gui::CSavedFocusChain below_;
  std::unique_ptr<GuiItemNode> tree_;
  std::unique_ptr<GuiItemNode> faq_tree_;
  one_page::CPimInformation info_;
  bool shown_ = false;
  bool chart_started_ = false;
  board::DramProfileOptions dram_{};
  uint8_t tuning_selected_ = 0, tuning_count_ = 0;
  // The profile whose pictures show (none before the first), and whether a change still slides in.
  static constexpr uint8_t kNoneShown = 0xFF;
  uint8_t tuning_shown_ = kNoneShown;
  bool tuning_sliding_ = false;
  bool faq_opened_ = false;  // clicked once: from then on it follows the pointer
  bool faq_visible_ = false;
  std::string shown_language_;  // the language code of the view's texts
  bool boot_expanded_ = false;
  std::vector<uint16_t> boot_shown_;
};

}  // namespace frontend
