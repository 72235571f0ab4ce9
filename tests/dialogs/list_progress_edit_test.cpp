// The selection list (what is shown, what is reported), the progress box's line and lifetime, and the edit
// box's buffer.
#include "boot/board/board_setup.h"
#include "driver/wiring.h"
#include "engine/hii/strings.h"
#include "frontend/control_services.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/session.h"
#include "frontend/tree/item_model.h"
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "platform/uefi/post_interface.h"
#include "tests/dialogs/fixture.h"
#include "update/screens/dialog_services.h"

namespace dialogs_test {
namespace {

using textui::ListItemKind;

// Own strings used as item texts.
constexpr uint16_t kA = 32, kB = 37,
                   kC = 48;  // "Load Previous Values", "Load Optimized Defaults", "Exit Without Saving"
constexpr char16_t kTextA[] = u"Load Previous Values", kTextB[] = u"Load Optimized Defaults",
                   kTextC[] = u"Exit Without Saving";

textui::ListItem Item(uint16_t id, ListItemKind kind = ListItemKind::Ordinary) {
  textui::ListItem item{};
  item.string_id = id;
  item.kind = kind;
  return item;
}

class ListTest : public DialogBench {};

TEST_F(ListTest, UnselectableItemsAreHiddenAndTheCallersIndexComesBack) {
  textui::ListItem items[] = {Item(kA), Item(kB, ListItemKind::TrailingEnd), Item(kC), Item(1)};
  script->Then([&] {
    EXPECT_TRUE(Shows(kTextA));
    EXPECT_FALSE(Shows(kTextB));
    EXPECT_TRUE(Shows(kTextC));
    EXPECT_TRUE(Shows(u"Select a File System"));
    Shot("selection_list");
  });
  script->Key(efi::scan::kDown);
  script->Enter();
  uint16_t index = 0xFFFF;
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 4, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(items[3].kind, ListItemKind::TrailingHotKey);  // string id 1 is never chosen
}

// The band is the column that holds the title, the list and the buttons: as high as they stand, so that its
// colour lies behind all of them, from the first frame the list draws on.
TEST_F(ListTest, TheBandHoldsTheWholeColumn) {
  constexpr uint32_t kColumn = 24, kButtons = 28, kBandColour = 0x2B2C2D;
  textui::ListItem items[] = {Item(kA), Item(kC)};
  script->Then([&] {
    frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
    ASSERT_NE(dialog, nullptr);
    auto bounds = [&](uint32_t id) {
      frontend::GuiItemNode* node = frontend::FindNodeById(dialog->tree(), id);
      gui::CContainer* container = node ? node->container.get() : nullptr;
      return container ? container->widget()->Bounds() : gui::Rect{};
    };
    for (bool first_frame : {true, false}) {
      SCOPED_TRACE(first_frame ? "first frame" : "settled");
      if (!first_frame) Settle();
      gui::Rect column = bounds(kColumn), buttons = bounds(kButtons);
      EXPECT_EQ(column.top, 229);
      EXPECT_GT(buttons.height(), 0);
      EXPECT_TRUE(column.Contains(buttons));
      // Left of the column, level with the buttons and just above the band's lower edge.
      EXPECT_EQ(display.Pixel(20, buttons.top + buttons.height() / 2) & 0xFFFFFF, kBandColour);
      EXPECT_EQ(display.Pixel(20, column.bottom - 1) & 0xFFFFFF, kBandColour);
    }
    Shot("selection_list_short");
  });
  script->Esc();
  uint16_t index = 0xFFFF;
  EXPECT_NE(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 2, &index), EFI_SUCCESS);
}

TEST_F(ListTest, ClosingWithoutAChoiceIsUnsupported) {
  struct Case {
    const char* name;
    std::function<void(Script&)> close;
  };
  const Case cases[] = {
      {"Esc", [](Script& s) { s.Esc(); }},
      {"the Ok button", [](Script& s) { s.Key(0, u'\t'), s.Enter(); }},
      {"a click on Cancel",
       [this](Script& s) {
         s.Then([this, &s] {
           gui::CWidget* cancel = FindText(u"Cancel");
           ASSERT_NE(cancel, nullptr);
           s.Click(cancel->AbsoluteX() + 20, cancel->AbsoluteY() + cancel->height() / 2);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    textui::ListItem items[] = {Item(kA), Item(kC)};
    c.close(*script);
    uint16_t index = 0xFFFF;
    EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 2, &index), EFI_UNSUPPORTED);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(script->empty());
  }
}

TEST_F(ListTest, EqualIdsReportTheFirstAndAClickPicks) {
  textui::ListItem items[] = {Item(kA), Item(kC), Item(kC)};
  gui::CWidget* third = nullptr;
  script->Then([&] { third = FindText(kTextC); });
  script->Key(efi::scan::kDown), script->Key(efi::scan::kDown), script->Enter();
  uint16_t index = 0;
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 3, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 1);
  ASSERT_NE(third, nullptr);
  // The same by pointer: a click on the first line.
  script->Then([&] {
    gui::CWidget* first = FindText(kTextA);
    ASSERT_NE(first, nullptr);
    script->Click(first->AbsoluteX() + 10, first->AbsoluteY() + first->height() / 2);
  });
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 3, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 0);
}

TEST_F(ListTest, NothingToChooseSaysSoAndBadArgumentsShowNothing) {
  textui::ListItem items[] = {Item(kB, ListItemKind::TrailingHotKey)};
  uint16_t index = 7;
  // The confirm dialog as every question has it, Ok and Cancel both back to the page.
  script->Then([&] {
    EXPECT_TRUE(Shows(u"No Valid File Available in the Selected File System"));
    EXPECT_TRUE(Shows(u"Ok"));
    EXPECT_TRUE(Shows(u"Cancel"));
  });
  script->Enter();
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 1, &index), EFI_UNSUPPORTED);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(
      frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, static_cast<textui::ListItem*>(nullptr), 1, &index),
      EFI_INVALID_PARAMETER);
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(script->empty());
}

