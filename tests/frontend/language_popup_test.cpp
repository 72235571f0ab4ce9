// The frame's language button hangs the list of the platform's languages under itself: a popup of two nodes,
// the list under its root, opening on the language shown; the line chosen turns the frame's language.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/session.h"
#include "frontend/tree/item_tree.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/toolkit/render/compositor.h"
#include "tests/frontend/bench.h"

namespace {

using frontend::FrameButton;
using frontend::test::Bench;
using frontend::test::FakePointer;

frontend::CAdvancedFrame* Frame() { return frontend::CurrentSession()->frame(); }

// Puts the fake pointer on the button's centre with the left button held; a second scheduled step
// turns the event into a plain move, which ends the press. The frame must already be up, since its
// widget gives the position.
void ClickButton(Bench& bench, FrameButton button) {
  gui::CWidget* w = Frame()->button_widget(button);
  FakePointer::x = w->AbsoluteX() + w->width() / 2, FakePointer::y = w->AbsoluteY() + w->height() / 2;
  FakePointer::event = efi::PointerEvent::kLeftHeld;
  bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
}

TEST(LanguagePopup, ItHangsUnderItsButtonOnTheLanguageShownAndTurnsTheFrame) {
  Bench bench;
  const char codes[] = "en-US;fr-FR;ja-JP";
  // The value includes the terminating null of `codes`. The order of the codes gives the line
  // numbers used below: en-US is 0, fr-FR 1 and ja-JP 2.
  bench.m.SetVariable(u"PlatformLangCodes", efi::kGlobalVariableGuid,
                      std::vector<uint8_t>(codes, codes + sizeof(codes)));
  // The steps inside the run mostly record what they see, and the checks follow once setup has
  // returned. The defaults differ from the expected values (99 against the ids 0 and 1, -1 against
  // selection 1), so a step that never ran cannot pass.
  struct {
    bool up = false, list_under_root = false;
    uint32_t root_id = 99, list_id = 99, nodes = 0;
    frontend::LayoutType root_layout{}, list_layout{};
    int32_t x = -1, y = -1, want_x = 0, want_y = 0;
    int16_t selected = -1;
    int32_t lines = 0;
  } seen;
  std::string language;
  // Starts true, so the last step has to run and find the tooltip hidden.
  bool tooltip_after = true;
  bench.m.Schedule(50'000, [&] {
    engine::BuildLanguageList();
    // The language shown is the cache's second one.
    uint16_t french = 1;
    // A failed assertion leaves only this step: the button is then not clicked and no popup is
    // recorded.
    ASSERT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof french, &french),
              EFI_SUCCESS);
    ClickButton(bench, FrameButton::kLanguage);
  });
  bench.m.Schedule(150'000, [&] {
    // The pointer leaves the button before any key is pressed, so hovering is no reason for a
    // tooltip at the end.
    FakePointer::x = FakePointer::y = 10;
    frontend::CModalDialog* popup = frontend::CModalDialog::Newest();
    seen.up = popup && popup->tree();
    // The later steps still run after this return, so the session quits and the missing popup is
    // reported after the run.
    if (!seen.up) return;
    const frontend::GuiItemNode& root = *popup->tree();
    frontend::ForEachNode(popup->tree(), [&](frontend::GuiItemNode&) { seen.nodes++; });
    seen.root_id = root.id;
    seen.root_layout = root.layout;
    if (const frontend::GuiItemNode* list = root.first_child()) {
      seen.list_id = list->id;
      seen.list_layout = list->layout;
      seen.list_under_root = list->parent() == &root;
      if (auto* options = static_cast<gui::COptionListContainer*>(list->container.get())) {
        seen.selected = options->selected();
        seen.lines = options->count();
      }
    }
    const gui::CWidget* button = Frame()->button_widget(FrameButton::kLanguage);
    seen.want_x = button->AbsoluteX();
    // The popup's top edge belongs three units below the button's bottom edge, with their left
    // edges aligned.
    seen.want_y = button->AbsoluteY() + button->height() + 3;
    seen.x = popup->root()->AbsoluteX();
    seen.y = popup->root()->AbsoluteY();
    bench.m.PressKey(efi::scan::kDown);
  });
  bench.m.Schedule(200'000, [&] { bench.m.PressKey(0, u'\r'); });
  bench.m.Schedule(300'000, [&] {
    const char* code = engine::CurrentLanguage();
    language = code ? code : "";
    tooltip_after = frontend::CurrentSession()->gui().compositor().tooltip()->visible();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_TRUE(seen.up) << "no popup came up";
  EXPECT_EQ(seen.nodes, 2u);
  EXPECT_EQ(seen.root_id, 0u);
  EXPECT_EQ(seen.root_layout, frontend::LayoutType::Page);
  EXPECT_EQ(seen.list_id, 1u);
  EXPECT_EQ(seen.list_layout, frontend::LayoutType::OptionList);
  EXPECT_TRUE(seen.list_under_root);
  EXPECT_EQ(seen.x, seen.want_x);
  EXPECT_EQ(seen.y, seen.want_y);
  EXPECT_EQ(seen.lines, 3);
  EXPECT_EQ(seen.selected, 1);
  EXPECT_EQ(language, "ja-JP");
  EXPECT_FALSE(tooltip_after) << "the button's tooltip came back away from the pointer";
  std::optional<std::vector<uint8_t>> lang = bench.m.Variable(u"PlatformLang", efi::kGlobalVariableGuid);
  ASSERT_TRUE(lang.has_value());
  // Going through c_str() cuts the value at its first null, so the check holds with or without a
  // stored terminator.
  EXPECT_EQ(std::string(lang->begin(), lang->end()).c_str(), std::string("ja-JP"));
}

}  // namespace
