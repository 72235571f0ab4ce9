// CDateContainer: a date (day, month, year of an EFI_TIME) shown as month/day/year and edited in three
// fields. Years step between 1990 and 2100 and wrap; days wrap at the month's last day.
#pragma once
#include "gui/controls/entry/date_time_container.h"

namespace gui {

class CDateContainer : public CDateTimeContainer {
 public:
  static constexpr uint32_t kValueText = 0xFFFFFFFF;
  static constexpr int32_t kFirstYear = 1990, kLastYear = 2100;
  enum Field : size_t { kDay = 0, kMonth = 1, kYear = 2 };

  explicit CDateContainer(CWidget* parent) : CDateTimeContainer(parent, kValueText) {}

 protected:
  ~CDateContainer() override = default;
  std::array<int32_t, kFields> Read(const efi::Time& time) const override;
  void Write(efi::Time& time, const std::array<int32_t, kFields>& fields) const override;
  int32_t Step(size_t field, bool up, const std::array<int32_t, kFields>& fields) const override;
  bool Padded(size_t field) const override { return field != kYear; }
  int32_t Digits(size_t field) const override;
};

}  // namespace gui