TEST_F(ListTest, APlainListOfIdsWorksTheSame) {
  const uint16_t ids[] = {kA, kC};
  script->Key(efi::scan::kDown), script->Enter();
  uint16_t index = 0;
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 1);
}

// The session's control service hands a line chosen in an option list to the selection list on top, and to
// nothing else: not with no list up, not to a list a box covers, not to a list that has its choice already.
TEST_F(ListTest, TheModalChoiceGoesOnlyToTheListOnTop) {
  frontend::CSessionControlServices services(frontend::ScreenGeometry{});
  EXPECT_FALSE(services.TakeModalChoice(0));
  textui::ListItem items[] = {Item(kA), Item(kB, ListItemKind::TrailingEnd), Item(kC)};
  script->Then([&] {
    // A message box over the list: the list does not take the line, and stays up under the box.
    script->Then([&] {
      EXPECT_FALSE(services.TakeModalChoice(1));
      script->Enter();
    });
    EXPECT_EQ(frontend::GuiMessageBox({48, 49}, frontend::kBoxOk), frontend::kBoxConfirmed);
    EXPECT_TRUE(Shows(kTextC));
    // Back on top: the second shown line is the choice, and a second line after it is not taken.
    EXPECT_TRUE(services.TakeModalChoice(1));
    EXPECT_FALSE(services.TakeModalChoice(0));
  });
  uint16_t index = 0;
  EXPECT_EQ(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, items, 3, &index), EFI_SUCCESS);
  EXPECT_EQ(index, 2);  // the caller's index of the second shown line
  EXPECT_FALSE(services.TakeModalChoice(0));
  EXPECT_TRUE(script->empty());
}

