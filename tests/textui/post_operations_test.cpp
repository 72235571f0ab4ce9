// The post interface's dialog operations, called through the published table as another driver calls them:
// each reaches its text dialog, and another module's post override takes them over when it is present.
#include <cstring>
#include <vector>

#include "boot/context.h"
#include "boot/post/post_interface.h"
#include "boot/post/post_override.h"
#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "tests/textui/fixture.h"
#include "textui/message_dialog.h"
#include "textui/post_dialogs.h"

namespace textui_test {
namespace {

using namespace textui;

class PostOperations : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    boot::RestorePostInterface();
    boot::ForgetPostOverride();
  }
  void TearDown() override {
    boot::ForgetPostOverride();
    DialogTest::TearDown();
  }
  efi::PostInterface& post = *boot::PostInterfaceTable();
};

TEST_F(PostOperations, MessageBoxAnswersWithTheChosenButton) {
  struct Case {
    std::vector<Key> keys;
    uint8_t choice;
  } cases[] = {{{kEnter}, 0}, {{kRight, kEnter}, 1}, {{kEsc}, 1}};
  for (const Case& c : cases) {
    uint8_t choice = 0xEE;
    efi::Status status = EFI_NOT_STARTED;
    bool shown = false;
    RunWithKeys(
        [&] { status = post.PostMessageBox(u"Warning", u"Erase all data now?", kMessageYesNo, &choice); },
        c.keys, [&](size_t i) { shown = shown || (i == 0 && FindRow("Erase all data now?") != -1); });
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(choice, c.choice);
    EXPECT_TRUE(shown);
  }
}

// Over the text POST screen the box is drawn on a graphics screen that comes back as it was.
TEST_F(PostOperations, MessageBoxAtTheTextScreenPutsTheGraphicsBack) {
  boot::SetPostStatus(boot::PostStatus::TextScreen);
  efi::GraphicsOutput* gop = nullptr;
  ASSERT_EQ(platform::Boot().LocateProtocol(&efi::kGraphicsOutputProtocolGuid, nullptr,
                                            reinterpret_cast<void**>(&gop)),
            EFI_SUCCESS);
  efi::BltPixel mark{10, 20, 30, 0};
  ASSERT_EQ(gop->Blt(gop, &mark, efi::BltOperation::VideoFill, 0, 0, 5, 5, 1, 1, 0), EFI_SUCCESS);
  uint8_t choice = 0;
  RunWithKeys(
      [&] {
        efi::Ignore(post.PostMessageBox(u"Note", u"Text", kMessageOk, &choice));
        efi::BltPixel black{0, 0, 0, 0};
        efi::Ignore(gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, 1, 1, 0));
      },
      {kEnter},
      [&](size_t) {
        efi::BltPixel black{0, 0, 0, 0};
        efi::Ignore(gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 5, 5, 1, 1, 0));
      });
  EXPECT_EQ(m.Pixel(5, 5).blue, 10);
  EXPECT_EQ(m.Pixel(5, 5).red, 30);
}

