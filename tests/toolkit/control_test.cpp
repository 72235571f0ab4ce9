// The control base: binding, attributes, looks, keys to messages, hover and focus, scrolling; and the value
// conversions.
#include <gtest/gtest.h>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/image/image_cache.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Le(uint64_t v, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(v >> (8 * i));
  return b;
}

std::u16string Text(const Bytes& value, ValueType type, DisplayFlag flag) {
  return FormatValue(value, type, flag).value_or(u"<none>");
}

TEST(ValueTypes, Formatting) {
  Bytes date(16, 0), time(16, 0);
  date[0] = 0xE8, date[1] = 0x07, date[2] = 3, date[3] = 7;  // 2024-03-07
  time[4] = 9, time[5] = 5;
  EXPECT_EQ(Text(Bytes{2}, ValueType::Boolean, DisplayFlag::Signed), u"1");
  EXPECT_EQ(Text(date, ValueType::Date, DisplayFlag::Signed), u"03/07/2024");
  EXPECT_EQ(Text(time, ValueType::Time, DisplayFlag::Signed), u"09:05:00");
  EXPECT_EQ(Text(time, ValueType::ShortTime, DisplayFlag::Signed), u"09:05");
  EXPECT_EQ(Text(Le(uint8_t(-5), 1), ValueType::S8, DisplayFlag::Signed), u"-5");
  EXPECT_EQ(Text(Le(251, 1), ValueType::U8, DisplayFlag::Unsigned), u"251");
  EXPECT_EQ(Text(Le(251, 1), ValueType::U8, DisplayFlag::Hexadecimal), u"FB");
  EXPECT_EQ(Text(Le(~0ull, 8), ValueType::U64, DisplayFlag::Unsigned), u"18446744073709551615");
  EXPECT_EQ(Text(Le(~0ull, 8), ValueType::U64, DisplayFlag::Hexadecimal), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Text(Le(0, 4), ValueType::U32, DisplayFlag::Hexadecimal), u"0");
  // A value shorter than its type has no text.
  EXPECT_EQ(Text(Le(1, 2), ValueType::U32, DisplayFlag::Unsigned), u"<none>");
  EXPECT_EQ(Text(Bytes{1, 2}, ValueType::Date, DisplayFlag::Signed), u"<none>");
}

TEST(ValueTypes, ParsingAndDigits) {
  auto parsed = [](std::u16string_view text, DisplayFlag flag) -> std::optional<int64_t> {
    auto v = ParseValue(text, ValueType::U64, flag);
    if (!v) return std::nullopt;
    return ReadIntegerValue(*v, ValueType::S64);
  };
  EXPECT_EQ(parsed(u"1f", DisplayFlag::Hexadecimal), 31);
  EXPECT_EQ(parsed(u"1g", DisplayFlag::Hexadecimal), std::nullopt);
  EXPECT_EQ(parsed(u"-12", DisplayFlag::Signed), -12);
  // Numbers past 64 bits are refused rather than cut or wrapped into a range.
  EXPECT_EQ(parsed(u"18446744073709551615", DisplayFlag::Unsigned), -1);
  EXPECT_EQ(parsed(u"18446744073709551666", DisplayFlag::Unsigned), std::nullopt);
  EXPECT_EQ(parsed(u"99999999999999999999999", DisplayFlag::Unsigned), std::nullopt);
  EXPECT_EQ(parsed(u"-9223372036854775808", DisplayFlag::Signed), INT64_MIN);
  EXPECT_EQ(parsed(u"-18446744073709551666", DisplayFlag::Signed), std::nullopt);
  EXPECT_EQ(parsed(u"ffffffffffffffff", DisplayFlag::Hexadecimal), -1);
  EXPECT_EQ(parsed(u"10000000000000000", DisplayFlag::Hexadecimal), std::nullopt);
  EXPECT_EQ(parsed(u"12ab", DisplayFlag::Signed), 12);
  EXPECT_FALSE(ParseValue(u"x", ValueType::String, DisplayFlag::Signed));
  EXPECT_EQ(CountValueDigits(Le(0, 4), DisplayFlag::Signed, ValueType::S32), 0);
  EXPECT_EQ(CountValueDigits(Le(uint32_t(-10), 4), DisplayFlag::Signed, ValueType::S32), 3);
  EXPECT_EQ(CountValueDigits(Le(255, 1), DisplayFlag::Hexadecimal, ValueType::U8), 2);
}

