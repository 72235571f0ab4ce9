// CVornSetupPageContainer: the page of the board's setup screens. It slides like any page, but hands Left and
// Right to its tab bar and tells its owner which control has the focus.
#pragma once
#include "gui/toolkit/containers/page_container.h"

namespace gui {

class CVornSetupPageContainer : public CPageContainer {
 public:
  static const ContainerKind kKind;
  // Owner event when the focus enters the page; data: the focused control's owner value (uint64_t).
  static constexpr uint32_t kFocusEntered = 30;

  explicit CVornSetupPageContainer(CWidget* parent);

  // The page leaves every key to its children and its owner.
  bool OnKey(ActionCode action) override { return false; }
  void OnMessage(uint32_t code) override;

 protected:
  ~CVornSetupPageContainer() override = default;

 private:
  CContainer* TabBar() const;
};

}  // namespace gui
