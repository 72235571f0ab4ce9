// The widget factory and the redraw levels. A tree of item nodes becomes visible when every node gets a
// container of the class its layout type names, placed under its parent's container, bound to its item and
// filled with its value range, value text, enabled state and access state. RefreshItemTree is the one road by
// which a changed value, access state or rebuilt subtree reaches the screen: writers raise a node's redraw
// level, the refresh applies and clears it.
#pragma once
#include <cstdint>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {

// What the factory and the walks need of the session: the toolkit, the screen's scale, the layer a tree's
// root is placed on, the item event handler every bound control reports to, and the tick interface of the
// setup page and the curve chart.
struct TreeHost {
  gui::CGuiContext* gui = nullptr;
  ScreenGeometry geometry;
  // The root container's content layer: the parent of a root node's widget.
  gui::CWidget* content_layer = nullptr;
  gui::IControlOwner* owner = nullptr;
  gui::IPeriodicTimer* tick = nullptr;
  // Raised while a new page is being shown: the refresh registers every control for the focus again and a
  // rebuild keeps the focus chain.
  bool showing_new_page = false;
};

// The session's host (set while a session runs; the item event handler and the page display use it).
TreeHost& CurrentTreeHost();
// Makes `host` the session's (null when the session ends); outside a session an empty host answers.
void SetCurrentTreeHost(TreeHost* host);

// The container of the layout type's class under `parent`, completed as the factory completes it; null for a
// layout type without a class. The widget tree holds the only reference. A bare widget (1007) is made
// screen-sized with no parent and kept by the node.
gui::CContainer* CreateContainerForNode(TreeHost& host, GuiItemNode& node, gui::CWidget* parent);
// Creates the containers that a tree lacks, in pre-order; a root node's widget goes on the content layer,
// unless `parent` names another widget.
void CreateTreeWidgets(TreeHost& host, GuiItemNode& node, gui::CWidget* parent = nullptr);
enum class BindStage : uint8_t { Bind = 1, Fill = 2 };
// Stage 1 binds every container of the tree to its item, stage 2 fills it (UpdateNodeAll). Binding registers
// the whole tree with the item event handler, which hears it until its root is detached or freed.
void InitTreeWidgets(TreeHost& host, GuiItemNode& node, BindStage stage);

// The per-node steps.
void BindNodeContainer(TreeHost& host, GuiItemNode& node);
void UpdateNodeAll(GuiItemNode& node);
void UpdateNodeValueText(GuiItemNode& node);
void UpdateNodeEnabled(GuiItemNode& node);
void UpdateNodeState(GuiItemNode& node);

// Applies and clears the redraw levels of a tree (pre-order; a rebuilt node's children are not visited).
void RefreshItemTree(TreeHost& host, GuiItemNode& node);
// Takes a tree's widgets off the screen and forgets every container of the tree; a root is no longer heard.
void DetachTreeWidgets(GuiItemNode& node);
// Forgets the tree's containers without touching the widgets.
void ClearTreeContainers(GuiItemNode& node);
// Recomputes the items' texts and raises the levels of what changed (and of every value range and row).
void InvalidateItemTree(GuiItemNode& node);
// Every one-of value of the tree gets level at least 4.
void RaiseOneOfLevels(GuiItemNode* node);
// Every edit-box value of the tree gets level at least 4 and its row at least 2.
void RaiseEditLevels(GuiItemNode* node);

// Creates, binds and fills a whole tree: what a screen calls once after it built its nodes.
void ShowTree(TreeHost& host, GuiItemNode& root, gui::CWidget* parent = nullptr);

}  // namespace frontend
