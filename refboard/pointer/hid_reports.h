// USB HID pointers as the board reads them: the interface and endpoint descriptors that say which devices are
// pointers, and their input reports. Free of firmware calls.
#pragma once
#include <cstdint>
#include <span>

namespace board {

enum class PointerKind : uint8_t { kNone, kTablet, kMouse };

struct InterfaceInfo {
  uint8_t interface_class = 0, subclass = 0, protocol = 0, endpoint_count = 0;
};
struct EndpointInfo {
  uint8_t address = 0, attributes = 0;
  uint16_t max_packet = 0;
  uint8_t interval = 0;
  bool IsInterruptIn() const;
};

bool ParseInterfaceDescriptor(std::span<const uint8_t> bytes, InterfaceInfo& info);
bool ParseEndpointDescriptor(std::span<const uint8_t> bytes, EndpointInfo& info);
// A HID interface with the boot mouse protocol is a mouse; one with no boot protocol is taken for a tablet
// (absolute coordinates); keyboards and everything else are not pointers.
PointerKind KindOf(const InterfaceInfo& info);

namespace hid_button {
inline constexpr uint8_t kLeft = 0x01, kRight = 0x02, kMiddle = 0x04;
}

// Tablet: buttons, x and y (16 bits each, 0 to kTabletMax), then an optional wheel byte.
inline constexpr uint32_t kTabletMax = 0x7FFF;
struct TabletReport {
  uint8_t buttons = 0;
  uint16_t x = 0, y = 0;
  int8_t wheel = 0;
};
bool DecodeTabletReport(std::span<const uint8_t> bytes, TabletReport& report);

// Mouse (boot protocol): buttons, dx, dy, then an optional wheel byte.
struct MouseReport {
  uint8_t buttons = 0;
  int8_t dx = 0, dy = 0, wheel = 0;
};
bool DecodeMouseReport(std::span<const uint8_t> bytes, MouseReport& report);

}  // namespace board