TEST(ProgressLineTest, CapsAtNinetyNineAndCyclesItsDots) {
  uint8_t dots = 0;
  EXPECT_EQ(frontend::ProgressLine(42, dots), u"Progress: 42%");
  EXPECT_EQ(frontend::ProgressLine(7, dots), u"Progress: 7%");
  EXPECT_EQ(frontend::ProgressLine(99, dots), u"Progress: 99%");
  const char16_t* full[] = {u"Progress: 99%", u"Progress: 99%.", u"Progress: 99%..", u"Progress: 99%...",
                            u"Progress: 99%"};
  for (const char16_t* line : full) EXPECT_EQ(frontend::ProgressLine(100, dots), line);
  EXPECT_EQ(frontend::ProgressLine(250, dots), u"Progress: 99%.");
}

class ProgressTest : public DialogBench {};

TEST_F(ProgressTest, EachCallDrawsAndReturnsAndCloseBringsThePageBack) {
  void* box = nullptr;
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressOpen, u"Flashing", u"Writing block 3", 0, &box),
            EFI_SUCCESS);
  EXPECT_TRUE(Shows(u"Flashing"));
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Flashing", u"Writing block 4", 42, &box),
            EFI_SUCCESS);
  EXPECT_TRUE(Shows(u"Progress: 42%"));
  EXPECT_TRUE(Shows(u"Writing block 4"));
  app().RunPass(gui::LoopKind::Main);
  Shot("progress_box");
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Flashing", u"x", 50, nullptr),
            EFI_UNSUPPORTED);
  EXPECT_EQ(frontend::GuiProgressBox(9, u"Flashing", u"x", 50, &box), EFI_SUCCESS);
  frontend::CModalDialog* first = frontend::CModalDialog::Newest();
  ASSERT_NE(first, nullptr);
  frontend::GuiItemNode* tree = first->tree();
  ASSERT_NE(tree, nullptr);
  // The box only shows: none of its nodes reports to the item event handler.
  frontend::ForEachNode(tree,
                        [](frontend::GuiItemNode& node) { EXPECT_FALSE(node.has_callback) << node.id; });
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box), EFI_SUCCESS);
  EXPECT_FALSE(Shows(u"Flashing"));
  EXPECT_FALSE(frontend::ModalDialogActive());
  // The next box is the same dialog, kept from the first.
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressOpen, u"Erasing", u"Block 1", 0, &box), EFI_SUCCESS);
  EXPECT_EQ(frontend::CModalDialog::Newest(), first);
  EXPECT_EQ(frontend::CModalDialog::Newest()->tree(), tree);
  EXPECT_TRUE(Shows(u"Erasing"));
  EXPECT_FALSE(Shows(u"Progress: 42%"));
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box), EFI_SUCCESS);
  EXPECT_FALSE(Shows(u"Erasing"));
}

// The bar draws the percentage that its row reads, so a redraw of the box (a language change, say) keeps it;
// the percentage line is a program string that every update writes again.
TEST_F(ProgressTest, TheBarReadsThePercentThroughItsRowAndARedrawKeepsIt) {
  void* box = nullptr;
  ASSERT_EQ(frontend::GuiProgressBox(frontend::kProgressOpen, u"Flashing", u"Block 1", 0, &box), EFI_SUCCESS);
  frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
  ASSERT_NE(dialog, nullptr);
  frontend::GuiItemNode* row = frontend::FindNodeById(dialog->tree(), 75);
  ASSERT_TRUE(row && row->record);
  auto* bar = static_cast<gui::CProgressBarContainer*>(row->control());
  ASSERT_NE(bar, nullptr);
  const int32_t inner = bar->widget()->width() - 2 * gui::CProgressBarContainer::kBarInset;
  struct Step {
    uint64_t percent;
    int32_t filled_percent;
    const char16_t* line;
  };
  for (const Step& step : {Step{42, 42, u"Progress: 42%"}, Step{100, 100, u"Progress: 99%"},
                           Step{250, 100, u"Progress: 99%."}, Step{7, 7, u"Progress: 7%"}}) {
    SCOPED_TRACE(step.percent);
    ASSERT_EQ(
        frontend::GuiProgressBox(frontend::kProgressUpdate, u"Flashing", u"Block 2", step.percent, &box),
        EFI_SUCCESS);
    std::vector<uint8_t> value = frontend::GetItemText(*row->record);
    ASSERT_GE(value.size(), 4u);
    EXPECT_EQ(value[0] | value[1] << 8, int(step.percent));
    dialog->Redraw();
    EXPECT_EQ(bar->bar()->width(), inner * step.filled_percent / 100);
    EXPECT_TRUE(Shows(step.line));
  }
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box), EFI_SUCCESS);
}

