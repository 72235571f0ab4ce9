#include "frontend/tree/item_model.h"

#include <cstring>

#include "boot/options/boot_options.h"
#include "boot/variables.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "frontend/board/dram_timing.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/order_rows.h"
#include "frontend/pages/setup_nodes.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/owner_events.h"
#include "platform/system.h"
#include "textui/text_routines.h"

namespace frontend {
namespace {

using engine::SetupControlRecord;
using engine::forms::ControlType;
namespace it = item_type;

// The node id of the selection list's option list: its options come from the selection dialog.
constexpr uint32_t kSelectionListNode = 21;
// The marker value kind of the numeric fields of the date and time dialog and the network page.
constexpr uint32_t kNumericFieldMarker = 111;
constexpr uint16_t kFirstYear = 1970, kLastYear = 2999;
constexpr uint16_t kLastOctet = 255, kLastFirstOctet = 223;

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

std::vector<uint8_t> U16Value(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }
std::vector<uint8_t> U64Value(uint64_t value) {
  std::vector<uint8_t> bytes(8);
  for (size_t i = 0; i < 8; i++) bytes[i] = uint8_t(value >> (8 * i));
  return bytes;
}

// A text buffer of a dialog: its characters as UCS-2 with a terminator, no more than the buffer's maximum
// (the control edits within that length; a longer text was never the buffer's).
std::vector<uint8_t> DialogText(const std::u16string& text, uint16_t most) {
  return gui::TextValue(std::u16string_view(text).substr(0, most));
}

// The network page's address fields whose first octet is a class A to C address.
bool IsFirstOctet(uint32_t type) { return type == 0x1003B || type == 0x10043 || type == 0x10047; }

uint16_t AddressFieldMaximum(uint32_t type) { return IsFirstOctet(type) ? kLastFirstOctet : kLastOctet; }

std::u16string TakeString(efi::Char16* text) {
  if (!text) return {};
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return copy;
}

// The title of the page of a form link: the page of that form id in that form set.
std::u16string FormLinkTitle(const FormLinkPayload& link) {
  const engine::forms::ParsedPage* page = pages::FindPageByFormIdAndGuid({link.form_id, link.formset});
  if (!page) return {};
  return TakeString(engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(page->record.hii_handle),
                                         page->record.title_string));
}

std::vector<uint8_t> BootOrderValue() {
  boot::StoredOrder order = boot::ReadBootOrder();
  if (!order.numbers || order.count == 0) return {};
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < order.count; i++) {
    std::vector<uint8_t> number = U16Value(order.numbers.get()[i]);
    bytes.insert(bytes.end(), number.begin(), number.end());
  }
  return bytes;
}

std::vector<uint8_t> BootOptionValue(const GuiItemRecord& record) {
  const BootOptionPayload* p = PayloadOf<BootOptionPayload>(record);
  const boot::BootOptionEntry* entry = p ? boot::FindBootOption(p->number) : nullptr;
  const efi::Char16* name = entry ? boot::GetBootOptionName(*entry) : nullptr;
  return name ? gui::TextValue(reinterpret_cast<const char16_t*>(name)) : std::vector<uint8_t>{};
}

std::vector<uint8_t> QuestionReferenceText(const GuiItemRecord& record) {
  const QuestionReferencePayload* p = PayloadOf<QuestionReferencePayload>(record);
  const SetupControlRecord* q = p ? pages::FindQuestion(p->question) : nullptr;
  if (!q || !p->question_string) return {};
  efi::Char16* text = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(q->hii_handle),
                                           efi::StringId(p->question_string));
  if (!text) return {};
  efi::Char16* plain = textui::StripColorEscapes(text);
  std::u16string shown = TakeString(plain ? plain : text);
  if (plain) efi::Ignore(platform::Boot().FreePool(text));
  return gui::TextValue(shown);
}

void RunRefresh(GuiItemRecord& record, ItemHandler refresh) {
  if (!refresh) return;
  const int64_t scratch = -1;
  refresh(record, &scratch);
}

