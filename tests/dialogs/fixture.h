// The popups' bench: a host machine with the program's own strings, a headless 1024 x 768 toolkit session
// that the popups draw on, and one script of keys, pointer states and checks that the popups' own loops
// consume, a step per pass.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <variant>

#include "engine/data/setup_data.h"
#include "frontend/key_map.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"
#include "tests/host/machine.h"
#include "tests/toolkit/fixture.h"

namespace dialogs_test {

class Script : public gui::IKeySource, public gui::IPointerProvider {
 public:
  using Check = std::function<void()>;
  explicit Script(gui::CGuiApplication& app) : app_(app) {}
  bool ReadKey(gui::KeyRecord& key) override;
  gui::KeyBurst burst() const override { return gui::KeyBurst::KeepQueued; }
  efi::Status Poll(gui::PointerState& state) override;

  void Key(uint16_t scan, char16_t character = 0);
  void Type(std::u16string_view text);
  void Enter() { Key(0, u'\r'); }
  void Esc();
  // A press and release at a design point.
  void Click(int32_t x, int32_t y);
  // Runs at its turn, inside whatever loop is running then.
  void Then(Check check) { steps_.push_back(std::move(check)); }
  bool empty() const { return steps_.empty(); }

 private:
  using Step = std::variant<gui::KeyRecord, gui::PointerState, Check>;
  gui::CGuiApplication& app_;
  std::deque<Step> steps_;
  int idle_ = 0;
};

class DialogBench : public ::testing::Test {
 protected:
  static constexpr uint32_t kWidth = 1024, kHeight = 768;
  DialogBench() : DialogBench(kWidth, kHeight) {}
  DialogBench(uint32_t width, uint32_t height);
  ~DialogBench() override;
  gui::CGuiApplication& app() { return context->application(); }
  // Runs main-loop passes until the script is used up.
  void Settle();
  // Saves the screen under the build folder's dialogs/ for looking at.
  void Shot(const std::string& name);
  // True when a widget with this text is on screen (a caption, a button or a list line).
  bool Shows(std::u16string_view text);
  gui::CWidget* FindText(std::u16string_view text);

  host::Machine m;
  gui::test::FakeDisplay display;
  gui::test::ManualClock clock;
  frontend::CFrontEndKeyMapper mapper;
  gui::CRefPtr<gui::CGuiContext> context;
  std::unique_ptr<Script> script;
  std::vector<uint8_t> strings;
};

// A row of a popup's table as the tree of the open popup must hold it.
struct TableRow {
  uint32_t id, parent;
  frontend::LayoutType layout;
  uint32_t item_type, set_key;
};
// The newest popup built from a table holds exactly these rows, each under its parent; returns its root.
const frontend::GuiItemNode* ExpectTableTree(std::span<const TableRow> rows);
// The control of row `id` of the newest popup lies at this design box (on a 1024 x 768 bench).
void ExpectPlaced(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// The bench with the board's forms parsed and their values in the cache, as a session has them.
class FormsBench : public DialogBench {
 protected:
  FormsBench();
  ~FormsBench() override;
  // The question of the board's forms with this prompt; fails the test when there is none.
  const engine::SetupControlRecord* Question(std::u16string_view prompt);
  void SetValue(std::u16string_view prompt, uint64_t value);
  void SetText(std::u16string_view prompt, std::u16string_view text);
  std::vector<uint8_t> board_forms;
};

}  // namespace dialogs_test
