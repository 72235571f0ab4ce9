// The password dialog: which rows it asks for, how setup passwords are stored, and each outcome's question.
#include <algorithm>
#include <string>

#include "boot/password/hdd_security.h"
#include "engine/forms/forms.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/password_dialog.h"
#include "gui/controls/entry/edit_box_container.h"
#include "tests/boot/fake_drive.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

constexpr char16_t kAdmin[] = u"Administrator Password";
constexpr char16_t kCurrentRow[] = u"Enter Current Password";

class PasswordTest : public FormsBench {
 protected:
  void SetUp() override { q = Question(kAdmin); }
  std::vector<uint8_t> Stored() {
    uint16_t width = engine::forms::GetControlValueWidth(q);
    std::vector<uint8_t> bytes(width);
    EXPECT_EQ(engine::GetCachedVariableBytes(q->variable_id, engine::forms::GetQuestionOffset(q), width,
                                             bytes.data(), false),
              EFI_SUCCESS);
    return bytes;
  }
  // Whether the question stores `text` (empty: no password at all): the stored bytes are a hash that the
  // text matches, never the text itself.
  bool Holds(std::u16string_view text) {
    std::vector<uint8_t> stored = Stored();
    if (text.empty()) return std::all_of(stored.begin(), stored.end(), [](uint8_t b) { return b == 0; });
    std::u16string typed(text);
    return engine::StoredPasswordMatches(q->variable_id, stored, typed.c_str(), typed.size());
  }
  void Run() { EXPECT_EQ(frontend::ShowPasswordDialog(q->page_index, q->question_id), EFI_SUCCESS); }
  // Types into the fields in order, then Ok.
  void Fill(const std::vector<std::u16string_view>& fields) {
    for (std::u16string_view text : fields) script->Type(text), script->Key(0, u'\t');
    script->Enter();
  }
  void SetPassword(std::u16string_view text) {
    std::vector<uint8_t> bytes(engine::forms::GetControlValueWidth(q), 0);
    std::u16string typed(text);
    ASSERT_TRUE(engine::MakeStoredPassword(q->variable_id, typed.c_str(), typed.size(), bytes));
    ASSERT_EQ(engine::SetCachedVariableBytes(q->variable_id, engine::forms::GetQuestionOffset(q),
                                             uint32_t(bytes.size()), bytes.data()),
              EFI_SUCCESS);
  }
  const engine::SetupControlRecord* q = nullptr;
};

TEST_F(PasswordTest, ANewPasswordIsAskedTwiceAndStoredUpperCased) {
  ASSERT_NE(q, nullptr);
  script->Then([&] {
    EXPECT_FALSE(Shows(kCurrentRow));
    EXPECT_TRUE(Shows(u"Create New Password"));
    EXPECT_TRUE(Shows(u"Confirm New Password"));
  });
  Fill({u"abc", u"abc"});
  Run();
  EXPECT_TRUE(Holds(u"ABC"));
  EXPECT_TRUE(Holds(u"abc"));
  EXPECT_FALSE(Holds(u"ABD"));
  // Neither case of the text appears among the stored bytes.
  std::vector<uint8_t> stored = Stored();
  for (std::string_view plain : {std::string_view("A\0B\0C", 5), std::string_view("a\0b\0c", 5)})
    EXPECT_EQ(std::search(stored.begin(), stored.end(), plain.begin(), plain.end()), stored.end());
  EXPECT_TRUE(frontend::PasswordIsSet(*q));
  EXPECT_TRUE(script->empty());
}

