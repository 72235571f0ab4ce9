// CWidget: the view object. Every visible thing is a widget in one tree under the screen root; behaviour
// differs through the container that controls it, its layout and its properties, never through subclasses.
//
// A parent owns its children (counted); children, containers and observers point back without owning. Setters
// only store, invalidate and request rendering: the content is drawn later, on the layout pass.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/toolkit/core/geometry.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget_types.h"
#include "gui/toolkit/render/effects.h"

namespace gui {

class CContainer;
class CGuiContext;
class CImage;
class CLayout;
class COffscreenSurface;
class CUpdateNode;

class CWidget : public CRefCounted {
 public:
  // A widget under `parent` (which takes the only reference), or a detached one when parent is null.
  explicit CWidget(CWidget* parent);
  // A root widget of the given session.
  explicit CWidget(CGuiContext& context);
  ~CWidget() override;

  CGuiContext* context() const;

  // --- Tree ---
  CWidget* parent() const { return parent_; }
  // Whether `ancestor` holds this widget: it is its parent, its parent's parent, and so on.
  bool IsInside(const CWidget* ancestor) const;
  const std::vector<CRefPtr<CWidget>>& children() const { return children_; }
  CWidget* AppendChild(CWidget* child);
  void RemoveChild(CWidget* child);
  // Removes this widget from its parent (which may destroy it once the caller's references are gone).
  void RemoveFromParent();
  void MoveChildToFront(CWidget* child);
  // Puts the given children in the given order in the places they hold now; other children stay put.
  void ReorderChildren(const std::vector<CWidget*>& order);
  void MoveChildToBack(CWidget* child);
  void BringToFront();
  void SendToBack();
  CWidget* NextSibling() const;
  CWidget* PreviousSibling() const;

  // --- Controller and layout ---
  CContainer* container() const { return container_.get(); }
  void SetContainer(CContainer* container);
  CLayout* layout() const { return layout_.get(); }
  void SetLayout(CLayout* layout);
  void ChildAdded(CWidget* child);
  void Relayout();
  void FitToChildren();
  // While one lives, geometry changes of the children do not lay this widget out again.
  class LayoutScope {
   public:
    explicit LayoutScope(CWidget& widget) : widget_(widget), was_(widget.in_layout_) {
      widget.in_layout_ = true;
    }
    ~LayoutScope() { widget_.in_layout_ = was_; }

   private:
    CWidget& widget_;
    bool was_;
  };
  void FitAndRelayout();

  // --- Geometry ---
  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t AbsoluteX() const { return absolute_x_; }
  int32_t AbsoluteY() const { return absolute_y_; }
  Rect Bounds() const { return Rect::At(absolute_x_, absolute_y_, width_, height_); }
  bool PointInside(int32_t x, int32_t y) const { return Bounds().Contains(x, y); }
  void SetLeft(int32_t left);
  void SetTop(int32_t top);
  void SetPosition(int32_t left, int32_t top);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetSize(int32_t width, int32_t height);
  void SetOriginWidget(CWidget* origin);
  CWidget* OriginWidget() const { return origin_.get(); }
  void SetOriginForChildren(CWidget* origin) { origin_for_children_ = origin; }
  void SetOwnOrigin(bool own) { own_origin_ = own; }
  void SetAnchors(Anchor horizontal, Anchor vertical);
  Anchor HorizontalAnchor() const { return horizontal_anchor_; }
  Anchor VerticalAnchor() const { return vertical_anchor_; }
  void SetMargins(int32_t horizontal, int32_t vertical);
  void ApplyAnchors();
  void SetAutoSize(bool both, bool width_only, bool height_only);
  bool AutoSize() const { return auto_size_; }
  bool AutoWidth() const { return auto_width_; }
  bool AutoHeight() const { return auto_height_; }
  void SetPadding(int32_t left, int32_t right);
  void SetKeepInside(bool keep) { keep_inside_ = keep; }
  void SetNoParentRelayout(bool fixed) { no_parent_relayout_ = fixed; }
  bool NoParentRelayout() const { return no_parent_relayout_; }
  void MoveInsideClippingAncestor();
  CWidget* ClippingAncestor();

