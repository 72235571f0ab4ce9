// The nodes of a list element's row, by its question's kind: the row's key, its prompt and the value node
// with its value type, kind, layout, key and whether it reports; and the form page's own rows beside them.
#include <functional>

#include "engine/ifr/opcodes.h"
#include "frontend/pages/setup_nodes.h"
#include "tests/frontend/form_page_fixture.h"

namespace form_page_test {
namespace {

namespace set_key = frontend::pages::set_key;
using engine::SetupControlRecord;
using engine::forms::ControlType;
using frontend::LayoutType;

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

bool IsSubtitleOpcode(const SetupControlRecord& q) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  return !opcode.empty() && engine::ifr::Op(opcode[0]) == engine::ifr::Op::Subtitle;
}

// The first question of the board's forms that `match` takes, with its key.
const SetupControlRecord* Find(const std::function<bool(const SetupControlRecord&)>& match,
                               frontend::ItemKey& key) {
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++)
      if (const SetupControlRecord* q = page->controls[i];
          q && engine::forms::IsLiveHandle(q->hii_handle) && match(*q)) {
        key = frontend::pages::KeyOf(uint16_t(p), i, *q);
        return q;
      }
  }
  return nullptr;
}

struct Expected {
  const char* name;
  std::function<bool(const SetupControlRecord&)> match;
  LayoutType prompt_layout;
  uint32_t prompt_key;
  bool has_value;
  LayoutType value_layout = LayoutType::None;
  gui::ValueType value_type{};
  gui::ValueKind value_kind{};
  uint32_t value_key = 0;
  bool value_reports = false;
};

auto OfType(ControlType type) {
  return [type](const SetupControlRecord& q) { return TypeOf(q) == type && !IsSubtitleOpcode(q); };
}

TEST(SetupNodes, AnElementsRowTakesItsNodesByItsQuestionsKind) {
  using gui::ValueKind;
  using gui::ValueType;
  const Expected cases[] = {
      {"link", OfType(ControlType::Ref), LayoutType::PushButton, set_key::kButtonPrompt, false},
      {"subtitle", IsSubtitleOpcode, LayoutType::Caption, set_key::kSubtitlePrompt, false},
      {"text", OfType(ControlType::Text), LayoutType::Caption, set_key::kTextPrompt, true,
       LayoutType::Caption, ValueType::Text, ValueKind{}, set_key::kTextValue, false},
      {"one-of", OfType(ControlType::OneOf), LayoutType::Caption, set_key::kOneOfPrompt, true,
       LayoutType::OneOf, ValueType::OneOfText, ValueKind::OneOf, set_key::kOneOf, true},
      {"password", OfType(ControlType::Password), LayoutType::Caption, set_key::kPrompt, true,
       LayoutType::EditBox, ValueType::Password, ValueKind::TextLength, set_key::kPassword, true},
      {"action", OfType(ControlType::Action), LayoutType::Caption, set_key::kPrompt, true,
       LayoutType::Caption, ValueType::Text, ValueKind::TextLength, set_key::kActionValue, true},
      {"date", OfType(ControlType::Date), LayoutType::Caption, set_key::kPrompt, true, LayoutType::Date,
       ValueType::Date, ValueKind::TextLength, set_key::kDate, false},
      {"time", OfType(ControlType::Time), LayoutType::Caption, set_key::kPrompt, true, LayoutType::Time,
       ValueType::Time, ValueKind::TextLength, set_key::kTime, false},
      {"string", OfType(ControlType::String), LayoutType::Caption, set_key::kPrompt, true,
       LayoutType::EditBox, ValueType::Text, ValueKind::TextLength, set_key::kEntry, true},
      // An order shows no value here: its node has no widget.
      {"order", OfType(ControlType::OrderedList), LayoutType::Caption, set_key::kPrompt, true},
  };
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    for (const Expected& c : cases) {
      SCOPED_TRACE(c.name);
      frontend::ItemKey key;
      const SetupControlRecord* q = Find(c.match, key);
      ASSERT_NE(q, nullptr);
      auto page = std::make_unique<frontend::GuiItemNode>();
      frontend::pages::ControlNodes made = frontend::pages::AddControlNodes(*page, key, *q);
      ASSERT_NE(made.row, nullptr);
      EXPECT_EQ(made.row->layout, LayoutType::ControlRow);
      EXPECT_EQ(made.row->set_key, set_key::kRow);
      EXPECT_TRUE(made.row->has_callback);
      ASSERT_NE(made.prompt, nullptr);
      EXPECT_EQ(made.prompt->layout, c.prompt_layout);
      EXPECT_EQ(made.prompt->set_key, c.prompt_key);
      EXPECT_EQ(made.prompt->has_callback, c.prompt_layout == LayoutType::PushButton);
      EXPECT_EQ(made.prompt->value_type, uint32_t(gui::ValueType::Text));
      ASSERT_EQ(made.value != nullptr, c.has_value);
      if (!made.value) continue;
      EXPECT_EQ(made.value->record->item_type, frontend::item_type::kValue);
      EXPECT_EQ(made.value->layout, c.value_layout);
      EXPECT_EQ(made.value->value_type, c.value_layout == LayoutType::None ? 0 : uint32_t(c.value_type));
      EXPECT_EQ(made.value->value_kind, uint32_t(c.value_kind));
      EXPECT_EQ(made.value->set_key, c.value_key);
      EXPECT_EQ(made.value->has_callback, c.value_reports);
      EXPECT_EQ(made.value->record->options != nullptr, c.value_layout == LayoutType::OneOf);
    }
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// A form page keeps its own rows: the statement, clock and link rows have their keys, a password's, an
// action's and an order's prompt are buttons, a password's state stands beside its button, and a date reports
// to nobody through its node (its control tells the page itself) but is still edited in the row.
TEST(SetupNodes, AFormPagesOwnRowsKeepTheirKindsKeysAndButtons) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    struct Case {
      ControlType type;
      uint32_t row_key;
      LayoutType prompt_layout;
      bool has_value;
    };
    const Case cases[] = {
        {ControlType::Ref, set_key::kLinkRow, LayoutType::PushButton, false},
        {ControlType::Date, set_key::kClockRow, LayoutType::Caption, true},
        {ControlType::Password, set_key::kRow, LayoutType::PushButton, true},
        {ControlType::Action, set_key::kRow, LayoutType::PushButton, true},
        {ControlType::OrderedList, set_key::kTallRow, LayoutType::PushButton, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(int(c.type));
      frontend::ItemKey key;
      const SetupControlRecord* q = Find(OfType(c.type), key);
      ASSERT_NE(q, nullptr);
      auto page = std::make_unique<frontend::GuiItemNode>();
      frontend::pages::ControlNodes made = frontend::pages::AddFormRowNodes(*page, key, *q);
      EXPECT_EQ(made.row->set_key, c.row_key);
      EXPECT_EQ(made.prompt->layout, c.prompt_layout);
      EXPECT_EQ(made.value != nullptr, c.has_value);
      if (c.type == ControlType::Date) {
        EXPECT_FALSE(made.value->has_callback);
      }
    }
    // The board's date is edited in its row all the same.
    std::unique_ptr<CFormPage> main = Build(kMainForm);
    size_t row = main->row_count();
    for (size_t i = 0; i < main->row_count(); i++)
      if (TypeOf(QuestionOf(*main, i)) == ControlType::Date) row = i;
    ASSERT_LT(row, main->row_count());
    EXPECT_TRUE(NodeWidget(main->value_node(row))->enabled());
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace
}  // namespace form_page_test
