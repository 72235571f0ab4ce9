// The controls' session: the toolkit's headless session with a key map that also gives typed characters
// their actions, an owner that records every event, and front-end services that record message boxes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/image/image_cache.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {

class CharacterKeyMapper : public TestKeyMapper {
 public:
  ActionCode Map(const KeyRecord& key) override;
};

struct OwnerEventRecord {
  uint32_t code;
  uint64_t number;      // a chosen index or a committed number
  std::u16string text;  // a committed text
};

// Hears a control's events; a handler may act on them as the front end would (rebind the value).
class RecordingOwner : public IControlOwner {
 public:
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;
  std::vector<uint32_t> Codes() const;
  std::vector<OwnerEventRecord> events;
  // How the data of an event is read: chosen index (u32), committed number (u64), text (UCS-2) or a
  // password's character (u16).
  enum class Data { Index, Number, Text, Character } data = Data::Index;
  std::function<void(const OwnerEventRecord&)> on_event;
};

class RecordingServices : public IControlServices {
 public:
  void MessageBox(std::u16string_view title, std::u16string_view text) override {
    boxes.push_back(std::u16string(title) + u"|" + std::u16string(text));
  }
  void ShowPageAgain(uint64_t owner_value) override { page_shown++; }
  void SetTimedRefresh(bool on) override { timed_refresh = on; }
  std::vector<std::u16string> boxes;
  int page_shown = 0;
  bool timed_refresh = true;
};

// The program's own pictures by id; an id without one gets the graph fill, so that any id shows something.
class EmbeddedPictures : public IImageSource {
 public:
  std::vector<uint8_t> ReadFile(std::string_view name) override { return {}; }
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override { return ReadResource(file, 0); }
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override;
};

class ControlsSession : public Session {
 protected:
  static constexpr uint64_t kOwnerValue = 0x51;
  ControlsSession();
  ~ControlsSession() override;
  // Binds a control to the recording owner, enables it and gives it the focus.
  void Bind(CControlContainer* control, bool focus = true);
  void Type(std::u16string_view text);
  void Enter() { keys.Press(0, u'\r'); }
  void Down() { keys.Press(efi::scan::kDown); }
  void Up() { keys.Press(efi::scan::kUp); }
  // Runs passes until the scripted keys and pointer are used up (these keys are all delivered).
  void Settle();

  EmbeddedPictures pictures;
  ScriptedKeys keys{KeyBurst::KeepQueued};
  CharacterKeyMapper characters;
  RecordingOwner owner;
  RecordingServices services;
};

// A constraints record for a one-of with these option texts.
std::unique_ptr<Constraints> OneOf(std::vector<std::u16string> texts);
std::unique_ptr<Constraints> Range(int64_t min, uint64_t max, uint64_t step, DisplayFlag display);
std::unique_ptr<Constraints> Lengths(uint16_t min, uint16_t max);
std::vector<uint8_t> Le(uint64_t value, size_t bytes);

}  // namespace gui::test
