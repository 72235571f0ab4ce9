// The on-screen keyboard: the board's module behind its protocol and the bridge that gives it a window, a
// drawing surface and a filtered pointer. A click on a key ends up in the console input.
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/uefi/simple_text.h"
#include "refboard/common/modules.h"
#include "tests/controls/controls_fixture.h"
#include "tests/host/machine.h"

namespace gui::test {
namespace {

// The real pointer as the board's pointer protocol reports it.
struct FakePointer {
  static inline int32_t x = 0, y = 0;
  static inline efi::PointerEvent event = efi::PointerEvent::kMove;
  static efi::Status ReadPosition(efi::PointerProtocol*, int32_t* px, int32_t* py, uint32_t* buttons) {
    *px = x, *py = y, *buttons = event == efi::PointerEvent::kLeftHeld;
    return EFI_SUCCESS;
  }
  static efi::Status ReadEvent(efi::PointerProtocol*, efi::PointerEvent* e) {
    *e = event;
    return EFI_SUCCESS;
  }
  static efi::Status Sample(efi::PointerProtocol*, void*) { return EFI_SUCCESS; }
};

constexpr int32_t kKeyboardX = 100, kKeyboardY = 80;
// The digit layout: three columns of 40 pixels, rows 34 apart, 4 pixels in.
constexpr int32_t kCell = 40, kRowPitch = 34, kGap = 4;

class SoftKeyboardTest : public ControlsSession {
 protected:
  SoftKeyboardTest() : machine(host::Options{}), bridge(*context) {
    pointer_table.ReadPosition = efi::kPublished<&FakePointer::ReadPosition>;
    pointer_table.ReadEvent = efi::kPublished<&FakePointer::ReadEvent>;
    pointer_table.Sample = efi::kPublished<&FakePointer::Sample>;
    machine.Install(nullptr, efi::kPointerProtocolGuid, &pointer_table);
    EXPECT_EQ(board::StartSoftKeyboard(machine.driver_image(), machine.table()), EFI_SUCCESS);
    FakePointer::event = efi::PointerEvent::kMove;
  }
  ~SoftKeyboardTest() override { bridge.Teardown(); }
  efi::SoftKeyboardProtocol* Keyboard() { return bridge.protocol(); }
  void Place() { efi::Ignore(Keyboard()->SetPosition(Keyboard(), 0, kKeyboardY, kKeyboardX)); }
  // The centre of a key of the digit layout, on the screen.
  static std::pair<int32_t, int32_t> KeyAt(int32_t column, int32_t row) {
    return {kKeyboardX + kGap + column * kCell + 10, kKeyboardY + kGap + row * kRowPitch + 10};
  }
  // One pass of the pointer poll: the pointer at (x, y), the button held or not.
  void Poll(int32_t x, int32_t y, bool held) {
    FakePointer::x = x, FakePointer::y = y;
    FakePointer::event = held ? efi::PointerEvent::kLeftHeld : efi::PointerEvent::kMove;
    bridge.HitTest(x, y);
  }
  std::u16string ConsoleKeys() {
    std::u16string typed;
    efi::SimpleTextInput* in = machine.table()->con_in;
    efi::InputKey key{};
    while (!efi::IsError(in->ReadKeyStroke(in, &key))) typed.push_back(key.unicode_char);
    return typed;
  }
  uint32_t PixelAt(int32_t x, int32_t y) {
    return bridge
        .pixels()[size_t(y - kKeyboardY) * size_t(bridge.KeyboardBox().width) + size_t(x - kKeyboardX)];
  }

