#include "frontend/screens/boot_page.h"

#include <string>

#include "boot/options/boot_options.h"
#include "engine/core/nvram.h"
#include "engine/vars/cache.h"
#include "frontend/static_widget.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace frontend {
namespace {

inline constexpr uint16_t kEmptyPlace = 0xFFFF;
inline constexpr uint32_t kBootOrderAttributes = 0x7;  // non-volatile, boot service and runtime access
inline constexpr size_t kMostEntries = 256;

// Device path nodes: a legacy (BBS) device, a CD-ROM media node.
inline constexpr uint8_t kBbsType = 5, kBbsSubtype = 1, kMediaType = 4, kCdRomSubtype = 2, kTypeMask = 0x7F;
inline constexpr uint16_t kBbsFloppy = 1, kBbsHardDisk = 2, kBbsCdRom = 3, kBbsPcmcia = 4, kBbsUsb = 5;

inline constexpr uint16_t kBootTitle = 172, kBootOrderCaption = 173;

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kButton = 0xFF1C2631, kFocused = 0xFF2E6DB4,
                          kText = 0xFFE6ECF2, kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0;
}
namespace key {
inline constexpr uint32_t kRoot = 0x5200, kBack = 0x5201, kTitle = 0x5202, kCaption = 0x5203, kList = 0x5204,
                          kOption = 0x5205, kKind = 0x5206;
}
inline constexpr int32_t kListLeft = 340, kListTop = 130, kOptionWidth = 530, kOptionHeight = 50,
                         kOptionGap = 10;

constexpr PageNodeRow kRootRow{key::kRoot, PageNodeType::Page, 0, 0, 1024, 768, colour::kBackdrop, 0, 0};
constexpr PageNodeRow kBackRow{key::kBack,      PageNodeType::Label, 40, 80, 48, 48,
                               colour::kButton, colour::kText,       28};
constexpr PageNodeRow kTitleRow{key::kTitle, PageNodeType::Label, 100, 80, 220, 48, 0, colour::kAccent, 40};
constexpr PageNodeRow kCaptionRow{key::kCaption,    PageNodeType::Label, 40, 140, 280, 40,
                                  colour::kFocused, colour::kText,       20};
constexpr PageNodeRow kListRow{key::kList, PageNodeType::Panel, kListLeft, kListTop, 580, 568, 0, 0, 0};
constexpr PageNodeRow kOptionRow{key::kOption,    PageNodeType::Label, 0, 0, kOptionWidth, kOptionHeight,
                                 colour::kButton, colour::kText,       20};
constexpr PageNodeRow kKindRow{key::kKind, PageNodeType::Label, 420, 0, 100, kOptionHeight,
                               0,          colour::kDimText,    14};

constexpr const char16_t* KindName(BootDeviceKind kind) {
  switch (kind) {
    case BootDeviceKind::Floppy:
      return u"Floppy";
    case BootDeviceKind::Optical:
      return u"CD/DVD";
    case BootDeviceKind::Usb:
      return u"USB";
    case BootDeviceKind::HardDisk:
      break;
  }
  return u"Disk";
}

PageItemRecord Record(uint32_t key) { return {key, 0, ItemKey{}, nullptr}; }

}  // namespace

BootDeviceKind DeviceKindOfPath(std::span<const uint8_t> device_path) {
  platform::ByteReader reader(device_path);
  uint8_t type = reader.U8() & kTypeMask, subtype = reader.U8();
  uint16_t length = reader.U16();
  if (!reader.ok()) return BootDeviceKind::HardDisk;
  if (type == kBbsType && subtype == kBbsSubtype && length >= 6) {
    switch (reader.U16()) {
      case kBbsFloppy:
        return BootDeviceKind::Floppy;
      case kBbsCdRom:
        return BootDeviceKind::Optical;
      case kBbsUsb:
        return BootDeviceKind::Usb;
      case kBbsHardDisk:
      case kBbsPcmcia:
      default:
        return BootDeviceKind::HardDisk;
    }
  }
  return type == kMediaType && subtype == kCdRomSubtype ? BootDeviceKind::Optical : BootDeviceKind::HardDisk;
}

BootDeviceKind GetBootDeviceKind(uint16_t number) {
  const boot::BootOptionEntry* entry = boot::FindBootOption(number);
  if (!entry || !entry->file_path) return BootDeviceKind::HardDisk;
  return DeviceKindOfPath({reinterpret_cast<const uint8_t*>(entry->file_path), entry->file_path_size});
}

efi::Status StoreBootOrder(std::span<const uint16_t> order) {
  std::vector<uint8_t> bytes;
  for (uint16_t number : order) {
    if (number == kEmptyPlace) continue;
    bytes.push_back(uint8_t(number));
    bytes.push_back(uint8_t(number >> 8));
  }
  efi::Status status = platform::Runtime().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid,
                                                       kBootOrderAttributes, bytes.size(), bytes.data());
  if (efi::IsError(status)) return status;
  // The setup's copy follows, or the next save would write the old order back.
  const engine::VariableCacheState& caches = engine::VariableCaches();
  if (engine::variable_id::kBootOrder < caches.cache_count &&
      caches.cache[engine::variable_id::kBootOrder].size == bytes.size())
    efi::Ignore(engine::SetCachedVariableBytesQuiet(engine::variable_id::kBootOrder, 0,
                                                    uint32_t(bytes.size()), bytes.data()));
  return EFI_SUCCESS;
}