std::vector<uint8_t> DramReadoutText(const GuiItemRecord& record) {
  const DramReadoutPayload* p = PayloadOf<DramReadoutPayload>(record);
  if (!p) return {};
  board::HwText text;
  board::GetDramTimingText(p->key, board::DramTextType(p->selector), &text);
  // The board pads the text to its channel column; the box places it itself.
  std::u16string shown(text.text);
  size_t first = shown.find_first_not_of(u' ');
  return gui::TextValue(first == std::u16string::npos ? std::u16string() : shown.substr(first));
}

std::vector<uint8_t> SetupItemText(const GuiItemRecord& record) {
  if (record.item_type == it::kDramReadout) return DramReadoutText(record);
  const SetupControlRecord* q = pages::FindQuestion(record.key);
  if (!q) return {};
  const ListElementPayload* element = PayloadOf<ListElementPayload>(record);
  switch (record.item_type) {
    case it::kPrompt:
      if (element && !element->prompt.empty()) return gui::TextValue(element->prompt);
      [[fallthrough]];
    case it::kQuestionPrompt:
      return gui::TextValue(pages::PromptText(*q));
    case it::kHelp:
      return gui::TextValue(pages::HelpText(*q));
    case it::kValue:
      // A place that cannot be read (no list built for it) shows the question's own value.
      if (element && element->element != ListElementPayload::kNoElement)
        if (std::vector<uint8_t> place = pages::OptionListRowValue(*q, element->element); !place.empty())
          return place;
      return pages::GetItemText(*q);
    default:
      return {};
  }
}

std::vector<uint8_t> StaticItemText(GuiItemRecord& record) {
  const DialogValues& dialog = CurrentDialogValues();
  const StaticItemPayload* payload = record.static_payload();
  const uint32_t type = record.item_type;
  if (type >= it::kFirstAddressField && type <= it::kLastAddressField)
    return U16Value(dialog.network_address[type - it::kFirstAddressField]);
  switch (type) {
    case it::kText:
    case it::kTextButton:
    case it::kTextItem:
    case it::kTextItemToo:
    case it::kDialogText:
    case it::kBbsBoot:
      if (!payload || payload->string_id == StaticItemPayload::kNoString) return {};
      return gui::TextValue(ProgramString(payload->string_id));
    case it::kFormLink: {
      // A link to a form that is not there shows nothing.
      const FormLinkPayload* link = PayloadOf<FormLinkPayload>(record);
      std::u16string title = link ? FormLinkTitle(*link) : std::u16string();
      return title.empty() ? std::vector<uint8_t>{} : gui::TextValue(title);
    }
    case it::kFormPath: {
      const FormPathPayload* path = PayloadOf<FormPathPayload>(record);
      if (!path || path->page_index == 0) return {};
      return gui::TextValue(pages::BuildBreadcrumb(path->page_index));
    }
    case it::kTextList:
    case it::kTextListToo:
      return gui::TextValue(u"");
    case it::kValueTextList: {
      TextListPayload* list = PayloadOf<TextListPayload>(record);
      if (!list) return {};
      RunRefresh(record, list->refresh);
      return U16Value(list->current);
    }
    case it::kEditBoxText:
      return DialogText(dialog.edit_text, dialog.edit_max);
    case it::kYear:
      return U16Value(dialog.editing_time.year);
    case it::kMonth:
      return U16Value(dialog.editing_time.month);
    case it::kDay:
      return U16Value(dialog.editing_time.day);
    case it::kHour:
      return U16Value(dialog.editing_time.hour);
    case it::kMinute:
      return U16Value(dialog.editing_time.minute);
    case it::kSecond:
      return U16Value(dialog.editing_time.second);
    case it::kFrontPageOrder:
      return dialog.front_page_order;
    case it::kNetworkText:
      return DialogText(dialog.network_text[0], dialog.network_text_max[0]);
    case it::kNetworkTextToo:
      return DialogText(dialog.network_text[1], dialog.network_text_max[1]);
    case it::kBootOrder:
      return BootOrderValue();
    case it::kBootOption:
      return BootOptionValue(record);
    case it::kSetupWord:
      return gui::TextValue(u"Setup");
    case it::kBootWord:
      return gui::TextValue(u"Boot ");
    case it::kBootOrderWord:
      return gui::TextValue(u"Boot Order");
    case it::kBbsPrioritiesWord:
      return gui::TextValue(u"BBS Priorities");
    case it::kNoText:
    case it::kDisabledButton:
      return {};
    case it::kProgressMessage:
      // A progress bar: the percentage its owner holds, as a 64-bit number.
      return U64Value(dialog.progress_percent);
    case it::kQuestionReference:
      return QuestionReferenceText(record);
    case it::kOptionList: {
      const OptionListPayload* list = PayloadOf<OptionListPayload>(record);
      return list ? U64Value(list->current) : std::vector<uint8_t>{};
    }
    case it::kByteItem:
    case it::kByteItemToo: {
      const BytePayload* byte = PayloadOf<BytePayload>(record);
      return byte ? std::vector<uint8_t>{uint8_t(byte->byte_value)} : std::vector<uint8_t>{};
    }
    default:
      // Any other static item with a value shows the program's string of its type's low 16 bits.
      return gui::TextValue(ProgramString(uint16_t(type)));
  }
}

