// The item event handler: the owner of every control the factory binds. Controls report what the user did
// (owner events, gui/controls/owner_events.h) with their item's record as the owner value; static items pass
// it on to their payload's handler and callbacks, setup items to the form pages' handler.
#pragma once
#include <cstdint>
#include <vector>

#include "frontend/tree/item_tree.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend {

// What a static item's report runs (the payload's handler, first and second callbacks; item_payloads.h
// for the derived payloads):
// - 9 (activated or committed): the second callback for links, text buttons, form paths, inactive items
//   and boot options; the first (record, data) for question references and text lists; an option list or a
//   byte item stores the value, refreshes its tree and runs its changed callback or handler; date, time,
//   address and text fields store into DialogValues (kept in range) and run the second callback; the boot
//   order and the front page order store the reported order and run the handler; any other item its handler.
// - 13 (cancel): the frame root goes one page back by the frame's back rule (a page without a parent first
//   shows the main page again); the confirm items run their second callback; a dialog item ends the modal
//   loop of the dialog that is up, or, when none runs, shows the main page again.
// - 23 (page timer): the page's second callback (the frame root's only while no editor is open).
// - 26-29 (focus, pointer): the second callback of 0x10027 and 0x10028, the handler of 0x41004.
// - any other code (a key no control took): the setup hot keys, F12 also over a modal dialog.
// Setup items hand every code to the bound handler.
class CItemEventHandler final : public gui::IControlOwner {
 public:
  // A record is only acted on while its node is in a registered tree: a control that reports after its tree
  // went is ignored.
  void RegisterTree(GuiItemNode* root);
  void UnregisterTree(GuiItemNode* root);
  bool IsLive(const GuiItemRecord* record) const;
  // The registered tree that holds the record, or null.
  GuiItemNode* TreeOf(const GuiItemRecord* record) const;

  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

  // What setup items (tag 4096) do with an event; bound by the form pages.
  using SetupItemEvent = void (*)(GuiItemRecord& record, uint32_t code, const void* data);
  void BindSetupItemEvents(SetupItemEvent handler) { setup_events_ = handler; }

  // What a cancel (code 13) does that the screens know: the Advanced-mode frame's back rule, and the main
  // page shown again with the current record focused (a page shown over it goes). Bound by their owners; an
  // unbound road does nothing.
  struct FrameBack {
    void* frame = nullptr;
    // The form page shown in the frame has no parent page.
    bool (*page_has_no_parent)(void* frame) = nullptr;
    // One page up from the form page shown; on a tab's own page, the question whether to leave setup.
    void (*back)(void* frame) = nullptr;
  };
  void BindFrameBack(const FrameBack& road) { frame_back_ = road; }
  struct MainPageAgain {
    void* screens = nullptr;
    void (*show)(void* screens) = nullptr;
  };
  void BindMainPageAgain(const MainPageAgain& road) { main_page_again_ = road; }

  // The owner value of the setup control that got the focus last (owner event 30).
  uint64_t current_record() const { return current_record_; }
  // Off while an editor is open: the frame's timed refresh waits for it.
  bool live_refresh() const { return live_refresh_; }

 private:
  // Recomputes and shows again the tree the record belongs to.
  void RefreshTreeOf(const GuiItemRecord& record);
  void OnRowEvent(GuiItemRecord& record, const void* data);
  void OnCommitted(GuiItemRecord& record, const void* data);
  void OnCancelled(GuiItemRecord& record, const void* data);
  void OnFrameBack();
  void ShowMainPageAgain();
  void OnPageTick(GuiItemRecord* record, const void* data);
  void OnUnhandledKey(GuiItemRecord* record, uint32_t code, const void* data);

  std::vector<GuiItemNode*> roots_;
  SetupItemEvent setup_events_ = nullptr;
  FrameBack frame_back_;
  MainPageAgain main_page_again_;
  uint64_t current_record_ = 0;
  bool live_refresh_ = true;
};

// The session's handler; outside a session one process-wide handler answers.
CItemEventHandler& CurrentItemEvents();
// Makes `events` the session's handler (null when the session ends).
void SetCurrentItemEvents(CItemEventHandler* events);
// The owner value a control of this record is bound to.
inline uint64_t OwnerValueOf(const GuiItemRecord& record) {
  return uint64_t(reinterpret_cast<uintptr_t>(&record));
}

}  // namespace frontend
