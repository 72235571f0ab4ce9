// The Boot page of the front page: the boot options in BootOrder as picture buttons, one per entry, marked by
// the kind of device, in a column that the user rearranges by dragging a button (or with + and - on the
// focused one). Leaving asks whether to save the new order, which is then written to "BootOrder" and to the
// setup's copy of it together. The page is its table of rows and attribute sets; the buttons are added to
// its list each time it is shown.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/screens/page_clients.h"
#include "frontend/screens/static_page.h"
#include "gui/toolkit/app/listeners.h"
#include "platform/uefi/base.h"

namespace gui {
class CScrollStackContainer;
}

namespace frontend {

enum class BootDeviceKind : uint16_t { Floppy = 1, HardDisk = 2, Optical = 3, Usb = 5 };
// From the first node of the option's device path: a legacy device's type, a CD-ROM media node; a hard disk
// for anything else and for an option that is not there.
BootDeviceKind GetBootDeviceKind(uint16_t number);
BootDeviceKind DeviceKindOfPath(std::span<const uint8_t> device_path);
// The attribute set of a boot option's button on the Boot page.
uint32_t BootButtonSet(BootDeviceKind kind);

// Writes an order as "BootOrder" and into the setup's copy, so that a later save keeps it. The numbers that
// mark an empty place (0xFFFF) are never stored.
efi::Status StoreBootOrder(std::span<const uint16_t> order);

class CBootPage final : public gui::IKeyListener {
 public:
  CBootPage(TreeHost& host, IBootPageClient* client);
  ~CBootPage();
  CBootPage(const CBootPage&) = delete;
  CBootPage& operator=(const CBootPage&) = delete;

  // Reads BootOrder again and puts one button per entry in the list; EFI_NOT_FOUND (an empty list) when it
  // cannot be read. The order held from an earlier visit goes.
  efi::Status Reload();
  void Show(bool shown);
  bool shown() const { return page_.shown(); }
  // The order the buttons stand in now (BootOrder as read until the user moves one).
  std::vector<uint16_t> held_order() const;
  // The place of the focused button.
  size_t focused() const;
  void MoveFocused(int step);
  GuiItemNode* root() const { return page_.root(); }
  gui::CScrollStackContainer* list() const;

  void OnAction(gui::ActionCode action) override;
  // The rows' handlers: the back button and Esc on the page; the list was rearranged.
  static void OnBack(GuiItemRecord& record, const void* data);
  static void OnListMoved(GuiItemRecord& record, const void* data);

 private:
  std::vector<gui::CWidget*> Buttons() const;
  void BindShownOrder();
  void HoldShownOrder();

  CStaticPage page_;
  IBootPageClient* client_;
  std::vector<uint16_t> read_;
};

}  // namespace frontend
