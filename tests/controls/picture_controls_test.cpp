// Pictures, the image button, the slideshow and the gauge: which picture each look shows, who hears a click,
// how a transition moves its layers and where the needle points.
#include <cstring>

#include "gui/controls/display/caption_picture_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/embedded.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

// Image ids of the looks: attribute 372 normal, 373 focused, 374 disabled, 375 hover, 376 hover-focused.
constexpr uint32_t kNormalId = 372, kFocusedId = 373, kHoverId = 375, kHoverFocusedId = 376;

class PictureTest : public ControlsSession {
 protected:
  template <typename Control>
  Control* Make(std::vector<std::pair<uint32_t, uint32_t>> ids) {
    auto* c = new Control(content());
    c->widget()->SetPosition(40, 40);
    c->widget()->SetSize(80, 60);
    std::vector<AttributeEntry> a;
    storage_.clear();
    storage_.reserve(ids.size());
    for (auto [id, value] : ids) {
      storage_.push_back(Le(value, id >= kNormalId && id <= kHoverFocusedId ? 2 : 4));
      a.push_back({id, storage_.back()});
    }
    c->ApplyAttributes(a);
    return c;
  }
  void Hover(int32_t x, int32_t y) {
    pointer.Move(x, y);
    Settle();
  }
  std::vector<std::vector<uint8_t>> storage_;
};

TEST_F(PictureTest, PictureShowsTheHoverImageOnlyWhileHovered) {
  auto* with = Make<CPictureContainer>({{kNormalId, 1838}, {kHoverId, 2561}});
  Bind(with, false);
  EXPECT_TRUE(with->imageLayer()->image() != nullptr);
  EXPECT_EQ(with->hoverLayer()->alpha(), 0);
  Hover(60, 60);
  EXPECT_TRUE(with->hovered());
  EXPECT_EQ(with->hoverLayer()->alpha(), 255);
  EXPECT_TRUE(with->hoverLayer()->image() != nullptr);
  Hover(300, 300);
  EXPECT_FALSE(with->hovered());
  EXPECT_EQ(with->hoverLayer()->alpha(), 0);
  Hover(60, 60);  // the next entry runs the whole enter again
  EXPECT_EQ(with->hoverLayer()->alpha(), 255);

  auto* without = Make<CPictureContainer>({{kNormalId, 1838}});
  without->widget()->SetLeft(200);
  Bind(without, false);
  Hover(240, 60);
  EXPECT_TRUE(without->hovered());
  EXPECT_EQ(without->hoverLayer()->alpha(), 0);
  EXPECT_EQ(without->hoverLayer()->image(), nullptr);
}

TEST_F(PictureTest, PicturesGivenAsFirmwareFilesShowOnTheLayers) {
  constexpr efi::Guid kNormal = efi::MakeGuid("7D2E4B61-0C3A-4F58-9B7E-6A5D4C3B2A10");
  constexpr efi::Guid kHover = efi::MakeGuid("7D2E4B61-0C3A-4F58-9B7E-6A5D4C3B2A11");
  const auto* n = reinterpret_cast<const uint8_t*>(&kNormal);
  const auto* h = reinterpret_cast<const uint8_t*>(&kHover);
  std::vector<uint8_t> normal(n, n + sizeof(kNormal)), hover(h, h + sizeof(kHover));
  auto* picture = new CPictureContainer(content());
  picture->widget()->SetPosition(40, 40);
  picture->widget()->SetSize(80, 60);
  AttributeEntry list[] = {{attribute::kNormalFile, normal}, {attribute::kHoverFile, hover}};
  picture->ApplyAttributes(list);
  Bind(picture, false);
  CImageCache& images = context->images();
  EXPECT_EQ(picture->imageLayer()->image(), images.ById(kNormal, 0));
  EXPECT_FALSE(picture->widget()->DrawsImage());
  Hover(60, 60);
  EXPECT_EQ(picture->hoverLayer()->alpha(), 255);
  EXPECT_EQ(picture->hoverLayer()->image(), images.ById(kHover, 0));
}