  // A digit box at (10, 10), clicked so that it brings up the keyboard.
  CEditBoxContainer* ClickedDigitBox() {
    auto* box = new CEditBoxContainer(content());
    box->widget()->SetPosition(10, 10);
    box->widget()->SetSize(80, 24);
    box->SetConstraints(Range(10, 100, 0, DisplayFlag::Unsigned));
    box->SetValueType(ValueType::U8);
    box->ApplyAttributes({});
    box->SetValue(Le(50, 1));
    Bind(box);
    owner.data = RecordingOwner::Data::Number;
    SetSoftKeyboard(&bridge);
    EXPECT_EQ(bridge.Ensure(), EFI_SUCCESS);
    Place();
    pointer.Move(30, 20), pointer.Left(30, 20), pointer.Move(30, 20);
    Settle();
    return box;
  }

  host::Machine machine;
  efi::PointerProtocol pointer_table{};
  CSoftKeyboardBridge bridge;
};

TEST_F(SoftKeyboardTest, AClickedDigitBoxGetsTheDigitsInAnOrangeFrame) {
  ClickedDigitBox();
  ASSERT_TRUE(bridge.visible());
  EXPECT_TRUE(bridge.autoShown());
  CSoftKeyboardBridge::Box k = bridge.KeyboardBox();
  EXPECT_EQ(k.width, 3 * kCell + kGap);  // the digit layout
  CWidget* frame = bridge.window()->widget();
  EXPECT_TRUE(frame->visible());
  EXPECT_EQ(frame->background(), CSoftKeyboardContainer::kFrameColour);
  // The window stands around the keyboard's picture: its title bar a fifth of the keyboard's height.
  EXPECT_EQ(bridge.window()->titleHeight(), k.height / 5);
  EXPECT_EQ(frame->left(), kKeyboardX - CSoftKeyboardContainer::kImageInset);
  EXPECT_EQ(frame->top(), kKeyboardY - k.height / 5);
  // For looking at: the keyboard over the page (soft_keyboard.png in the working folder).
  Passes(2);
  display.SavePng("soft_keyboard.png");

  // Pressing 7 lights the key (a partial paint) and releasing on it types 7 on the console.
  auto [x, y] = KeyAt(0, 2);
  Poll(x, y, true);
  EXPECT_EQ(PixelAt(x, y), 0xFFF2B700u);
  Poll(x, y, false);
  EXPECT_NE(PixelAt(x, y), 0xFFF2B700u);
  EXPECT_EQ(ConsoleKeys(), u"7");
  // A press that leaves the key types nothing.
  Poll(x, y, true);
  Poll(KeyAt(1, 2).first, y, false);
  EXPECT_EQ(ConsoleKeys(), u"");

  // Enter commits, hides the keyboard and takes the layout away.
  Type(u"\b\b70");
  Enter();
  Settle();
  EXPECT_EQ(owner.events.back().number, 70u);
  EXPECT_FALSE(bridge.visible());
  SetSoftKeyboard(nullptr);
}

// A press elsewhere released away from the box (no click, so the focus stays) puts away the keyboard that the
// box brought up.
TEST_F(SoftKeyboardTest, AReleaseOutsideTheBoxPutsAwayItsKeyboard) {
  CEditBoxContainer* box = ClickedDigitBox();
  ASSERT_TRUE(bridge.visible());
  auto* other = new CWidget(content());
  other->SetPosition(300, 300);
  other->SetSize(60, 30);
  other->SetAcceptsPointer(true);
  pointer.Left(310, 310), pointer.Left(340, 310), pointer.Move(340, 310);
  Settle();
  EXPECT_EQ(context->focus().current(), box->widget());
  EXPECT_FALSE(bridge.visible());
  SetSoftKeyboard(nullptr);
}

TEST_F(SoftKeyboardTest, TheKeyboardSeesThePointerOnlyOverItself) {
  ASSERT_EQ(bridge.Ensure(), EFI_SUCCESS);
  int32_t x = 0, y = 0;
  uint32_t buttons = 0;
  efi::PointerProtocol* filtered = nullptr;
  // The filtered table is the one handed over while the pointer is inside.
  Place();
  bridge.ShowForEdit(efi::SoftKeyboardLayout::kDigits);
  auto [kx, ky] = KeyAt(1, 1);
  FakePointer::x = kx, FakePointer::y = ky, FakePointer::event = efi::PointerEvent::kLeftHeld;
  EXPECT_TRUE(bridge.HitTest(kx, ky));
  EXPECT_EQ(bridge.PointerState(&x, &y, &buttons), EFI_SUCCESS);
  EXPECT_EQ(x, kx);
  EXPECT_EQ(buttons, 1u);
  FakePointer::x = 5;
  EXPECT_FALSE(bridge.HitTest(5, ky));
  EXPECT_EQ(bridge.PointerState(&x, &y, &buttons), EFI_NOT_READY);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(buttons, 0u);
  efi::PointerEvent event = efi::PointerEvent::kLeftHeld;
  EXPECT_EQ(bridge.PointerEvent(&event), EFI_NOT_READY);
  EXPECT_EQ(event, efi::PointerEvent::kMove);
  bridge.HideAfterEdit();
  EXPECT_EQ(bridge.PointerState(&x, &y, &buttons), EFI_UNSUPPORTED);
  (void)filtered;
}

TEST_F(SoftKeyboardTest, BlitsAreClippedToTheKeyboardAndHonourTheirStride) {
  ASSERT_EQ(bridge.Ensure(), EFI_SUCCESS);
  Place();
  bridge.ShowForEdit(efi::SoftKeyboardLayout::kDigits);
  CSoftKeyboardBridge::Box k = bridge.KeyboardBox();
  // A 4 x 2 red rectangle taken from column 2 of a buffer 6 pixels wide, half of it left of the keyboard.
  std::vector<efi::BltPixel> buffer(6 * 2, efi::BltPixel{0, 0, 0xFF, 0xFF});
  for (auto& p : buffer) p = {0x00, 0x00, 0xFF, 0xFF};
  uint32_t before = PixelAt(kKeyboardX + 5, kKeyboardY + 5);
  EXPECT_EQ(bridge.Blt(buffer.data(), efi::BltOperation::BufferToVideo, 2, 0, kKeyboardX - 2, kKeyboardY, 4,
                       2, 6 * sizeof(efi::BltPixel)),
            EFI_SUCCESS);
  EXPECT_EQ(PixelAt(kKeyboardX, kKeyboardY), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(kKeyboardX + 1, kKeyboardY + 1), 0xFFFF0000u);
  EXPECT_NE(PixelAt(kKeyboardX + 2, kKeyboardY), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(kKeyboardX + 5, kKeyboardY + 5), before);
  // Far outside: nothing is written anywhere.
  std::vector<uint32_t> kept = bridge.pixels();
  EXPECT_EQ(bridge.Blt(buffer.data(), efi::BltOperation::BufferToVideo, 0, 0, 5000, 5000, 6, 2, 0),
            EFI_SUCCESS);
  EXPECT_EQ(bridge.pixels(), kept);
  // Reading back: the picture into the buffer at its offset.
  std::vector<efi::BltPixel> out(6 * 2, efi::BltPixel{1, 2, 3, 4});
  EXPECT_EQ(bridge.Blt(out.data(), efi::BltOperation::VideoToBltBuffer, kKeyboardX, kKeyboardY, 1, 1, 1, 1,
                       6 * sizeof(efi::BltPixel)),
            EFI_SUCCESS);
  EXPECT_EQ(out[7].red, 0xFF);
  EXPECT_EQ(out[0].red, 3);
  // A whole-keyboard paint replaces the picture.
  std::vector<efi::BltPixel> whole(size_t(k.width) * size_t(k.height), efi::BltPixel{0xFF, 0, 0, 0xFF});
  EXPECT_EQ(bridge.Blt(whole.data(), efi::BltOperation::BufferToVideo, 0, 0, kKeyboardX, kKeyboardY,
                       uint64_t(k.width), uint64_t(k.height), 0),
            EFI_SUCCESS);
  EXPECT_EQ(PixelAt(kKeyboardX + 50, kKeyboardY + 50), 0xFF0000FFu);
}

TEST_F(SoftKeyboardTest, TheFrameDragsTheWindowAndTheKeyboardFollows) {
  ASSERT_EQ(bridge.Ensure(), EFI_SUCCESS);
  Place();
  efi::Ignore(Keyboard()->SelectLayout(Keyboard(), efi::SoftKeyboardLayout::kDigits));
  ASSERT_EQ(bridge.Toggle(), EFI_SUCCESS);
  EXPECT_TRUE(bridge.userShown());
  CWidget* frame = bridge.window()->widget();
  Settle();
  // The title bar, right of the keys' left edge.
  int32_t x = frame->AbsoluteX() + 20, y = frame->AbsoluteY() + 5;
  pointer.Move(x, y);
  pointer.Left(x, y);
  Passes(1);
  for (int i = 1; i <= 10; i++) {
    pointer.Left(x + 30 * i, y - 10 * i);  // far past the top right corner
    Passes(1);
  }
  pointer.Move(x + 300, y - 100);
  Settle();
  EXPECT_EQ(frame->top(), 0);
  EXPECT_EQ(frame->left() + frame->width(), int32_t(kWidth));
  CSoftKeyboardBridge::Box k = bridge.KeyboardBox();
  EXPECT_EQ(k.x, frame->left() + CSoftKeyboardContainer::kImageInset);
  EXPECT_EQ(k.y, frame->top() + bridge.window()->titleHeight());

  // A press on the keys does not move the window.
  int32_t left = frame->left();
  auto [kx, ky] = std::pair{k.x + kGap + 10, k.y + kGap + 10};
  pointer.Move(kx, ky);
  pointer.Left(kx, ky);
  pointer.Left(kx - 40, ky);
  pointer.Move(kx - 40, ky);
  Settle();
  EXPECT_EQ(frame->left(), left);

  // A keyboard the user showed stays when an edit ends; the edit's own goes.
  bridge.ShowForEdit(efi::SoftKeyboardLayout::kDigits);
  bridge.HideAfterEdit();
  EXPECT_TRUE(bridge.visible());
  ASSERT_EQ(bridge.Toggle(), EFI_SUCCESS);
  EXPECT_FALSE(bridge.visible());
  bridge.ShowForEdit(efi::SoftKeyboardLayout::kFull);
  EXPECT_TRUE(bridge.visible());
  bridge.HideAfterEdit();
  EXPECT_FALSE(bridge.visible());
}

// Pages without anything to type put a shown keyboard away and the next page brings it back as it was: one
// that an edit brought up still goes with the edit, one that the user brought up stays.
TEST_F(SoftKeyboardTest, APageWithoutTypingPutsTheKeyboardAwayAndTheNextBringsItBack) {
  bridge.ShowForEdit(efi::SoftKeyboardLayout::kDigits);
  ASSERT_TRUE(bridge.visible() && bridge.autoShown());
  bridge.HideForPage();
  EXPECT_FALSE(bridge.visible());
  EXPECT_TRUE(bridge.hiddenByPage());
  bridge.RestoreAfterPage();
  EXPECT_TRUE(bridge.visible());
  EXPECT_FALSE(bridge.hiddenByPage());
  EXPECT_TRUE(bridge.autoShown());
  EXPECT_FALSE(bridge.userShown());
  bridge.HideAfterEdit();
  EXPECT_FALSE(bridge.visible());

  ASSERT_EQ(bridge.Toggle(), EFI_SUCCESS);  // the user's own
  bridge.HideForPage();
  bridge.RestoreAfterPage();
  EXPECT_TRUE(bridge.visible() && bridge.userShown());
  bridge.HideAfterEdit();
  EXPECT_TRUE(bridge.visible());
  // A page that hid nothing brings nothing up; leaving setup puts it away whoever showed it.
  bridge.Hide();
  bridge.RestoreAfterPage();
  EXPECT_FALSE(bridge.visible());
  EXPECT_FALSE(bridge.userShown());
}

}  // namespace
}  // namespace gui::test
