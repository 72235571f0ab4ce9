// The popups in a real session, over the advanced-mode frame: a driver's message box through the post
// interface, and the change list, both answered by the keyboard while the session runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/session.h"
#include "gui/controls/display/clock_container.h"
#include "platform/system.h"
#include "platform/uefi/function.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/simple_text.h"
#include "refboard/setup_forms/forms_driver.h"
#include "resources/string_ids.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace dialogs_test {
namespace {

// A pointer that stays where it is.
efi::Status PointerOk(efi::PointerProtocol*) { return EFI_SUCCESS; }
efi::Status PointerSample(efi::PointerProtocol*, void*) { return EFI_SUCCESS; }
efi::Status PointerArea(efi::PointerProtocol*, int32_t, int32_t, uint32_t, uint32_t) { return EFI_SUCCESS; }
efi::Status PointerPosition(efi::PointerProtocol*, int32_t* x, int32_t* y, uint32_t* buttons) {
  *x = 10, *y = 10, *buttons = 0;
  return EFI_SUCCESS;
}
efi::Status PointerMask(efi::PointerProtocol*, uint32_t) { return EFI_SUCCESS; }
efi::Status PointerEvent(efi::PointerProtocol*, efi::PointerEvent* out) {
  *out = efi::PointerEvent::kMove;
  return EFI_SUCCESS;
}
efi::Status PointerMode(efi::PointerProtocol*, efi::PointerCursorMode) { return EFI_SUCCESS; }

efi::PointerProtocol StillPointer() {
  efi::PointerProtocol p{};
  p.Stop = efi::kPublished<&PointerOk>;
  p.Sample = efi::kPublished<&PointerSample>;
  p.SetArea = efi::kPublished<&PointerArea>;
  p.Start = efi::kPublished<&PointerOk>;
  p.Hide = efi::kPublished<&PointerOk>;
  p.ReadPosition = efi::kPublished<&PointerPosition>;
  p.SetInputMask = efi::kPublished<&PointerMask>;
  p.ReadEvent = efi::kPublished<&PointerEvent>;
  p.Release = efi::kPublished<&PointerOk>;
  p.SetCursorMode = efi::kPublished<&PointerMode>;
  return p;
}

efi::Status OriginalMessageBox(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) {
  return EFI_ABORTED;
}

class OverFrameTest : public ::testing::Test {
 protected:
  OverFrameTest() {
    m.Install(nullptr, efi::kPointerProtocolGuid, &pointer);
    post.PostMessageBox = efi::kPublished<&OriginalMessageBox>;
    m.Install(nullptr, efi::kPostInterfaceGuid, &post);
    EXPECT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    host::HiiServices& hii = host::InstallHii(m);
    // The program's own strings, as the driver's start registers them.
    strings = host::ReadBuildFile("generated/strings.hii");
    EXPECT_EQ(hii.database()->NewPackageList(
                  hii.database(), reinterpret_cast<const efi::HiiPackageListHeader*>(strings.data()), nullptr,
                  &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    // The board's forms driver serves its variables through its Config Access, so that a save reaches them.
    forms = host::ReadBuildFile("generated/refboard/board_forms.hii");
    host::Outcome started = m.Run(
        [&] { return board_forms::Start(reinterpret_cast<const efi::HiiPackageListHeader*>(forms.data())); });
    EXPECT_EQ(started.status, EFI_SUCCESS);
    std::filesystem::create_directories("dialogs");
    frontend::ForgetEntryValues();  // a new boot
  }
  ~OverFrameTest() override {
    engine::ResetContext();
    board_forms::Stop();
  }
  host::Outcome Session() {
    return m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  }
  efi::PointerProtocol pointer = StillPointer();
  efi::PostInterface post{};
  std::vector<uint8_t> forms, strings;
  host::Machine m;
};

TEST_F(OverFrameTest, ADriversMessageBoxDuringSetupIsTheGraphicalOne) {
  uint8_t choice = 0xAA;
  efi::Status status = EFI_NOT_STARTED;
  // Every step is scheduled here: the box runs inside the first one, and the others come while it waits.
  m.Schedule(300'000,
             [&] { status = post.PostMessageBox(u"Update", u"Flash the new image now?", 3, &choice); });
  m.Schedule(500'000, [&] {
    EXPECT_TRUE(m.SavePng("dialogs/message_box_over_frame.png"));
    // The frame's header shows through the dimmed backdrop, darker than its own 0x17202A.
    EXPECT_LT(m.Pixel(500, 10).blue, 0x2A);
    EXPECT_GT(m.Pixel(500, 10).blue, 0);
    m.PressKey(0, u'\r');  // Yes
  });
  m.Schedule(700'000, [&] { m.PressKey(efi::scan::kEsc); });  // leaves setup
  host::Outcome outcome = Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(choice, 0);
  // Outside the session the original operation is back.
  EXPECT_EQ(post.PostMessageBox(u"T", u"M", 1, &choice), EFI_ABORTED);
}

TEST_F(OverFrameTest, TheChangeListOverTheFrameAndCancelGoesBackToIt) {
  m.Schedule(300'000, [] { frontend::ShowSaveAndResetDialog(); });
  m.Schedule(500'000, [&] {
    EXPECT_TRUE(m.SavePng("dialogs/save_and_reset_over_frame.png"));
    m.PressKey(efi::scan::kRight);
  });
  m.Schedule(550'000, [&] { m.PressKey(0, u'\r'); });  // Cancel
  m.Schedule(700'000, [&] { m.PressKey(efi::scan::kEsc); });
  host::Outcome outcome = Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
}

// Each popup over the frame, for looking at: opened in turn while the session runs, drawn, and closed.
TEST_F(OverFrameTest, EveryPopupOverTheFrame) {
  struct Popup {
    const char* name;
    std::function<void()> open;
  };
  char16_t buffer[21] = u"";
  const Popup popups[] = {
      {"date_time", [] { frontend::ShowDateTimeDialog(); }},
      {"last_modified", [] { frontend::ShowLastModifiedDialog(); }},
      {"general_help", [] { frontend::ShowGeneralHelp(); }},
      {"edit_box", [&] { efi::Ignore(frontend::ShowEditBoxDialog(nullptr, 0, 0, buffer, 20)); }},
      {"selection_list",
       [] {
         const uint16_t ids[] = {32, 37, 48};
         uint16_t index = 0;
         efi::Ignore(frontend::GuiSelectFromList(nullptr, 120, 0xFFFF, ids, 3, &index));
       }},
  };
  uint64_t at = 300'000;
  for (const Popup& p : popups) {
    m.Schedule(at, p.open);
    m.Schedule(at + 200'000, [this, &p] {
      EXPECT_TRUE(m.SavePng(std::string("dialogs/") + p.name + "_over_frame.png"));
      m.PressKey(efi::scan::kEsc);
    });
    at += 400'000;
  }
  m.Schedule(at, [&] {
    void* box = nullptr;
    efi::Ignore(frontend::GuiProgressBox(frontend::kProgressOpen, u"Update", u"Reading the image", 0, &box));
    efi::Ignore(frontend::GuiProgressBox(frontend::kProgressUpdate, u"Update", u"Writing block 7", 63, &box));
    EXPECT_TRUE(m.SavePng("dialogs/progress_box_over_frame.png"));
    efi::Ignore(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box));
  });
  m.Schedule(at + 200'000, [&] { m.PressKey(efi::scan::kEsc); });  // leaves setup
  host::Outcome outcome = Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
}

// Each language in turn: the frame's start tab, the change list and a message box, saved for looking at.
// The own strings that the change list shows, and the header clock's weekday, come in the session's language.
TEST_F(OverFrameTest, TheMainScreensInEachLanguage) {
  const std::u16string english_days[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
  const std::u16string french_days[] = {u"Dimanche", u"Lundi",    u"Mardi", u"Mercredi",
                                        u"Jeudi",    u"Vendredi", u"Samedi"};
  constexpr uint16_t kSaveAndResetTitle = 43, kErrorTitle = 71, kSaveFailed = uint16_t(StringId::SaveFailed);
  const struct {
    const char* code;
    const char16_t* title;
  } languages[] = {
      {"en-US", u"Save & reset"},        {"fr-FR", u"Enregistrer et redémarrer"},
      {"zh-cht", u"儲存並重新開機"},     {"chs", u"保存并重启"},
      {"ja-JP", u"保存してリセット"},    {"de-DE", u"Speichern & Neustart"},
      {"es-ES", u"Guardar y reiniciar"}, {"ru-RU", u"Сохранить и перезагрузить"},
      {"ko-KR", u"저장 후 재시작"},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    const std::string name = std::string("dialogs/") + language.code;
    engine::SetCurrentLanguage(language.code);
    std::u16string title, weekday;
    m.Schedule(200'000, [&] {
      if (auto* clock = static_cast<gui::CClockContainer*>(frontend::CurrentSession()->frame()->clock()))
        weekday = clock->WeekdayLabel()->text();
      if (efi::Char16* text = engine::GetHiiString(engine::Ctx().startup.own_hii, kSaveAndResetTitle)) {
        title = reinterpret_cast<const char16_t*>(text);
        efi::Ignore(platform::Boot().FreePool(text));
      }
      EXPECT_TRUE(m.SavePng(name + "_main.png"));
    });
    m.Schedule(300'000, [] { frontend::ShowSaveAndResetDialog(); });
    m.Schedule(500'000, [&] {
      EXPECT_TRUE(m.SavePng(name + "_save_and_reset.png"));
      m.PressKey(efi::scan::kRight);
    });
    m.Schedule(550'000, [&] { m.PressKey(0, u'\r'); });  // Cancel
    m.Schedule(700'000, [] {
      efi::Ignore(frontend::GuiMessageBoxIds(kErrorTitle, kSaveFailed, frontend::kBoxOk, nullptr));
    });
    m.Schedule(900'000, [&] {
      EXPECT_TRUE(m.SavePng(name + "_message_box.png"));
      m.PressKey(0, u'\r');
    });
    m.Schedule(1'100'000, [&] { m.PressKey(efi::scan::kEsc); });  // leaves setup
    host::Outcome outcome = Session();
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(title, language.title);
    const std::u16string* days = std::string_view(language.code) == "fr-FR" ? french_days : english_days;
    bool english = std::string_view(language.code) == "en-US";
    bool found = std::find(days, days + std::size(english_days), weekday) != days + std::size(english_days);
    // French shows a French name; every other language but English shows no English one.
    EXPECT_TRUE(english || &days[0] == &french_days[0] ? found : !found && !weekday.empty())
        << weekday.size();
  }
  engine::SetCurrentLanguage("en-US");
}

// The main road's end: a changed value, F10 on the frame, Ok: the settings are saved, the change is in
// "BiosEventLog" and the machine resets.
TEST_F(OverFrameTest, F10ListsTheChangeAndOkSavesRecordsAndResets) {
  // What the driver's wiring gives the engine for this session.
  engine::SaveServices services;
  services.question_width = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetControlValueWidth(&c));
  };
  services.question_offset = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetQuestionOffset(&c));
  };
  services.show_save_and_reset_dialog = &frontend::ShowSaveAndResetDialog;
  engine::BindSaveServices(services);
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, std::vector<uint8_t>{10, 0});
  m.Schedule(200'000, [] {
    uint16_t wait = 4;
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kTimeout, 0, sizeof wait, &wait),
              EFI_SUCCESS);
  });
  m.Schedule(300'000, [&] { m.PressKey(efi::scan::kF10); });
  m.Schedule(500'000, [&] {
    EXPECT_TRUE(m.SavePng("dialogs/f10_over_frame.png"));
    m.PressKey(0, u'\r');  // Ok
  });
  m.Schedule(900'000, [&] { m.PressKey(efi::scan::kEsc); });  // only if the dialog did not end the session
  host::Outcome outcome = Session();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(m.Variable(u"Timeout", efi::kGlobalVariableGuid), (std::vector<uint8_t>{4, 0}));
  std::optional<std::vector<uint8_t>> log = m.Variable(u"BiosEventLog", frontend::kBiosEventLogGuid);
  ASSERT_TRUE(log);
  std::u16string text;
  for (size_t i = 0; i + 1 < log->size(); i += 2) text.push_back(char16_t((*log)[i] | (*log)[i + 1] << 8));
  EXPECT_NE(text.find(u"Setup Key Wait (seconds) [10]->[4]"), std::u16string::npos);
}

