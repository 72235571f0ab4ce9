// The toggle switch: that clicks and keys ask the owner for the other state, and that the switch changes
// only when the owner binds the new value.
#include "gui/controls/choice/toggle_switch_container.h"

#include <map>
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class ToggleTest : public ControlsSession {
 protected:
  CToggleSwitchContainer* Make(uint8_t value) {
    auto* toggle = new CToggleSwitchContainer(content());
    toggle->widget()->SetPosition(20, 20);
    toggle->widget()->SetSize(100, 30);
    toggle->SetValueType(ValueType::Boolean);
    toggle->ApplyAttributes({});
    toggle->SetValue({value});
    Bind(toggle);
    return toggle;
  }
};

// The knob's half asks for the other state; the other half and the exact middle do nothing.
TEST_F(ToggleTest, AClickOnTheKnobsHalfAsksForTheOtherState) {
  struct Case {
    uint8_t value;
    int32_t x;
    std::vector<uint64_t> requests;
  };
  const Case cases[] = {
      {1, 20, {}},   // on, on the free half
      {1, 80, {0}},  // on, on the knob
      {0, 20, {1}},  // off, on the knob
      {0, 80, {}},   // off, on the free half
      {0, 50, {}},   // the middle, off
      {1, 50, {}},   // the middle, on
  };
  for (const Case& c : cases) {
    owner.events.clear();
    CToggleSwitchContainer* toggle = Make(c.value);
    pointer.Left(20 + c.x, 35), pointer.Move(20 + c.x, 35);
    Settle();
    std::vector<uint64_t> requests;
    for (auto& e : owner.events)
      if (e.code == owner_event::kChosen) requests.push_back(e.number);
    EXPECT_EQ(requests, c.requests) << int(c.value) << " at " << c.x;
    EXPECT_EQ(toggle->on(), c.value != 0);  // the owner has not bound a new value
    toggle->widget()->RemoveFromParent();
  }
}

TEST_F(ToggleTest, EnterAsksAndTheOwnersValueFlipsIt) {
  CToggleSwitchContainer* toggle = Make(0);
  EXPECT_EQ(toggle->RightCaption()->text(), u"Off");
  owner.on_event = [toggle](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) toggle->SetValue({uint8_t(e.number)});
  };
  Enter();
  Settle();
  ASSERT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kChosen});
  EXPECT_EQ(owner.events[0].number, 1u);
  EXPECT_TRUE(toggle->on());
}

TEST_F(ToggleTest, PwmCaptionsAndPointerEvents) {
  auto* toggle = new CToggleSwitchContainer(content());
  toggle->widget()->SetPosition(20, 20);
  toggle->widget()->SetSize(100, 30);
  std::vector<uint8_t> mode{uint8_t(Captions::PwmDc)};
  AttributeEntry a{attribute::kCaptionMode, mode};
  toggle->ApplyAttributes({&a, 1});
  toggle->SetValue({1});
  Bind(toggle, false);
  EXPECT_EQ(toggle->LeftCaption()->text(), u"PWM");
  EXPECT_EQ(toggle->RightCaption()->text(), u"DC");
  pointer.Move(50, 30), pointer.Move(200, 200);
  Settle();
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{owner_event::kPointerIn, owner_event::kPointerOut}));
}

std::vector<uint8_t> GuidBytes(const efi::Guid& g) {
  const auto* p = reinterpret_cast<const uint8_t*>(&g);
  return {p, p + sizeof(g)};
}

// The pictures as before, and the package each id was read from.
class PackageLog : public EmbeddedPictures {
 public:
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override {
    read_from[id] = package;
    return EmbeddedPictures::ReadResource(package, id);
  }
  std::map<uint16_t, efi::Guid> read_from;
};

TEST_F(ToggleTest, PicturesFollowTheLookAndTheState) {
  PackageLog log;
  context->SetImageSource(&log);
  constexpr efi::Guid kOffFile = efi::MakeGuid("2E7C9A10-4B3D-4F5E-8A6B-1C2D3E4F5A60");
  constexpr uint16_t kFocusedOn = 1841, kFocusedOff = 1842, kHoverFocusedOn = 1843, kHoverFocusedOff = 1844;
  std::vector<uint8_t> off_file = GuidBytes(kOffFile), f_on = Le(kFocusedOn, 2), f_off = Le(kFocusedOff, 2),
                       hf_on = Le(kHoverFocusedOn, 2), hf_off = Le(kHoverFocusedOff, 2);
  auto* toggle = new CToggleSwitchContainer(content());
  toggle->widget()->SetPosition(20, 20);
  toggle->widget()->SetSize(100, 30);
  toggle->SetValueType(ValueType::Boolean);
  // The normal-off file alone; focused ids 557/558 in the package of 547/548; hover-focused ids 553/554 in
  // the package of 545/546.
  constexpr efi::Guid kFocusedPackage = efi::MakeGuid("6A1F3C20-5D4E-4B7A-9C8D-2E3F4A5B6C70"),
                      kHoverFocusedPackage = efi::MakeGuid("7B2A4D31-6E5F-4C8B-AD9E-3F4A5B6C7D81");
  std::vector<uint8_t> f_package = GuidBytes(kFocusedPackage), hf_package = GuidBytes(kHoverFocusedPackage);
  AttributeEntry list[] = {{502, off_file},  {557, f_on},       {558, f_off},
                           {553, hf_on},     {554, hf_off},     {547, f_package},
                           {548, f_package}, {545, hf_package}, {546, hf_package}};
  toggle->ApplyAttributes(list);
  toggle->SetValue({1});
  Bind(toggle, false);
  CImageCache& images = context->images();
  CWidget* sw = toggle->SwitchWidget();
  struct Case {
    bool focused, hovered, on;
    efi::Guid guid;  // with id 0, a firmware file
    uint16_t id;
  };
  const Case cases[] = {
      {false, false, true, kOffFile, 0},  // one normal file stands for both states
      {false, false, false, kOffFile, 0},
      {true, false, true, kFocusedPackage, kFocusedOn},
      {true, false, false, kFocusedPackage, kFocusedOff},
      {true, true, true, kHoverFocusedPackage, kHoverFocusedOn},
      {true, true, false, kHoverFocusedPackage, kHoverFocusedOff},
      {false, true, false, kOffFile, 0},  // no hover pictures: the normal one
  };
  for (const Case& c : cases) {
    toggle->SetFocused(c.focused);
    toggle->SetHovered(c.hovered);
    toggle->SetValue({uint8_t(c.on)});
    EXPECT_TRUE(sw->image() != nullptr);
    EXPECT_EQ(sw->image(), images.ById(c.guid, c.id)) << c.focused << c.hovered << c.on;
  }
  // Each look's pictures come from the package its own attributes name.
  EXPECT_TRUE(log.read_from[kFocusedOn] == kFocusedPackage);
  EXPECT_TRUE(log.read_from[kFocusedOff] == kFocusedPackage);
  EXPECT_TRUE(log.read_from[kHoverFocusedOn] == kHoverFocusedPackage);
  EXPECT_TRUE(log.read_from[kHoverFocusedOff] == kHoverFocusedPackage);
}

}  // namespace
}  // namespace gui::test
