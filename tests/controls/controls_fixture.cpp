#include "tests/controls/controls_fixture.h"

#include <cstring>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/embedded.h"

namespace gui::test {

ActionCode CharacterKeyMapper::Map(const KeyRecord& key) {
  ActionCode mapped = TestKeyMapper::Map(key);
  if (mapped != action::kNone) return mapped;
  // Other keys without a character (Delete, function keys) reach the focused control as letters, which
  // controls tell apart by the scan code.
  if (key.scan_code != 0) return action::kLetter;
  char16_t c = key.character;
  if (c == u'+') return action::kPlus;
  if (c == u'-') return action::kMinus;
  if (c == u'\b') return action::kBackspace;
  if (c == u' ') return action::kSpace;
  if (c >= u'0' && c <= u'9') return action::kDigit;
  return c >= u' ' ? action::kLetter : action::kNone;
}

void RecordingOwner::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  OwnerEventRecord record{code, 0, {}};
  if (data) {
    if (this->data == Data::Index) {
      std::memcpy(&record.number, data, sizeof(uint32_t));
    } else if (this->data == Data::Number) {
      std::memcpy(&record.number, data, sizeof(uint64_t));
    } else if (this->data == Data::Character) {
      record.number = *static_cast<const char16_t*>(data);
    } else {
      for (auto* p = static_cast<const char16_t*>(data); *p; p++) record.text.push_back(*p);
    }
  }
  events.push_back(record);
  if (on_event) on_event(record);
}

std::vector<uint32_t> RecordingOwner::Codes() const {
  std::vector<uint32_t> codes;
  for (const auto& e : events) codes.push_back(e.code);
  return codes;
}

std::vector<uint8_t> EmbeddedPictures::ReadResource(const efi::Guid& package, uint16_t id) {
  constexpr uint16_t kStandIn = 1838;
  resources::EmbeddedBlob blob = resources::EmbeddedPicture(id);
  if (blob.size == 0) blob = resources::EmbeddedPicture(kStandIn);
  return std::vector<uint8_t>(blob.data, blob.data + blob.size);
}

ControlsSession::ControlsSession() {
  context->SetImageSource(&pictures);
  app().SetKeySource(&keys);
  app().SetKeyMapper(&characters);
  SetControlServices(&services);
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  context->fonts().SetEmbedded({font.data, font.size});
}

// The trees go before the owner and the services they report to.
ControlsSession::~ControlsSession() {
  context.Reset();
  SetControlServices(nullptr);
}

void ControlsSession::Bind(CControlContainer* control, bool focus) {
  control->SetOwnerValue(kOwnerValue);
  control->SetOwner(&owner);
  control->widget()->SetEnabled(true);
  control->SetState(ControlState::Normal);
  if (focus) {
    control->RegisterFocus();
    context->focus().SetFocus(control->widget());
  }
}

void ControlsSession::Settle() {
  for (int i = 0; i < 200 && !(keys.queue.empty() && pointer.queue.empty()); i++) Passes(1);
  Passes(2);
}

void ControlsSession::Type(std::u16string_view text) {
  for (char16_t c : text) keys.Press(0, c);
}

std::unique_ptr<Constraints> OneOf(std::vector<std::u16string> texts) {
  auto c = std::make_unique<Constraints>();
  c->kind = ValueKind::OneOf;
  for (auto& t : texts) c->options.push_back({std::move(t)});
  return c;
}

std::unique_ptr<Constraints> Range(int64_t min, uint64_t max, uint64_t step, DisplayFlag display) {
  auto c = std::make_unique<Constraints>();
  c->kind = ValueKind::U64Range;
  c->min = min, c->max = max, c->step = step, c->display = display;
  return c;
}

std::unique_ptr<Constraints> Lengths(uint16_t min, uint16_t max) {
  auto c = std::make_unique<Constraints>();
  c->kind = ValueKind::TextLength;
  c->min_length = min, c->max_length = max;
  return c;
}

std::vector<uint8_t> Le(uint64_t value, size_t bytes) {
  std::vector<uint8_t> b(bytes);
  for (size_t i = 0; i < bytes; i++) b[i] = uint8_t(value >> (8 * i));
  return b;
}

}  // namespace gui::test