// What the session asks of the board's pointer, one word per call.
std::string pointer_calls;
efi::Status Note(const std::string& call) {
  pointer_calls += call + " ";
  return EFI_SUCCESS;
}
efi::Status LogHide(efi::PointerProtocol*) { return Note("hide"); }
efi::Status LogRelease(efi::PointerProtocol*) { return Note("release"); }
efi::Status LogStop(efi::PointerProtocol*) { return Note("stop"); }
efi::Status LogStart(efi::PointerProtocol*) { return Note("start"); }
efi::Status LogMask(efi::PointerProtocol*, uint32_t) { return Note("mask"); }
efi::Status LogMode(efi::PointerProtocol*, efi::PointerCursorMode mode) {
  return Note("mode" + std::to_string(uint32_t(mode)));
}

// The boot menu's boot leaves the pointer to the program that runs and takes it back once it returns; a
// progress box keeps the board from drawing the pointer until it closes.
TEST_F(OverFrameTest, TheBootMenusBootAndAProgressBoxLendThePointerAndTakeItBack) {
  pointer.Hide = efi::kPublished<&LogHide>;
  pointer.Release = efi::kPublished<&LogRelease>;
  pointer.Stop = efi::kPublished<&LogStop>;
  pointer.Start = efi::kPublished<&LogStart>;
  pointer.SetInputMask = efi::kPublished<&LogMask>;
  pointer.SetCursorMode = efi::kPublished<&LogMode>;
  std::vector<uint8_t> path = host::FilePathNode(u"\\alpha.efi");
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  std::vector<uint8_t> option{1, 0, 0, 0, uint8_t(path.size()), 0, 'A', 0, 0, 0};
  option.insert(option.end(), path.begin(), path.end());
  m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, option);
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, std::vector<uint8_t>{1, 0});
  std::string at_boot, after_boot, progress;
  m.RegisterImage(path, [&](efi::Handle, efi::SystemTable*) {
    at_boot = pointer_calls;
    return EFI_SUCCESS;
  });
  m.Schedule(300'000, [&] {
    ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    pointer_calls.clear();
    frontend::ShowBootMenuPopup();
    after_boot = pointer_calls;
  });
  // The menu comes up with nothing focused: Down goes to the list's first line, which boots.
  m.Schedule(450'000, [&] { m.PressKey(efi::scan::kDown); });
  m.Schedule(500'000, [&] { m.PressKey(0, u'\r'); });
  m.Schedule(800'000, [&] {
    pointer_calls.clear();
    void* box = nullptr;
    efi::Ignore(frontend::GuiProgressBox(frontend::kProgressOpen, u"Update", u"Reading", 0, &box));
    progress = pointer_calls + "| ";
    efi::Ignore(frontend::GuiProgressBox(frontend::kProgressClose, nullptr, nullptr, 0, &box));
    progress += pointer_calls;
  });
  m.Schedule(1'000'000, [&] { m.PressKey(efi::scan::kEsc); });  // leaves setup
  host::Outcome outcome = Session();
  boot::ResetBootContext();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  // The boot menu popup hides and stops the pointer for the boot.
  EXPECT_EQ(at_boot, "hide stop ");
  EXPECT_EQ(after_boot, "hide stop mask start ");
  EXPECT_EQ(progress, "mode0 | mode0 mode2 ");
}

}  // namespace
}  // namespace dialogs_test
