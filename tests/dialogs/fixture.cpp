#include "tests/dialogs/fixture.h"

#include <filesystem>

#include "engine/context.h"
#include "engine/hii/strings.h"
#include "gui/toolkit/text/text_label.h"
#include "resources/embedded.h"
#include "tests/host/hii/hii.h"

namespace dialogs_test {
namespace {
// A script that a popup waits on for this many passes without a step has lost its way.
constexpr int kMostIdlePasses = 2000;
}  // namespace

bool Script::ReadKey(gui::KeyRecord& key) {
  if (steps_.empty()) {
    if (++idle_ > kMostIdlePasses) {
      ADD_FAILURE() << "a popup waited for input that the script does not give";
      app_.Quit();
    }
    return false;
  }
  idle_ = 0;
  if (auto* check = std::get_if<Check>(&steps_.front())) {
    Check run = std::move(*check);
    steps_.pop_front();
    run();
    return false;
  }
  auto* record = std::get_if<gui::KeyRecord>(&steps_.front());
  if (!record) return false;
  key = *record;
  steps_.pop_front();
  return true;
}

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

void Script::Click(int32_t x, int32_t y) {
  gui::PointerState at;
  at.x = x, at.y = y;
  steps_.push_back(at);
  at.left = true;
  steps_.push_back(at);
  at.left = false;
  steps_.push_back(at);
}

DialogBench::DialogBench() {
  engine::ResetContext();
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
  frontend::SetDialogContext(context.get(), frontend::MakeGeometry(kWidth, kHeight));
  app().RunPass(gui::LoopKind::Main);
}

DialogBench::~DialogBench() {
  frontend::ClearDialogContext();
  app().SetKeySource(nullptr);
  app().SetPointerProvider(nullptr);
  context.Reset();
  engine::ResetContext();
}

void DialogBench::Settle() {
  for (int i = 0; i < kMostIdlePasses && !script->empty(); i++) app().RunPass(gui::LoopKind::Main);
  for (int i = 0; i < 3; i++) app().RunPass(gui::LoopKind::Main);
}

void DialogBench::Shot(const std::string& name) {
  std::filesystem::create_directories("dialogs");
  display.SavePng("dialogs/" + name + ".png");
}

namespace {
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

}  // namespace dialogs_test
