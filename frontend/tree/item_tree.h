// The item tree. Everything the graphical front end shows is first a tree of item nodes: the setup engine's
// pages and questions, and the front end's own static screens (front page, dialogs, board pages). A node
// names the item it stands for (its record), the value type and value kind of its control, the layout type
// that selects the control's class (widget_factory.h), its attribute list and the redraw level that says how
// much of its control the next refresh must renew.
//
// Ownership: a node owns its record, its attribute list, its first child and its next sibling; parent and
// previous links point back. The widget tree owns the widgets: a node only points at its container, which it
// forgets when the widgets leave the screen (DetachTreeWidgets). A setup item names its question by a stable
// key (item_key.h), never by the engine's record.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/tree/item_key.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/widget.h"
#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace frontend {

// Who made an item: the setup engine (a page, a question) or the front end (a static screen's row).
enum class ItemTag : uint32_t { Setup = 4096, Static = 4097 };

// The class a node's container is made of (the factory's table, widget_factory.cpp); None makes no widget.
enum class LayoutType : uint32_t {
  None = 0,
  Caption = 1001,
  PushButton = 1002,
  ToggleSwitch = 1003,
  OptionList = 1004,
  Picture = 1005,
  EditBox = 1006,
  BareWidget = 1007,
  OneOf = 1008,
  Gauge = 1009,
  Date = 1010,
  Time = 1011,
  ProgressBar = 1012,
  OptionButtonItem = 1013,
  NoWidget = 1014,
  Clock = 1015,
  CurveChart = 1016,
  CaptionPicture = 1017,
  Separator = 1018,
  Spinner = 1019,
  SlideShow = 1020,
  ImageButton = 1021,
  ActionItem = 1022,
  Page = 2001,
  VerticalList = 2002,
  HorizontalList = 2003,
  ControlRow = 2004,
  SlidePanel = 2005,
  Flow = 2006,
  ScrollStack = 2007,
  TreeNode = 2008,
  FanCurve = 2009,
  Popup = 2010,
  SetupPage = 2011,
};

// How much of a node's control the next refresh renews (RefreshItemTree). A level is only ever raised.
enum class RedrawLevel : uint8_t { None = 0, State = 1, ValueText = 2, All = 4, Rebuild = 8 };

struct GuiItemRecord;
class GuiItemNode;

// The function a static row calls when its item is activated, and the callbacks its payload carries; `data`
// is what the control reported (its layout is the event's, gui/controls/owner_events.h).
using ItemHandler = void (*)(GuiItemRecord& record, const void* data);
// What a control row of a setup question calls for owner event 3 (the form page's row events).
using RowCallback = void (*)(GuiItemRecord& record, const void* data);

// The payload of a static item: its string of the program's own package, an action code or value, the row's
// handler and, for list, value and date or time items, two further callbacks. `context` is the screen object
// that built the item, for handlers that need more than the record. A board page may derive a larger payload.
struct StaticItemPayload {
  static constexpr uint16_t kNoString = 0xFFFF;
  virtual ~StaticItemPayload() = default;
  // Which derived payload this is (0 for this plain one): the item model and the event handler read a
  // derived payload only when its kind says so (item_payloads.h).
  virtual uint32_t kind() const { return 0; }
  uint16_t string_id = kNoString;
  uint32_t value = 0;
  ItemHandler handler = nullptr;
  ItemHandler first = nullptr;
  ItemHandler second = nullptr;
  void* context = nullptr;
};

// The options of a one-of question: each option's string id (in `package`) and value.
struct OptionVector {
  struct Option {
    efi::StringId string_id;
    uint64_t value;
  };
  std::vector<Option> options;
  efi::HiiHandle package = nullptr;
};

// The item a node shows. Setup items name their page or question by `key`; static items carry `payload`.
struct GuiItemRecord {
  ItemTag tag = ItemTag::Static;
  uint32_t item_type = 0;
  std::unique_ptr<OptionVector> options;
  ItemKey key;
  std::unique_ptr<StaticItemPayload> payload;
  AccessState access = AccessState::Normal;
  // The item's last display text or value bytes.
  std::vector<uint8_t> text;
  // The periodic re-read of a question's value, in page ticks (0: never).
  uint8_t refresh_countdown = 0, refresh_period = 0;
  RowCallback row_callback = nullptr;
  // Page items: the sequence number and sub-number of the page's last focused question.
  uint64_t remembered_control = 0, remembered_sub = 0;
  // Page and form items: their page number and form id.
  uint16_t page_number = 0, form_id = 0;

  StaticItemPayload* static_payload() const { return payload.get(); }
};

// A node's attributes, in the order they were appended. Values are copied in (at most 16 bytes each).
class AttributeList {
 public:
  static constexpr size_t kMostValueBytes = 16;
  AttributeList() = default;
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;