std::unique_ptr<gui::Constraints> TextLength(uint16_t min, uint16_t max) {
  auto range = std::make_unique<gui::Constraints>();
  range->kind = gui::ValueKind::TextLength;
  range->min_length = min;
  range->max_length = max;
  return range;
}

std::unique_ptr<gui::Constraints> OneOfRange(std::vector<std::u16string> texts) {
  auto range = std::make_unique<gui::Constraints>();
  range->kind = gui::ValueKind::OneOf;
  for (std::u16string& text : texts) range->options.push_back({std::move(text)});
  return range;
}

// The range of a numeric field of the date and time dialog or the network page.
std::unique_ptr<gui::Constraints> FieldRange(uint32_t type) {
  auto range = std::make_unique<gui::Constraints>();
  range->kind = gui::ValueKind::S16Range;
  range->step = 1;
  range->display = gui::DisplayFlag::Signed;
  const efi::Time& time = CurrentDialogValues().editing_time;
  if (type >= it::kFirstAddressField && type <= it::kLastAddressField) {
    range->max = AddressFieldMaximum(type);
    return range;
  }
  switch (type) {
    case it::kYear:
      range->min = kFirstYear, range->max = kLastYear;
      break;
    case it::kMonth:
      range->min = 1, range->max = 12;
      break;
    case it::kDay:
      range->min = 1, range->max = DaysInMonth(time.year, time.month);
      break;
    case it::kHour:
      range->max = 23;
      break;
    case it::kMinute:
    case it::kSecond:
      range->max = 59;
      break;
    default:
      break;
  }
  return range;
}

std::unique_ptr<gui::Constraints> SelectionListRange() {
  const auto& selection = CurrentDialogValues().selection;
  std::vector<std::u16string> texts;
  for (efi::StringId id : selection.string_ids)
    texts.push_back(id == StaticItemPayload::kNoString || !selection.package
                        ? std::u16string()
                        : TakeString(engine::GetHiiString(selection.package, id)));
  return OneOfRange(std::move(texts));
}

std::unique_ptr<gui::Constraints> SetupItemRange(const GuiItemRecord& record) {
  const SetupControlRecord* q = pages::FindQuestion(record.key);
  if (!q) return nullptr;
  if (record.item_type == it::kValue) {
    const ListElementPayload* element = PayloadOf<ListElementPayload>(record);
    if (element && element->element != ListElementPayload::kNoElement)
      if (std::unique_ptr<gui::Constraints> range = pages::OptionListRowRange(*q, element->element);
          range && !range->options.empty())
        return range;
    return pages::BuildValueRange(*q);
  }
  // A password's prompt carries the password's lengths: the password dialog opens from it.
  if (record.item_type == it::kPrompt && TypeOf(*q) == ControlType::Password)
    return pages::BuildValueRange(*q);
  return nullptr;
}