TEST_F(PictureTest, CaptionIsCentredUnlessPlaced) {
  auto* centred = Make<CCaptionPictureContainer>({});
  centred->SetValue(TextValue(u"CPU"));
  CWidget* lw = centred->caption()->widget();
  EXPECT_EQ(centred->caption()->text(), u"CPU");
  EXPECT_EQ(lw->left(), (80 - 3) / 2 - lw->width() / 2);
  EXPECT_EQ(lw->top(), 60 / 2 - lw->height() / 2);
  auto* placed = Make<CCaptionPictureContainer>({{attribute::kCaptionX, 7}});
  placed->SetValue(TextValue(u"FAN"));
  EXPECT_EQ(placed->caption()->widget()->left(), 7);
  EXPECT_EQ(placed->caption()->widget()->top(), -1);
}

// Attribute 309 names the caption's face: a board font, not the default one.
TEST_F(PictureTest, CaptionTakesTheFaceItsAttributesName) {
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  const efi::Guid first = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F"),
                  named = efi::MakeGuid("5C617E2E-B148-41C2-A6BA-886BC6A09420");
  ASSERT_TRUE(context->fonts().Add(first, {font.data, font.size}));
  ASSERT_TRUE(context->fonts().Add(named, {font.data, font.size}));
  auto* c = new CCaptionPictureContainer(content());
  c->widget()->SetSize(80, 60);
  uint8_t guid[16];
  std::memcpy(guid, &named, sizeof(guid));
  AttributeEntry face{attribute::kFontGuid, guid};
  c->ApplyAttributes({&face, 1});
  EXPECT_EQ(c->caption()->Face(), context->fonts().Find(&named));
  EXPECT_NE(c->caption()->Face(), context->fonts().Find(&first));
}

TEST_F(PictureTest, ImageButtonLooksAndClicks) {
  auto* b =
      Make<CImageButtonContainer>({{kNormalId, 10}, {kFocusedId, 11}, {kHoverId, 12}, {kHoverFocusedId, 13}});
  Bind(b, false);
  EXPECT_EQ(b->shownId(), 10);
  b->OnFocusIn();
  EXPECT_EQ(b->shownId(), 11);
  b->SetAlternateLook(AlternateLook::On);  // ticked and focused: the hover picture under the focused one
  EXPECT_EQ(b->shownId(), 12);
  EXPECT_TRUE(b->overlayLayer()->image() != nullptr);
  b->OnFocusOut();
  b->SetAlternateLook(AlternateLook::Off);
  Hover(60, 60);
  EXPECT_EQ(b->shownId(), 11);
  pointer.Left(60, 60), pointer.Move(60, 60);
  keys.Press(0, u'\r');
  Settle();
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{owner_event::kChosen}));

  // Disabled: clicks are ignored and the normal picture (the hover one when ticked) shows.
  owner.events.clear();
  b->SetState(ControlState::Disabled);
  EXPECT_EQ(b->shownId(), 10);
  b->SetAlternateLook(AlternateLook::On);
  EXPECT_EQ(b->shownId(), 12);
  pointer.Left(60, 60), pointer.Move(60, 60);
  Settle();
  EXPECT_TRUE(owner.events.empty());
  // With a disabled picture of its own (no attribute names one: its user sets it) it shows that one, ticked
  // or not.
  auto* greyed = Make<CImageButtonContainer>({{kNormalId, 10}, {kHoverId, 12}});
  greyed->SetSlot(size_t(Look::Disabled), kImagePackageGuid, 14);
  greyed->SetState(ControlState::Disabled);
  EXPECT_EQ(greyed->shownId(), 14);
  greyed->SetAlternateLook(AlternateLook::On);
  EXPECT_EQ(greyed->shownId(), 14);

  // No owner value: nothing is heard.
  for (uint64_t none : {CControlContainer::kNoOwner, CControlContainer::kNoOwnerToo}) {
    auto* silent = Make<CImageButtonContainer>({{kNormalId, 10}});
    Bind(silent, false);
    silent->SetOwnerValue(none);
    silent->Activate();
    EXPECT_TRUE(owner.events.empty());
  }
}