TEST_F(PasswordTest, WithAPasswordSetEachOutcomeAsksItsQuestion) {
  struct Case {
    const char* name;
    std::vector<std::u16string_view> fields;
    const char16_t* question;  // null: none
    bool answer;               // Ok on the question (then the dialog opens again and is cancelled)
    std::u16string_view stored;
  };
  const Case cases[] = {
      {"wrong current", {u"xyz", u"def", u"def"}, u"Invalid Current Password. Retry?", true, u"ABC"},
      {"wrong current, no retry", {u"xyz", u"", u""}, u"Invalid Current Password. Retry?", false, u"ABC"},
      {"clear, declined", {u"abc", u"", u""}, u"Clear Old Password. Continue?", false, u"ABC"},
      {"mismatch", {u"abc", u"def", u"deg"}, u"Invalid Password", true, u"ABC"},
      {"too short", {u"abc", u"de", u"de"}, u"Invalid Password", false, u"ABC"},
      {"current missing", {u"", u"def", u"def"}, u"Invalid Password", false, u"ABC"},
      {"changed", {u"ABC", u"def", u"def"}, nullptr, false, u"DEF"},
      {"cleared", {u"abc", u"", u""}, u"Clear Old Password. Continue?", true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPassword(u"ABC");
    script->Then([&] { EXPECT_TRUE(Shows(kCurrentRow)); });
    for (std::u16string_view text : c.fields) script->Type(text), script->Key(0, u'\t');
    script->Enter();
    if (c.question) {
      script->Then([&] { EXPECT_TRUE(Shows(c.question)); });
      if (c.answer) {
        script->Enter();
      } else {
        script->Key(efi::scan::kRight), script->Enter();
      }
      bool reopens = c.answer != (std::u16string_view(c.question) == u"Clear Old Password. Continue?");
      if (reopens) {
        script->Then([&] { EXPECT_TRUE(Shows(u"Confirm New Password")); });
        script->Esc();
      }
    }
    Run();
    EXPECT_TRUE(script->empty());
    EXPECT_TRUE(Holds(c.stored));
  }
}

// A drive's password question: whether the current one is asked, whether it is right and what is set are
// the drive's answers; the drive record in the variable never holds a typed password.
TEST_F(PasswordTest, ADrivePasswordIsCheckedAndSetByTheDrive) {
  ASSERT_NE(q, nullptr);
  struct DriveGone {
    ~DriveGone() { boot::ResetHddSecurity(); }
  } gone;
  boot_test::FakeDrive drive("USER", "", 1);
  drive.locked = false;
  drive.InstallOn(m);
  ASSERT_EQ(boot::BuildHddSecurityRecords(), 1u);
  boot::RefreshHddSecurityItem();
  // The board's administrator question standing for the drive's master password (any offset but the user
  // password's).
  const_cast<engine::SetupControlRecord*>(q)->variable_id = engine::variable_id::kHddSecurity;
  ASSERT_NE(engine::forms::GetQuestionOffset(q), boot::kHddUserQuestionOffset);

  // No master password yet: only the new one and its confirmation, and the drive takes it.
  script->Then([&] { EXPECT_FALSE(Shows(kCurrentRow)); });
  Fill({u"abc", u"abc"});
  Run();
  EXPECT_EQ(drive.master, "ABC");
  EXPECT_TRUE(Holds(u""));

  struct Case {
    const char* name;
    std::vector<std::u16string_view> fields;
    const char16_t* question;  // answered No; null: none
    std::string master;        // the drive's master password after
  };
  const Case cases[] = {
      {"wrong current", {u"xyz", u"def", u"def"}, u"Invalid Current Password. Retry?", "ABC"},
      {"blank new is no clear request", {u"abc", u"", u""}, u"Invalid Password", "ABC"},
      {"changed", {u"abc", u"def", u"def"}, nullptr, "DEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->Then([&] { EXPECT_TRUE(Shows(kCurrentRow)); });
    Fill(c.fields);
    if (c.question) {
      script->Then([&] { EXPECT_TRUE(Shows(c.question)); });
      script->Key(efi::scan::kRight), script->Enter();
    }
    Run();
    EXPECT_TRUE(script->empty());
    EXPECT_EQ(drive.master, c.master);
    EXPECT_TRUE(Holds(u""));
  }
  // The current password was the drive's to check.
  ASSERT_FALSE(drive.unlocks.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(drive.unlocks.back().data())), "ABC");
}

TEST_F(PasswordTest, ByPointerOkStoresAndCancelKeeps) {
  script->Type(u"abc"), script->Key(0, u'\t'), script->Type(u"abc");
  script->Click(550, 544);  // Ok
  Run();
  EXPECT_TRUE(Holds(u"ABC"));
  script->Type(u"abc"), script->Key(0, u'\t'), script->Type(u"xyz");
  script->Click(686, 544);  // Cancel
  Run();
  EXPECT_TRUE(Holds(u"ABC"));
  EXPECT_TRUE(script->empty());
}

// The masks read in white in a field without the focus and in the accent in the focused one.
TEST_F(PasswordTest, ThreeRowsOverTheScreenAndTheMasksReadInEveryField) {
  constexpr uint32_t kCurrentField = 31, kNewField = 34;
  SetPassword(u"ABC");
  script->Then([&] { Shot("password"); });
  script->Type(u"ab");
  script->Then([&] { Shot("password_typed"); });
  script->Key(0, u'\t');
  script->Type(u"cd");
  script->Then([&] {
    Settle();
    Shot("password_typed_two");
    frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
    ASSERT_NE(dialog, nullptr);
    auto mask_colour = [&](uint32_t id) {
      frontend::GuiItemNode* node = frontend::FindNodeById(dialog->tree(), id);
      auto* box = node ? static_cast<gui::CEditBoxContainer*>(node->container.get()) : nullptr;
      EXPECT_TRUE(box && box->label()->text() == u"**");
      return box ? box->label()->widget()->foreground() : 0u;
    };
    EXPECT_EQ(mask_colour(kCurrentField), 0xFFFFFFFFu);
    EXPECT_EQ(mask_colour(kNewField), 0xFF1CECFEu);
  });
  script->Esc();
  Run();
  EXPECT_TRUE(Holds(u"ABC"));
}

// The list stacks its rows from its own top, each row as high as its field: with or without the current
// password's row, the rows lie in the band one under the other, each caption before its field and the last
// row above the buttons.
TEST_F(PasswordTest, TheRowsStackFromTheListsTopAboveTheButtons) {
  constexpr int32_t kListLeft = 200, kListTop = 350, kRowLeft = kListLeft + 50, kBandBottom = 229 + 350,
                    kButtonTop = 526;
  struct Case {
    bool password_set;
    std::vector<uint32_t> rows;  // control row ids, in order; each holds its caption and field next
  };
  for (const Case& c : {Case{false, {32, 35}}, Case{true, {29, 32, 35}}}) {
    SCOPED_TRACE(c.password_set);
    if (c.password_set) SetPassword(u"ABC");
    script->Then([&] {
      Settle();
      frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
      ASSERT_NE(dialog, nullptr);
      int32_t below = kListTop;
      for (uint32_t id : c.rows) {
        SCOPED_TRACE(id);
        auto bounds = [&](uint32_t node_id) {
          frontend::GuiItemNode* node = frontend::FindNodeById(dialog->tree(), node_id);
          gui::CContainer* container = node ? node->container.get() : nullptr;
          return container ? container->widget()->Bounds() : gui::Rect{};
        };
        gui::Rect row = bounds(id), caption = bounds(id + 1), field = bounds(id + 2);
        EXPECT_EQ(row.left, kRowLeft);
        if (below == kListTop)
          EXPECT_EQ(row.top, kListTop);
        else
          EXPECT_GE(row.top, below);
        EXPECT_GT(field.height(), 0);
        EXPECT_GE(row.height(), field.height());
        EXPECT_TRUE(row.Contains(caption) && row.Contains(field));
        EXPECT_LE(caption.right, field.left);
        EXPECT_LE(field.right, int32_t(kWidth));
        EXPECT_LE(row.bottom, std::min(kButtonTop, kBandBottom));
        below = row.bottom;
      }
    });
    script->Esc();
    Run();
  }
}

}  // namespace
}  // namespace dialogs_test
