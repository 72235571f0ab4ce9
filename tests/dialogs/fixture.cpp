/*
 * Runs dialogs without a user: a script feeds the application's main loop one step at a time, and
 * helpers read the resulting widgets, item tree and pixels. Key presses and checks leave the queue
 * through ReadKey, pointer states through Poll, so steps take effect in the order queued.
 * DialogBench builds the strings, GUI context and dialog geometry that a popup needs. FormsBench
 * adds parsed setup forms and a loaded variable cache, so tests can change a question's value and
 * then save or discard it.
 */
#include "tests/dialogs/fixture.h"

#include <filesystem>

#include "engine/context.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "gui/toolkit/text/text_label.h"
#include "refboard/setup_forms/forms_driver.h"
#include "resources/embedded.h"
#include "tests/host/hii/hii.h"

namespace dialogs_test {
namespace {
// A script that a popup waits on for this many passes without a step has lost its way.
constexpr int kMostIdlePasses = 2000;
}  // namespace

bool Script::ReadKey(gui::KeyRecord& key) {
  if (steps_.empty()) {
    // Two thousand empty reads in a row are tolerated; the next one fails the test and quits the
    // loop, so a popup nobody answers cannot hang the run. Any queued step starts the count again.
    if (++idle_ > kMostIdlePasses) {
      ADD_FAILURE() << "a popup waited for input that the script does not give";
      app_.Quit();
    }
    return false;
  }
  idle_ = 0;
  if (auto* check = std::get_if<Check>(&steps_.front())) {
    // The check is moved out first because pop_front destroys the queue's element. It leaves the
    // queue before it runs, so a check that itself runs passes does not meet itself again.
    Check run = std::move(*check);
    steps_.pop_front();
    run();
    return false;
  }
  auto* record = std::get_if<gui::KeyRecord>(&steps_.front());
  // A pointer step at the front stays there for Poll to take; keys queued behind it wait until
  // then.
  if (!record) return false;
  key = *record;
  steps_.pop_front();
  return true;
}

// Takes only a step that is a pointer state. With a key or a check in front it reports not ready
// and leaves the queue alone, which keeps clicks in order with the keys.
efi::Status Script::Poll(gui::PointerState& state) {
  if (steps_.empty()) return EFI_NOT_READY;
  auto* pointer = std::get_if<gui::PointerState>(&steps_.front());
  if (!pointer) return EFI_NOT_READY;
  state = *pointer;
  steps_.pop_front();
  return EFI_SUCCESS;
}

void Script::Key(uint16_t scan, char16_t character) {
  gui::KeyRecord key;
  key.scan_code = scan, key.character = character;
  steps_.push_back(key);
}

void Script::Type(std::u16string_view text) {
  for (char16_t c : text) Key(0, c);
}

void Script::Esc() { Key(efi::scan::kEsc); }

// Three steps: move to the point, press, release. Each Poll hands out one, so the press and the
// release are seen as separate states.
void Script::Click(int32_t x, int32_t y) {
  gui::PointerState at;
  at.x = x, at.y = y;
  steps_.push_back(at);
  at.left = true;
  steps_.push_back(at);
  at.left = false;
  steps_.push_back(at);
}

DialogBench::DialogBench(uint32_t width, uint32_t height) : display(width, height) {
  // State kept outside the bench is cleared first, since the string package handle registered
  // below is stored in the engine context and a later reset would lose it.
  engine::ResetContext();
  frontend::ForgetEntryValues();
  host::InstallHii(m);
  EXPECT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  strings = host::ReadBuildFile("generated/strings.hii");
  efi::HiiDatabase* db = engine::Hii().database;
  EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<efi::HiiPackageListHeader*>(strings.data()), nullptr,
                               &engine::Ctx().startup.own_hii),
            EFI_SUCCESS);
  context = new gui::CGuiContext(display, clock);
  script = std::make_unique<Script>(context->application());
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  (void)context->fonts().SetEmbedded({font.data, font.size});
  app().SetKeySource(script.get());
  app().SetKeyMapper(&mapper);
  app().SetPointerProvider(script.get());
  context->BuildScreen();
  frontend::SetDialogContext(context.get(), frontend::MakeGeometry(width, height));
  // Lays out and draws the empty screen once before the test's own steps begin.
  app().RunPass(gui::LoopKind::Main);
}

DialogBench::~DialogBench() {
  // Dialogs go while the GUI context still exists, and the application lets go of the script
  // before the context is dropped.
  frontend::ReleaseDialogs();
  frontend::ClearDialogContext();
  app().SetKeySource(nullptr);
  app().SetPointerProvider(nullptr);
  context.Reset();
  engine::ResetContext();
}

void DialogBench::Settle() {
  // Runs passes until the script is used up, at most 2000. The three further passes let the last
  // step's effects, such as a closing dialog, be carried out.
  for (int i = 0; i < kMostIdlePasses && !script->empty(); i++) app().RunPass(gui::LoopKind::Main);
  for (int i = 0; i < 3; i++) app().RunPass(gui::LoopKind::Main);
}

void DialogBench::Shot(const std::string& name) {
  std::filesystem::create_directories("dialogs");
  display.SavePng("dialogs/" + name + ".png");
}