  // Appends one entry with a copy of `value` (cut to 16 bytes).
  void Append(uint32_t code, std::span<const uint8_t> value);
  void Clear();
  bool empty() const { return stored_.empty(); }
  size_t size() const { return stored_.size(); }
  // The entries as the controls take them; valid until the list changes.
  std::span<const gui::AttributeEntry> entries() const { return entries_; }
  // The entry of `code` (the last one when it is there twice), or null.
  const gui::AttributeEntry* Find(uint32_t code) const;

 private:
  struct Stored {
    uint32_t code;
    uint16_t length;
    std::array<uint8_t, kMostValueBytes> bytes;
  };
  void Reindex();
  std::vector<Stored> stored_;
  std::vector<gui::AttributeEntry> entries_;
};

class GuiItemNode {
 public:
  GuiItemNode() = default;
  ~GuiItemNode();
  GuiItemNode(const GuiItemNode&) = delete;
  GuiItemNode& operator=(const GuiItemNode&) = delete;

  // The item; null for a node that has none yet.
  std::unique_ptr<GuiItemRecord> record;
  // What the control edits or shows: a value type (101-116) or 0 for a node that shows no value; the text of
  // a node is only computed when it is not 0.
  uint32_t value_type = 0;
  // The presentation of the value and its range (201-211), or 0 when the control takes no range.
  uint32_t value_kind = 0;
  LayoutType layout = LayoutType::None;
  // Made by the factory; the widget tree owns it.
  gui::CWeakPtr<gui::CContainer> container;
  // A bare widget (1007) is a free-standing layer with no parent: the node holds it.
  gui::CRefPtr<gui::CWidget> bare_widget;
  AttributeList attributes;
  RedrawLevel redraw = RedrawLevel::None;
  // The container reports its events to the item event handler.
  bool has_callback = false;
  // The key of the node's attribute set; also what FindItemNode looks for.
  uint32_t set_key = 0;
  // The layout row's id of a static node; 0 for setup nodes.
  uint32_t id = 0;

  GuiItemNode* parent() const { return parent_; }
  GuiItemNode* first_child() const { return first_child_.get(); }
  GuiItemNode* next() const { return next_.get(); }
  GuiItemNode* previous() const { return previous_; }
  GuiItemNode* last_child() const;
  size_t child_count() const;
  // The node's control (null when it has none, or its widget is gone).
  gui::CControlContainer* control() const;
  // The widget under which this node's children are placed (null when the node has no widget).
  gui::CWidget* ChildHost() const;
  // Raises the redraw level to at least `level`.
  void Raise(RedrawLevel level) {
    if (uint8_t(redraw) < uint8_t(level)) redraw = level;
  }

  friend void AppendChildNode(GuiItemNode& parent, std::unique_ptr<GuiItemNode> node);
  friend std::unique_ptr<GuiItemNode> RemoveChildNode(GuiItemNode& parent, GuiItemNode* node);
  friend void InsertChildNodeAfter(GuiItemNode& parent, GuiItemNode* after,
                                   std::unique_ptr<GuiItemNode> node);

 private:
  GuiItemNode* parent_ = nullptr;
  std::unique_ptr<GuiItemNode> first_child_;
  std::unique_ptr<GuiItemNode> next_;
  GuiItemNode* previous_ = nullptr;
};

// Makes `node` the last child of `parent`.
void AppendChildNode(GuiItemNode& parent, std::unique_ptr<GuiItemNode> node);
// Makes `node` the child right after `after` (the first child when `after` is null).
void InsertChildNodeAfter(GuiItemNode& parent, GuiItemNode* after, std::unique_ptr<GuiItemNode> node);
// Unlinks `node` from `parent`'s children and hands it back with its subtree; null when it is not among them.
// The caller detaches its widgets first (DetachTreeWidgets) when it had any.
std::unique_ptr<GuiItemNode> RemoveChildNode(GuiItemNode& parent, GuiItemNode* node);

// The first node in depth-first pre-order below `node` (never `node` itself) whose attribute-set key is
// `key`.
GuiItemNode* FindItemNode(GuiItemNode* node, uint32_t key);
// The first node in pre-order from `node` (itself included) whose record is `record`.
GuiItemNode* FindNodeByRecord(const GuiItemRecord* record, GuiItemNode* node);
// The first node in pre-order from `node` (itself included) with this layout row id.
GuiItemNode* FindNodeById(GuiItemNode* node, uint32_t id);
// Calls `visit` for `node` and every node below it, in pre-order.
template <typename Visit>
void ForEachNode(GuiItemNode* node, Visit&& visit) {
  if (!node) return;
  visit(*node);
  for (GuiItemNode* child = node->first_child(); child; child = child->next()) ForEachNode(child, visit);
}

}  // namespace frontend
