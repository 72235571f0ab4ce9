#include "frontend/pages/setup_nodes.h"

#include "engine/ifr/opcodes.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/question_map.h"

namespace frontend::pages {
namespace {

using engine::SetupControlRecord;
using engine::forms::ControlType;

// The board's form of small print: its subtitles and texts use the small font, and so do its texts' values.
constexpr uint16_t kSmallPrintForm = 10082;

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

bool IsSubtitleOpcode(const SetupControlRecord& q) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  return !opcode.empty() && engine::ifr::Op(opcode[0]) == engine::ifr::Op::Subtitle;
}

bool IsSeparator(const SetupControlRecord& q) {
  return TypeOf(q) == ControlType::Text && PromptText(q) == kSeparatorText;
}

std::unique_ptr<GuiItemNode> SetupNode(uint32_t item_type, const ItemKey& key) {
  auto node = std::make_unique<GuiItemNode>();
  node->record = std::make_unique<GuiItemRecord>();
  node->record->tag = ItemTag::Setup;
  node->record->item_type = item_type;
  node->record->key = key;
  node->Raise(RedrawLevel::All);
  return node;
}

// The form set entry of a page; null for a page without one.
const engine::FormsetClassEntry* FormsetOf(const engine::SetupPageRecord& page) {
  const engine::forms::ParseTables& t = engine::forms::Tables();
  return page.formset_index < t.class_count ? &t.classes[page.formset_index] : nullptr;
}

template <typename Match>
const engine::forms::ParsedPage* FindPage(uint16_t* page_number, Match&& match) {
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !engine::PageHasHandle(page->record) || !match(page->record)) continue;
    if (page_number) *page_number = uint16_t(p);
    return page;
  }
  return nullptr;
}

bool OnSmallPrintForm(const ItemKey& key) {
  const engine::forms::ParsedPage* page = engine::forms::Page(key.page);
  return page && IsBoardForm(page->record, kSmallPrintForm);
}

void FillValueNode(GuiItemNode& node, const ValueControl& control, const SetupControlRecord& q) {
  node.layout = control.layout;
  node.value_type = control.layout == LayoutType::None ? 0 : uint32_t(control.type);
  node.value_kind = uint32_t(control.kind);
  node.set_key = control.key;
  node.has_callback = control.reports;
  if (control.layout == LayoutType::OneOf && node.record) {
    node.Raise(RedrawLevel::All);
    BuildOptionVector(*node.record, q);
  }
}

}  // namespace

void MapControlToNode(GuiItemNode& node, const SetupControlRecord& q) {
  FillValueNode(node, MapControlToNode(q), q);
}

void BuildOptionVector(GuiItemRecord& record, const SetupControlRecord& q) {
  record.options.reset();
  engine::forms::OneOfOptions found;
  if (efi::IsError(engine::forms::GetOneOfOptions(&q, &found)))
    return engine::forms::FreeOneOfOptions(&found);
  auto options = std::make_unique<OptionVector>();
  options->package = found.handle;
  options->options.reserve(found.count);
  for (uint32_t i = 0; i < found.count; i++) options->options.push_back({found.ids[i], found.values[i]});
  engine::forms::FreeOneOfOptions(&found);
  record.options = std::move(options);
}

ControlNodes AddControlNodes(GuiItemNode& page, const ItemKey& key, const SetupControlRecord& q,
                             RowCallback row_callback) {
  ControlNodes made;
  std::unique_ptr<GuiItemNode> row = SetupNode(item_type::kControlRow, key);
  row->layout = LayoutType::ControlRow;
  row->set_key = set_key::kRow;
  row->has_callback = true;
  row->record->row_callback = row_callback;
  made.row = row.get();
  AppendChildNode(page, std::move(row));

  // The prompt is a caption, or the button of a link.
  bool link = TypeOf(q) == ControlType::Ref;
  std::unique_ptr<GuiItemNode> prompt = SetupNode(item_type::kPrompt, key);
  prompt->layout = link ? LayoutType::PushButton : LayoutType::Caption;
  prompt->value_type = uint32_t(gui::ValueType::Text);
  prompt->value_kind = uint32_t(gui::ValueKind::TextLength);
  prompt->set_key = ElementPromptKeyOf(q);
  prompt->has_callback = link;
  made.prompt = prompt.get();
  AppendChildNode(*made.row, std::move(prompt));

  // A subtitle is its prompt; a link's prompt is its button. Any other question gets its value node, which
  // has no widget where its control type shows no value.
  if (IsSubtitleOpcode(q) || link) return made;
  std::unique_ptr<GuiItemNode> value = SetupNode(item_type::kValue, key);
  MapControlToNode(*value, q);
  made.value = value.get();
  AppendChildNode(*made.row, std::move(value));
  return made;
}

ControlNodes AddFormRowNodes(GuiItemNode& page, const ItemKey& key, const SetupControlRecord& q,
                             RowCallback row_callback) {
  ControlNodes made;
  bool small_print = OnSmallPrintForm(key);
  bool separator = IsSeparator(q);

  std::unique_ptr<GuiItemNode> row = SetupNode(item_type::kControlRow, key);
  row->layout = LayoutType::ControlRow;
  row->set_key = RowKeyOf(q);
  row->has_callback = true;
  row->record->row_callback = row_callback;
  made.row = row.get();
  AppendChildNode(page, std::move(row));

  std::unique_ptr<GuiItemNode> prompt = SetupNode(item_type::kPrompt, key);
  PromptControl look = PromptOf(q, separator);
  prompt->layout = look.look == PromptLook::Button      ? LayoutType::PushButton
                   : look.look == PromptLook::Separator ? LayoutType::Separator
                                                        : LayoutType::Caption;
  prompt->value_type = uint32_t(gui::ValueType::Text);
  prompt->value_kind = uint32_t(gui::ValueKind::TextLength);
  prompt->set_key = look.key;
  prompt->has_callback = look.look == PromptLook::Button;
  if (small_print && IsSubtitleOpcode(q)) prompt->set_key = set_key::kSmallSubtitlePrompt;
  if (small_print && TypeOf(q) == ControlType::Text && !separator)
    prompt->set_key = set_key::kSmallTextPrompt;
  made.prompt = prompt.get();
  AppendChildNode(*made.row, std::move(prompt));

  // A subtitle and a separator are their prompt; a link's prompt is its button.
  ControlType type = TypeOf(q);
  if (IsSubtitle(q) || separator || type == ControlType::Ref) return made;
  std::unique_ptr<GuiItemNode> value = SetupNode(item_type::kValue, key);
  FillValueNode(*value, FormRowValueControl(q), q);
  if (value->layout == LayoutType::None) return made;
  if (small_print && type == ControlType::Text) value->set_key = set_key::kSmallTextValue;
  made.value = value.get();
  AppendChildNode(*made.row, std::move(value));
  return made;
}

const engine::forms::ParsedPage* FindPageByFormId(uint16_t form_id, uint16_t* page_number) {
  return FindPage(page_number,
                  [form_id](const engine::SetupPageRecord& page) { return IsBoardForm(page, form_id); });
}

const engine::forms::ParsedPage* FindPageByFormIdAndGuid(const FormKey& key, uint16_t* page_number) {
  return FindPage(page_number, [&key](const engine::SetupPageRecord& page) {
    const engine::FormsetClassEntry* formset = FormsetOf(page);
    return page.form_id == key.form_id && (!formset || formset->guid == key.formset);
  });
}

}  // namespace frontend::pages