// A driver that only ever updates still gets its box; an update without the box pointer puts nothing up.
TEST_F(ProgressTest, AnUpdateWithoutAnOpenPutsTheBoxUpAndOneWithoutItsPointerDoesNot) {
  void* box = nullptr;
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Erasing", u"Block 1", 5, nullptr),
            EFI_UNSUPPORTED);
  EXPECT_FALSE(Shows(u"Erasing"));
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Erasing", u"Block 2", 42, &box),
            EFI_SUCCESS);
  EXPECT_TRUE(Shows(u"Erasing"));
  EXPECT_TRUE(Shows(u"Progress: 42%"));
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Erasing", u"Block 3", 60, nullptr),
            EFI_UNSUPPORTED);
  EXPECT_TRUE(Shows(u"Block 3"));
  EXPECT_TRUE(Shows(u"Progress: 42%"));
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box), EFI_SUCCESS);
  EXPECT_FALSE(Shows(u"Erasing"));
  EXPECT_FALSE(frontend::ModalDialogActive());
}

// The update utility's box comes through the post interface as any driver's. While it shows a download it
// paints and nothing more: a key waiting (Exit, say) stays queued and a timer that is due does not run, so
// nothing acts in the middle of the transfer. Called by another driver, the same box still runs its pass.
TEST_F(ProgressTest, TheUpdateUtilitysBoxPaintsOnlyWhileAnotherDriversServesInput) {
  efi::PostInterface post{};
  m.Install(nullptr, efi::kPostInterfaceGuid, &post);
  frontend::CPostOperationSwap swap;
  swap.Replace();
  struct Ticks final : gui::IPeriodicTimer {
    void Tick() override { count++; }
    int count = 0;
  } timer;
  constexpr uint32_t kPeriodMs = 100;
  app().AddPeriodicTimer(&timer, kPeriodMs);
  script->Esc();
  const update::UpdateDialogServices& utility = update::FrontEndDialogs();
  void* box = nullptr;
  EXPECT_EQ(utility.progress_box(frontend::kProgressOpen, u"Vorn Network", u"Downloading", 0, &box),
            EFI_SUCCESS);
  for (uint64_t percent : {25, 42}) {
    clock.now += 2 * kPeriodMs;
    EXPECT_EQ(utility.progress_box(frontend::kProgressUpdate, u"Vorn Network", u"Downloading", percent, &box),
              EFI_SUCCESS);
  }
  EXPECT_TRUE(Shows(u"Downloading"));
  EXPECT_TRUE(Shows(u"Progress: 42%"));  // the percent, not the box's address
  Shot("progress_box_download");
  EXPECT_FALSE(script->empty());  // the key still waits
  EXPECT_EQ(timer.count, 0);
  // A driver's own call: one pass, which reads the key and runs the timer.
  uint64_t key = 0;
  EXPECT_EQ(post.PostProgressBox(frontend::kProgressUpdate, uint64_t(uintptr_t(u"Copying")),
                                 uint64_t(uintptr_t(u"files")), 0, 50, uint64_t(uintptr_t(&box)),
                                 uint64_t(uintptr_t(&key)), 0),
            EFI_SUCCESS);
  EXPECT_TRUE(Shows(u"Progress: 50%"));
  EXPECT_TRUE(script->empty());
  EXPECT_GT(timer.count, 0);
  EXPECT_EQ(utility.progress_box(frontend::kProgressClose, u"Vorn Network", u"Downloading", 0, &box),
            EFI_SUCCESS);
  EXPECT_FALSE(frontend::ModalDialogActive());
  app().RemovePeriodicTimer(&timer);
}

