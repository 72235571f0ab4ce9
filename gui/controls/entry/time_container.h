// CTimeContainer: a time (hour, minute, second of an EFI_TIME) shown as HH:MM:SS and edited in three fields
// that wrap around.
#pragma once
#include "gui/controls/entry/date_time_container.h"

namespace gui {

class CTimeContainer : public CDateTimeContainer {
 public:
  static constexpr uint32_t kValueText = 0xFF404040;
  enum Field : size_t { kHour = 0, kMinute = 1, kSecond = 2 };

  explicit CTimeContainer(CWidget* parent) : CDateTimeContainer(parent, kValueText) {}

 protected:
  ~CTimeContainer() override = default;
  std::array<int32_t, kFields> Read(const efi::Time& time) const override;
  void Write(efi::Time& time, const std::array<int32_t, kFields>& fields) const override;
  int32_t Step(size_t field, bool up, const std::array<int32_t, kFields>& fields) const override;
  bool Padded(size_t field) const override { return field != kSecond; }
  int32_t Digits(size_t field) const override { return 2; }
};

}  // namespace gui
