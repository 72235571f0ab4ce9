// Every popup of a table goes one road: its bound controls report to the item event handler, which hands a
// row's report to the row's handler, and every push button wears the one button look.
#include <algorithm>
#include <cstring>

#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/password_dialog.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "platform/uefi/simple_text.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

// The rows of the one look that a button's attribute list holds, each with the look's value; a popup may
// leave one code of the look out.
void ExpectButtonLook(const frontend::GuiItemNode& node, uint32_t left_out) {
  for (const frontend::style::LookRow& row : frontend::style::kButtonLook) {
    SCOPED_TRACE(row.code);
    const gui::AttributeEntry* entry = node.attributes.Find(row.code);
    if (row.code == left_out) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    // An entry keeps as many bytes as its code holds.
    uint32_t value = 0;
    std::memcpy(&value, entry->value.data(), std::min(entry->value.size(), sizeof(value)));
    EXPECT_EQ(value, row.value);
  }
}

void ExpectOneRoad(uint32_t left_out) {
  frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->tree(), nullptr);
  size_t bound = 0, buttons = 0;
  frontend::ForEachNode(dialog->tree(), [&](frontend::GuiItemNode& node) {
    gui::CControlContainer* control = node.control();
    if (!control) return;
    SCOPED_TRACE(node.id);
    if (node.has_callback) {
      EXPECT_EQ(control->owner(), &frontend::CurrentItemEvents());
      bound++;
    }
    if (node.layout == frontend::LayoutType::PushButton) ExpectButtonLook(node, left_out), buttons++;
  });
  EXPECT_GT(bound, 0u);
  EXPECT_GT(buttons, 0u);
}

class PopupRoadTest : public FormsBench {};

TEST_F(PopupRoadTest, EveryPopupsControlsReportToTheItemEventHandlerInOneButtonLook) {
  struct Case {
    const char* name;
    std::function<void()> open;
    uint32_t left_out = 0;  // a code of the look that the popup's buttons do without
  };
  const Case cases[] = {
      {"message box",
       [] {
         frontend::GuiMessageBox({46, 47}, frontend::kBoxOkCancel);
       }},
      {"selection list",
       [] {
         const uint16_t ids[] = {32, 48};
         uint16_t index = 0;
         (void)frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index);
       }},
      {"edit box",
       [] {
         char16_t buffer[8] = u"";
         (void)frontend::ShowEditBoxDialog(nullptr, 0, 0, buffer, 7);
       }},
      {"password dialog",
       [this] {
         const engine::SetupControlRecord* q = Question(u"Administrator Password");
         ASSERT_NE(q, nullptr);
         (void)frontend::ShowPasswordDialog(q->page_index, q->question_id);
       }},
      {"save and reset", [] { frontend::ShowSaveAndResetDialog(); }},
      {"last modified", [] { frontend::ShowLastModifiedDialog(); }},
      {"date and time", [] { frontend::ShowDateTimeDialog(); }, gui::attribute::kDisabledText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->Then([&] { ExpectOneRoad(c.left_out); });
    script->Esc();
    c.open();
    EXPECT_TRUE(script->empty());
  }
}

// A cancel that a popup's own item reports (its list, its root) reaches the item event handler, which ends
// that popup with nothing chosen; from any other item it ends a selection list and nothing else.
TEST_F(PopupRoadTest, ACancelFromAPopupsOwnItemEndsThatPopup) {
  auto cancel_from = [this](uint32_t item_type, bool& ended) {
    script->Then([item_type, &ended] {
      frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
      ASSERT_NE(dialog, nullptr);
      frontend::GuiItemNode* from = nullptr;
      frontend::ForEachNode(dialog->tree(), [&](frontend::GuiItemNode& node) {
        if (!from && node.record && node.record->item_type == item_type) from = &node;
      });
      ASSERT_NE(from, nullptr);
      constexpr uint32_t kCancelled = 13;
      frontend::CurrentItemEvents().OnControlEvent(frontend::OwnerValueOf(*from->record), kCancelled,
                                                   nullptr);
      ended = dialog->ended();
      if (!ended) dialog->End();  // a popup that did not hear it would wait for ever
    });
  };
  bool list_ended = false, box_ended = false;
  const uint16_t ids[] = {32, 48};
  uint16_t index = 7;
  cancel_from(frontend::item_type::kTextList, list_ended);
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_UNSUPPORTED);
  EXPECT_TRUE(list_ended);
  cancel_from(frontend::item_type::kDialogRoot, box_ended);
  frontend::GuiMessageBox({46, 47}, frontend::kBoxOkCancel);
  EXPECT_TRUE(box_ended);

  // A list's caption or button, then a message box's: the list ends unchosen, the box does not.
  bool caption_ended = false, box_caption_ended = true;
  cancel_from(frontend::item_type::kDialogText, caption_ended);
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_UNSUPPORTED);
  EXPECT_TRUE(caption_ended);
  cancel_from(frontend::item_type::kDialogText, box_caption_ended);
  frontend::GuiMessageBox({46, 47}, frontend::kBoxOkCancel);
  EXPECT_FALSE(box_caption_ended);
  EXPECT_TRUE(script->empty());
}

// Esc on the list goes the same road: after a line was chosen in one list, Esc in the next reports no choice.
TEST_F(PopupRoadTest, EscOnAListAfterAChoiceInAnotherChoosesNothing) {
  const uint16_t ids[] = {32, 48};
  uint16_t index = 0;
  script->Key(efi::scan::kDown);
  script->Enter();
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_SUCCESS);
  script->Esc();
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_UNSUPPORTED);
  EXPECT_TRUE(script->empty());
}

// A list line and an edit box's Enter reach their rows' callbacks through the item event handler.
TEST_F(PopupRoadTest, AListLineAndACommittedTextReachTheirRows) {
  const uint16_t ids[] = {32, 48};
  uint16_t index = 0;
  script->Key(efi::scan::kDown);
  script->Enter();
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 1);

  char16_t buffer[8] = u"";
  script->Type(u"fs1");
  script->Enter();
  EXPECT_EQ(frontend::ShowEditBoxDialog(nullptr, 0, 0, buffer, 7), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"fs1");
  EXPECT_TRUE(script->empty());
}

// A password field that commits hands its text to the dialog values as every text field does; the dialog
// wipes that copy at once, so no password outlives its box there.
TEST_F(PopupRoadTest, ACommittedPasswordLeavesNoCopyInTheDialogValues) {
  const engine::SetupControlRecord* q = Question(u"Administrator Password");
  ASSERT_NE(q, nullptr);
  script->Type(u"secret");
  script->Enter();
  script->Then([] { EXPECT_TRUE(frontend::CurrentDialogValues().edit_text.empty()); });
  script->Esc();
  (void)frontend::ShowPasswordDialog(q->page_index, q->question_id);
  EXPECT_TRUE(frontend::CurrentDialogValues().edit_text.empty());
  EXPECT_TRUE(script->empty());
}

}  // namespace
}  // namespace dialogs_test
