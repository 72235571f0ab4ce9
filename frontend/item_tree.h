// The item tree: every screen is a tree of item nodes built from constant tables. A node names what it shows
// by a stable key (page and question), never by the address of an engine record, so that the engine may
// rebuild its tables under a live page. Each record carries the functions of its screen: its text and its
// events.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"
#include "platform/uefi/base.h"

namespace frontend {

// The class a node's widget is made of. Panel is a bare widget; the others name the controls and containers
// of a setup page.
enum class LayoutType : uint16_t {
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
struct LayoutRow {
  uint32_t key;
  LayoutType type;
  int32_t x, y, width, height;
  uint32_t background;  // ARGB; 0 draws nothing
  uint32_t foreground;
  int32_t font_size;
};

// What a node shows: the page and question it stands for (kNoQuestion for static items), and the place of the
// question's record in its page's list, which statements without a question id are found by.
struct ItemKey {
  static constexpr uint16_t kNoQuestion = 0xFFFF;
  static constexpr uint32_t kNoPosition = 0xFFFFFFFF;
  uint16_t page = 0;
  uint16_t question = kNoQuestion;
  uint32_t position = kNoPosition;
};

// How an item may be used, as its conditions last said.
enum class AccessState : uint8_t { Normal = 0, Grayed = 1, Suppressed = 2 };

enum class ItemEvent : uint32_t { Activate = 1, FocusIn = 2, FocusOut = 3 };

struct GuiItemRecord;
// The functions a screen supplies for its items.
struct GuiItemFunctions {
  void (*text)(const GuiItemRecord& record, std::u16string& out);
  efi::Status (*event)(const GuiItemRecord& record, ItemEvent event);
};

struct GuiItemRecord {
  uint32_t tag;
  uint32_t item_type;
  ItemKey key;
  const GuiItemFunctions* functions;
  AccessState access = AccessState::Normal;
};

// A node owns its children and its widget's reference; the widget tree owns the widget itself once attached.
class GuiItemNode {
 public:
  GuiItemNode(const LayoutRow& row, GuiItemRecord record) : row_(row), record_(record) {}
  ~GuiItemNode();
  GuiItemNode(const GuiItemNode&) = delete;
  GuiItemNode& operator=(const GuiItemNode&) = delete;

  const LayoutRow& row() const { return row_; }
  const GuiItemRecord& record() const { return record_; }
  GuiItemRecord& record() { return record_; }
  GuiItemNode* AddChild(const LayoutRow& row, GuiItemRecord record);
  // Frees a child with its subtree (its widgets leave the screen first).
  void RemoveChild(GuiItemNode* child);
  const std::vector<std::unique_ptr<GuiItemNode>>& children() const { return children_; }
  gui::CWidget* widget() const { return widget_.get(); }
  void SetWidget(gui::CWidget* widget) { widget_ = widget; }
  // Takes the widgets of this subtree out of the screen (before the tree goes).
  void DetachWidgets();

 private:
  const LayoutRow& row_;
  GuiItemRecord record_;
  std::vector<std::unique_ptr<GuiItemNode>> children_;
  gui::CRefPtr<gui::CWidget> widget_;
};

}  // namespace frontend
