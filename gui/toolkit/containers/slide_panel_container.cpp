#include "gui/toolkit/containers/slide_panel_container.h"

#include <cstring>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

const ContainerKind CSlidePanelContainer::kKind{"CSlidePanelContainer"};

namespace {
constexpr size_t kDirection = 0, kStartOffset = 6, kSpacing = 7;  // layout parameters 340, 346, 347
constexpr uint32_t kImageGuidAttribute = attribute::kFirstImageGuid,
                   kImageIdAttribute = attribute::kFirstImageId;
constexpr uint32_t kUp = 0x9008, kDown = 0x9009;
// The scroll animation of the control base is id 0.
constexpr uint32_t kSlideAnimation = 1;
enum class PanelDirection : int32_t { Vertical = 0, Horizontal = 1 };
}  // namespace

CSlidePanelContainer::CSlidePanelContainer(CWidget* parent, float horizontal_scale, float vertical_scale)
    : CControlContainer(parent), horizontal_scale_(horizontal_scale), vertical_scale_(vertical_scale) {
  SetKind(kKind);
  CWidget* content = new CWidget(client());
  content_ = content;
  layout_ = new CListLayout;
  layout_->SetVertical(false);
  content->SetLayout(layout_.get());
  content->SetVisible(false);
  CWidget* w = widget();
  w->SetAcceptsPointer(true);
  w->SetVisible(true);
}

CSlidePanelContainer::~CSlidePanelContainer() = default;

void CSlidePanelContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  switch (PanelDirection(LayoutParameter(kDirection))) {
    case PanelDirection::Vertical:
      layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * vertical_scale_));
      layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * vertical_scale_));
      layout_->SetVertical(true);
      break;
    case PanelDirection::Horizontal:
      layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * horizontal_scale_));
      layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * horizontal_scale_));
      layout_->SetVertical(false);
      break;
  }
  CWidget* content = content_.get();
  if (!content) return;
  // The panel's picture is drawn behind the items.
  efi::Guid guid = kImagePackageGuid;
  uint16_t id = 0;
  for (const AttributeEntry& a : attributes) {
    if (a.id == kImageGuidAttribute && a.value.size() == sizeof(efi::Guid))
      std::memcpy(&guid, a.value.data(), sizeof(efi::Guid));
    if (a.id == kImageIdAttribute) id = platform::ByteReader(a.value).U16();
  }
  CGuiContext* context = widget()->context();
  // A whole firmware file named for the normal look wins over a package picture.
  if (const efi::Guid* file = LookFile(Look::Normal); file && context) {
    content->SetImage(context->images().ById(*file, 0));
    content->SetDrawImage(true);
  } else if (id != 0 && context) {
    content->SetImage(context->images().ById(guid, id));
    content->SetDrawImage(true);
  }
  content->Relayout();
}

void CSlidePanelContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* content = content_.get(); content && client()) content->SetWidth(client()->width());
}

void CSlidePanelContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* content = content_.get(); content && client()) content->SetHeight(client()->height());
}

void CSlidePanelContainer::Slide(int32_t from_x, int32_t to_x) {
  CGuiContext* context = widget()->context();
  if (!context) return;
  if (!slide_) slide_ = std::make_unique<CAnimation>(context->animations(), *this, kSlideAnimation, kSlideMs);
  start_x_ = from_x, end_x_ = to_x;
  slide_->Start();
}

void CSlidePanelContainer::SetItemsFocus(FocusState state) {
  CGuiContext* context = widget()->context();
  CWidget* content = content_.get();
  if (!context || !content) return;
  for (auto& item : content->children()) context->focus().Add(item.get(), state);
}

void CSlidePanelContainer::OnEnter(const PointerArgs& at) {
  CControlContainer::OnEnter(at);
  if (state_ != PanelState::Hidden) return;
  CWidget* w = widget();
  if (at.x < w->width() - kCorner || at.y > kCorner) return;
  if (!rest_known_) rest_x_ = w->left(), rest_y_ = w->top(), rest_known_ = true;
  state_ = PanelState::Showing;
  Slide(rest_x_ + w->width(), rest_x_);
  SetItemsFocus(FocusState::Enabled);
}

void CSlidePanelContainer::OnLeave(const PointerArgs& at) {
  CControlContainer::OnLeave(at);
  CWidget* w = widget();
  int32_t screen_x = at.x + w->AbsoluteX();
  if (state_ != PanelState::Shown || screen_x >= rest_x_) return;
  state_ = PanelState::Hiding;
  Slide(rest_x_, rest_x_ + w->width());
  SetItemsFocus(FocusState::Disabled);
}

void CSlidePanelContainer::OnAnimationStep(uint32_t id, double eased) {
  if (id != kSlideAnimation) return CControlContainer::OnAnimationStep(id, eased);
  CWidget* w = widget();
  w->SetPosition(int32_t(start_x_ + (end_x_ - start_x_) * eased), rest_y_);
  w->SetVisible(true);
  if (CWidget* content = content_.get()) content->SetVisible(true);
}

void CSlidePanelContainer::OnAnimationFinished(uint32_t id) {
  if (id != kSlideAnimation) return;
  CWidget* w = widget();
  w->SetPosition(rest_x_, rest_y_);
  if (state_ == PanelState::Showing) {
    state_ = PanelState::Shown;
    return;
  }
  // Hidden again: the panel goes with its list. Its owner shows the panel's widget again to offer the corner
  // once more.
  state_ = PanelState::Hidden;
  w->SetVisible(false);
  if (CWidget* content = content_.get()) content->SetVisible(false);
}

bool CSlidePanelContainer::MoveFocus(bool forward) {
  CWidget* d = widget()->FocusDelegate();
  CGuiContext* context = widget()->context();
  if (!d || !context) return false;
  CWidget* from = forward ? d->NextSibling() : d->PreviousSibling();
  CWidget* t = from ? (forward ? from->NextFocusable() : from->PreviousFocusable()) : nullptr;
  if (!t) return false;
  context->focus().SetFocus(t);
  return true;
}

bool CSlidePanelContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  if (action == action::kUp) return MoveFocus(false);
  if (action == action::kDown) return MoveFocus(true);
  return false;
}

void CSlidePanelContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  switch (code) {
    case kUp:
    case kDown:
      MoveFocus(code == kDown);
      return;
    case message::kFocusIn:
      if (context) context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(message::kFocusIn);
      return;
    default:
      w->MessageToContainerAncestor(code);
      return;
  }
}

}  // namespace gui
