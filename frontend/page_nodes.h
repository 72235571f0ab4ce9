// The page nodes of the screens that still place their widgets in code; the item tree (frontend/tree/)
// replaces them screen by screen. A node names what it shows
// by a stable key (page and question), never by the address of an engine record, so that the engine may
// rebuild its tables under a live page. Each record carries the functions of its screen: its text and its
// events.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/tree/item_key.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"
#include "platform/uefi/base.h"

namespace frontend {

// The class a node's widget is made of. Panel is a bare widget; the others name the controls and containers
// of a setup page.
enum class PageNodeType : uint16_t {
  None = 0,
  Label = 1001,
  Button = 1002,
  Toggle = 1003,
  EditBox = 1006,
  Panel = 1007,
  OneOf = 1008,
  Date = 1010,
  Time = 1011,
  Separator = 1018,
  Page = 2001,
  VerticalList = 2002,
  HorizontalList = 2003,
  ControlRow = 2004,
};

// One row of a static layout table, in design units (scaled at build time).
struct PageNodeRow {
  uint32_t key;
  PageNodeType type;
  int32_t x, y, width, height;
  uint32_t background;  // ARGB; 0 draws nothing
  uint32_t foreground;
  int32_t font_size;
};

enum class PageItemEvent : uint32_t { Activate = 1, FocusIn = 2, FocusOut = 3 };

struct PageItemRecord;
// The functions a screen supplies for its items.
struct PageItemFunctions {
  void (*text)(const PageItemRecord& record, std::u16string& out);
  efi::Status (*event)(const PageItemRecord& record, PageItemEvent event);
};

struct PageItemRecord {
  uint32_t tag;
  uint32_t item_type;
  ItemKey key;
  const PageItemFunctions* functions;
  AccessState access = AccessState::Normal;
};

// A node owns its children and its widget's reference; the widget tree owns the widget itself once attached.
class PageItemNode {
 public:
  PageItemNode(const PageNodeRow& row, PageItemRecord record) : row_(row), record_(record) {}
  ~PageItemNode();
  PageItemNode(const PageItemNode&) = delete;
  PageItemNode& operator=(const PageItemNode&) = delete;

  const PageNodeRow& row() const { return row_; }
  const PageItemRecord& record() const { return record_; }
  PageItemRecord& record() { return record_; }
  PageItemNode* AddChild(const PageNodeRow& row, PageItemRecord record);
  // Frees a child with its subtree (its widgets leave the screen first).
  void RemoveChild(PageItemNode* child);
  const std::vector<std::unique_ptr<PageItemNode>>& children() const { return children_; }
  gui::CWidget* widget() const { return widget_.get(); }
  void SetWidget(gui::CWidget* widget) { widget_ = widget; }
  // Takes the widgets of this subtree out of the screen (before the tree goes).
  void DetachWidgets();

 private:
  const PageNodeRow& row_;
  PageItemRecord record_;
  std::vector<std::unique_ptr<PageItemNode>> children_;
  gui::CRefPtr<gui::CWidget> widget_;
};

}  // namespace frontend
