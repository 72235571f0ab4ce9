// The board's own forms and setup data loaded over the dialog fixture: the question controls and the text
// setup screen are tested on them.
#pragma once
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boot/post/hot_keys.h"
#include "boot/post/text_frame.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "frontend/hot_keys.h"
#include "tests/platform/hii_fixture.h"
#include "tests/textui/fixture.h"
#include "textui/controls/numeric_control.h"
#include "textui/dialog_environment.h"
#include "textui/screen/page_tab_bar.h"
#include "textui/screen/screen_app.h"

namespace textui_test {

// Loads the board's form package and setup data into the engine and offers three fixtures, each
// built on the one before. The first drives a single numeric control directly, the second a whole
// screen application through keys, and the third adds a further form set. Set-up runs from
// packages to parsed forms to the variable cache, and tear-down takes away the users of the parsed
// tables before the tables themselves. Tests act through the helpers, then read the drawn text or
// the cached value.
inline constexpr uint32_t kOcSetup = 27;
// Byte offsets within the variable's data; the offset is a signed 16-bit value, so it takes bytes
// 8 and 9.
inline constexpr uint16_t kVoltageMode = 6, kVoltageOffset = 8;
inline constexpr uint16_t kRow = 5, kColumn = 3, kWidth = 64;

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// that.
inline std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QuestionControlTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The steps below depend on each other: the package list must be in the database before the
    // form sets are parsed, and the cache must be loaded before bytes can be put into it.
    std::vector<uint8_t> list = ReadBytes(BOARD_FORMS_HII);
    ASSERT_FALSE(list.empty());
    efi::HiiDatabase* db = engine::Hii().database;
    ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), nullptr,
                                 &board_forms),
              EFI_SUCCESS);
    // Kept in a member, so the bytes last as long as the test does.
    blob = ReadBytes(SETUP_DATA_BLOB);
    ASSERT_EQ(engine::AdoptSetupDataBlob(blob), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    engine::forms::BindQuestionStorage(nullptr);
    ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    // The offset only shows in the voltage mode "Offset"; it starts at -15 mV.
    uint8_t oc[64] = {};
    oc[kVoltageMode] = 2;
    // 0xFFF1 in little-endian order, which is 65521 - 65536 = -15 as a signed 16-bit value.
    oc[kVoltageOffset] = 0xF1, oc[kVoltageOffset + 1] = 0xFF;
    engine::VariableCacheState& c = engine::Ctx().variables;
    // Writes all 64 bytes from offset 0, so every other setting in that range becomes zero.
    ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, kOcSetup, 0, sizeof(oc), oc),
              EFI_SUCCESS);
  }
  void TearDown() override {
    // Runs even when `SetUp` stopped at an assertion or the test never called `Make`, so `control`
    // can still be null here. The control goes before the parse tables that hold its record.
    textui::DestroyObject(&control);
    engine::forms::ReleaseParseTables();
    DialogTest::TearDown();
  }
  // The board's question whose prompt reads `prompt`.
  const engine::SetupControlRecord* Question(std::u16string_view prompt) {
    // Searches pages from 1 up and returns the first match, so with a repeated prompt the earliest
    // page wins.
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      engine::forms::ParsedPage* page = engine::forms::Page(p);
      for (uint32_t i = 0; i < page->record.control_count; i++) {
        const engine::SetupControlRecord* r = page->controls[i];
        auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(r->hii_handle));
        // A token means something only within its own package list, hence the handle from the
        // record. The text is a pool copy, compared before it is freed.
        efi::Char16* text =
            engine::GetHiiString(handle, engine::forms::GetPromptToken(engine::forms::QuestionOpcode(r)));
        bool match = text && std::u16string_view(reinterpret_cast<const char16_t*>(text)) == prompt;
        engine::FreePool(text);
        if (match) return r;
      }
    }
    return nullptr;
  }
  // Creates the control for the question and leaves it placed, focused and drawn, ready for
  // `Press`. A failed assertion returns from this helper only, not from the test that called it.
  void Make(std::u16string_view prompt) {
    const engine::SetupControlRecord* record = Question(prompt);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(textui::CreateObject(textui::NumericControlTable(), &control), EFI_SUCCESS);
    textui::UiObject* o = textui::Obj(control);
    ASSERT_EQ(o->table->SetNotify(o, nullptr, textui::StoreValueChange, &control->cookie.header),
              EFI_SUCCESS);
    ASSERT_EQ(o->table->Initialize(o, record), EFI_SUCCESS);
    ASSERT_EQ(o->table->MoveTo(o, kColumn, kRow), EFI_SUCCESS);
    ASSERT_EQ(o->table->Resize(o, kWidth, 1), EFI_SUCCESS);
    ASSERT_EQ(o->table->SetFocus(o, 1), EFI_SUCCESS);
    ASSERT_EQ(o->table->Draw(o), EFI_SUCCESS);
  }
  // Sends one key straight to the control, without shift state. Printable keys go in `c`; for
  // special keys `c` is 0 and `scan` holds the scan code.
  efi::Status Press(char16_t c, uint16_t scan = 0) {
    textui::InputSource source{};
    source.action.kind = textui::ActionKind::Key;
    source.action.key = {};
    source.action.key.key = {scan, c};
    textui::UiObject* o = textui::Obj(control);
    return o->table->OnAction(o, &source);
  }
  // Drops each status, so a refused key does not stop the ones after it; the outcome is read
  // through `Value` or `Stored`.
  void Type(std::u16string_view keys) {
    for (char16_t c : keys) efi::Ignore(Press(c));
  }
  // Reads the cache, not the screen: -15 straight after `SetUp`. The check is an EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  int16_t Stored() {
    int16_t v = 0;
    EXPECT_EQ(engine::GetCachedVariableBytes(kOcSetup, kVoltageOffset, 2, &v, false), EFI_SUCCESS);
    return v;
  }
  // What is drawn from the value column to the end of the row, which can differ from `Stored`
  // while an edit is under way.
  std::string Value() { return Row(kRow).substr(kColumn + textui::kValueColumnOffset); }

  efi::HiiHandle board_forms = nullptr;
  std::vector<uint8_t> blob;
  textui::NumericControl* control = nullptr;
};

