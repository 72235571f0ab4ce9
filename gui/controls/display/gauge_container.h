// CGaugeContainer: a dial with a needle. The widget shows the dial picture and draws a scale over it (minor
// and major ticks around an arc, numbers at the major ticks); two needle layers turn to the bound value's
// angle on a range of 0 to 900, and a label shows the value.
#pragma once
#include <optional>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kDialFile = 514, kNeedleFile = 515, kNeedleOverlayFile = 516, kStartAngle = 517,
                          kEndAngle = 518, kDialGuid = 559, kNeedleGuid = 560, kNeedleOverlayGuid = 561,
                          kDialId = 562, kNeedleId = 563, kNeedleOverlayId = 564;
}  // namespace attribute

class CGaugeContainer : public CControlContainer {
 public:
  static constexpr double kRangeMin = 0.0, kRangeMax = 900.0;
  static constexpr int32_t kPivot = 100, kLabelSize = 18, kNumberSize = 12;
  // The numbers stand upright just inside the major ticks, this far from their inner ends; the drawn
  // needle stops short of them so that it never runs over one.
  static constexpr int32_t kMajorWidth = 3, kMajorLength = 8, kMinorWidth = 2, kMinorLength = 5,
                           kNumberGap = 4;
  static constexpr uint32_t kLabelColour = 0xFF404040, kMajorColour = 0xFFD06515, kMinorColour = 0xFF404040,
                            kNumberColour = 0xFF404040;
  static constexpr float kMajorStep = 30.0f, kMinorStep = 6.0f, kScaleRatio = 0.8f;
  static constexpr double kLabelPlace = 0.57;
  // A needle picture points up at rotation 0: a quarter turn more points it along the scale's start.
  static constexpr int32_t kNeedleBase = 90;

  explicit CGaugeContainer(CWidget* parent);

  CWidget* needle() const { return needle_.get(); }
  CWidget* needleOverlay() const { return overlay_.get(); }
  CTextLabel* valueLabel() const { return label_; }
  // One entry per tick drawn by the last Draw: its angle and its number (empty for a minor tick).
  struct Tick {
    float angle;
    bool major;
    std::u16string number;
  };
  const std::vector<Tick>& ticks() const { return ticks_; }
  // The value at the arc's end (900 unless set): the needle's angle and the scale's numbers follow it.
  void SetFullScale(double full_scale);
  // A number at every `every`-th major tick only (1 unless set), for a small dial whose numbers would crowd.
  void SetNumberEvery(uint32_t every);

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetConstraints(std::unique_ptr<Constraints> constraints) override;
  void Draw(cairo_t* canvas) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CGaugeContainer() override = default;

 private:
  struct Picture {
    efi::Guid guid = kImagePackageGuid;
    uint16_t id = 0;
  };
  static constexpr double kNeedleLength = 0.4;
  void Show(CWidget* target, const efi::Guid& guid, uint16_t id);
  void DrawOwnNeedle(cairo_t* canvas);
  // The distance from the centre to the middle of the numbers.
  double NumberRadius() const;
  CWeakPtr<CWidget> needle_, overlay_;
  CTextLabel* label_;  // lives as long as the client widget
  int32_t start_ = 0, end_ = 0;
  double full_scale_ = kRangeMax;
  uint32_t number_every_ = 1;
  DisplayFlag display_ = DisplayFlag::Signed;
  std::array<Picture, 3> pictures_{};
  std::vector<Tick> ticks_;
};

}  // namespace gui