std::unique_ptr<gui::Constraints> StaticItemRange(GuiItemNode& node) {
  GuiItemRecord& record = *node.record;
  const uint32_t type = record.item_type;
  const bool one_of = node.value_kind == uint32_t(gui::ValueKind::OneOf);
  if (node.value_kind == kNumericFieldMarker) return FieldRange(type);
  switch (type) {
    case it::kOptionList: {
      const OptionListPayload* list = PayloadOf<OptionListPayload>(record);
      if (!one_of || !list) return nullptr;
      std::vector<std::u16string> texts;
      const bool by_id = list->title_id != 0 || !list->option_ids.empty();
      // A list titled by id whose options are texts shows those texts: there are no ids to read.
      const bool options_by_id = !list->option_ids.empty();
      for (size_t i = 0; i < list->count(); i++)
        texts.push_back(options_by_id ? ProgramString(list->option_ids[i]) : list->option_texts[i]);
      auto range = OneOfRange(std::move(texts));
      range->fixed_text = by_id ? ProgramString(list->title_id) : list->title;
      return range;
    }
    case it::kTextList:
    case it::kTextListToo:
    case it::kValueTextList: {
      TextListPayload* list = PayloadOf<TextListPayload>(record);
      if (!one_of || !list) return nullptr;
      RunRefresh(record, list->refresh);
      return OneOfRange(list->texts);
    }
    case it::kEditBoxText:
      return TextLength(0, CurrentDialogValues().edit_max);
    case it::kNetworkText:
      return TextLength(0, CurrentDialogValues().network_text_max[0]);
    case it::kNetworkTextToo:
      return TextLength(0, CurrentDialogValues().network_text_max[1]);
    default:
      return nullptr;
  }
}

}  // namespace

std::u16string ProgramString(uint16_t id) {
  if (id == 0 || id == StaticItemPayload::kNoString) return {};
  return TakeString(engine::GetHiiString(engine::kOwnPackage, id));
}

std::vector<uint8_t> GetItemText(GuiItemRecord& record) {
  return record.tag == ItemTag::Setup ? SetupItemText(record) : StaticItemText(record);
}

std::unique_ptr<gui::Constraints> BuildValueRange(GuiItemNode& node) {
  if (!node.record) return nullptr;
  // The selection list's option list shows the selection dialog's options, whatever its record is.
  if (node.id == kSelectionListNode && node.value_kind == uint32_t(gui::ValueKind::OneOf))
    return SelectionListRange();
  return node.record->tag == ItemTag::Setup ? SetupItemRange(*node.record) : StaticItemRange(node);
}

AccessState GetItemAccessState(const GuiItemRecord& record) {
  if (record.tag == ItemTag::Setup) {
    switch (record.item_type) {
      case it::kPrompt:
      case it::kHelp:
      case it::kValue:
      case it::kControlRow:
      case it::kQuestionPrompt:
        // An item whose question went with a rebuilt table is not shown until its page is built anew.
        if (const SetupControlRecord* q = pages::FindQuestion(record.key))
          return pages::GetItemAccessState(*q);
        return AccessState::Suppressed;
      case it::kDramReadout: {
        const DramReadoutPayload* p = PayloadOf<DramReadoutPayload>(record);
        const SetupControlRecord* q = p ? pages::FindQuestion(p->question) : nullptr;
        return q ? pages::GetItemAccessState(*q) : AccessState::Normal;
      }
      default:
        return AccessState::Normal;
    }
  }
  if (record.item_type != it::kQuestionReference) return AccessState::Normal;
  const QuestionReferencePayload* p = PayloadOf<QuestionReferencePayload>(record);
  const SetupControlRecord* q = p ? pages::FindQuestion(p->question) : nullptr;
  if (!q) return AccessState::Normal;
  // A reference is not grayed for its question being read-only: only the conditions count.
  switch (engine::forms::EvaluateControlAccess(q)) {
    case engine::forms::Access::Normal:
    case engine::forms::Access::Inconsistent:
    case engine::forms::Access::NoSubmit:
      return AccessState::Normal;
    case engine::forms::Access::GrayedOut:
      return AccessState::Grayed;
    default:
      return AccessState::Suppressed;
  }
}

namespace {
DialogValues* g_dialog_values = nullptr;
}  // namespace

DialogValues& CurrentDialogValues() {
  // Outside a session (the host tests' screens) one set of values serves.
  static DialogValues outside;
  return g_dialog_values ? *g_dialog_values : outside;
}

void SetCurrentDialogValues(DialogValues* values) { g_dialog_values = values; }

}  // namespace frontend
