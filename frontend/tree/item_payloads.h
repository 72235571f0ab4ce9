// The payloads of the static item types whose text, range or events the item model and the event handler
// read beyond the plain payload: a screen that gives a row one of these item types builds its payload of
// the matching kind (and the model reads a payload of any other kind as none).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/tree/item_key.h"
#include "frontend/tree/item_tree.h"
#include "platform/uefi/base.h"

namespace frontend {

enum class PayloadKind : uint32_t {
  Plain = 0,
  FormLink = 1,
  FormPath = 2,
  TextList = 3,
  OptionList = 4,
  QuestionReference = 5,
  Byte = 6,
  BootOption = 7,
  DramReadout = 8,
  ListElement = 9,
};

template <PayloadKind K>
struct KindedPayload : StaticItemPayload {
  static constexpr PayloadKind kKind = K;
  uint32_t kind() const override { return uint32_t(K); }
};

// A link to a form (0x10004): the title of the page of this form id in this form set.
struct FormLinkPayload : KindedPayload<PayloadKind::FormLink> {
  uint64_t form_id = 0;
  efi::Guid formset{};
};

// The form path above a form page (0x10018).
struct FormPathPayload : KindedPayload<PayloadKind::FormPath> {
  uint16_t page_index = 0;
};

// A list of texts (0x1001E, 0x10029, 0x1002A). `refresh` runs before the list or the value is read; its
// data is a scratch value of -1. 0x1002A also shows `current`.
struct TextListPayload : KindedPayload<PayloadKind::TextList> {
  std::vector<std::u16string> texts;
  ItemHandler refresh = nullptr;
  uint16_t current = 0;
};

// An option list (0x41002): the title and options by string id of the program's own package when
// `title_id` or `option_ids` is given, by text otherwise; `changed` runs after the index changed.
struct OptionListPayload : KindedPayload<PayloadKind::OptionList> {
  uint16_t title_id = 0;
  std::vector<uint16_t> option_ids;
  std::u16string title;
  std::vector<std::u16string> option_texts;
  uint16_t current = 0;
  ItemHandler changed = nullptr;
  size_t count() const { return option_ids.empty() ? option_texts.size() : option_ids.size(); }
};

// A reference to a setup question (0x41001): a string of the question's package, and the question by key.
struct QuestionReferencePayload : KindedPayload<PayloadKind::QuestionReference> {
  uint16_t question_string = 0;
  ItemKey question;
};

// A byte item (0x41003, 0x41004): its value; its callback is the payload's handler.
struct BytePayload : KindedPayload<PayloadKind::Byte> {
  uint16_t byte_value = 0;
};

// A boot option's button (0x10054).
struct BootOptionPayload : KindedPayload<PayloadKind::BootOption> {
  uint16_t number = 0;
};

// A live memory timing or voltage beside a setup question (setup item 0x10005): the question's prompt
// string id, the form it is shown on, which readout (board::DramTextType) and the question by key.
struct DramReadoutPayload : KindedPayload<PayloadKind::DramReadout> {
  uint16_t key = 0;
  uint16_t form_id = 0;
  uint8_t selector = 0;
  ItemKey question;
};

// One element of a list question shown as a row of its own (a place of the boot order, a form set of the
// list of drivers): the element the row edits and the prompt it shows in place of its question's.
struct ListElementPayload : KindedPayload<PayloadKind::ListElement> {
  static constexpr uint16_t kNoElement = 0xFFFF;
  uint16_t element = kNoElement;  // the place an option-list row edits; kNoElement for a link of a list
  std::u16string prompt;          // the question's own prompt when empty
};

// The record's payload as `T`, or null when it is none or of another kind.
template <class T>
T* PayloadOf(const GuiItemRecord& record) {
  StaticItemPayload* p = record.static_payload();
  return p && p->kind() == uint32_t(T::kKind) ? static_cast<T*>(p) : nullptr;
}

// The screen object that built the record's row (the payload's context), or null.
template <class Page>
Page* PageOf(const GuiItemRecord& record) {
  const StaticItemPayload* p = record.static_payload();
  return p ? static_cast<Page*>(p->context) : nullptr;
}

}  // namespace frontend
