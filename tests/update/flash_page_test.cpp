// The flash page on a headless 1024 x 768 screen with scripted keys and boxes: the drive and folder lists, a
// signed image chosen with the keys and flashed, the texts of every box on the way, the progress bar, and
// leaving the page.
#include "update/screens/flash_page.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/hii/strings.h"
#include "frontend/program_pictures.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/display/caption_container.h"
#include "platform/uefi/flash_protocol.h"
#include "platform/uefi/simple_text.h"
#include "resources/embedded.h"
#include "tests/host/machine.h"
#include "tests/toolkit/fixture.h"
#include "tests/update/fake_network.h"
#include "tests/update/freed_memory.h"
#include "tests/update/log_capture.h"
#include "tests/update/program_strings.h"
#include "tests/update/signed_image.h"
#include "tests/update/zip_fixture.h"
#include "update/bios_flash.h"
#include "update/flash_session.h"
#include "update/internet_update.h"
#include "update/screens/internet_update_screen.h"
#include "update/screens/network_tables.h"

namespace {

using namespace update::test;

// The front end's boxes, scripted: every box is recorded as "title|text"; questions take the next answer
// (Yes when none is left). A box may also run a check of the screen behind it.
struct ScriptedBoxes {
  static inline std::vector<std::u16string> boxes;
  static inline std::deque<uint8_t> answers;
  static inline std::function<void(const std::u16string&)> on_box;
  static efi::Status MessageBox(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* out) {
    std::u16string record = std::u16string(title) + u"|" + message;
    boxes.push_back(record);
    if (on_box) on_box(record);
    uint8_t answer = frontend::kBoxConfirmed;
    if (type == frontend::kBoxYesNo && !answers.empty()) answer = answers.front(), answers.pop_front();
    if (out) *out = answer;
    return EFI_SUCCESS;
  }
  static efi::Status Progress(uint8_t, const char16_t*, const char16_t*, uint64_t, void**) {
    return EFI_SUCCESS;
  }
  static constexpr update::UpdateDialogServices kServices{&MessageBox, &Progress};
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class FlashPage : public ::testing::Test {
 protected:
  FlashPage() : machine_(host::Options{}) {
    ScriptedBoxes::boxes.clear();
    ScriptedBoxes::answers.clear();
    ScriptedBoxes::on_box = nullptr;
    update::Resident().Forget();
    machine_.RegisterImageFile(
        kDriverPe,
        [this](efi::Handle, efi::SystemTable*) {
          image_driver_ = std::make_unique<board::BoardFlash>(board::FlashSlot::Image, kUnchecked,
                                                              keys_.Public(), &store_);
          machine_.Install(nullptr, efi::kFlashProtocolGuid, image_driver_->protocol());
          return EFI_SUCCESS;
        },
        host::ImageKind::Driver);
    resident_ =
        std::make_unique<board::BoardFlash>(board::FlashSlot::Resident, kRunning, keys_.Public(), &store_);
    machine_.Install(nullptr, efi::kFlashProtocolGuid, resident_->protocol());
    gui_ = new gui::CGuiContext(display_, clock_);
    gui_->SetImageSource(&pictures_);
    gui_->application().SetKeySource(&keys_in_);
    gui_->application().SetKeyMapper(&mapper_);
    gui_->BuildScreen();
    resources::EmbeddedBlob font = resources::EmbeddedFont();
    (void)gui_->fonts().SetEmbedded({font.data, font.size});
  }
  ~FlashPage() override {
    // The boot's one internet update outlives this machine: a connection made on it goes with it.
    (void)machine_.Run([] {
      update::TheInternetUpdate().TearDown();
      return EFI_SUCCESS;
    });
    page_.reset();
    gui_.Reset();
    update::Resident().Forget();
    ScriptedBoxes::on_box = nullptr;
  }

  // The page over the machine's volumes, run as the session runs it.
  host::Outcome RunUtility(update::FlashPageOptions options = {}) {
    return machine_.Run([&] {
      efi::Ignore(update::ScanFileSystems(folder_->volumes));
      page_ = std::make_unique<update::CFlashPage>(*gui_, frontend::ScreenGeometry{}, *folder_, options,
                                                   ScriptedBoxes::kServices);
      return update::RunFlashUtility(*folder_, *page_);
    });
  }
  void Press(uint16_t scan, char16_t character = 0) { keys_in_.Press(scan, character); }
  void Type(std::u16string_view text) {
    for (char16_t c : text) Press(0, c);
  }
  // The settings that the internet update needs are on: its dialog opens without asking.
  void NetworkStackOn() {
    Bytes stack(update::kNetworkStackVarSize, 0);
    stack[0] = 1;
    machine_.SetVariable(u"NetworkStackVar", update::kNetworkStackVarGuid, stack, 7);
    Bytes setup(update::kSetupVariableSize, 0);
    setup[update::kSetupNetworkModeByte] = update::kSetupNetworkModeOn;
    machine_.SetVariable(u"Setup", update::kSetupVariableGuid, setup, 7);
  }
  host::Outcome RunInternetUpdate() {
    return machine_.Run([&] {
      efi::Ignore(update::ScanFileSystems(folder_->volumes));
      page_ = std::make_unique<update::CFlashPage>(*gui_, frontend::ScreenGeometry{}, *folder_,
                                                   update::FlashPageOptions{.internet_update = true},
                                                   ScriptedBoxes::kServices);
      update::StartInternetUpdate(*page_);
      return EFI_SUCCESS;
    });
  }
  void Enter() { Press(0, u'\r'); }
  void SavePng(const char* name) { display_.SavePng(std::string(name) + ".png"); }

  Keys keys_;
  Store store_;
  host::Machine machine_;
  ProgramStrings strings_{machine_};
  std::unique_ptr<board::BoardFlash> resident_, image_driver_;
  gui::test::FakeDisplay display_{frontend::kDesignWidth, frontend::kDesignHeight};
  frontend::CProgramPictures pictures_;
  gui::test::ManualClock clock_;
  gui::test::ScriptedKeys keys_in_{gui::KeyBurst::KeepQueued};
  gui::test::TestKeyMapper mapper_;
  gui::CRefPtr<gui::CGuiContext> gui_;
  std::unique_ptr<update::FlashFolder> folder_ = std::make_unique<update::FlashFolder>();
  std::unique_ptr<update::CFlashPage> page_;
};

// The whole USB road by keys: the file is the second entry of the stick's root; "Do you want to read this
// file?" and the confirmation (with the image's identity) take Yes; the page shows the canonical path and the
// bar, the flash gets the file, and the machine resets after the success box.
TEST_F(FlashPage, SignedImageChosenByKeysFlashesAndResets) {
  Bytes file = SignedImage(keys_);
  host::Volume& stick = machine_.AddVolume({.label = "STICK"});
  stick.WriteFile("\\A-OLD.CAP", Bytes(10, 1));
  stick.WriteFile("\\K770T.CAP", file);
  stick.WriteFile("\\NOTES.TXT", Bytes(5, 1));
  std::u16string path_at_confirm;
  ScriptedBoxes::on_box = [&](const std::u16string& box) {
    if (box.starts_with(u"Do you really")) SavePng("flash_page_confirm");
    if (box.starts_with(u"|Update successfully")) SavePng("flash_page_done");
  };
  Press(efi::scan::kDown);
  Enter();
  host::Outcome outcome = RunUtility();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  ASSERT_EQ(page_->file_count(), 2u);  // the text file is not offered
  std::vector<std::u16string> expected = {u"PimFlash|Do you want to read this file?",
                                          u"Do you really want to update BIOS?|BIOS information:\n  Model: "
                                          u"K770T-LYNXES\n  Ver. 4902\n  Date: 06/01/2020",
                                          u"|Update successfully! System will be reset!"};
  EXPECT_EQ(ScriptedBoxes::boxes, expected);
  EXPECT_EQ(store_.flashed, file);
}

// Refusals keep the page: an empty file, junk and an altered signed image each give their box, nothing is
// flashed, and Esc then asks before it leaves.
TEST_F(FlashPage, BadFilesGiveTheirBoxesAndThePageStays) {
  Bytes altered = SignedImage(keys_);
  altered[altered.size() / 2] ^= 1;
  host::Volume& stick = machine_.AddVolume({.label = "STICK"});
  stick.WriteFile("\\A-EMPTY.CAP", Bytes{});
  stick.WriteFile("\\B-JUNK.CAP", Bytes(4096, 0x5A));
  stick.WriteFile("\\C-ALTERED.CAP", altered);
  Enter();
  Press(efi::scan::kDown);
  Enter();
  Press(efi::scan::kDown);
  Enter();
  Press(efi::scan::kEsc);
  host::Outcome outcome = RunUtility();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  std::vector<std::u16string> expected = {
      u"PimFlash|Do you want to read this file?",   u"PimFlash|Reading failed!",
      u"PimFlash|Do you want to read this file?",   u"PimFlash|Selected file is not a UEFI BIOS!",
      u"PimFlash|Do you want to read this file?",   u"PimFlash|Selected file is not a proper BIOS!",
      u"PimFlash|Do you want to leave Pim Flash 3?"};
  EXPECT_EQ(ScriptedBoxes::boxes, expected);
  EXPECT_TRUE(store_.flashed.empty());
  EXPECT_EQ(image_driver_, nullptr);  // the altered image's driver never ran
}

// The page and its boxes speak the language that the user chose.
TEST_F(FlashPage, TextsFollowTheChosenLanguage) {
  struct Case {
    const char* language;
    std::u16string leave_box;
    const char* picture;
  };
  const Case cases[] = {{"de-DE", u"PimFlash|Möchten Sie Pim Flash 3 verlassen?", "flash_page_de"},
                        {"ja-JP", u"PimFlash|Pim Flash 3 を終了しますか?", "flash_page_ja"}};
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    engine::SetCurrentLanguage(c.language);
    ScriptedBoxes::boxes.clear();
    ScriptedBoxes::on_box = [&](const std::u16string&) { SavePng(c.picture); };
    Press(efi::scan::kEsc);
    EXPECT_EQ(RunUtility().kind, host::Outcome::Kind::Returned);
    ASSERT_EQ(ScriptedBoxes::boxes.size(), 1u);
    EXPECT_EQ(ScriptedBoxes::boxes[0], c.leave_box);
    page_.reset();
  }
}

// The help line tells in every language which keys go between the folder list and the drive list.
TEST_F(FlashPage, HelpLineNamesTheKeysToTheDriveList) {
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  for (const char* language :
       {"en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"}) {
    SCOPED_TRACE(language);
    engine::SetCurrentLanguage(language);
    std::u16string help;
    bool to_drives = false;
    ScriptedBoxes::on_box = [&](const std::u16string&) {
      frontend::GuiItemNode* node = frontend::FindNodeById(page_->tree(), update::flash_row::kHelpKeys);
      auto* caption =
          node && node->control() ? static_cast<gui::CCaptionContainer*>(node->control()) : nullptr;
      if (caption) help = caption->text();
      to_drives = page_->drives_active();
    };
    Press(efi::scan::kLeft);
    Press(efi::scan::kEsc);
    host::Outcome outcome = machine_.Run([&] {
      efi::Ignore(update::ScanFileSystems(folder_->volumes));
      page_ = std::make_unique<update::CFlashPage>(*gui_, frontend::ScreenGeometry{}, *folder_,
                                                   update::FlashPageOptions{}, ScriptedBoxes::kServices);
      return update::RunFlashUtility(*folder_, *page_);
    });
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_NE(help.find(u"[\u2190/\u2192]"), std::u16string::npos) << Narrow(help);
    EXPECT_TRUE(to_drives);
    page_.reset();
  }
}

// The drive list offers every volume; choosing the second lists its root, and folders open and close.
TEST_F(FlashPage, DriveAndFolderNavigation) {
  machine_.AddVolume({.label = "ONE"}).WriteFile("\\ONE.CAP", Bytes(3, 1));
  host::Volume& two = machine_.AddVolume({.label = "TWO"});
  two.WriteFile("\\SUB\\INNER.CAP", Bytes(3, 1));
  std::vector<std::u16string> seen;
  Press(efi::scan::kLeft);  // to the drive list
  Press(efi::scan::kDown);
  Enter();  // fs1:
  ScriptedBoxes::answers = {frontend::kBoxConfirmed};
  Enter();  // into SUB
  Press(efi::scan::kEsc);
  host::Outcome outcome = RunUtility();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(page_->drive_count(), 2u);
  EXPECT_EQ(Narrow(folder_->path), "fs1:\\SUB\\");
  ASSERT_EQ(folder_->listing.count, 2u);  // ".." and the image
  EXPECT_EQ(Narrow(folder_->listing.entries[0].name), "..");
  SavePng("flash_page_folder");
}

}  // namespace

