// CCaptionPictureContainer: a picture with a caption on it, placed at given coordinates or centred.
#pragma once
#include "gui/controls/display/picture_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kCaptionX = 403, kCaptionY = 404;
}  // namespace attribute

class CCaptionPictureContainer : public CPictureContainer {
 public:
  static constexpr double kDefaultTextSize = 9.0;
  static constexpr int32_t kCaptionWidth = 50, kNotPlaced = -1;
  static constexpr uint32_t kCaptionText = 0xFFFFFFFF;

  explicit CCaptionPictureContainer(CWidget* parent);
  CTextLabel* caption() const { return caption_; }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;

 protected:
  ~CCaptionPictureContainer() override = default;

 private:
  void Place();
  CTextLabel* caption_;  // lives as long as the image layer
  int32_t x_ = kNotPlaced, y_ = kNotPlaced;
};

}  // namespace gui
