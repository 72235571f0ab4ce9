// CActionItemContainer: one entry of the front end's item lists: a text with an optional icon before or
// after it and, while the pointer is over the entry, a small action icon at its right edge. A click in the
// right-edge zone or Delete asks to remove the entry (data 0); another button, F4 or Activate asks to open it
// (data 3).
#pragma once
#include <string>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class ItemAction : uint32_t { Remove = 0, Open = 3 };
// Where the entry's icon goes: none, before the text, after it.
enum class ItemLayout : uint32_t { TextOnly = 0, IconBefore = 1, IconAfter = 2 };

namespace attribute {
inline constexpr uint32_t kItemLabelAnchor = 312, kItemLabelVerticalAnchor = 328, kItemLabelFitsHeight = 330,
                          kItemLabelFits = 332, kItemLabelLeft = 333, kItemHostFits = 349,
                          kItemIconSize = 350, kItemLabelWidth = 351, kItemLayout = 352,
                          kFocusedLabelBackground = 397, kActionIcon = 604, kActionIconInZone = 605;
}  // namespace attribute

class CActionItemContainer : public CControlContainer {
 public:
  static constexpr double kTextSize = 20.0;
  static constexpr uint32_t kLabelForeground = 0xFF404040;
  static constexpr int32_t kRemoveZone = 23, kIconSize = 10, kIconFromRight = 5, kDefaultLabelWidth = 200;
  // The small zone beside the right edge that lights the action icon.
  static constexpr int32_t kZoneLeft = 15, kZoneRight = 5, kZoneAbove = 5, kZoneBelow = 10;
  static constexpr uint16_t kDeleteScan = 0x08, kF4Scan = 0x0E;
  static constexpr uint8_t kFocusPathAlpha = 0x14, kFocusPathHostAlpha = 100;
  // Icon and text side by side: the icon's edge gap, the gap between them and what a fitted entry adds.
  static constexpr int32_t kIconEdge = 2, kIconGap = 5, kIconRowExtra = 9;

  explicit CActionItemContainer(CWidget* parent);

  CTextLabel* label() const { return label_; }
  CWidget* ActionIcon() const { return icon_.get(); }
  CWidget* ItemIcon() const { return item_icon_.get(); }
  CWidget* LabelHost() const { return host_.get(); }
  bool PointerInZone() const { return in_zone_; }
  void Activate();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnClick(const PointerArgs& at) override;
  void OnOtherButton(const PointerArgs& at) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnFocusPathChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  bool Inert() const { return state() != ControlState::Normal; }
  bool InRemoveZone(const PointerArgs& at) const;
  bool InIconZone(const PointerArgs& at) const;
  void ReportAction(ItemAction action);
  void PlaceIcon();
  bool HasItemIcons() const;
  void ShowItemIcon(size_t slot);

  std::u16string text_;
  CTextLabel* label_;  // lives as long as the label host
  CWeakPtr<CWidget> host_, icon_, item_icon_;
  ItemLayout layout_ = ItemLayout::TextOnly;
  uint8_t host_alpha_ = 0;
  int32_t label_width_ = kDefaultLabelWidth;
  uint32_t focused_label_background_ = 0, label_background_ = 0;
  uint16_t icon_id_ = 0, icon_in_zone_id_ = 0;
  bool in_zone_ = false;
};

}  // namespace gui
