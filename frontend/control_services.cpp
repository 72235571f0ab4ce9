#include "frontend/control_services.h"

#include <string>

#include "engine/core/debug_print.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/core/gui_context.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {
bool timed_refresh = true;
}  // namespace

// Runs with the deferred updates after the pass's input: the item's page comes back with its control focused.
class CSessionControlServices::CPageAgain : public gui::CUpdateNode {
 public:
  using CUpdateNode::CUpdateNode;
  void Ask(uint64_t owner_value) {
    owner_value_ = owner_value;
    Mark();
  }
  void Run() override {
    const auto* record = reinterpret_cast<const GuiItemRecord*>(uintptr_t(owner_value_));
    // A record whose tree went meanwhile is not read.
    GuiItemNode* root = CurrentItemEvents().TreeOf(record);
    if (!root) return;
    RefreshItemTree(CurrentTreeHost(), *root);
    GuiItemNode* node = FindNodeByRecord(record, root);
    gui::CControlContainer* control = node ? node->control() : nullptr;
    gui::CWidget* widget = control ? control->widget() : nullptr;
    gui::CGuiContext* gui = widget ? widget->context() : nullptr;
    if (!gui) return;
    if (gui->focus().current() != widget) gui->focus().SetFocus(widget);
    engine::DebugLog("Setup: page shown again, its item focused\n");
  }

 protected:
  ~CPageAgain() override = default;

 private:
  uint64_t owner_value_ = 0;
};

CSessionControlServices::CSessionControlServices(const ScreenGeometry& geometry) : geometry_(geometry) {
  timed_refresh = true;
}

CSessionControlServices::~CSessionControlServices() { timed_refresh = true; }

void CSessionControlServices::MessageBox(std::u16string_view title, std::u16string_view text) {
  // The box wants terminated texts.
  std::u16string t(title), m(text);
  uint8_t choice = 0;
  efi::Ignore(GuiMessageBoxTexts(t.c_str(), m.c_str(), kBoxOk, &choice));
}

void CSessionControlServices::ShowPageAgain(uint64_t owner_value) {
  gui::CGuiContext* gui = CurrentTreeHost().gui;
  if (!gui) return;
  if (!page_again_) page_again_ = gui::CRefPtr<CPageAgain>(new CPageAgain(&gui->updates()));
  page_again_->Ask(owner_value);
}

bool CSessionControlServices::TakeModalChoice(int16_t index) {
  return TakeSelectionListChoice(uint16_t(index));
}

bool CSessionControlServices::ReadTime(efi::Time& time) {
  return !efi::IsError(platform::Runtime().GetTime(&time, nullptr));
}

void CSessionControlServices::SetTimedRefresh(bool on) { timed_refresh = on; }

std::u16string CSessionControlServices::SwitchCaption(bool on) {
  std::u16string text = ProgramString(uint16_t(on ? StringId::SwitchOn : StringId::SwitchOff));
  return text.empty() ? gui::IControlServices::SwitchCaption(on) : text;
}

bool TimedRefreshOn() { return timed_refresh; }

}  // namespace frontend
