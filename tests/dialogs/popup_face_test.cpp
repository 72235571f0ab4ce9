// Every popup draws its title, texts and buttons in the front end's text face, as their tables name it, and
// lies over the whole screen on the same dimmed backdrop.
#include "frontend/screens/dialogs.h"
#include "frontend/screens/password_dialog.h"
#include "gui/toolkit/text/text_label.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

constexpr efi::Guid kTextFace = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

class PopupFaceTest : public FormsBench {
 protected:
  // The control that styles the label showing `text`: the nearest one above it that names a face (a list
  // names it for its lines), else the nearest one; null when nothing shows the text.
  gui::CControlContainer* ControlShowing(std::u16string_view text) {
    gui::CControlContainer* nearest = nullptr;
    for (gui::CWidget* w = FindText(text); w; w = w->parent()) {
      gui::CControlContainer* control = w->container() ? w->container()->AsControl() : nullptr;
      if (!control || w->container()->IsKind(gui::CTextLabel::kKind)) continue;
      if (control->FontGuid()) return control;
      if (!nearest) nearest = control;
    }
    return nearest;
  }
  void ExpectFace(const std::vector<std::u16string_view>& texts) {
    for (std::u16string_view text : texts) {
      SCOPED_TRACE(std::string(text.begin(), text.end()));
      gui::CControlContainer* control = ControlShowing(text);
      ASSERT_NE(control, nullptr);
      ASSERT_NE(control->FontGuid(), nullptr);
      EXPECT_EQ(*control->FontGuid(), kTextFace);
    }
  }
};

TEST_F(PopupFaceTest, EveryPopupNamesTheTextFace) {
  struct Case {
    const char* name;
    std::vector<std::u16string_view> texts;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"message box",
       {u"Save Setup Values", u"Save configuration?", u"Ok", u"Cancel"},
       [] {
         frontend::GuiMessageBox({46, 47}, frontend::kBoxOkCancel);
       }},
      {"selection list",
       {u"Select a File System", u"Load Previous Values", u"Ok"},
       [] {
         const uint16_t ids[] = {32, 48};
         uint16_t index = 0;
         (void)frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 2, &index);
       }},
      {"edit box",
       {u"Edit Box", u"Please input..............", u"Cancel"},
       [] {
         char16_t buffer[8] = u"";
         (void)frontend::ShowEditBoxDialog(nullptr, 0, 0, buffer, 7);
       }},
      {"password dialog",
       {u"Create New Password", u"Confirm New Password", u"Ok"},
       [this] {
         const engine::SetupControlRecord* q = Question(u"Administrator Password");
         ASSERT_NE(q, nullptr);
         (void)frontend::ShowPasswordDialog(q->page_index, q->question_id);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->Then([&] {
      ExpectFace(c.texts);
      Shot(std::string("face_") + c.name);
    });
    script->Esc();
    c.open();
    EXPECT_TRUE(script->empty());
  }
}

TEST_F(PopupFaceTest, TheProgressBoxNamesItToo) {
  void* box = nullptr;
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressOpen, u"Flashing", u"Writing", 0, &box), EFI_SUCCESS);
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Flashing", u"Writing", 42, &box),
            EFI_SUCCESS);
  ExpectFace({u"Flashing", u"Writing", u"Progress: 42%"});
  EXPECT_EQ(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box), EFI_SUCCESS);
}

}  // namespace
}  // namespace dialogs_test