namespace {
// Depth-first search for a label whose whole text matches. A hidden widget ends the search of its
// branch, so text under it does not count as shown.
gui::CWidget* Find(gui::CWidget* w, std::u16string_view text) {
  if (!w->visible()) return nullptr;
  if (w->container() && w->container()->IsKind(gui::CTextLabel::kKind) &&
      static_cast<gui::CTextLabel*>(w->container())->text() == text)
    return w;
  for (auto& child : w->children())
    if (gui::CWidget* found = Find(child.get(), text)) return found;
  return nullptr;
}
}  // namespace

gui::CWidget* DialogBench::FindText(std::u16string_view text) { return Find(context->ContentLayer(), text); }

bool DialogBench::Shows(std::u16string_view text) { return FindText(text) != nullptr; }

const frontend::GuiItemNode* ExpectTableTree(std::span<const TableRow> rows) {
  frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
  EXPECT_NE(dialog, nullptr);
  frontend::GuiItemNode* root = dialog ? dialog->tree() : nullptr;
  if (!root) return nullptr;
  // Comparing the node count as well catches nodes that the table does not list.
  size_t nodes = 0;
  frontend::ForEachNode(root, [&](frontend::GuiItemNode&) { nodes++; });
  EXPECT_EQ(nodes, rows.size());
  for (const TableRow& row : rows) {
    SCOPED_TRACE(row.id);
    frontend::GuiItemNode* node = frontend::FindNodeById(root, row.id);
    EXPECT_NE(node, nullptr);
    // A function that returns a value cannot use ASSERT_NE, so a missing node is recorded and its
    // row skipped.
    if (!node) continue;
    // Parent 0 in a row means the node must have no parent.
    EXPECT_EQ(node->parent(), row.parent ? frontend::FindNodeById(root, row.parent) : nullptr);
    EXPECT_EQ(node->layout, row.layout);
    EXPECT_EQ(node->record ? node->record->item_type : 0xFFFFFFFF, row.item_type);
    EXPECT_EQ(node->set_key, row.set_key);
  }
  return root;
}

void ExpectPlaced(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  SCOPED_TRACE(id);
  frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
  frontend::GuiItemNode* node = dialog ? frontend::FindNodeById(dialog->tree(), id) : nullptr;
  ASSERT_TRUE(node && node->control());
  EXPECT_EQ(node->control()->widget()->Bounds(), gui::Rect::At(x, y, width, height));
}

FormsBench::FormsBench() {
  EXPECT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
  EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  board_forms = host::ReadBuildFile("generated/refboard/board_forms.hii");
  // The board's forms driver: it stores its variables with their defaults and serves them to the save.
  EXPECT_EQ(board_forms::Start(reinterpret_cast<efi::HiiPackageListHeader*>(board_forms.data())),
            EFI_SUCCESS);
  EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  // The setup key wait as the boot flow leaves it.
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, std::vector<uint8_t>{10, 0});
  // The cache is loaded after Timeout is stored, so the question starts at 10 in both cache and
  // storage.
  EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  // What the driver's wiring gives the save and the defaults: where each question's value lies.
  engine::SaveServices services;
  services.question_width = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetControlValueWidth(&c));
  };
  services.question_offset = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetQuestionOffset(&c));
  };
  engine::BindSaveServices(services);
  // Entry values are remembered only now that the cache holds them.
  frontend::RememberEntryValues();
}

// This body runs before the base destructor, so the parse tables are released before the engine
// context is reset.
FormsBench::~FormsBench() {
  frontend::ForgetEntryValues();
  engine::forms::ReleaseParseTables();
  board_forms::Stop();
}

const engine::SetupControlRecord* FormsBench::Question(std::u16string_view prompt) {
  for (uint32_t p = 0; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      const engine::SetupControlRecord* control = page->controls[c];
      // String ids belong to a package list, so the prompt is looked up through the control's own
      // handle. The first match in page order wins.
      if (control && control->opcode &&
          frontend::PackageText(reinterpret_cast<const void*>(control->hii_handle), control->prompt_string) ==
              prompt)
        return control;
    }
  }
  ADD_FAILURE() << "no question with that prompt";
  return nullptr;
}

// Changes the cache only; storage keeps its value until a save. The question's width decides how
// many low bytes are taken: 5 at width 2 is stored as 5, 0.
void FormsBench::SetValue(std::u16string_view prompt, uint64_t value) {
  const engine::SetupControlRecord* q = Question(prompt);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(engine::SetCachedVariableBytes(q->variable_id, engine::forms::GetQuestionOffset(q),
                                           engine::forms::GetControlValueWidth(q), &value),
            EFI_SUCCESS);
}

void FormsBench::SetText(std::u16string_view prompt, std::u16string_view text) {
  const engine::SetupControlRecord* q = Question(prompt);
  ASSERT_NE(q, nullptr);
  // Zero-filled to the full width, so a shorter text leaves nothing of the old one behind.
  std::vector<uint8_t> bytes(engine::forms::GetControlValueWidth(q), 0);
  // Text that does not fit is cut at whole characters: a width of 6 bytes takes three, with no
  // terminator left.
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes.size(); i++) {
    bytes[2 * i] = uint8_t(text[i]);
    bytes[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  EXPECT_EQ(engine::SetCachedVariableBytes(q->variable_id, engine::forms::GetQuestionOffset(q),
                                           uint32_t(bytes.size()), bytes.data()),
            EFI_SUCCESS);
}

}  // namespace dialogs_test