namespace {

// A control of the setup page under the utility.
class KeyCounter final : public gui::CContainer {
 public:
  explicit KeyCounter(gui::CWidget* parent) : CContainer(parent) {}
  bool OnKey(gui::ActionCode) override {
    ++keys;
    return true;
  }
  int keys = 0;
};

// The control that had the focus on the page below hears none of the utility's keys, and has the focus back
// once the utility is left.
TEST_F(FlashPage, TheFocusedControlBelowHearsNoKey) {
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  auto* below = new KeyCounter(gui_->ContentLayer());
  below->widget()->SetSize(100, 30);
  below->widget()->SetEnabled(true);
  gui_->focus().Add(below->widget(), gui::FocusState::Enabled);
  gui_->focus().SetFocus(below->widget());
  Press(efi::scan::kDown);
  Press(efi::scan::kEsc);  // leave, Yes
  EXPECT_EQ(RunUtility().kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(keys_in_.queue.empty());
  page_.reset();
  EXPECT_EQ(below->keys, 0);
  EXPECT_EQ(gui_->focus().current(), below->widget());
}

// The update-method dialog over the page: a method button is pressed when it takes the focus, which arms it,
// and acts on the second press; taking the other one arms that instead. Storage leaves the user on the drive
// list.
TEST_F(FlashPage, MethodDialogActsOnTheSecondPress) {
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  update::FlashPageOptions options{.internet_update = true};
  bool returned = false;
  host::Outcome outcome = machine_.Run([&] {
    efi::Ignore(update::ScanFileSystems(folder_->volumes));
    page_ = std::make_unique<update::CFlashPage>(*gui_, frontend::ScreenGeometry{}, *folder_, options,
                                                 ScriptedBoxes::kServices);
    Press(efi::scan::kRight);  // arms "via Internet"
    Press(efi::scan::kLeft);   // arms storage again
    Enter();                   // and takes it
    update::OfferUpdateMethods(*page_);
    page_->PaintOnly();
    SavePng("flash_page_internet");
    returned = true;
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(returned);
  EXPECT_TRUE(keys_in_.queue.empty());
  EXPECT_TRUE(ScriptedBoxes::boxes.empty());  // storage needs no question
  EXPECT_TRUE(page_->drives_active());
}

// Keys that run a check of the screen when they are read: a step without a key reads as no key.
class ProbedKeys final : public gui::IKeySource {
 public:
  struct Step {
    std::optional<gui::KeyRecord> key;
    std::function<void()> probe;
  };
  bool ReadKey(gui::KeyRecord& key) override {
    if (steps.empty()) return false;
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.probe) step.probe();
    if (!step.key) return false;
    key = *step.key;
    return true;
  }
  gui::KeyBurst burst() const override { return gui::KeyBurst::KeepQueued; }
  std::deque<Step> steps;
};

// What is up of the update dialogs: the newest popup, when its table's root is `root`.
frontend::GuiItemNode* DialogUp(uint32_t root) {
  frontend::CModalDialog* popup = frontend::CModalDialog::Newest();
  return popup && popup->tree() && popup->tree()->id == root ? popup->tree() : nullptr;
}

// The method dialog and the network dialog are popups whose controls hold the focus chain and report to the
// item event handler: the focused button is the dialog's, a click reaches the button itself ("via Internet",
// then Next, on the method dialog; Cancel on the connection page), and of the network dialog's five pages
// only the connection page is on the screen.
TEST_F(FlashPage, TheUpdateDialogsControlsTakeTheKeysAndThePointer) {
  NetworkStackOn();
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  gui::test::ScriptedPointer pointer;
  ProbedKeys keys;
  gui_->application().SetPointerProvider(&pointer);
  gui_->application().SetKeySource(&keys);
  struct Seen {
    gui::CWidget* focused = nullptr;
    gui::CWidget* expected = nullptr;
    gui::IControlOwner* owner = nullptr;
  } method, network;
  int hidden_pages = 0;
  auto look = [&](Seen& seen, frontend::GuiItemNode* tree, uint32_t focus_row) {
    frontend::GuiItemNode* node = frontend::FindNodeById(tree, focus_row);
    gui::CControlContainer* control = node ? node->control() : nullptr;
    seen.focused = gui_->focus().current();
    seen.expected = control ? control->widget() : nullptr;
    seen.owner = control ? control->owner() : nullptr;
  };
  // Next of the method dialog and Cancel of the connection page share their place on the band.
  constexpr int32_t kButtonX = 256 + 380 + 65, kButtonY = 229 + 300 + 17;
  constexpr int32_t kInternetX = 256 + 340 + 75, kInternetY = 229 + 118 + 10 + 42;
  std::function<void()> on_network = [&] {
    frontend::GuiItemNode* tree = DialogUp(update::network_row::kRoot);
    if (!tree) return keys.steps.push_back({std::nullopt, on_network});
    look(network, tree, update::network_row::kDhcp);
    // Only the page shown is on the screen.
    for (uint32_t page : {update::network_row::kPppoePage, update::network_row::kFixedPage,
                          update::network_row::kLatestPage, update::network_row::kResultPage})
      if (frontend::GuiItemNode* node = frontend::FindNodeById(tree, page); node && node->control())
        hidden_pages += node->control()->widget()->visible() ? 0 : 1;
    pointer.Left(kButtonX, kButtonY);
    pointer.Move(kButtonX, kButtonY);
  };
  keys.steps.push_back({std::nullopt, [&] {
                          frontend::GuiItemNode* tree = DialogUp(update::flash_row::kMethodRoot);
                          ASSERT_NE(tree, nullptr);
                          look(method, tree, update::flash_row::kStorageMethod);
                          // The internet method, clicked: it takes the focus and so is armed; Next takes it.
                          pointer.Left(kInternetX, kInternetY);
                          pointer.Move(kInternetX, kInternetY);
                          pointer.Left(kButtonX, kButtonY);
                          pointer.Move(kButtonX, kButtonY);
                          keys.steps.push_back({std::nullopt, on_network});
                        }});
  test_log::Clear();
  host::Outcome outcome = machine_.Run([&] {
    efi::Ignore(update::ScanFileSystems(folder_->volumes));
    page_ = std::make_unique<update::CFlashPage>(*gui_, frontend::ScreenGeometry{}, *folder_,
                                                 update::FlashPageOptions{.internet_update = true},
                                                 ScriptedBoxes::kServices);
    update::OfferUpdateMethods(*page_);
    return EFI_SUCCESS;
  });
  gui_->application().SetPointerProvider(nullptr);
  gui_->application().SetKeySource(&keys_in_);
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  for (const Seen* seen : {&method, &network}) {
    ASSERT_NE(seen->expected, nullptr);
    EXPECT_EQ(seen->focused, seen->expected);
    EXPECT_EQ(seen->owner, &frontend::CurrentItemEvents());
  }
  EXPECT_EQ(hidden_pages, 4);
  const std::string& log = test_log::Text();
  EXPECT_NE(log.find("dialog \"Pim Flash 3 Update\" answered 1"), std::string::npos) << log;
  EXPECT_NE(log.find("dialog \"Network Connection\" answered 4"), std::string::npos) << log;
  EXPECT_TRUE(ScriptedBoxes::boxes.empty());
}

}  // namespace

namespace {

std::string HttpReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The internet road by DHCP through the dialogs: once the download is done its note goes, so the image's
// question (and after it the flash's progress bar) stands on the flash page and not under the note's band.
// The question is declined: a flash would end in a reset, which abandons the dialogs' frames.
TEST_F(FlashPage, NetworkRoadAsksOnThePageWithTheNoteGone) {
  NetworkStackOn();
  efi::Handle nic = machine_.AddDevice(host::DevicePathOf({host::PciNode(0, 3)}));
  machine_.Add<fake_network::DhcpCard>(machine_, fake_network::DhcpCard::End::kBound, nic);
  machine_.Add<fake_network::UdpCard>(machine_, fake_network::UdpCard::Resolver::kAnswers, nic);
  Bytes image = SignedImage(keys_);
  Bytes zip = MakeZip({.name = "K770T-LYNXES-4902.CAP", .content = image});
  std::string index = "<version> 4902\r\n<release-date> 06/01/2020\r\n<path> \\b\\4902.zip\r\n";
  using Answer = fake_network::TcpCard::Answer;
  machine_.Add<fake_network::TcpCard>(
      machine_,
      std::vector<std::vector<Answer>>{
          {Answer{HttpReply(index)}, Answer{HttpReply({zip.begin(), zip.end()})}}},
      nic);
  machine_.AddVolume({.label = "STICK"});
  // A point of the flash page that the note's band covers, away from every widget of the page.
  constexpr int32_t kProbeX = 20, kProbeY = 400;
  constexpr uint32_t kNoteBand = 0xFF2B2C2D;
  uint32_t behind_question = kNoteBand;
  ScriptedBoxes::on_box = [&](const std::u16string& box) {
    if (box.starts_with(u"Do you really want to update BIOS?"))
      behind_question = display_.Pixel(kProbeX, kProbeY);
  };
  ScriptedBoxes::answers = {frontend::kBoxDeclined};
  Enter();  // DHCP armed
  Enter();  // and taken
  Enter();  // OK on the latest file's note
  host::Outcome outcome = RunInternetUpdate();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_FALSE(ScriptedBoxes::boxes.empty());
  EXPECT_EQ(Narrow(ScriptedBoxes::boxes.back()).substr(0, 34), "Do you really want to update BIOS?");
  EXPECT_TRUE(store_.flashed.empty());
  EXPECT_NE(behind_question, kNoteBand);
  SavePng("flash_page_network_question");
}

// The PPPoE login page: a password typed, then Back; no memory that the page gave up still holds any of it
// (the box's text grows as it is typed, and each move of it would leave a copy).
// A password committed on the login page reaches the dialog's values without a copy left in freed memory.
TEST(NetworkTexts, ACommittedPasswordLeavesNoCopyInFreedMemory) {
  namespace it = frontend::item_type;
  constexpr uint32_t kCommitted = 9;
  frontend::CItemEventHandler handler;
  frontend::GuiItemNode root;
  root.record = std::make_unique<frontend::GuiItemRecord>();
  auto child = std::make_unique<frontend::GuiItemNode>();
  child->record = std::make_unique<frontend::GuiItemRecord>();
  child->record->item_type = it::kNetworkTextToo;
  child->record->payload = std::make_unique<frontend::StaticItemPayload>();
  frontend::GuiItemRecord* item = child->record.get();
  frontend::AppendChildNode(root, std::move(child));
  handler.RegisterTree(&root);
  frontend::DialogValues& values = frontend::CurrentDialogValues();
  values.network_text_max[1] = 64;
  const std::u16string password = u"Qz7Vk9mLp2Xw4Rt8Ny6Hb3Jd5Sc1Fg0";
  const std::u16string kept = password.substr(0, 6);
  WatchFreedMemory({reinterpret_cast<const uint8_t*>(kept.data()), kept.size() * sizeof(char16_t)});
  handler.OnControlEvent(frontend::OwnerValueOf(*item), kCommitted, password.c_str());
  size_t copies = StopWatchingFreedMemory();
  EXPECT_EQ(values.network_text[1], password);
  EXPECT_EQ(copies, 0u);
  values.network_text[1].clear();
}

TEST_F(FlashPage, ThePppoePasswordLeavesNoCopyInFreedMemory) {
  NetworkStackOn();
  const std::u16string password = u"Qz7Vk9mLp2Xw4Rt8Ny6Hb3";
  const std::u16string kept = password.substr(0, 6);
  Press(efi::scan::kRight);  // PPPoE
  Enter();                   // armed
  Enter();                   // and taken: the login page
  Type(u"user");
  Press(0, u'\t');  // to the password
  Type(password);
  Press(0, u'\t');  // to Back
  Enter();
  Press(efi::scan::kEsc);  // the connection page is left
  update::test::WatchFreedMemory(
      {reinterpret_cast<const uint8_t*>(kept.data()), kept.size() * sizeof(char16_t)});
  host::Outcome outcome = RunInternetUpdate();
  page_.reset();
  size_t copies = update::test::StopWatchingFreedMemory();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(copies, 0u);
}

// The login page is filled while the dialog is down (its values shown again) and then comes up held over
// the flash page: its own boxes still take the focus and the keys typed.
TEST_F(FlashPage, TheLoginPageFilledWhileDownTakesTheKeysTyped) {
  NetworkStackOn();
  Press(efi::scan::kRight);  // PPPoE
  Enter();                   // armed
  Enter();                   // and taken: the login page
  Type(u"user");
  Press(0, u'\t');  // to the password
  Type(u"pw");
  Press(efi::scan::kEsc);  // the login page is left
  Press(efi::scan::kEsc);  // and the connection page
  test_log::Clear();
  host::Outcome outcome = RunInternetUpdate();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  const std::string& log = test_log::Text();
  EXPECT_NE(log.find("dialog \"PPPoE\" field 0 \"user\""), std::string::npos) << log;
  EXPECT_NE(log.find("dialog \"PPPoE\" field 1 holds 2 characters"), std::string::npos) << log;
}

}  // namespace

namespace {

// The page's controls hold the focus chain while a file is chosen and report to the item event handler: the
// folder list has the keys, and a click on Exit reaches the button itself.
TEST_F(FlashPage, ItsControlsTakeTheKeysAndThePointer) {
  using namespace update::flash_row;
  machine_.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(3, 1));
  gui::test::ScriptedPointer pointer;
  gui_->application().SetPointerProvider(&pointer);
  gui::CWidget* focused = nullptr;
  gui::IControlOwner* list_owner = nullptr;
  gui::CWidget* list = nullptr;
  ScriptedBoxes::answers = {frontend::kBoxDeclined};
  ScriptedBoxes::on_box = [&](const std::u16string& box) {
    if (!box.starts_with(u"PimFlash|Do you want to read")) return;
    focused = gui_->focus().current();
    frontend::GuiItemNode* node = frontend::FindNodeById(page_->tree(), kFolderList);
    list = node && node->control() ? node->control()->widget() : nullptr;
    list_owner = node && node->control() ? node->control()->owner() : nullptr;
    // Exit, clicked: pressed and let go over its middle.
    pointer.Left(945, 731);
    pointer.Move(945, 731);
  };
  Enter();  // the file: declined
  host::Outcome outcome = RunUtility();
  gui_->application().SetPointerProvider(nullptr);
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(focused, list);
  EXPECT_EQ(list_owner, &frontend::CurrentItemEvents());
  std::vector<std::u16string> expected = {u"PimFlash|Do you want to read this file?",
                                          u"PimFlash|Do you want to leave Pim Flash 3?"};
  EXPECT_EQ(ScriptedBoxes::boxes, expected);
}

}  // namespace