CBootPage::CBootPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, IBootPageClient* client)
    : gui_(gui), geometry_(geometry), client_(client) {
  root_ = std::make_unique<PageItemNode>(kRootRow, Record(kRootRow.key));
  gui::CWidget* root = BuildStaticWidget(*root_, gui_.ContentLayer(), {}, geometry_);
  back_ = root_->AddChild(kBackRow, Record(kBackRow.key));
  static_cast<gui::CTextLabel*>(BuildStaticWidget(*back_, root, u"<", geometry_)->container())
      ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  BuildStaticWidget(*root_->AddChild(kTitleRow, Record(kTitleRow.key)), root, OwnString(kBootTitle),
                    geometry_);
  PageItemNode* caption = root_->AddChild(kCaptionRow, Record(kCaptionRow.key));
  static_cast<gui::CTextLabel*>(
      BuildStaticWidget(*caption, root, OwnString(kBootOrderCaption), geometry_)->container())
      ->SetInsets(geometry_.X(16), 0);
  list_ = root_->AddChild(kListRow, Record(kListRow.key));
  BuildStaticWidget(*list_, root, {}, geometry_);
  root->SetVisible(false);
  gui_.application().AddKeyListener(this);
  gui_.application().AddPointerListener(this);
}

CBootPage::~CBootPage() {
  gui_.application().RemoveKeyListener(this);
  gui_.application().RemovePointerListener(this);
  root_->DetachWidgets();
}

efi::Status CBootPage::Reload() {
  for (PageItemNode* button : buttons_) list_->RemoveChild(button);
  buttons_.clear();
  held_.clear();
  focused_ = 0;
  size_t size = 0;
  void* stored = engine::GetVariableBuffer(u"BootOrder", efi::kGlobalVariableGuid, nullptr, &size);
  if (!stored) return EFI_NOT_FOUND;
  platform::ByteReader reader(stored, size);
  while (reader.remaining() >= sizeof(uint16_t) && held_.size() < kMostEntries) held_.push_back(reader.U16());
  efi::Ignore(platform::Boot().FreePool(stored));
  for (uint16_t number : held_) {
    PageItemNode* button = list_->AddChild(kOptionRow, Record(kOptionRow.key));
    const boot::BootOptionEntry* entry = boot::FindBootOption(number);
    std::u16string text = entry && entry->description
                              ? std::u16string(reinterpret_cast<const char16_t*>(entry->description))
                              : std::u16string(u"Boot option");
    gui::CWidget* widget = BuildStaticWidget(*button, list_->widget(), text, geometry_);
    static_cast<gui::CTextLabel*>(widget->container())->SetInsets(geometry_.X(16), 0);
    BuildStaticWidget(*button->AddChild(kKindRow, Record(kKindRow.key)), widget,
                      KindName(GetBootDeviceKind(number)), geometry_);
    buttons_.push_back(button);
  }
  Place();
  Focus(0);
  return EFI_SUCCESS;
}

void CBootPage::Show(bool shown) { root_->widget()->SetVisible(shown); }
bool CBootPage::shown() const { return root_->widget()->visible(); }

void CBootPage::Place() {
  for (size_t i = 0; i < buttons_.size(); i++)
    buttons_[i]->widget()->SetPosition(0, geometry_.Y(int32_t(i) * (kOptionHeight + kOptionGap)));
}

void CBootPage::Focus(size_t index) {
  if (index >= buttons_.size()) return;
  focused_ = index;
  for (size_t i = 0; i < buttons_.size(); i++)
    buttons_[i]->widget()->SetBackground(i == index ? colour::kFocused : colour::kButton);
}

void CBootPage::MoveFocused(int step) {
  size_t to = size_t(int(focused_) + step);
  if (to >= buttons_.size()) return;
  std::swap(held_[focused_], held_[to]);
  std::swap(buttons_[focused_], buttons_[to]);
  Place();
  Focus(to);
}

void CBootPage::OnAction(gui::ActionCode action) {
  if (!shown()) return;
  switch (action) {
    case gui::action::kUp:
      if (focused_ > 0) Focus(focused_ - 1);
      break;
    case gui::action::kDown:
      Focus(focused_ + 1);
      break;
    case gui::action::kPlus:
      MoveFocused(-1);
      break;
    case gui::action::kMinus:
      MoveFocused(+1);
      break;
    case gui::action::kEscape:
      if (client_) client_->OnBootPageBack();
      break;
    default:
      break;
  }
}

void CBootPage::OnLeftRelease(int32_t x, int32_t y) {
  if (!shown()) return;
  if (back_->widget()->PointInside(x, y)) {
    if (client_) client_->OnBootPageBack();
    return;
  }
  for (size_t i = 0; i < buttons_.size(); i++)
    if (buttons_[i]->widget()->PointInside(x, y)) return Focus(i);
}

}  // namespace frontend