class Recorder : public CContainer {
 public:
  explicit Recorder(CWidget* parent) : CContainer(parent) {}
  void OnMessage(uint32_t code) override { messages.push_back(code); }
  std::vector<uint32_t> messages;
};

struct Owner : IControlOwner {
  void OnControlEvent(uint64_t value, uint32_t code, const void*) override { events.push_back(code); }
  std::vector<uint32_t> events;
};

class ControlTest : public Session {
 protected:
  void SetUp() override {
    row = new Recorder(content());
    row->widget()->SetSize(300, 100);
    control = new CControlContainer(row->widget());
    control->widget()->SetSize(100, 30);
  }
  Recorder* row = nullptr;
  CControlContainer* control = nullptr;
};

TEST_F(ControlTest, DefaultsDrawNoBox) {
  EXPECT_FALSE(control->widget()->border());
  EXPECT_FALSE(control->widget()->fill());
  EXPECT_EQ(control->TextColour(Look::Normal), 0xFF404040u);
}

TEST_F(ControlTest, KeysBecomeMessagesAndFocusAndHoverTravelUp) {
  EXPECT_TRUE(control->OnKey(action::kDown));
  EXPECT_TRUE(control->OnKey(action::kEnd));
  EXPECT_FALSE(control->OnKey(action::kEnter));
  EXPECT_FALSE(control->OnKey(action::kEscape));
  control->OnEnter({});
  control->OnEnter({});
  control->OnLeave({});
  control->OnFocusIn();
  EXPECT_EQ(row->messages, (std::vector<uint32_t>{0x9009, 0x9013, 0x10003, 0x10004, 0x10001}));
  EXPECT_EQ(context->FocusRelay(), control->widget());
}

TEST_F(ControlTest, StatesAndFocusRegistration) {
  control->Enable(true);
  control->SetState(ControlState::Disabled);
  control->RegisterFocus();
  EXPECT_TRUE(control->widget()->visible());
  context->focus().FocusFirst();
  EXPECT_EQ(context->focus().current(), nullptr);
  control->SetState(ControlState::Hidden);
  EXPECT_FALSE(control->widget()->visible());
  control->Enable(false);
  context->focus().Clear();
  control->RegisterFocus();
  EXPECT_EQ(context->focus().size(), 0u);
}

TEST_F(ControlTest, AttributesApplyAndLooksFollowTheState) {
  Bytes colour = Le(0xFF112233, 4), width = Le(120, 4), on{1}, id7 = Le(7, 2), border = Le(0xFFABCDEF, 4);
  AttributeEntry list[] = {{attribute::kTextColour, colour},
                           {attribute::kWidth, width},
                           {attribute::kBorder, on},
                           {attribute::kFirstImageId, id7},
                           {attribute::kFirstBorderColour + 2, border}};
  control->ApplyAttributes(list);
  EXPECT_EQ(control->widget()->foreground(), 0xFF112233u);
  EXPECT_EQ(control->widget()->width(), 120);
  EXPECT_TRUE(control->widget()->border());
  control->SetState(ControlState::Disabled);
  control->OnEnter({});
  control->OnFocusIn();
  control->UpdateStateLook();
  EXPECT_EQ(control->CurrentLook(), Look::Disabled);
  EXPECT_EQ(control->BorderColour(), 0xFFABCDEFu);
}

// Records which firmware files and package pictures were asked for; it has none of them.
struct AskedPictures : IImageSource {
  std::vector<uint8_t> ReadFile(std::string_view) override { return {}; }
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override {
    files.push_back(file);
    return {};
  }
  std::vector<uint8_t> ReadResource(const efi::Guid&, uint16_t id) override {
    ids.push_back(id);
    return {};
  }
  std::vector<efi::Guid> files;
  std::vector<uint16_t> ids;
};

Bytes GuidBytes(const efi::Guid& g) {
  const auto* p = reinterpret_cast<const uint8_t*>(&g);
  return Bytes(p, p + sizeof(g));
}

