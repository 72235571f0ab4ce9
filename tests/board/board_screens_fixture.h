// The board's screens in the toolkit's headless session at 1024 x 768: the program's own strings, the host's
// Open Sans, scripted keys and pointer, and the board's variables and monitor chip as the board tests keep
// them. Tests without the font are skipped.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/hii/strings.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/hardware_info.h"
#include "frontend/program_pictures.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_tree.h"
#include "gui/toolkit/text/text_layout.h"
#include "refboard/common/modules.h"
#include "tests/board/board_fixture.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"
#include "tests/toolkit/fixture.h"

namespace board_test {

class BoardScreens : public board_test::BoardTest {
 protected:
  void SetUp() override {
    font_ = BoardTestFont();
    if (font_.empty()) GTEST_SKIP() << "no test font";
    Cached(u"Setup", 451);
    InstallBoardSetup();
    auto& ventra = Cached(u"Ventra", frontend::board::ventra::kSize);
    ventra[frontend::board::ventra::kMode] =
        ventra[frontend::board::ventra::kFanStride + frontend::board::ventra::kMode] =
            frontend::board::ventra::kMode0Template;
    Cached(u"VentraConfig", frontend::board::kVentraConfigSize);
    frontend::board::ResetHardwareInfo();
    // The processor's brand string, 16 bytes per leaf.
    const char brand[48] = "AMD Ryzen 7 2700X Eight-Core Processor";
    for (uint32_t leaf = 0; leaf < 3; leaf++) {
      uint32_t w[4];
      std::memcpy(w, brand + 16 * leaf, 16);
      m.hardware().cpuid[{0x80000002 + leaf, 0}] = {w[0], w[1], w[2], w[3]};
    }
    if (with_monitor_) {
      ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS);
    }
    // The program's own texts, as the driver's start-up registers them.
    engine::ResetContext();
    host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    strings_ = host::ReadBuildFile("generated/strings.hii");
    efi::HiiDatabase* db = engine::Hii().database;
    ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<efi::HiiPackageListHeader*>(strings_.data()), nullptr,
                                 &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    context_ = new gui::CGuiContext(display_, clock_);
    context_->SetImageSource(&pictures_);
    ASSERT_TRUE(context_->fonts().SetEmbedded(font_));
    context_->application().SetKeySource(&keys_);
    context_->application().SetKeyMapper(&mapper_);
    context_->application().SetPointerProvider(&pointer_);
    context_->BuildScreen();
    screens_ = std::make_unique<frontend::CBoardScreens>(*context_, frontend::MakeGeometry(1024, 768),
                                                         nullptr, nullptr);
    // F12's drive choice and its messages are the front end's popups.
    frontend::SetDialogContext(context_.get(), frontend::MakeGeometry(1024, 768));
    view_ = &screens_->one_page_view();
  }
  void TearDown() override {
    frontend::ClearDialogContext();
    screens_.reset();
    if (context_) {
      context_->application().SetKeySource(nullptr), context_->application().SetKeyMapper(nullptr);
      context_->application().SetPointerProvider(nullptr);
    }
    context_.Reset();
    engine::ResetContext();  // the string services die with this machine
  }
  void Passes(int n) {
    for (int i = 0; i < n; i++) context_->application().RunPass(gui::LoopKind::Main);
  }
  // One refresh step later.
  void Step() {
    for (uint32_t tick = 0; tick < frontend::COnePageView::kStepTicks; tick++) {
      clock_.now += gui::kTimerTickMs;
      Passes(1);
    }
  }
  // The first row of the view whose control shows `text` (its own string, colour escapes left out), in the
  // tree's order; SIZE_MAX when none does.
  size_t Find(const std::u16string& text) {
    size_t index = 0, found = SIZE_MAX;
    frontend::ForEachNode(view_->tree(), [&](frontend::GuiItemNode& node) {
      if (found == SIZE_MAX && node.value_type && node.container.get() && node.record &&
          node.record->payload && node.record->payload->string_id != frontend::StaticItemPayload::kNoString &&
          gui::StripColourEscapes(frontend::ProgramString(node.record->payload->string_id)).plain == text)
        found = index;
      index++;
    });
    return found;
  }

  bool with_monitor_ = true;
  std::vector<uint8_t> font_, strings_;
  gui::test::FakeDisplay display_{1024, 768};
  gui::test::ManualClock clock_;
  gui::test::ScriptedKeys keys_{gui::KeyBurst::KeepQueued};  // F12 and the drive choice's Enter in one go
  gui::test::TestKeyMapper mapper_;
  gui::test::ScriptedPointer pointer_;
  frontend::CProgramPictures pictures_;
  gui::CRefPtr<gui::CGuiContext> context_;
  std::unique_ptr<frontend::CBoardScreens> screens_;
  frontend::COnePageView* view_ = nullptr;
};

}  // namespace board_test