TEST_F(PostOperations, EachDialogOperationReachesItsDialog) {
  // 14: ends on its key; the key comes back.
  DialogKeyEntry f1{kF1.scan, 0, 0}, pressed{};
  uint8_t choice = 0xEE;
  efi::Status status = EFI_NOT_STARTED;
  RunWithKeys(
      [&] {
        status = post.PostMessageBoxEx(u"Title", u"Press F1", nullptr, 0, kMessageNoButtons, nullptr, 0, &f1,
                                       1, &choice, &pressed);
      },
      {Char(u'x'), kF1});
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(pressed.scan_code, kF1.scan);

  // 15: open, update to 100, close.
  void* box = nullptr;
  DialogKeyEntry key{};
  auto progress = [&](uint8_t state, uint64_t percent) {
    return post.PostProgressBox(state, uint64_t(uintptr_t(u"Copying")), uint64_t(uintptr_t(u"files")), 0,
                                percent, uint64_t(uintptr_t(&box)), uint64_t(uintptr_t(&key)), 0);
  };
  RunWithKeys(
      [&] {
        EXPECT_EQ(progress(kProgressOpen, 0), EFI_SUCCESS);
        EXPECT_EQ(progress(kProgressUpdate, 100), EFI_SUCCESS);
        EXPECT_NE(FindRow("100%"), -1);
        EXPECT_EQ(progress(kProgressClose, 0), EFI_SUCCESS);
      },
      {});
  EXPECT_EQ(box, nullptr);

  // 13: refused before the wait has started, then the chosen item.
  std::vector<ListItem> items(3);
  for (uint16_t i = 0; i < 3; i++) items[i].string_id = uint16_t(kFirstItem + i);
  uint16_t selected = 0;
  auto menu = [&] {
    return post.PostPopupMenu(uint64_t(uintptr_t(own_strings)), kMenuTitle, 0,
                              uint64_t(uintptr_t(items.data())), items.size(), uint64_t(uintptr_t(&selected)),
                              0, 0);
  };
  EXPECT_EQ(menu(), EFI_NOT_READY);
  boot::SetPostStatus(boot::PostStatus::Waiting);
  RunWithKeys([&] { status = menu(); }, {kDown, kEnter});
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(selected, 1);

  // 17: one field typed, Enter on the last one writes it back.
  efi::Char16 name[8] = u"";
  EntryRecord entry{kNameLabel, 6, kLetters, 0, {}, name};
  RunWithKeys(
      [&] {
        status = post.PostListPopup(uint64_t(uintptr_t(own_strings)), kFormTitle, uint64_t(uintptr_t(&entry)),
                                    1, 0, 0, 0, 0);
      },
      {Char(u'a'), Char(u'1'), Char(u'b'), kEnter});
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(name)), u"ab");

  // 11: a box that stays until it is closed.
  EXPECT_EQ(
      post.PostInfoBox(uint64_t(uintptr_t(u"Info")), uint64_t(uintptr_t(u"Please wait")), 0, 0, 0, 0, 0, 0),
      EFI_SUCCESS);
  EXPECT_NE(FindRow("Please wait"), -1);
  CloseInfoBoxes();
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

// A stand-in of another module's post override: it counts what it is handed and answers the dialogs.
struct FakeOverride {
  static inline std::vector<uint64_t> handed_ids;
  static inline int hand_overs = 0, message_boxes = 0;
  static inline efi::Status data_answer = EFI_SUCCESS;
  static inline uint8_t* post_status = nullptr;
  static inline size_t ids_before_hand_over = 0;

  static efi::Status MessageBox(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t* choice) {
    message_boxes++;
    *choice = 7;
    return EFI_SUCCESS;
  }
  static void HandOver(efi::Handle, efi::SystemTable*) {
    hand_overs++;
    ids_before_hand_over = handed_ids.size();
  }
  static efi::Status Data(uint64_t id, uint64_t, void*, void* b) {
    handed_ids.push_back(id);
    if (id == 5) post_status = static_cast<uint8_t*>(b);
    return id == 13 ? data_answer : EFI_SUCCESS;
  }
  static efi::PostOverrideInterface Table() {
    efi::PostOverrideInterface t{};
    t.MessageBox = efi::kPublished<&MessageBox>;
    t.HandOver = efi::kPublished<&HandOver>;
    t.HandOverData = efi::kPublished<&Data>;
    return t;
  }
};

TEST_F(PostOperations, AnOverrideGetsTheSharedDataAndTheCall) {
  efi::PostOverrideInterface table = FakeOverride::Table();
  FakeOverride::handed_ids.clear();
  FakeOverride::hand_overs = FakeOverride::message_boxes = 0;
  FakeOverride::data_answer = EFI_SUCCESS;
  m.Install(nullptr, efi::kPostOverrideGuid, &table);
  uint8_t choice = 0;
  EXPECT_EQ(post.PostMessageBox(u"Warning", u"Erase?", kMessageYesNo, &choice), EFI_SUCCESS);
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(FakeOverride::message_boxes, 1);
  EXPECT_EQ(FakeOverride::handed_ids, (std::vector<uint64_t>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13}));
  EXPECT_EQ(FakeOverride::hand_overs, 1);
  EXPECT_EQ(FakeOverride::ids_before_hand_over, 10u) << "the image comes after every piece of data";
  // The post status it was handed is the live one.
  boot::SetPostStatus(boot::PostStatus::Waiting);
  ASSERT_NE(FakeOverride::post_status, nullptr);
  EXPECT_EQ(*FakeOverride::post_status, uint8_t(boot::PostStatus::Waiting));
  EXPECT_EQ(FindRow("Erase?"), -1) << "the module drew it, not the text dialogs";

  // A module that refuses the last hand-over is absent for that call: the text dialog runs.
  FakeOverride::data_answer = EFI_UNSUPPORTED;
  RunWithKeys([&] { efi::Ignore(post.PostMessageBox(u"Warning", u"Erase?", kMessageYesNo, &choice)); },
              {kEnter});
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(FakeOverride::message_boxes, 1);
}

}  // namespace
}  // namespace textui_test
