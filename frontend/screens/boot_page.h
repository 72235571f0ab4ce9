// The Boot page of the front page: the boot options in BootOrder as a list, one button each, marked by the
// kind of device. + and - move the focused option; leaving asks whether to save
// the new order, which is then written to "BootOrder" and to the setup's copy of it together.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/page_nodes.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "platform/uefi/base.h"

namespace frontend {

enum class BootDeviceKind : uint16_t { Floppy = 1, HardDisk = 2, Optical = 3, Usb = 5 };
// From the first node of the option's device path: a legacy device's type, a CD-ROM media node; a hard disk
// for anything else and for an option that is not there.
BootDeviceKind GetBootDeviceKind(uint16_t number);
BootDeviceKind DeviceKindOfPath(std::span<const uint8_t> device_path);

// Writes an order as "BootOrder" and into the setup's copy, so that a later save keeps it. The numbers that
// mark an empty place (0xFFFF) are never stored.
efi::Status StoreBootOrder(std::span<const uint16_t> order);

class IBootPageClient {
 public:
  virtual void OnBootPageBack() = 0;

 protected:
  ~IBootPageClient() = default;
};

class CBootPage final : public gui::IKeyListener, public gui::IPointerListener {
 public:
  CBootPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, IBootPageClient* client);
  ~CBootPage();
  CBootPage(const CBootPage&) = delete;
  CBootPage& operator=(const CBootPage&) = delete;

  // Reads BootOrder again and shows it; EFI_NOT_FOUND (an empty list) when it cannot be read.
  efi::Status Reload();
  void Show(bool shown);
  bool shown() const;
  const std::vector<uint16_t>& held_order() const { return held_; }
  size_t focused() const { return focused_; }
  void MoveFocused(int step);

  void OnAction(gui::ActionCode action) override;
  void OnLeftRelease(int32_t x, int32_t y) override;

 private:
  void Place();
  void Focus(size_t index);

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  IBootPageClient* client_;
  std::unique_ptr<PageItemNode> root_;
  PageItemNode* list_ = nullptr;
  PageItemNode* back_ = nullptr;
  std::vector<PageItemNode*> buttons_;  // in held order
  std::vector<uint16_t> held_;
  size_t focused_ = 0;
};

}  // namespace frontend
