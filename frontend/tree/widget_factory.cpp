#include "frontend/tree/widget_factory.h"

#include <vector>

#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "frontend/pages/item_values.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/option_button_item_container.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/caption_picture_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/display/separator_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/entry/action_item_container.h"
#include "gui/controls/entry/date_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/entry/time_container.h"
#include "gui/controls/frames/popup_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/graph/fan_curve_container.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/flow_container.h"
#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/containers/slide_panel_container.h"
#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/containers/vorn_setup_page_container.h"
#include "gui/toolkit/core/widget.h"

namespace frontend {
namespace {

using engine::forms::ControlType;

// The keys by which the page refresh and the event handler find one-of values and edit-box values.
constexpr uint32_t kOneOfValueKey = 0x1000A, kEditValueKey = 0x10012;

bool IsPageLayout(LayoutType layout) {
  return layout == LayoutType::Page || layout == LayoutType::Popup || layout == LayoutType::SetupPage;
}

gui::CContainer* MakeContainer(const TreeHost& host, LayoutType layout, gui::CWidget* parent) {
  const float sx = host.geometry.scale_x, sy = host.geometry.scale_y;
  switch (layout) {
    case LayoutType::Caption:
      return new gui::CCaptionContainer(parent);
    case LayoutType::PushButton:
      return new gui::CPushButtonContainer(parent);
    case LayoutType::ToggleSwitch:
      return new gui::CToggleSwitchContainer(parent);
    case LayoutType::OptionList:
      return new gui::COptionListContainer(parent);
    case LayoutType::Picture:
      return new gui::CPictureContainer(parent);
    case LayoutType::EditBox:
      return new gui::CEditBoxContainer(parent);
    case LayoutType::OneOf:
      return new gui::COneOfContainer(parent);
    case LayoutType::Gauge:
      return new gui::CGaugeContainer(parent);
    case LayoutType::Date:
      return new gui::CDateContainer(parent);
    case LayoutType::Time:
      return new gui::CTimeContainer(parent);
    case LayoutType::ProgressBar:
      return new gui::CProgressBarContainer(parent);
    case LayoutType::OptionButtonItem:
      // An option row as wide as its parent that reports its own activation, index 0.
      return new gui::COptionButtonItemContainer(parent, parent->width());
    case LayoutType::Clock:
      return new gui::CClockContainer(parent);
    case LayoutType::CurveChart:
      return new gui::CCurveChartContainer(parent);
    case LayoutType::CaptionPicture:
      // The caption label lives on the picture's image layer; it is placed once attributes 403/404 say where.
      return new gui::CCaptionPictureContainer(parent);
    case LayoutType::Separator:
      return new gui::CSeparatorContainer(parent);
    case LayoutType::Spinner:
      return new gui::CSpinnerContainer(parent);
    case LayoutType::SlideShow:
      return new gui::CSlideShowContainer(parent);
    case LayoutType::ImageButton:
      return new gui::CImageButtonContainer(parent);
    case LayoutType::ActionItem:
      return new gui::CActionItemContainer(parent);
    case LayoutType::Page:
      return new gui::CPageContainer(parent);
    case LayoutType::VerticalList:
      return new gui::CVerticalListContainer(parent, sy);
    case LayoutType::HorizontalList:
      return new gui::CHorizontalListContainer(parent, sx);
    case LayoutType::ControlRow:
      return new gui::CControlRowContainer(parent, sx, sy);
    case LayoutType::SlidePanel:
      return new gui::CSlidePanelContainer(parent, sx, sy);
    case LayoutType::Flow:
      return new gui::CFlowContainer(parent, sx, sy);
    case LayoutType::ScrollStack:
      return new gui::CScrollStackContainer(parent, sx, sy);
    case LayoutType::TreeNode:
      return new gui::CTreeNodeContainer(parent, sy, sx);
    case LayoutType::FanCurve:
      return new gui::CFanCurveContainer(parent);
    case LayoutType::Popup:
      return new gui::CPopupContainer(parent);
    case LayoutType::SetupPage:
      return new gui::CVornSetupPageContainer(parent);
    default:
      return nullptr;  // 1014 and every type without a class
  }
}

// The widget a node's widget is placed in: the widget named for the node a walk starts at (a root or a
// subtree shown on its own), else the content layer for a root, the parent's bare widget, or the child host
// of the parent's control; null when the parent has none.
gui::CWidget* ParentWidgetOf(const TreeHost& host, const GuiItemNode& node, gui::CWidget* root_parent) {
  if (root_parent) return root_parent;
  const GuiItemNode* parent = node.parent();
  if (!parent) return host.content_layer;
  if (parent->layout == LayoutType::BareWidget) return parent->bare_widget.get();
  return parent->ChildHost();
}

bool StaticEnabled(const GuiItemRecord& record, LayoutType layout) {
  if (record.item_type == item_type::kDisabledButton || record.item_type == item_type::kInactive)
    return false;
  switch (layout) {
    case LayoutType::PushButton:
    case LayoutType::ToggleSwitch:
    case LayoutType::OptionList:
    case LayoutType::EditBox:
    case LayoutType::OneOf:
    case LayoutType::OptionButtonItem:
    case LayoutType::Clock:
    case LayoutType::ImageButton:
    case LayoutType::ActionItem:
    case LayoutType::TreeNode:
      return true;
    default:
      return false;
  }
}

bool SetupEnabled(const GuiItemRecord& record) {
  if (record.item_type == item_type::kQuestionPrompt) return true;
  if (record.item_type != item_type::kPrompt && record.item_type != item_type::kValue) return false;
  const engine::SetupControlRecord* q = pages::FindQuestion(record.key);
  if (!q || (q->flags & engine::control_flag::kReadOnly)) return false;
  auto type = ControlType(q->control_type & engine::forms::kControlTypeMask);
  if (record.item_type == item_type::kPrompt)
    return type == ControlType::Ref || type == ControlType::Password || type == ControlType::Action;
  return type != ControlType::Text && type != ControlType::Subtitle && type != ControlType::Action &&
         type != ControlType::Time && type != ControlType::Date;
}

// Takes the widgets of a tree off the screen and forgets its containers. A node without a container (a bare
// widget, or a node that got none) has no widget to remove: its children take theirs off themselves.
void DetachWidgets(GuiItemNode& node) {
  gui::CContainer* container = node.container.get();
  gui::CWidget* widget = container ? container->widget() : nullptr;
  if (!widget) {
    node.container = nullptr;
    for (GuiItemNode* child = node.first_child(); child; child = child->next()) DetachWidgets(*child);
    return;
  }
  if (widget->parent()) {
    gui::CRefPtr<gui::CWidget> keep(widget);
    widget->RemoveFromParent();
  }
  ClearTreeContainers(node);
}

void CreateWidgets(TreeHost& host, GuiItemNode& node, gui::CWidget* root_parent) {
  if (gui::CWidget* parent = ParentWidgetOf(host, node, root_parent);
      parent || node.layout == LayoutType::BareWidget) {
    if (!node.container) node.container = CreateContainerForNode(host, node, parent);
    gui::CContainer* container = node.container.get();
    if (container && container->widget() && IsPageLayout(node.layout) && node.record)
      container->widget()->SetId(int32_t(uint32_t(reinterpret_cast<uintptr_t>(node.record.get()))));
  }
  for (GuiItemNode* child = node.first_child(); child; child = child->next())
    CreateWidgets(host, *child, nullptr);
}

// Moves a node's new widget in front of `after`, the sibling that followed its old one.
void KeepPlace(GuiItemNode& node, gui::CWidget* after) {
  gui::CContainer* c = node.container.get();
  gui::CWidget* widget = c ? c->widget() : nullptr;
  gui::CWidget* parent = widget ? widget->parent() : nullptr;
  if (!after || !parent || after->parent() != parent) return;
  std::vector<gui::CWidget*> order;
  for (const gui::CRefPtr<gui::CWidget>& child : parent->children()) {
    if (child.get() == widget) continue;
    if (child.get() == after) order.push_back(widget);
    order.push_back(child.get());
  }
  parent->ReorderChildren(order);
  parent->Relayout();
}

void InitWidgets(TreeHost& host, GuiItemNode& node, BindStage stage) {
  if (node.layout != LayoutType::BareWidget) {
    if (stage == BindStage::Bind)
      BindNodeContainer(host, node);
    else
      UpdateNodeAll(node);
  }
  for (GuiItemNode* child = node.first_child(); child; child = child->next())
    InitWidgets(host, *child, stage);
}

TreeHost* g_host = nullptr;

}  // namespace

TreeHost& CurrentTreeHost() {
  static TreeHost outside;
  return g_host ? *g_host : outside;
}

void SetCurrentTreeHost(TreeHost* host) { g_host = host; }

gui::CWidget* GuiItemNode::ChildHost() const {
  if (layout == LayoutType::BareWidget) return bare_widget.get();
  if (gui::CControlContainer* c = control()) return c->ChildHost();
  gui::CContainer* c = container.get();
  return c ? c->widget() : nullptr;
}

gui::CContainer* CreateContainerForNode(TreeHost& host, GuiItemNode& node, gui::CWidget* parent) {
  if (node.layout == LayoutType::BareWidget) {
    // A free-standing layer of the screen's size; the node keeps it, and its children go straight in.
    if (!node.bare_widget) {
      node.bare_widget = new gui::CWidget(nullptr);
      node.bare_widget->SetSize(int32_t(host.geometry.width), int32_t(host.geometry.height));
    }
    return nullptr;
  }
  if (!parent) return nullptr;
  return MakeContainer(host, node.layout, parent);
}

void CreateTreeWidgets(TreeHost& host, GuiItemNode& node, gui::CWidget* parent) {
  CreateWidgets(host, node, parent);
}

void InitTreeWidgets(TreeHost& host, GuiItemNode& node, BindStage stage) {
  InitWidgets(host, node, stage);
  // A bound tree is heard by the item event handler until it is detached or freed.
  if (stage == BindStage::Bind) {
    GuiItemNode* root = &node;
    while (root->parent()) root = root->parent();
    CurrentItemEvents().RegisterTree(root);
  }
}

void BindNodeContainer(TreeHost& host, GuiItemNode& node) {
  gui::CControlContainer* c = node.control();
  if (!c || !node.record) return;
  c->SetOwnerValue(OwnerValueOf(*node.record));
  if (!node.attributes.empty()) c->ApplyAttributes(node.attributes.entries());
  bool setup_caption = node.record->tag == ItemTag::Setup && node.layout == LayoutType::Caption;
  if (node.has_callback || setup_caption) c->SetOwner(host.owner);
}

void UpdateNodeAll(GuiItemNode& node) {
  gui::CControlContainer* c = node.control();
  if (!c) return;
  if (node.value_kind != 0) {
    std::unique_ptr<gui::Constraints> range = BuildValueRange(node);
    c->SetValueKind(gui::ValueKind(node.value_kind));
    c->SetConstraints(std::move(range));
  }
  UpdateNodeValueText(node);
  UpdateNodeEnabled(node);
  UpdateNodeState(node);
}

void UpdateNodeValueText(GuiItemNode& node) {
  if (node.value_type == 0 || !node.record) return;
  std::vector<uint8_t> text = GetItemText(*node.record);
  gui::CControlContainer* c = node.control();
  if (!c) return;
  // The record keeps what its control shows: a later refresh compares with it.
  node.record->text = text;
  c->SetValueType(gui::ValueType(node.value_type));
  c->SetValue(std::move(text));
}

void UpdateNodeEnabled(GuiItemNode& node) {
  gui::CControlContainer* c = node.control();
  if (!c) return;
  bool enabled = false;
  if (node.record)
    enabled = node.record->tag == ItemTag::Static ? StaticEnabled(*node.record, node.layout)
                                                  : SetupEnabled(*node.record);
  c->Enable(enabled);
}

void UpdateNodeState(GuiItemNode& node) {
  AccessState state = AccessState::Normal;
  if (node.record) {
    state = GetItemAccessState(*node.record);
    node.record->access = state;
  }
  if (gui::CControlContainer* c = node.control()) {
    c->SetState(gui::ControlState(state));
    c->RegisterFocus();
  }
}

void RefreshItemTree(TreeHost& host, GuiItemNode& node) {
  RedrawLevel level = node.redraw;
  node.redraw = RedrawLevel::None;
  switch (level) {
    case RedrawLevel::State:
      UpdateNodeState(node);
      break;
    case RedrawLevel::ValueText:
      UpdateNodeValueText(node);
      UpdateNodeState(node);
      break;
    case RedrawLevel::All:
      UpdateNodeAll(node);
      break;
    case RedrawLevel::Rebuild: {
      if (host.gui) {
        if (!host.showing_new_page) host.gui->focus().Clear();
        host.gui->pointer().ForgetHover();
      }
      // The rebuilt widget goes back where it was: a root under the same parent, any node before the
      // sibling that followed it (a list keeps its order).
      gui::CRefPtr<gui::CWidget> place, after;
      if (gui::CContainer* c = node.container.get(); c && c->widget()) {
        place = c->widget()->parent();
        after = c->widget()->NextSibling();
      }
      DetachWidgets(node);
      CreateWidgets(host, node, node.parent() ? nullptr : place.get());
      KeepPlace(node, after.get());
      InitWidgets(host, node, BindStage::Bind);
      InitWidgets(host, node, BindStage::Fill);
      return;  // the children were rebuilt with it
    }
    case RedrawLevel::None:
      if (host.showing_new_page)
        if (gui::CControlContainer* c = node.control()) c->RegisterFocus();
      break;
  }
  for (GuiItemNode* child = node.first_child(); child; child = child->next()) RefreshItemTree(host, *child);
}

void DetachTreeWidgets(GuiItemNode& node) {
  DetachWidgets(node);
  // A tree off the screen hears no more events.
  if (!node.parent()) CurrentItemEvents().UnregisterTree(&node);
}

void ClearTreeContainers(GuiItemNode& node) {
  ForEachNode(&node, [](GuiItemNode& n) { n.container = nullptr; });
}

void InvalidateItemTree(GuiItemNode& node) {
  ForEachNode(&node, [](GuiItemNode& n) {
    if (n.value_kind != 0 || n.layout == LayoutType::ControlRow) n.Raise(RedrawLevel::All);
    if (n.layout == LayoutType::SetupPage) n.Raise(RedrawLevel::State);
    if (n.value_type != 0 && n.record) {
      std::vector<uint8_t> text = GetItemText(*n.record);
      if (!text.empty()) {
        n.record->text = std::move(text);
        n.Raise(RedrawLevel::ValueText);
      }
    }
  });
}

void RaiseOneOfLevels(GuiItemNode* node) {
  ForEachNode(node, [](GuiItemNode& n) {
    if (n.value_kind != 0 && n.set_key == kOneOfValueKey) n.Raise(RedrawLevel::All);
  });
}

void RaiseEditLevels(GuiItemNode* node) {
  ForEachNode(node, [](GuiItemNode& n) {
    if (n.value_kind == 0 || n.set_key != kEditValueKey) return;
    n.Raise(RedrawLevel::All);
    if (GuiItemNode* row = n.parent()) row->Raise(RedrawLevel::ValueText);
  });
}

void ShowTree(TreeHost& host, GuiItemNode& root, gui::CWidget* parent) {
  CreateWidgets(host, root, parent);
  InitTreeWidgets(host, root, BindStage::Bind);
  InitTreeWidgets(host, root, BindStage::Fill);
}

}  // namespace frontend
