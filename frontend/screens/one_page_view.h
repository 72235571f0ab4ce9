// The one-page view: the machine's state on one screen (system information, CPU temperature with its running
// chart, voltage and board temperature, DRAM modules and their stored profile, storage ports, turning fans,
// the system tuning profile, whose pictures slide in when it changes) and a boot priority list that the user
// drags into a new order. The panels lie on the screen's ground picture, framed by a second full-screen
// layer. Its header carries the title on its plate, the clock and the language and FAQ buttons; light runs
// along traces in two corners while it is shown. A periodic step refreshes one reading at a time; a label is
// drawn again only when its text changed. Building it prepares the session's hardware information.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/board/pim_model.h"
#include "frontend/geometry.h"
#include "frontend/screens/one_page_parts.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/string_ids.h"

namespace gui {
class CTextLabel;
class CCurveChartContainer;
class CScrollStackContainer;
class CSlideShowContainer;
class CSpinnerContainer;
class CClockContainer;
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

class COnePageView final : public gui::IPeriodicTimer, public gui::IControlOwner {
 public:
  // One refresh step every this many milliseconds: the four rotating readings take two seconds.
  static constexpr uint32_t kStepMs = 500;
  static constexpr uint32_t kRotatingReadings = 4;

  COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~COnePageView();
  COnePageView(const COnePageView&) = delete;
  COnePageView& operator=(const COnePageView&) = delete;

  // Shows the view over the frame (texts read afresh) and starts its refresh; Hide stops it.
  // Leaving hands the dragged boot order and the chosen tuning profile to the setup's values.
  void Show();
  void Hide();
  void SetClient(IOnePageViewClient* client) { client_ = client; }
  // What a button that names a function key does: what the key does.
  void PressKey(uint16_t scan_code) {
    if (client_) client_->OnViewKey(scan_code);
  }
  bool shown() const { return shown_; }
  void Tick() override;
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

  // Before a save from the view: the dragged order goes into the cached BootOrder, the tuning profile
  // into its setting.
  void CommitChoices();
  // After the values were loaded again (defaults, a discard): the boot list, the DRAM profile and the
  // tuning profile as the setup has them now.
  void Reload();
  // The fans' profiles and curves as the fan table holds them now (the fan page applied or optimised).
  void RefreshFanGraph();

  // The tuning arrows and the DRAM profile choice (the buttons' clicks and the view's keys).
  void NextTuningProfile();
  void PreviousTuningProfile();
  void ChooseNextDramProfile();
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
  CViewImageButton* language_button() const { return language_button_; }
  CViewImageButton* faq_button() const { return faq_button_; }
  CViewButton* fan_page_button() const { return fan_page_; }
  CViewButton* dram_button() const { return dram_button_; }
  gui::CSlideShowContainer* tuning_picture() const { return tuning_large_; }
  gui::CSlideShowContainer* tuning_badge() const { return tuning_small_; }
  gui::CSpinnerContainer* decoration(size_t corner) const { return decorations_[corner]; }
  gui::CClockContainer* clock() const { return clock_; }
  bool boot_expanded() const { return boot_expanded_; }
  gui::CWidget* boot_panel() const { return boot_panel_; }
  uint8_t tuning_profile() const { return tuning_selected_; }
  const board::DramProfileOptions& dram_profile() const { return dram_; }
  // The boot options the list shows, in their order now.
  const std::vector<uint16_t>& boot_entries() const { return boot_shown_; }
  gui::CScrollStackContainer* boot_list() const { return boot_list_; }

  // What a label shows now, by its place in the build order (tests).
  const std::u16string& ValueText(size_t index) const { return values_[index].text; }
  size_t value_count() const { return values_.size(); }