TEST_F(ControlTest, FileImagesFontAndTextBufferLastOneListOnly) {
  AskedPictures asked;
  context->SetImageSource(&asked);
  constexpr efi::Guid kLogo = efi::MakeGuid("0B4C9C3D-7E55-4D2A-9D6B-2F0F5E1A0C11");
  constexpr efi::Guid kFont = efi::MakeGuid("5C0A1B2E-33D4-4E6F-8A71-9B2C3D4E5F60");
  Bytes logo = GuidBytes(kLogo), font = GuidBytes(kFont), text{'a', 'b', 0}, colour = Le(0xFF102030, 4);
  Bytes short_guid(7, 0xAA), id0 = Le(0, 2);
  AttributeEntry first[] = {{attribute::kTextBuffer, text},          {attribute::kFontGuid, font},
                            {attribute::kNormalFile, logo},          {attribute::kHoverFile, logo},
                            {attribute::kFocusedBackground, colour}, {attribute::kFirstImageId, id0}};
  control->ApplyAttributes(first);
  // The normal look's file is shown at once (and asked for again by the hover look); id 0 shows nothing.
  EXPECT_EQ(asked.files.size(), 2u);
  EXPECT_TRUE(asked.ids.empty());
  ASSERT_NE(control->LookFile(Look::Normal), nullptr);
  EXPECT_EQ(*control->LookFile(Look::Hover), kLogo);
  ASSERT_NE(control->FontGuid(), nullptr);
  EXPECT_EQ(*control->FontGuid(), kFont);
  EXPECT_EQ(control->TextBuffer(), text);
  // A second list frees the buffers of the first; a colour it does not name keeps its value. A GUID of the
  // wrong length names nothing.
  AttributeEntry second[] = {{attribute::kFontGuid, short_guid}};
  control->ApplyAttributes(second);
  EXPECT_EQ(control->LookFile(Look::Normal), nullptr);
  EXPECT_EQ(control->LookFile(Look::Hover), nullptr);
  EXPECT_EQ(control->FontGuid(), nullptr);
  EXPECT_TRUE(control->TextBuffer().empty());
  EXPECT_EQ(control->BackgroundColour(Look::Focused), 0xFF102030u);
  // The set-image operations store a file (id 0) or a package picture without touching the widget.
  control->SetFocusedImage(logo, 0);
  control->SetHoverImage(logo, 9);
  EXPECT_EQ(*control->LookFile(Look::Focused), kLogo);
  EXPECT_EQ(control->SlotId(size_t(Look::Hover)), 9);
  EXPECT_EQ(control->SlotGuid(size_t(Look::Hover)), kLogo);
  EXPECT_EQ(asked.files.size(), 2u);
  context->SetImageSource(nullptr);
}

TEST_F(ControlTest, OwnerHearsOnlyWithAnOwnerValueAndAnEnabledWidget) {
  Owner owner;
  control->SetOwner(&owner);
  control->Report(9);
  control->SetOwnerValue(CControlContainer::kNoOwnerToo);
  control->Enable(true);
  control->Report(9);
  control->SetOwnerValue(42);
  control->Report(9);
  EXPECT_EQ(owner.events, std::vector<uint32_t>{9});
}

TEST_F(ControlTest, ScrollToChildLinesItUpWithTheView) {
  CWidget* view = new CWidget(content());
  view->SetPosition(0, 50);
  view->SetSize(200, 100);
  CWidget* list = new CWidget(view);
  list->SetSize(200, 1000);
  CWidget* child = new CWidget(list);
  child->SetPosition(0, 400);
  child->SetSize(200, 20);
  control->AnimateScrollToChild(list, child, view, 10, ScrollAxis::Vertical, ScrollAlign::Start);
  Passes(1);
  clock.now += 150;
  Passes(2);
  EXPECT_EQ(child->AbsoluteY(), view->AbsoluteY() + 10);
  control->ScrollToChild(list, child, view, 0, ScrollAlign::End);
  EXPECT_EQ(child->AbsoluteY() + child->height(), view->AbsoluteY() + view->height());
}

}  // namespace
}  // namespace gui::test
