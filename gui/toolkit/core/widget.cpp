/*
 * Implements the widget tree: ownership, geometry, drawing, hit testing and the passing on of
 * events. Children are kept in stacking order, the last one on top. Setters store a value and then
 * either invalidate pixels, when the finished surface can be composed again, or request a render,
 * when the content itself must be redrawn. Render walks down the tree and draws content into
 * surfaces; Paint later composes these, or plain fills, within a clip. Geometry changes also climb
 * to the parent, which may fit and lay itself out again. Events go to the widget's container under
 * a counted reference, since a handler may destroy it.
 */
#include "gui/toolkit/core/widget.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/render/image.h"
#include "gui/toolkit/render/offscreen_surface.h"

namespace gui {

namespace {
constexpr double kDegreesToRadians = M_PI / 180.0;
constexpr uint32_t kOpaqueAlpha = 255;
constexpr uint32_t kAlphaShift = 24;  // ARGB32: the alpha byte
// Surfaces of at least this many pixels are scanned for their drawn part after each render.
constexpr int64_t kInkMeasuredArea = 1 << 16;
constexpr double kByteScale = 255.0;
constexpr int32_t kLongestDelegateChain = 64;

// A widget that shows nothing but its background colour (no picture, no container drawing, no kept content,
// no colour matrix, unscaled) needs no surface: it is painted as a fill.
bool ShowsOnlyColour(uint32_t background, bool picture, const CContainer* container, bool keep_content,
                     const ColourMatrix* matrix, float scale) {
  return background != 0 && !picture && !container && !keep_content && !matrix && scale == 1.0f;
}

// The colour's own alpha and the widget's: the same pixels as a surface of that colour composed at the
// widget's alpha, at the cost of one solid fill.
void FillPart(cairo_t* canvas, uint32_t background, uint8_t widget_alpha, bool upright, const Rect& part,
              int32_t origin_x, int32_t origin_y) {
  // Both alphas run from 0 to 255, so the product is divided by 255: 128 and 128 give 16384 / 255
  // = 64.
  uint32_t alpha = (background >> kAlphaShift) * widget_alpha / kOpaqueAlpha;
  if (alpha == 0) return;
  SetSourceArgb(canvas, (background & ~(kOpaqueAlpha << kAlphaShift)) | (alpha << kAlphaShift));
  // An opaque colour is copied, not blended.
  if (alpha == kOpaqueAlpha && upright) cairo_set_operator(canvas, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(canvas, part.left - origin_x, part.top - origin_y, part.width(), part.height());
  cairo_fill(canvas);
  // Paint saves the canvas state only for a clip or a rotation, so the operator has to be put back
  // to cairo's default here, or the next widget would be copied too.
  cairo_set_operator(canvas, CAIRO_OPERATOR_OVER);
}

}  // namespace

CWidget::CWidget(CWidget* parent) {
  if (!parent) return;
  // The parent's list takes the first counted reference, which keeps the new widget alive once the
  // constructor returns. A null parent leaves it detached and without a context.
  parent->AppendChild(this);
  // Copied once: a later change of the parent's colour does not reach the child.
  foreground_ = parent->foreground_;
}

CWidget::CWidget(CGuiContext& context) : context_(&context) {}

CGuiContext* CWidget::context() const { return context_.get(); }

CWidget::~CWidget() {
  layout_.Reset();
  // Children go first, each told that its parent let go.
  while (!children_.empty()) {
    // A child that is also held elsewhere outlives this widget. Its parent_ is a plain pointer and
    // would dangle if it were not cleared.
    CRefPtr<CWidget> child = children_.back();
    children_.pop_back();
    child->parent_ = nullptr;
  }
  surface_.reset();
  // The container may be held elsewhere too (the context keeps the root container), so it is told
  // that its widget is going.
  if (container_) container_->Attach(nullptr);
  container_.Reset();
  observers_.clear();
}

// --- Tree ---

CWidget* CWidget::AppendChild(CWidget* child) {
  // The old parent's list may hold the last reference, so the child is kept alive across the move.
  // The old parent is left through Unlink, which does not call its layout as RemoveChild does.
  CRefPtr<CWidget> hold(child);
  if (child->parent_) child->parent_->Unlink(child);
  children_.push_back(hold);
  child->SetParent(this);
  return child;
}

// Returns children_.size() for a widget that is not a child; callers test for that value.
size_t CWidget::IndexOf(const CWidget* child) const {
  for (size_t i = 0; i < children_.size(); i++)
    if (children_[i].get() == child) return i;
  return children_.size();
}

void CWidget::Unlink(CWidget* child) {
  size_t i = IndexOf(child);
  if (i == children_.size()) return;
  // Erasing may release the last reference, and parent_ is still written after it.
  CRefPtr<CWidget> hold = children_[i];
  children_.erase(children_.begin() + ptrdiff_t(i));
  child->parent_ = nullptr;
}

void CWidget::RemoveChild(CWidget* child) {
  if (!child || child->parent_ != this) return;
  CRefPtr<CWidget> hold(child);
  // Its pixels leave with it. The layout hears of it once it is out, so that the children that stay close
  // the gap; the hold keeps the child whole meanwhile.
  child->Invalidate();
  // Comes after Invalidate, which climbs parent_ to mark the flattened images that hold the child;
  // once unlinked it would find no parents.
  Unlink(child);
  if (layout_) layout_->ChildRemoved(*this, *child);
}

void CWidget::RemoveFromParent() {
  if (parent_) parent_->RemoveChild(this);
}

void CWidget::MoveChildToFront(CWidget* child) {
  size_t i = IndexOf(child);
  // Catches two cases at once. With three children the front one has index 2, and 3 >= 3; a
  // stranger gets index 3, and 4 >= 3.
  if (i + 1 >= children_.size()) return;
  CRefPtr<CWidget> hold = children_[i];
  children_.erase(children_.begin() + ptrdiff_t(i));
  children_.push_back(hold);
  child->Invalidate();
}

// Rearranges the named children among the places they already occupy; the others stay put. With
// children A B C D and order {D, B} the places 3 and 1 are sorted to 1 and 3, giving A D C B.
// Widgets that are not children are skipped.
void CWidget::ReorderChildren(const std::vector<CWidget*>& order) {
  std::vector<size_t> places;
  std::vector<CRefPtr<CWidget>> moved;
  for (CWidget* w : order) {
    size_t i = IndexOf(w);
    if (i == children_.size()) continue;
    places.push_back(i);
    moved.push_back(children_[i]);
  }
  std::sort(places.begin(), places.end());
  for (size_t k = 0; k < places.size(); k++) children_[places[k]] = moved[k];
  // The children now overlap in another order.
  if (flatten_children_) flattened_valid_ = false;
  Invalidate();
}

void CWidget::MoveChildToBack(CWidget* child) {
  size_t i = IndexOf(child);
  if (i == 0 || i == children_.size()) return;
  CRefPtr<CWidget> hold = children_[i];
  children_.erase(children_.begin() + ptrdiff_t(i));
  children_.insert(children_.begin(), hold);
  child->Invalidate();
}

void CWidget::BringToFront() {
  if (parent_) parent_->MoveChildToFront(this);
  // Observers are told even if the widget was in front already or has no parent.
  NotifyObservers(observe::kCameToFront);
}

void CWidget::SendToBack() {
  if (parent_) parent_->MoveChildToBack(this);
}

CWidget* CWidget::NextSibling() const {
  if (!parent_) return nullptr;
  size_t i = parent_->IndexOf(this);
  return i + 1 < parent_->children_.size() ? parent_->children_[i + 1].get() : nullptr;
}

CWidget* CWidget::PreviousSibling() const {
  if (!parent_) return nullptr;
  size_t i = parent_->IndexOf(this);
  return i > 0 && i < parent_->children_.size() ? parent_->children_[i - 1].get() : nullptr;
}

void CWidget::SetParent(CWidget* parent) {
  parent_ = parent;
  if (!parent) return;
  // Comes first, so that the invalidation and render request made by SetOriginWidget reach the new
  // parent's compositor.
  AdoptContext(parent->context());
  CWidget* origin = parent->origin_for_children_.get();
  // A child without an origin of its own is placed relative to the parent's origin_for_children_
  // if there is one; otherwise the parent is the origin.
  SetOriginWidget(origin && !origin_ && !own_origin_ ? origin : parent);
}

void CWidget::AdoptContext(CGuiContext* context) {
  // An equal context ends the walk: a subtree is taken to share the context of its top widget.
  if (context_.get() == context) return;
  context_ = context;
  for (auto& child : children_) child->AdoptContext(context);
}

// --- Controller and layout ---

void CWidget::SetContainer(CContainer* container) {
  if (container_) container_->Attach(nullptr);
  // The assignment takes the new reference before it drops the old one, so setting the same
  // container again does not destroy it between the two Attach calls.
  container_ = container;
  if (container) container->Attach(this);
}

void CWidget::SetLayout(CLayout* layout) {
  layout_ = layout;
  if (layout) Relayout();
}

void CWidget::ChildAdded(CWidget* child) {
  if (layout_) layout_->ChildAdded(*this, *child);
}

void CWidget::Relayout() {
  if (in_layout_) return;
  // While the layout moves the children, their moves do not lay this widget out again; it fits itself to
  // them once at the end.
  in_layout_ = true;
  // Held for the call, as the work on the children may lead to SetLayout and replace layout_.
  CRefPtr<CLayout> layout = layout_;
  if (layout) {
    marks::Span span(marks::Stage::Layout);
    layout->Layout(*this);
    // Without children the fit would shrink the widget to its padding. in_layout_ is still set
    // here, so a resize made by the fit does not start another pass.
    if (!children_.empty()) FitToChildren();
  }
  in_layout_ = false;
  NotifyObservers(observe::kLaidOut);
}

void CWidget::FitToChildren() {
  if (!auto_size_ && !auto_width_ && !auto_height_) return;
  int32_t right = 0, bottom = 0;
  for (auto& child : children_) {
    if (!child->visible_) continue;
    // Children at 10 with width 50 and at 70 with width 30 give right = 100; paddings of 5 and 5
    // then make the width 110. Hidden children do not count, and the height gets no padding.
    right = std::max(right, child->left_ + child->width_);
    bottom = std::max(bottom, child->top_ + child->height_);
  }
  if (right != width_ && (auto_size_ || auto_width_)) SetWidth(right + padding_left_ + padding_right_);
  if (bottom != height_ && (auto_size_ || auto_height_)) SetHeight(bottom);
}

void CWidget::FitAndRelayout() {
  if (in_layout_) return;
  FitToChildren();
  Relayout();
}

// --- Geometry ---

void CWidget::RecomputeAbsolute() {
  // Positions are cached sums: an origin at 100 and left_ 20 give 120. The origin's own value must
  // be up to date first, which is why the walk goes from parent to child. Without an origin left_
  // and top_ are absolute.
  CWidget* origin = origin_.get();
  absolute_x_ = (origin ? origin->absolute_x_ : 0) + left_;
  absolute_y_ = (origin ? origin->absolute_y_ : 0) + top_;
  for (auto& child : children_) child->RecomputeAbsolute();
  // Off screen the surface goes; back on screen, content that lost it is rendered again.
  if (dirty_ ? !OffScreenTest() : (surface_ && OffScreenTest())) {
    // OffScreenTest drops the surfaces itself, which sets dirty_, so a widget that has just left
    // the screen gets here as well; Render returns at once while it stays there. A hidden widget
    // that keeps its surface is not dirty and asks for nothing.
    if (dirty_) RequestRender();
  }
}

void CWidget::AfterGeometryChange(bool changed) {
  // Only a real change climbs to the parent, whose own resize may climb further in the same way;
  // no_parent_relayout_ cuts the chain.
  if (changed && parent_ && !no_parent_relayout_) parent_->FitAndRelayout();
}

void CWidget::SetLeft(int32_t left) {
  int32_t old = left_;
  // Invalidated at the old place here and at the new one after RecomputeAbsolute, so that no trail
  // is left behind.
  Invalidate();
  left_ = left;
  RecomputeAbsolute();
  Invalidate();
  NotifyObservers(observe::kX);
  // The temporary counted pointer keeps the container alive until its handler returns.
  if (container_) CRefPtr<CContainer>(container_)->OnXChanged();
  AfterGeometryChange(old != left);
}

void CWidget::SetTop(int32_t top) {
  int32_t old = top_;
  Invalidate();
  top_ = top;
  RecomputeAbsolute();
  Invalidate();
  NotifyObservers(observe::kY);
  if (container_) CRefPtr<CContainer>(container_)->OnYChanged();
  AfterGeometryChange(old != top);
}

void CWidget::SetPosition(int32_t left, int32_t top) {
  SetLeft(left);
  SetTop(top);
}

void CWidget::AfterSizeChange(int32_t old_value, int32_t value, uint64_t mask) {
  Relayout();
  if (parent_ && !parent_->in_layout_) parent_->Relayout();
  // The surface has the old size, and EnsureSurface makes a new one only when there is none.
  surface_.reset();
  // Anchored positions depend on the widget's own size and on its parent's, so this widget and
  // everything below it is placed again.
  ApplyAnchorsRecursively();
  RequestRender();
  NotifyObservers(mask);
  if (container_) {
    CRefPtr<CContainer> container = container_;
    if (mask == observe::kWidth)
      container->OnWidthChanged();
    else
      container->OnHeightChanged();
  }
  AfterGeometryChange(old_value != value);
  // Comes last, when size, layout and anchors have settled and the final bounds can be compared.
  if (keep_inside_) MoveInsideClippingAncestor();
}

void CWidget::SetWidth(int32_t width) {
  int32_t old = width_;
  // Must come before width_ changes, while the bounds still cover the old extent.
  Invalidate();
  width_ = width;
  AfterSizeChange(old, width, observe::kWidth);
}

void CWidget::SetHeight(int32_t height) {
  int32_t old = height_;
  Invalidate();
  height_ = height;
  AfterSizeChange(old, height, observe::kHeight);
}

void CWidget::SetSize(int32_t width, int32_t height) {
  // Two full passes: layout, anchors and handlers run for the new width with the old height still
  // in place, then again for the height.
  SetWidth(width);
  SetHeight(height);
}

void CWidget::SetOriginWidget(CWidget* origin) {
  origin_ = origin;
  RequestRender();
  // Setting the same values again recomputes the absolute position from the new origin and tells
  // the observers. As left_ and top_ do not change, the parent is not laid out again.
  SetLeft(left_);
  SetTop(top_);
}

void CWidget::SetAnchors(Anchor horizontal, Anchor vertical) {
  horizontal_anchor_ = horizontal;
  vertical_anchor_ = vertical;
  ApplyAnchors();
  RequestRender();
}

void CWidget::SetMargins(int32_t horizontal, int32_t vertical) {
  // Stored only: margins take effect at the next ApplyAnchors, so they are set before SetAnchors.
  horizontal_margin_ = horizontal;
  vertical_margin_ = vertical;
}

void CWidget::ApplyAnchors() {
  if (!parent_) return;
  // With room 200, size 50 and margin 10, Near gives 10, Centre (200 - 50) / 2 = 75 and Far 200 -
  // 10 - 50 = 140. Centre ignores the margin.
  auto place = [](Anchor anchor, int32_t room, int32_t size, int32_t margin, int32_t current) {
    switch (anchor) {
      case Anchor::Near:
        return margin;
      case Anchor::Centre:
        return (room - size) / 2;
      case Anchor::Far:
        return room - margin - size;
      case Anchor::None:
        break;
    }
    return current;
  };
  // Both places are worked out before either is set, as SetLeft can make the parent lay itself out
  // and change the numbers.
  int32_t left = place(horizontal_anchor_, parent_->width_, width_, horizontal_margin_, left_);
  int32_t top = place(vertical_anchor_, parent_->height_, height_, vertical_margin_, top_);
  if (horizontal_anchor_ != Anchor::None) SetLeft(left);
  if (vertical_anchor_ != Anchor::None) SetTop(top);
}

void CWidget::ApplyAnchorsRecursively() {
  ApplyAnchors();
  for (auto& child : children_) child->ApplyAnchorsRecursively();
}

void CWidget::SetAutoSize(bool both, bool width_only, bool height_only) {
  auto_size_ = both, auto_width_ = width_only, auto_height_ = height_only;
}

void CWidget::SetPadding(int32_t left, int32_t right) { padding_left_ = left, padding_right_ = right; }

bool CWidget::IsInside(const CWidget* ancestor) const {
  for (const CWidget* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

CWidget* CWidget::ClippingAncestor() {
  for (CWidget* w = parent_; w; w = w->parent_)
    if (w->clip_children_) return w;
  CGuiContext* context = context_.get();
  // No clipping ancestor: the compositor's root is the limit, or null without a context.
  return context ? context->compositor().root() : nullptr;
}

void CWidget::MoveInsideClippingAncestor() {
  CWidget* ancestor = ClippingAncestor();
  // The root finds itself as its own limit and is left alone.
  if (!ancestor || ancestor == this) return;
  Rect a = ancestor->Bounds(), b = Bounds();
  if (a.Contains(b)) return;
  // In an ancestor spanning 0 to 800, a widget from 750 to 850 moves by 800 - 850 = -50. The left
  // edge is tested first, so it wins when both stick out.
  int32_t dx = b.left < a.left ? a.left - b.left : b.right > a.right ? a.right - b.right : 0;
  int32_t dy = b.top < a.top ? a.top - b.top : b.bottom > a.bottom ? a.bottom - b.bottom : 0;
  SetPosition(left_ + dx, top_ + dy);
}

// --- Visual state ---

void CWidget::SetAlpha(uint8_t alpha) {
  alpha_ = alpha;
  // Alpha is applied while painting, so the surface stays good and needs no new render.
  Invalidate();
}

void CWidget::SetColourMatrix(const ColourMatrix& matrix) {
  colour_matrix_ = std::make_unique<ColourMatrix>(matrix);
  Invalidate();
}

void CWidget::ClearColourMatrix() {
  colour_matrix_.reset();
  Invalidate();
}

uint8_t CWidget::EffectiveAlpha() const {
  uint32_t alpha = alpha_;
  // Alphas multiply up the tree: 128 inside a parent of 128 gives 64. Each step rounds down.
  for (CWidget* w = parent_; w; w = w->parent_) alpha = alpha * w->alpha_ / kOpaqueAlpha;
  return uint8_t(alpha);
}

void CWidget::SetVisible(bool visible) {
  // A widget that disappears takes its pixels with it.
  if (visible_ && !visible) Invalidate();
  visible_ = visible;
  // While hidden the widget was not rendered and may have lost its surface, so the content is
  // asked for again.
  RequestRender();
  if (visible) Invalidate();
  Relayout();
  // FitToChildren skips hidden children, so the parent's size may depend on this flag.
  if (parent_) parent_->Relayout();
}

void CWidget::SetBackground(uint32_t argb) {
  background_ = argb;
  // Render makes no surface, and Paint no fill, for a widget without this flag.
  needs_render_ = true;
  RequestRender();
}

void CWidget::SetForeground(uint32_t argb) {
  foreground_ = argb;
  needs_render_ = true;
  RequestRender();
}

void CWidget::SetAngle(int32_t degrees) {
  // Turning changes the painted outline but not the surface, so it is invalidated before and after
  // and nothing is rendered.
  Invalidate();
  angle_ = degrees;
  Invalidate();
}

void CWidget::SetPivot(int32_t x, int32_t y) {
  Invalidate();
  pivot_x_ = x, pivot_y_ = y;
  Invalidate();
}

void CWidget::SetGlow(bool glow, int32_t extent) {
  Invalidate();
  glow_ = glow, glow_extent_ = extent;
  Invalidate();
}

void CWidget::SetClipChildren(bool clip) {
  // Children sticking out are painted, or no longer painted, outside this widget: their old pixels must go.
  if (clip != clip_children_)
    for (auto& child : children_) child->InvalidateSubtree();
  clip_children_ = clip;
  RequestRender();
}

void CWidget::InvalidateSubtree() {
  Invalidate();
  for (auto& child : children_) child->InvalidateSubtree();
}

void CWidget::SetScale(float scale) {
  scale_ = scale;
  // The scale is applied while drawing into the surface, so composing again is not enough.
  RequestRender();
}

void CWidget::SetFlattenChildren(bool flatten) {
  flatten_children_ = flatten;
  flattened_valid_ = false;
  if (!flatten) flattened_.reset();
  Invalidate();
}

void CWidget::SetHalo(bool on) {
  halo_ = on;
  // Switching on sets needs_render_; switching off leaves it, as the background or another setting
  // may still rely on it.
  needs_render_ |= on;
  RequestRender();
}

void CWidget::SetBorder(bool on) {
  border_ = on;
  needs_render_ |= on;
  RequestRender();
}

void CWidget::SetFill(bool on) {
  fill_ = on;
  needs_render_ |= on;
  RequestRender();
}

void CWidget::SetDrawingValue(float value) {
  drawing_value_ = value;
  RequestRender();
}

void CWidget::SetImage(CImage* image) {
  image_ = image;
  RequestRender();
}

void CWidget::SetDrawImage(bool draw) {
  draw_image_ = draw;
  needs_render_ |= draw;
  RequestRender();
}

void CWidget::SetOnFocusPath(bool on) {
  on_focus_path_ = on;
  if (container_) CRefPtr<CContainer>(container_)->OnFocusPathChanged();
}

void CWidget::UpdateFocusPath() {
  if (!track_focus_path_) return;
  // The former end loses its mark before the chain is followed anew, so the mark moves on, and it
  // is gone if there is no delegate any more.
  if (CWidget* end = focus_path_end_.get()) {
    end->SetOnFocusPath(false);
    RequestRender();
    focus_path_end_ = nullptr;
  }
  // Delegates may form a ring: follow at most a bounded chain.
  CWidget* last = nullptr;
  int32_t steps = 0;
  for (CWidget* w = focus_delegate_.get(); w && steps < kLongestDelegateChain;
       w = w->focus_delegate_.get(), steps++)
    last = w;
  if (!last) return;
  focus_path_end_ = last;
  last->SetOnFocusPath(true);
  RequestRender();
}

// --- Rendering and painting ---

void CWidget::Invalidate() {
  // A change of this widget's pixels changes the flattened images that hold it.
  for (CWidget* w = parent_; w; w = w->parent_)
    if (w->flatten_children_) w->flattened_valid_ = false;
  if (CGuiContext* context = context_.get()) context->compositor().Invalidate(*this);
}

void CWidget::RequestRender() {
  // Without a context nothing can be scheduled, so the widget is only marked dirty. Joining a tree
  // requests the render, through SetOriginWidget.
  if (CGuiContext* context = context_.get())
    context->compositor().RequestRender(*this);
  else
    ContentDirty();
}

void CWidget::ContentDirty() {
  NotifyObservers(observe::kContent);
  dirty_ = true;
}

void CWidget::EnsureSurface() {
  if (surface_) return;
  // The result may be null; Render, Paint and HidesBeneath test for that.
  surface_ = COffscreenSurface::Create(width_, height_);
}

void CWidget::Render() {
  // dirty_ stays set, so the content is still due when the widget comes back on screen. Its
  // children are not visited either.
  if (OffScreenTest()) return;
  if (dirty_ && needs_render_ &&
      ShowsOnlyColour(background_, draw_image_ && image_ && image_->width() > 0 && image_->height() > 0,
                      container_.get(), keep_content_, colour_matrix_.get(), scale_)) {
    // Nothing but a colour: it is painted straight onto the target, through no surface of its own.
    surface_.reset();
    ink_ = Rect::At(0, 0, width_, height_);
    surface_covered_ = (background_ >> kAlphaShift) == kOpaqueAlpha;
    Invalidate();
    // Invalidate marks the flattened images of the ancestors, not the widget's own.
    if (flatten_children_) flattened_valid_ = false;
  } else if (dirty_ && needs_render_) {
    EnsureSurface();
    if (COffscreenSurface* surface = surface_.get()) {
      cairo_t* canvas = surface->canvas();
      // An opaque background at full size covers every pixel: clearing first would only write them twice.
      bool covering_background = (background_ >> 24) == kOpaqueAlpha && scale_ == 1.0f;
      if (!keep_content_ && !covering_background) surface->Clear();
      cairo_save(canvas);
      // A scale of 0 would give cairo a matrix it cannot invert and put the canvas into an error
      // state.
      if (scale_ != 1.0f && scale_ > 0) cairo_scale(canvas, scale_, scale_);
      if (background_ != 0) {
        SetSourceArgb(canvas, background_);
        cairo_paint(canvas);
      }
      // A surface filled with an opaque colour is copied, not blended, when painted at full alpha.
      surface_covered_ = opaque_ || (background_ >> 24) == kOpaqueAlpha;
      if (draw_image_ && image_ && image_->width() > 0 && image_->height() > 0) {
        cairo_save(canvas);
        // The picture is stretched to the widget: 100 x 50 in a widget of 200 x 200 is scaled by 2
        // and 4. The test above keeps the divisors above 0, and the pad mode repeats the border
        // pixels, so the edges do not fade when filtered.
        cairo_scale(canvas, double(width_) / image_->width(), double(height_) / image_->height());
        cairo_set_source_surface(canvas, image_->bitmap(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(canvas), CAIRO_EXTEND_PAD);
        cairo_paint(canvas);
        cairo_restore(canvas);
      }
      if (container_) CRefPtr<CContainer>(container_)->Draw(canvas);
      cairo_restore(canvas);
      // MeasureInk reads the pixels directly, and cairo requires a flush before that.
      cairo_surface_flush(surface->bitmap());
      // A layer that draws a thin part (a scroll bar, a highlight) over a large surface is composed only
      // there; a small surface is composed whole, as measuring would cost more than it saves.
      Rect whole = Rect::At(0, 0, surface->width(), surface->height());
      // The limit is 65536 pixels: 256 x 256 is measured, 200 x 200 (40000) is not. The product is
      // taken in 64 bits so that it cannot overflow.
      bool large = int64_t(whole.width()) * whole.height() >= kInkMeasuredArea;
      // A background, a picture, kept content or a scale may put pixels outside the area that the
      // container reports.
      bool only_container = background_ == 0 && !draw_image_ && !keep_content_ && scale_ == 1.0f;
      // An area named by the container is used at any surface size and spares the scan.
      std::optional<Rect> drawn = only_container && container_ ? container_->DrawnArea() : std::nullopt;
      ink_ = drawn ? drawn->Intersect(whole) : surface_covered_ || !large ? whole : MeasureInk();
    }
    Invalidate();
    if (flatten_children_) flattened_valid_ = false;
  }
  dirty_ = false;
  // A child's drawing may remove children: walk a copy.
  std::vector<CRefPtr<CWidget>> children = children_;
  for (auto& child : children) child->Render();
}

void CWidget::Paint(cairo_t* canvas, const Rect& clip, int32_t origin_x, int32_t origin_y) {
  if (!visible_) return;
  if (blur_behind_)
    if (CGuiContext* context = context_.get()) context->compositor().BlurBehind(canvas);
  // Bounds and clip are absolute, while origin_x and origin_y say where the canvas begins. A
  // widget at 110 on a canvas that begins at 100 is drawn at 10.
  Rect b = Bounds().Intersect(clip);
  // Children that may extend outside (a drop-down list) are painted even where this widget is not, unless
  // they are clipped or flattened into it.
  if (b.empty() && (clip_children_ || flatten_children_ || children_.empty())) return;
  // The canvas state is saved only for what changes it for the children: their clip and a rotation.
  bool own_state = clip_children_ || angle_ != 0;
  if (own_state) cairo_save(canvas);
  Rect child_clip = clip;
  if (clip_children_) {
    // Set before the rotation, so the clip rectangle stays upright while the content turns inside
    // it.
    cairo_rectangle(canvas, b.left - origin_x, b.top - origin_y, b.width(), b.height());
    cairo_clip(canvas);
    child_clip = b;
  }
  if (angle_ != 0) {
    double cx = absolute_x_ + pivot_x_ - origin_x, cy = absolute_y_ + pivot_y_ - origin_y;
    // Moves the pivot to the canvas origin, turns and moves back. The children are painted in the
    // same state and turn along.
    cairo_translate(canvas, cx, cy);
    cairo_rotate(canvas, angle_ * kDegreesToRadians);
    cairo_translate(canvas, -cx, -cy);
  }
  if (flatten_children_) {
    PaintFlattened(canvas, b, origin_x, origin_y);
  } else {
    if (!b.empty() && needs_render_ &&
        ShowsOnlyColour(background_, draw_image_ && image_ && image_->width() > 0 && image_->height() > 0,
                        container_.get(), keep_content_, colour_matrix_.get(), scale_))
      FillPart(canvas, background_, EffectiveAlpha(), angle_ == 0, b, origin_x, origin_y);
    else if (surface_ && !b.empty())
      PaintSurface(canvas, b, origin_x, origin_y);
    // Children that an opaque sibling above them hides wholly (a page over the whole screen) are not painted.
    size_t first = children_.size();
    while (first > 0 && !children_[first - 1]->HidesBeneath(child_clip)) first--;
    // The search stops with first one past the topmost covering child: if child 3 of 5 covers the
    // clip, first is 4 and painting starts at 3. If none does, first is 0 and all children are
    // painted.
    for (size_t i = first > 0 ? first - 1 : 0; i < children_.size(); i++)
      children_[i]->Paint(canvas, child_clip, origin_x, origin_y);
  }
  if (own_state) cairo_restore(canvas);
}

bool CWidget::HidesBeneath(const Rect& clip) const {
  // A wrong yes would leave stale pixels on the screen, a wrong no merely costs time, so each
  // doubtful case answers false. A rotation, a scale, a colour matrix or an alpha below 255 here
  // or in an ancestor may let something show through.
  if (!visible_ || !needs_render_ || angle_ != 0 || scale_ != 1.0f || colour_matrix_ || flatten_children_ ||
      blur_behind_ || (background_ >> kAlphaShift) != kOpaqueAlpha || !Bounds().Contains(clip) ||
      EffectiveAlpha() < kOpaqueAlpha)
    return false;
  bool picture = draw_image_ && image_ && image_->width() > 0 && image_->height() > 0;
  if (ShowsOnlyColour(background_, picture, container_.get(), keep_content_, nullptr, scale_)) return true;
  // A surface counts only where it has been drawn, so its ink, moved to absolute coordinates, must
  // cover the whole clip.
  return surface_ && surface_covered_ && !keep_content_ &&
         ink_.Offset(absolute_x_, absolute_y_).Contains(clip);
}

Rect CWidget::MeasureInk() const {
  const COffscreenSurface* surface = surface_.get();
  cairo_surface_t* bitmap = surface->bitmap();
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(bitmap));
  // Rows may be padded, so the step comes from cairo's stride, turned from bytes into pixels.
  size_t stride = size_t(cairo_image_surface_get_stride(bitmap)) / sizeof(uint32_t);
  int32_t width = surface->width(), height = surface->height();
  // Starts inverted, so the first row with ink sets all four edges. A blank surface leaves it as
  // it is, and it ends as the empty Rect{}.
  Rect ink{width, height, 0, 0};
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* row = pixels + size_t(y) * stride;
    int32_t left = 0;
    while (left < width && !(row[left] >> kAlphaShift)) left++;
    if (left == width) continue;
    int32_t right = width;
    while (right > left && !(row[right - 1] >> kAlphaShift)) right--;
    // Ink at x 2 to 5 in row 1 gives {2, 1, 6, 2}; x 4 to 7 in row 2 widens it to {2, 1, 8, 3}.
    // Right and bottom are one past the last pixel.
    ink = {std::min(ink.left, left), std::min(ink.top, y), std::max(ink.right, right), y + 1};
  }
  return ink.empty() ? Rect{} : ink;
}

void CWidget::PaintSurface(cairo_t* canvas, const Rect& clip_part, int32_t origin_x, int32_t origin_y) {
  // ink_ is relative to the surface, so it is moved to absolute coordinates before it cuts down
  // the part to compose.
  Rect b = clip_part.Intersect(ink_.Offset(absolute_x_, absolute_y_));
  if (b.empty()) return;
  uint8_t alpha = EffectiveAlpha();
  if (!colour_matrix_ && alpha >= kOpaqueAlpha) {
    // The widget's part of the clip as one rectangle fill: the canvas clip already holds the dirty region,
    // and a fill composes without building a clip of its own.
    cairo_set_source_surface(canvas, surface_->bitmap(), absolute_x_ - origin_x, absolute_y_ - origin_y);
    // A surface filled with an opaque colour is copied, not blended.
    if (surface_covered_ && angle_ == 0) cairo_set_operator(canvas, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(canvas, b.left - origin_x, b.top - origin_y, b.width(), b.height());
    cairo_fill(canvas);
    cairo_set_operator(canvas, CAIRO_OPERATOR_OVER);
    return;
  }
  // The surface is drawn once over the widget's part of the clip.
  cairo_save(canvas);
  cairo_rectangle(canvas, b.left - origin_x, b.top - origin_y, b.width(), b.height());
  cairo_clip(canvas);
  cairo_surface_t* filtered = nullptr;
  if (colour_matrix_) {
    // The matrix works on a copy of the part being drawn: the widget's own pixels stay as drawn.
    int32_t fx = b.left - absolute_x_, fy = b.top - absolute_y_;
    filtered = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width(), b.height());
    cairo_t* copy = cairo_create(filtered);
    // Shifts the surface so that the part lands at 0, 0: with the widget at 100 and the part at
    // 130, fx is 30 and column 30 becomes column 0 of the copy.
    cairo_set_source_surface(copy, surface_->bitmap(), -fx, -fy);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy);
    cairo_destroy(copy);
    ApplyColourMatrix(filtered, *colour_matrix_);
    cairo_set_source_surface(canvas, filtered, b.left - origin_x, b.top - origin_y);
  } else {
    cairo_set_source_surface(canvas, surface_->bitmap(), absolute_x_ - origin_x, absolute_y_ - origin_y);
  }
  cairo_paint_with_alpha(canvas, alpha / kByteScale);
  cairo_restore(canvas);
  if (filtered) cairo_surface_destroy(filtered);
}

void CWidget::Flatten() {
  flattened_ = COffscreenSurface::Create(width_, height_);
  flattened_valid_ = true;
  // Without a surface PaintFlattened draws nothing, and it tries again at the next paint because
  // flattened_ is still null.
  if (!flattened_) return;
  cairo_t* canvas = flattened_->canvas();
  if (needs_render_ &&
      ShowsOnlyColour(background_, draw_image_ && image_ && image_->width() > 0 && image_->height() > 0,
                      container_.get(), keep_content_, colour_matrix_.get(), scale_)) {
    // The flattened image is composed at the widget's alpha, as the surface would be.
    FillPart(canvas, background_, uint8_t(kOpaqueAlpha), true, Bounds(), absolute_x_, absolute_y_);
  } else if (surface_) {
    cairo_set_source_surface(canvas, surface_->bitmap(), 0, 0);
    cairo_paint(canvas);
  }
  // The image begins at the widget's own corner, so the absolute position is the canvas origin.
  // Bounds as the clip cuts the children off at the widget's edge.
  for (auto& child : children_) child->Paint(canvas, Bounds(), absolute_x_, absolute_y_);
  cairo_surface_flush(flattened_->bitmap());
}

void CWidget::PaintFlattened(cairo_t* canvas, const Rect& b, int32_t origin_x, int32_t origin_y) {
  // A size change since the last image leaves it the wrong size: it is composed again.
  if (!flattened_valid_ || !flattened_ || flattened_->width() != width_ || flattened_->height() != height_)
    Flatten();
  if (!flattened_) return;
  cairo_save(canvas);
  cairo_set_source_surface(canvas, flattened_->bitmap(), absolute_x_ - origin_x, absolute_y_ - origin_y);
  cairo_rectangle(canvas, b.left - origin_x, b.top - origin_y, b.width(), b.height());
  uint8_t alpha = EffectiveAlpha();
  if (alpha >= kOpaqueAlpha) {
    cairo_fill(canvas);
  } else {
    // cairo_paint_with_alpha covers the whole clip, so the rectangle becomes the clip here instead
    // of being filled.
    cairo_clip(canvas);
    cairo_paint_with_alpha(canvas, alpha / kByteScale);
  }
  cairo_restore(canvas);
}

void CWidget::DropSurfaces() {
  if (surface_) {
    // Marked dirty only if a surface is lost: a widget painted as a plain fill has none to
    // restore.
    dirty_ = true;
    surface_.reset();
  }
  flattened_.reset();
  flattened_valid_ = false;
  for (auto& child : children_) child->DropSurfaces();
}

bool CWidget::OffScreenTest() {
  bool off = !visible_;
  if (!off) {
    CGuiContext* context = context_.get();
    CWidget* root = context ? context->compositor().root() : nullptr;
    // Without a root there is nothing to compare with, so the widget counts as on screen and keeps
    // its surfaces.
    if (!root) return false;
    // Touching the edge still counts as on screen: with width 50, x = -50 ends at 0 and stays, x =
    // -51 is off.
    off = (absolute_x_ < 0 && absolute_x_ + width_ < 0) || (absolute_y_ < 0 && absolute_y_ + height_ < 0) ||
          absolute_x_ > root->width_ || absolute_y_ > root->height_;
  }
  // The test has a side effect: it frees the surfaces of the whole subtree. A widget out of view
  // loses them in any case, a hidden one only if hidden_surfaces_ says so.
  if (off && (visible_ || hidden_surfaces_ == HiddenSurfaces::Dropped)) DropSurfaces();
  return off;
}

// --- Observers ---

void CWidget::AddObserver(CUpdateNode* observer, uint64_t mask) { observers_.push_back({observer, mask}); }

void CWidget::RemoveObserver(CUpdateNode* observer) {
  // Takes out the first match only; an observer added twice has to be removed twice.
  for (size_t i = 0; i < observers_.size(); i++) {
    if (observers_[i].node.get() != observer) continue;
    observers_.erase(observers_.begin() + ptrdiff_t(i));
    return;
  }
}

void CWidget::NotifyObservers(uint64_t mask) {
  // Mark just sets a flag and the node runs later from CUpdateList::Run, so observers_ cannot
  // change during this loop.
  for (auto& observer : observers_)
    if (observer.mask & mask) observer.node->Mark();
}

// --- Hit testing and focus search ---

CWidget* CWidget::HitTest(int32_t x, int32_t y, HitFilter filter) {
  if (!visible_) return nullptr;
  // Children that are not clipped may stick out, so they are tested even when the point is outside
  // this widget.
  if (!clip_children_ || PointInside(x, y)) {
    // From the last child to the first, so the topmost one wins.
    for (size_t i = children_.size(); i-- > 0;) {
      CWidget* hit = children_[i]->HitTest(x, y, filter);
      // Unless any widget will do, a child that does not accept the pointer is passed over and the
      // search goes on beneath it. The widget itself is returned below without that test.
      if (hit && (filter == HitFilter::AnyWidget || hit->accepts_pointer_)) return hit;
    }
  }
  return PointInside(x, y) ? this : nullptr;
}

CWidget* CWidget::NextFocusable() {
  // Looks at this widget first, then at its later siblings; it does not climb to the parent.
  for (CWidget* w = this; w; w = w->NextSibling()) {
    if (!w->visible_) continue;
    if (w->container_ && w->focus_candidate_ && w->enabled_) return w;
    // The delegate is searched before the children, so a remembered focus is found ahead of the
    // first child.
    if (CWidget* d = w->focus_delegate_.get(); d && d != w)
      if (CWidget* found = d->NextFocusable()) return found;
    if (!w->children_.empty())
      if (CWidget* found = w->children_.front()->NextFocusable()) return found;
  }
  return nullptr;
}

CWidget* CWidget::PreviousFocusable() {
  for (CWidget* w = this; w; w = w->PreviousSibling()) {
    if (!w->visible_) continue;
    if (w->container_ && w->focus_candidate_ && w->enabled_) return w;
    if (CWidget* d = w->focus_delegate_.get(); d && d != w)
      if (CWidget* found = d->PreviousFocusable()) return found;
    // Mirrors NextFocusable: enters at the last child and goes backwards.
    if (!w->children_.empty())
      if (CWidget* found = w->children_.back()->PreviousFocusable()) return found;
  }
  return nullptr;
}

// --- Events ---

bool CWidget::Key(ActionCode action) {
  CRefPtr<CContainer> container = container_;
  // False, also without a container, means that the key was not used.
  return container && container->OnKey(action);
}

void CWidget::PointerEvent(const PointerArgs& at) {
  if (CRefPtr<CContainer> container = container_) container->OnPointerEvent(at);
}

// The event goes to the nearest widget upwards that has a container, and stops there. self keeps
// the widget alive, as the handler may remove it from the tree.
#define GUI_BUBBLE(Method, Slot)                    \
  void CWidget::Method(const PointerArgs& at) {     \
    CRefPtr<CWidget> self(this);                    \
    if (CRefPtr<CContainer> container = container_) \
      container->Slot(at);                          \
    else if (parent_)                               \
      parent_->Method(at);                          \
  }
GUI_BUBBLE(Press, OnPress)
GUI_BUBBLE(Release, OnRelease)
GUI_BUBBLE(ReleaseElsewhere, OnReleaseElsewhere)
GUI_BUBBLE(Enter, OnEnter)
GUI_BUBBLE(Leave, OnLeave)
#undef GUI_BUBBLE

// A click and the other button do not pass through a widget without a container.
void CWidget::Click(const PointerArgs& at) {
  if (CRefPtr<CContainer> container = container_) container->OnClick(at);
}

void CWidget::OtherButton(const PointerArgs& at) {
  if (CRefPtr<CContainer> container = container_) container->OnOtherButton(at);
}

void CWidget::CapturedMove(const PointerArgs& at) {
  if (CRefPtr<CContainer> container = container_) container->OnCapturedMove(at);
}

void CWidget::FocusIn() {
  if (CRefPtr<CContainer> container = container_) container->OnFocusIn();
}

void CWidget::FocusOut() {
  if (CRefPtr<CContainer> container = container_) container->OnFocusOut();
}

void CWidget::Timer(int32_t id) {
  if (CRefPtr<CContainer> container = container_) container->OnTimer(id);
}

void CWidget::Message(uint32_t code) {
  if (CRefPtr<CContainer> container = container_) container->OnMessage(code);
}

void CWidget::MessageToSubtree(uint32_t code) {
  CRefPtr<CWidget> self(this);
  Message(code);
  // A handler may add or remove children, so a copy is walked. A child removed meanwhile is kept
  // alive by it and still gets the message.
  std::vector<CRefPtr<CWidget>> children = children_;
  for (auto& child : children) child->MessageToSubtree(code);
}

void CWidget::MessageToContainerAncestor(uint32_t code) {
  // Starts above this widget and stops at the first ancestor with a container; if there is none,
  // the message is dropped.
  for (CWidget* w = parent_; w; w = w->parent_) {
    if (!w->container_) continue;
    w->Message(code);
    return;
  }
}

}  // namespace gui