 private:
  struct Value {
    gui::CTextLabel* label;
    uint32_t item;  // the hardware item it shows, or kStatic
    std::u16string prefix;
    std::u16string text;
    int64_t reading = 0;     // a fan's last speed
    uint16_t prefix_id = 0;  // the own string the prefix is, or 0
  };
  // A fixed text of the view, read again when the language changes.
  struct FixedText {
    gui::CTextLabel* label;
    StringId id;
  };
  static constexpr uint32_t kStatic = 0xFFFFFFFF;
  gui::CWidget* Panel(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  gui::CTextLabel* Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                         uint32_t colour, std::u16string_view text);
  gui::CTextLabel* Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                         uint32_t colour, StringId text);
  size_t AddValue(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                  uint32_t item, uint16_t prefix_id = 0);
  // Sets a label's text (without colour escapes; the warning colour when the text asks for it), only when
  // it differs from what it shows.
  void SetValue(Value& value, const char16_t* text);
  void RefreshItem(size_t index);
  void RefreshAll();
  gui::CWidget* Picture(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t id);
  CViewButton* Button(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint64_t value);
  void BuildHeaderAndCorners(gui::CWidget* root);
  void BuildFaqPopup(gui::CWidget* root);
  void ShowFaqLanguage();
  // The factory's host for the view's own trees: their roots go on the view.
  TreeHost ViewTreeHost() const;
  gui::CSpinnerContainer* Decoration(gui::CWidget* parent, int32_t x, int32_t y, uint16_t first);
  gui::CSlideShowContainer* Slideshow(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h);
  void RunDecorations(bool running);
  void ShowFanProfiles();
  void ShowClockLanguage();
  void ShowTooltip(std::u16string_view text);
  void HideTooltip();
  void BuildCpuPanel(gui::CWidget* root);
  void BuildTuningPanel(gui::CWidget* root);
  void BuildBootPanel(gui::CWidget* root);
  void BuildButtonBar(gui::CWidget* root);
  void NewBootList();
  void RebuildBootList();
  void ShowTuningProfile();
  void ShowDramProfile(bool force_disabled);
  void TurnFans();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  CViewPictures pictures_;
  IOnePageViewClient* client_ = nullptr;
  gui::CRefPtr<gui::CWidget> root_;
  std::vector<Value> values_;
  std::vector<size_t> rotating_;  // values refreshed one per step
  size_t cpu_temperature_ = 0;
  size_t fan_profiles_[2] = {};
  size_t position_ = 0;
  bool shown_ = false;
  gui::CCurveChartContainer* chart_ = nullptr;
  bool chart_started_ = false;
  gui::CWidget* fan_icons_[2] = {};
  CFanGraph* fan_graph_ = nullptr;
  CViewButton* fan_page_ = nullptr;
  int32_t fan_angle_ = 0;
  CViewButton* dram_button_ = nullptr;
  size_t dram_name_ = 0;
  board::DramProfileOptions dram_{};
  CViewButton* tuning_name_ = nullptr;
  uint8_t tuning_selected_ = 0, tuning_count_ = 0;
  // The profile whose pictures show (none before the first), and whether a change still slides in.
  static constexpr uint8_t kNoneShown = 0xFF;
  uint8_t tuning_shown_ = kNoneShown;
  bool tuning_sliding_ = false;
  gui::CSlideShowContainer* tuning_small_ = nullptr;
  gui::CSlideShowContainer* tuning_large_ = nullptr;
  std::vector<FixedText> texts_;
  std::vector<std::pair<CViewButton*, StringId>> button_texts_;
  gui::CClockContainer* clock_ = nullptr;
  CViewImageButton* language_button_ = nullptr;
  CViewImageButton* faq_button_ = nullptr;
  std::unique_ptr<GuiItemNode> faq_tree_;
  gui::CWidget* faq_popup_ = nullptr;  // the popup tree's widget
  bool faq_opened_ = false;            // clicked once: from then on it follows the pointer
  std::u16string shown_none_;          // what a value without a reading shows, in the language shown
  std::string shown_language_;         // the language code of the view's texts
  // The two corners' trace loops: bottom-left, top-right.
  static constexpr size_t kCorners = 2;
  gui::CSpinnerContainer* decorations_[kCorners] = {};
  gui::CWidget* boot_panel_ = nullptr;
  gui::CWidget* tuning_panel_ = nullptr;
  bool boot_expanded_ = false;
  gui::CScrollStackContainer* boot_list_ = nullptr;
  std::vector<uint16_t> boot_shown_;
};

}  // namespace frontend
