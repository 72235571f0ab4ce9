// The one-page view's readings: the texts written at its start (the BIOS line, the processor, its speed, the
// memory, the DIMMs and the storage ports) and the rotating step that reads one of the fans, the voltage and
// the board temperature again at a time, and the CPU temperature after each round. Every text goes into the
// view's own strings in every language; the nodes whose text changed are raised so that the next refresh
// draws them again (a text that stays is not drawn again).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "resources/string_ids.h"

namespace frontend {
class GuiItemNode;
}

namespace frontend::one_page {

// A reading of the rotating step: its hardware-information item, its caption and the string that shows it.
struct PimInfoRow {
  uint32_t item;
  StringId caption, value;
};
inline constexpr size_t kPimInfoRows = 4, kPimFans = 2;
extern const PimInfoRow kPimInfo[kPimInfoRows];

// Writes the texts that the start fills in (the storage lines only when they are shown).
void FillPimInformation(bool storage_shown);

class CPimInformation {
 public:
  // One step: the reading at the position, the panels that show readings raised to redraw their texts; after
  // the last reading of a round, the CPU temperature as well. True when the round ended: the chart takes a
  // sample and the fans turn by their speeds.
  bool Step(GuiItemNode& root);
  // Every reading at once (the view coming up): the rotating ones and the CPU temperature.
  void ReadAll();
  // The last raw reading of a fan (0 before the first).
  int64_t fan_speed(size_t fan) const { return fan < kPimFans ? fan_speeds_[fan] : 0; }
  size_t position() const { return position_; }
  void Restart() { position_ = 0; }

 private:
  size_t position_ = 0;
  std::array<int64_t, kPimFans> fan_speeds_{};
};

// Writes `text` under `id` of the program's own package in every language; nothing without a text.
void SetOwnText(StringId id, const char16_t* text);

}  // namespace frontend::one_page