  // --- Visual state ---
  uint8_t alpha() const { return alpha_; }
  void SetAlpha(uint8_t alpha);
  uint8_t EffectiveAlpha() const;
  // A colour matrix applied to the widget's own drawing as it is composited (its children are not filtered).
  void SetColourMatrix(const ColourMatrix& matrix);
  void ClearColourMatrix();
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  uint32_t background() const { return background_; }
  void SetBackground(uint32_t argb);
  uint32_t foreground() const { return foreground_; }
  void SetForeground(uint32_t argb);
  int32_t angle() const { return angle_; }
  void SetAngle(int32_t degrees);
  void SetPivot(int32_t x, int32_t y);
  int32_t PivotX() const { return pivot_x_; }
  int32_t PivotY() const { return pivot_y_; }
  void SetGlow(bool glow, int32_t extent);
  bool glow() const { return glow_; }
  int32_t GlowExtent() const { return glow_extent_; }
  void SetClipChildren(bool clip);
  bool ClipChildren() const { return clip_children_; }
  void SetScale(float scale);
  // The subtree is composed once into an image of this widget's size and painted from it; it is composed
  // again after anything in it changed. Children are cut at this widget's edges.
  void SetFlattenChildren(bool flatten);
  bool FlattenChildren() const { return flatten_children_; }
  const COffscreenSurface* FlattenedImage() const { return flattened_valid_ ? flattened_.get() : nullptr; }
  // The screen behind the widget is blurred before the widget is painted over it (a frosted pane).
  void SetBlurBehind(bool blur) { blur_behind_ = blur; }
  bool BlurBehind() const { return blur_behind_; }
  // What a hidden widget does with its subtree's surfaces: gives them back (the default), or keeps them so
  // that a screen shown again and again is composed at once, drawing only what changed meanwhile.
  enum class HiddenSurfaces : uint8_t { Dropped, Kept };
  void SetHiddenSurfaces(HiddenSurfaces keep) { hidden_surfaces_ = keep; }
  void SetNeedsRender(bool needs) { needs_render_ = needs; }
  bool NeedsRender() const { return needs_render_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  void SetKeepContent(bool keep) { keep_content_ = keep; }
  // The three drawing switches that containers read (halo, border, fill); each re-renders.
  void SetHalo(bool on);
  void SetBorder(bool on);
  void SetFill(bool on);
  bool halo() const { return halo_; }
  bool border() const { return border_; }
  bool fill() const { return fill_; }
  void SetDrawingValue(float value);
  float DrawingValue() const { return drawing_value_; }

  // --- Images (shared with the image cache; a missing image has size 0 and draws nothing) ---
  void SetImage(CImage* image);
  CImage* image() const { return image_.get(); }
  void SetDrawImage(bool draw);
  bool DrawsImage() const { return draw_image_; }

  // --- Behaviour flags ---
  int32_t id() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  bool FocusCandidate() const { return focus_candidate_; }
  void SetFocusCandidate(bool candidate) { focus_candidate_ = candidate; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool KeyRedirect() const { return key_redirect_; }
  void SetKeyRedirect(bool redirect) { key_redirect_ = redirect; }
  bool AcceptsPointer() const { return accepts_pointer_; }
  void SetAcceptsPointer(bool accepts) { accepts_pointer_ = accepts; }
  CWidget* FocusDelegate() const { return focus_delegate_.get(); }
  void SetFocusDelegate(CWidget* delegate) { focus_delegate_ = delegate; }
  void SetTrackFocusPath(bool track) { track_focus_path_ = track; }
  bool OnFocusPath() const { return on_focus_path_; }
  void SetOnFocusPath(bool on);
  void UpdateFocusPath();

  // --- Rendering (content into the own surface) and painting (surfaces onto a target) ---
  void Invalidate();
  // The screen area of this widget and every descendant.
  void InvalidateSubtree();
  void RequestRender();
  void ContentDirty();
  bool dirty() const { return dirty_; }
  void Render();
  // Paints this subtree onto `canvas` inside `clip` (screen pixels); (origin_x, origin_y) maps to (0, 0).
  void Paint(cairo_t* canvas, const Rect& clip, int32_t origin_x, int32_t origin_y);
  void DropSurfaces();
  bool OffScreenTest();
  COffscreenSurface* surface() const { return surface_.get(); }

  // --- Observers ---
  void AddObserver(CUpdateNode* observer, uint64_t mask);
  void RemoveObserver(CUpdateNode* observer);
  void NotifyObservers(uint64_t mask);
  size_t ObserverCount() const { return observers_.size(); }

  // --- Hit testing and focus search ---
  CWidget* HitTest(int32_t x, int32_t y, HitFilter filter);
  CWidget* NextFocusable();
  CWidget* PreviousFocusable();

  // --- Events: to the container; pointer events bubble to the parent without one ---
  bool Key(ActionCode action);
  void PointerEvent(const PointerArgs& at);
  void Press(const PointerArgs& at);
  void Release(const PointerArgs& at);
  void Click(const PointerArgs& at);
  void ReleaseElsewhere(const PointerArgs& at);
  void OtherButton(const PointerArgs& at);
  void CapturedMove(const PointerArgs& at);
  void Enter(const PointerArgs& at);
  void Leave(const PointerArgs& at);
  void FocusIn();
  void FocusOut();
  void Timer(int32_t id);
  void Message(uint32_t code);
  void MessageToSubtree(uint32_t code);
  void MessageToContainerAncestor(uint32_t code);

 private:
  // Composes the own surface over `b`, this widget's part of the paint clip.
  void PaintSurface(cairo_t* canvas, const Rect& b, int32_t origin_x, int32_t origin_y);
  // The widget paints every pixel of `clip` opaquely (its own colour or its surface filled with it): what
  // lies beneath it there need not be painted.
  bool HidesBeneath(const Rect& clip) const;
  // Composes the own surface and the children into the flattened image.
  void Flatten();
  // Composes the flattened image over `b`, composing it first when it is out of date.
  void PaintFlattened(cairo_t* canvas, const Rect& b, int32_t origin_x, int32_t origin_y);
  // The bounds of the surface's pixels that are not fully transparent.
  Rect MeasureInk() const;
  void SetParent(CWidget* parent);
  void AdoptContext(CGuiContext* context);
  void Unlink(CWidget* child);
  size_t IndexOf(const CWidget* child) const;
  void RecomputeAbsolute();
  void AfterGeometryChange(bool changed);
  void AfterSizeChange(int32_t old_value, int32_t value, uint64_t mask);
  void ApplyAnchorsRecursively();
  void EnsureSurface();

  CWeakPtr<CGuiContext> context_;
  CWidget* parent_ = nullptr;  // the parent owns this widget; cleared when it lets go
  std::vector<CRefPtr<CWidget>> children_;
  CRefPtr<CContainer> container_;
  CRefPtr<CLayout> layout_;
  std::unique_ptr<COffscreenSurface> surface_, flattened_;
  CRefPtr<CImage> image_;

  int32_t absolute_x_ = 0, absolute_y_ = 0;
  int32_t id_ = 0;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int32_t angle_ = 0, pivot_x_ = 0, pivot_y_ = 0;
  uint8_t alpha_ = 255;
  std::unique_ptr<ColourMatrix> colour_matrix_;
  uint32_t background_ = 0, foreground_ = 0;
  Anchor horizontal_anchor_ = Anchor::None, vertical_anchor_ = Anchor::None;
  int32_t horizontal_margin_ = 0, vertical_margin_ = 0;
  int32_t glow_extent_ = 0;
  int32_t padding_left_ = 0, padding_right_ = 0;
  float drawing_value_ = 0;
  float scale_ = 1.0f;
  CWeakPtr<CWidget> origin_, origin_for_children_, focus_delegate_, focus_path_end_;

  bool dirty_ = false, needs_render_ = false, opaque_ = false, keep_content_ = false;
  bool focus_candidate_ = false, key_redirect_ = false, clip_children_ = false, enabled_ = false;
  bool halo_ = false, border_ = true, fill_ = true, glow_ = false, visible_ = true, own_origin_ = false;
  bool accepts_pointer_ = false, draw_image_ = false, no_parent_relayout_ = false, keep_inside_ = false;
  bool auto_size_ = false, auto_width_ = false, auto_height_ = false;
  bool track_focus_path_ = false, on_focus_path_ = false;
  // Guards the layout against re-entry from the geometry it sets.
  bool in_layout_ = false;
  bool flatten_children_ = false, flattened_valid_ = false, blur_behind_ = false;
  HiddenSurfaces hidden_surfaces_ = HiddenSurfaces::Dropped;
  // Where the surface holds anything that is not fully transparent, in surface pixels: painting stays inside.
  Rect ink_;
  // The last render filled the whole surface with an opaque colour.
  bool surface_covered_ = false;

  struct Observer {
    CRefPtr<CUpdateNode> node;
    uint64_t mask;
  };
  std::vector<Observer> observers_;
};

}  // namespace gui