// The screen tests read the text buffer the screen draws into (row by row, as UTF-8).
class SetupScreenTest : public QuestionControlTest {
 protected:
  std::string Line(uint32_t row) const {
    const engine::TextScreenState& t = engine::TextScreen();
    std::string out;
    for (uint32_t c = 0; c < t.columns; c++) {
      // Cells lie row after row in one array, so with 80 columns row 2, column 5 is cell 165.
      char16_t ch = t.active->cells[row * t.columns + c];
      if (ch < 0x80) {
        out.push_back(char(ch));
      } else if (ch < 0x800) {
        out.push_back(char(0xC0 | ch >> 6)), out.push_back(char(0x80 | (ch & 0x3F)));
      } else {
        // Three bytes for the rest, the arrows and frame characters among them: U+25BC becomes E2
        // 96 BC.
        out.push_back(char(0xE0 | ch >> 12)), out.push_back(char(0x80 | (ch >> 6 & 0x3F)));
        out.push_back(char(0x80 | (ch & 0x3F)));
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  // The topmost row that contains the text, or -1.
  int Find(std::string_view text) const {
    for (uint32_t r = 0; r < engine::TextScreen().rows; r++)
      if (Line(r).find(text) != std::string::npos) return int(r);
    return -1;
  }
  // Form ids are unique only within a form set, so the package handle must match too. The search
  // starts at page 1, which leaves 0 free to mean "not found".
  uint32_t PageOf(uint16_t form) {
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++)
      if (engine::forms::Page(p)->record.form_id == form &&
          engine::forms::Page(p)->record.hii_handle == uint64_t(uintptr_t(board_forms)))
        return p;
    return 0;
  }
  // Opens the board's form without history and draws it.
  void Open(uint16_t form) {
    ASSERT_EQ(OpenApp(PageOf(form)), EFI_SUCCESS);
    ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  }
  void Key(uint16_t scan, char16_t c = 0) {
    efi::KeyCodeRecord key{};
    key.key = {scan, c};
    // The status is kept rather than asserted, so a test can check a key that does not return
    // success. The redraw makes `Line` and `Find` show the key's effect.
    last = textui::ScreenAppKey(app, key);
    ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  }
  // Moves the focus down to the control whose row shows `text`.
  void FocusOn(std::string_view text) {
    // The limit ends the search when the control never takes the focus. The row is looked up again
    // on each pass, since a key press may scroll the page.
    for (int i = 0; i < 40; i++) {
      int row = Find(text);
      ASSERT_GE(row, 0) << text;
      // `focused` is negative when nothing has the focus, so it is tested before it serves as an
      // index.
      if (Pane()->focused >= 0 && textui::Obj(Pane()->controls[Pane()->focused]) &&
          reinterpret_cast<textui::UiControl*>(Pane()->controls[Pane()->focused])->row == uint16_t(row))
        return;
      // 0x02 is the UEFI scan code for the down arrow.
      Key(0x02);
    }
    FAIL() << "no focus on " << text;
  }
  void TearDown() override {
    // The screen's controls use the parsed forms, so it closes before the base class releases
    // them.
    textui::CloseScreenApp(&app);
    textui::BindDialogEnvironment({});
    QuestionControlTest::TearDown();
  }
  // Opens `page` on a new screen application (the one open before goes).
  efi::Status OpenApp(uint32_t page) {
    // `app` is about to be overwritten, so the old screen has to go first; on the first call it is
    // null.
    textui::CloseScreenApp(&app);
    return textui::OpenScreenApp(&app, page);
  }
  // Asked for anew on each use, because a key can lead to another page with other controls.
  textui::ControlPane* Pane() const { return textui::CurrentControls(app); }
  void SetUp() override {
    QuestionControlTest::SetUp();
    textui::BindTextFrame(boot::TextFrameServicesForScreen());
    textui::BindSetupHotKeys(frontend::SetupHotKeyTable());
    // The key map's shift-state rule, as the driver binds it.
    textui::DialogEnvironment environment;
    environment.match_shift_state = &boot::MatchShiftState;
    textui::BindDialogEnvironment(environment);
  }
  textui::ScreenApp* app = nullptr;
  efi::Status last = EFI_SUCCESS;
};

// Screen tests over a form set of their own beside the board's: `AddForms` registers it (for `owner`, the
// driver that answers its callbacks), parses every form set again and loads the cache; tear-down closes the
// screen and takes the form set away.
class AddedFormsTest : public SetupScreenTest {
 protected:
  // Parsing again replaces the tables, so records and page numbers obtained before this call must
  // be looked up again.
  void AddForms(const std::vector<uint8_t>& list, efi::Handle owner = nullptr) {
    efi::HiiDatabase* db = engine::Hii().database;
    ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), owner, &added), EFI_SUCCESS);
    engine::forms::ReleaseParseTables();
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  }
  void RemoveForms() {
    // Lets a test take the form set away itself; the call in `TearDown` then does nothing.
    if (!added) return;
    efi::HiiDatabase* db = engine::Hii().database;
    EXPECT_EQ(db->RemovePackageList(db, added), EFI_SUCCESS);
    added = nullptr;
  }
  // The record belongs to the current parse and lasts only until the tables are released.
  const engine::SetupControlRecord* AddedQuestion(uint16_t id) const {
    return engine::forms::FindQuestion(added, id);
  }
  // Opens the page that holds the added question `id` and draws it.
  void OpenAt(uint16_t id) {
    const engine::SetupControlRecord* question = AddedQuestion(id);
    ASSERT_NE(question, nullptr);
    // The record stores a page index while the screen opens by page number, hence the conversion.
    ASSERT_EQ(OpenApp(textui::PageNumberOfIndex(question->page_index)), EFI_SUCCESS);
    ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  }
  void TearDown() override {
    // Goes from user to source: the screen, the parsed tables, the callback state, then the
    // package list. The base tear-down closes the screen and releases the tables once more, by
    // then with `app` already closed.
    textui::CloseScreenApp(&app);
    engine::forms::ReleaseParseTables();
    engine::forms::ResetCallbackState();
    RemoveForms();
    SetupScreenTest::TearDown();
  }
  efi::HiiHandle added = nullptr;
};

}  // namespace textui_test