class EditBoxTest : public DialogBench {
 protected:
  std::u16string Run(std::function<void(Script&)> input, size_t max_length = 20) {
    char16_t buffer[64] = u"kept";
    input(*script);
    EXPECT_EQ(frontend::ShowEditBoxDialog(nullptr, 0, 0, buffer, max_length), EFI_SUCCESS);
    EXPECT_TRUE(script->empty());
    return buffer;
  }
};

TEST_F(EditBoxTest, OkAndEnterGiveTheTextCancelAndEscKeepTheBuffer) {
  script->Then([&] {
    EXPECT_TRUE(Shows(u"Edit Box"));
    EXPECT_TRUE(Shows(u"Please input.............."));
  });
  script->Type(u"OC1");
  script->Then([&] { Shot("edit_box"); });
  EXPECT_EQ(Run([](Script& s) { s.Enter(); }), u"OC1");
  EXPECT_EQ(Run([](Script& s) { s.Type(u"OC2"), s.Key(0, u'\t'), s.Enter(); }), u"OC2");
  EXPECT_EQ(Run([](Script& s) { s.Key(0, u'\t'), s.Enter(); }), u"");
  EXPECT_EQ(Run([](Script& s) { s.Type(u"OC3"), s.Esc(); }), u"kept");
  EXPECT_EQ(Run([](Script& s) { s.Type(u"OC4"), s.Key(0, u'\t'), s.Key(0, u'\t'), s.Enter(); }), u"kept");
  EXPECT_EQ(Run([](Script& s) { s.Type(u"abcdefghij"), s.Enter(); }, 5), u"abcde");
}

// A caller's title and prompt show as it gives them; one that cannot be read leaves its caption as it was.
TEST_F(EditBoxTest, ACallersTextThatCannotBeReadLeavesTheCaptionAsItWas) {
  constexpr uint16_t kEnterPassword = 19, kCreateNew = 68, kConfirmNew = 69, kNoSuchString = 0x7FF0;
  struct Case {
    uint16_t title, prompt;
    const char16_t *shown_title, *shown_prompt;
  };
  const Case cases[] = {
      {kEnterPassword, kCreateNew, u"Enter Password", u"Create New Password"},
      {kNoSuchString, kConfirmNew, u"Enter Password", u"Confirm New Password"},
      {kEnterPassword, kNoSuchString, u"Enter Password", u"Confirm New Password"},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    char16_t buffer[8] = u"kept";
    script->Then([&] {
      EXPECT_TRUE(Shows(c.shown_title));
      EXPECT_TRUE(Shows(c.shown_prompt));
    });
    script->Esc();
    EXPECT_EQ(frontend::ShowEditBoxDialog(engine::kOwnPackage, c.title, c.prompt, buffer, 7), EFI_SUCCESS);
    EXPECT_TRUE(script->empty());
  }
}

// A board module reaches the edit box and the key source of an edit through the board setup interface.
TEST_F(EditBoxTest, TheBoardsModulesGetTheEditBoxAndTheKeySource) {
  driver::WireSubsystems();
  efi::BoardSetupInterface& board = *boot::BoardSetupTable();
  char16_t buffer[21] = u"kept";
  script->Type(u"OC9");
  script->Enter();
  EXPECT_EQ(board.ShowBoardEditBox(0, 0, 0, uint64_t(uintptr_t(buffer)), 20), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(std::u16string(buffer), u"OC9");
  uint64_t saved = gui::EditKeySourceFlags;
  gui::EditKeySourceFlags = 0x4;
  EXPECT_EQ(board.GetEditSourceFlags(), 0x4u);
  gui::EditKeySourceFlags = saved;
}

}  // namespace
}  // namespace dialogs_test