TEST_F(PictureTest, SlideshowTransitionsEndWithLayersHome) {
  auto* show = Make<CSlideShowContainer>({{kNormalId, 1839}});
  Bind(show, false);
  CWidget* in = show->incoming();
  in->SetPosition(0, 0);
  show->SetNextImage(1840);
  show->SetOutgoingImage(1839);
  show->StartTransition();
  clock.now += 200;
  Passes(1);
  EXPECT_TRUE(show->running());
  EXPECT_NEAR(show->outgoing()->alpha(), 128, 1);
  EXPECT_NEAR(in->left(), 40, 1);  // half of the 80-pixel width still to go
  // A second start finishes the first at once.
  show->StartTransition();
  EXPECT_EQ(in->left(), 0);  // home again, not left halfway
  clock.now += 500;
  Passes(2);
  EXPECT_FALSE(show->running());
  EXPECT_EQ(in->left(), 0);
  EXPECT_EQ(in->alpha(), 255);
  EXPECT_EQ(show->outgoing()->alpha(), 0);

  show->SetTransitionMode(TransitionMode::Uncover);
  show->StartTransition();
  clock.now += 100;
  Passes(1);
  EXPECT_EQ(show->outgoing()->alpha(), 0);
  EXPECT_LT(in->width(), 80);
  clock.now += 400;
  Passes(2);
  EXPECT_EQ(in->width(), 80);

  for (ControlState s : {ControlState::Disabled, ControlState::Hidden}) {
    show->SetState(s);
    show->OnClick({});
  }
  EXPECT_TRUE(owner.events.empty());
  show->SetState(ControlState::Normal);
  show->OnClick({});
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{owner_event::kChosen}));
}

TEST_F(PictureTest, GaugeNeedleAndScale) {
  auto* g = Make<CGaugeContainer>({{attribute::kStartAngle, 135}, {attribute::kEndAngle, 405}});
  g->widget()->SetSize(200, 200);
  g->SetValueType(ValueType::U16);
  struct Case {
    uint64_t value;
    int32_t angle;
  };
  for (Case c : {Case{0, 225}, Case{450, 360}, Case{900, 495}, Case{1800, 765}}) {
    g->SetValue(Le(c.value, 2));
    EXPECT_EQ(g->needle()->angle(), c.angle) << c.value;
    EXPECT_EQ(g->needleOverlay()->angle(), c.angle);
  }
  g->SetValue(Le(135, 2));
  EXPECT_EQ(g->valueLabel()->text(), u"135");
  // A 64-bit value type reads the value at its full width.
  g->SetValueType(ValueType::U64);
  g->SetValue(Le(77, 2));
  EXPECT_EQ(g->valueLabel()->text(), u"77");
  Passes(2);
  size_t majors = 0;
  for (const auto& t : g->ticks()) majors += t.major;
  EXPECT_EQ(g->ticks().size(), 46u);
  EXPECT_EQ(majors, 10u);
  EXPECT_EQ(g->ticks().back().number, u"900");
  // Another full scale: a reading of 1350 on 0..2700 points half way, numbered every 300.
  g->SetFullScale(2700);
  g->SetValue(Le(1350, 2));
  EXPECT_EQ(g->needle()->angle(), 360);
  Passes(2);
  EXPECT_EQ(g->ticks()[5].number, u"300");
  EXPECT_EQ(g->ticks().back().number, u"2700");
  // Every other major tick numbered: 0, 600 ... 2400 stay, 300 and 2700 go.
  g->SetNumberEvery(2);
  Passes(2);
  std::vector<std::u16string> numbers;
  for (const auto& t : g->ticks())
    if (!t.number.empty()) numbers.push_back(t.number);
  EXPECT_EQ(numbers, (std::vector<std::u16string>{u"0", u"600", u"1200", u"1800", u"2400"}));

  // A full circle leaves its last number out; an empty arc draws no scale.
  auto* full = Make<CGaugeContainer>({{attribute::kStartAngle, 0}, {attribute::kEndAngle, 360}});
  full->widget()->SetSize(200, 200);
  auto* empty = Make<CGaugeContainer>({{attribute::kStartAngle, 90}, {attribute::kEndAngle, 90}});
  empty->widget()->SetSize(200, 200);
  Passes(2);
  ASSERT_FALSE(full->ticks().empty());
  EXPECT_TRUE(full->ticks().back().major);
  EXPECT_TRUE(full->ticks().back().number.empty());
  EXPECT_TRUE(empty->ticks().empty());
}

}  // namespace
}  // namespace gui::test
