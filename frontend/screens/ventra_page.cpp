/*
 * Runs the fan tuning page: it builds an item tree from a layout table, adds a button and a curve
 * editor per fan, and keeps pointers to the resulting controls. Control events reach the handlers
 * at the end, which find the page through the payload's context and call its On...Item() methods.
 * Those change the current fan's editor, write the result to the board with ApplyCurrentFan() and
 * bring buttons, focus chain and readings back in line. Show() must have succeeded first, since
 * most methods use the kept pointers unchecked; Hide() leaves the tree for the next opening.
 */
#include "frontend/screens/ventra_page.h"

#include <algorithm>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/board/fan_pixels.h"
#include "frontend/board/hardware_info.h"
#include "frontend/frame.h"
#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/one_page_view.h"
#include "frontend/screens/ventra_table.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/owner_events.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using board::FanProfile;

// The position in this array is the fan index used throughout the page: 0 is the CPU fan, 1 the
// chassis fan. The names below, the fans_ array and the sensor choice in Tick() depend on the same
// order.
constexpr uint32_t kFanIds[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
constexpr StringId kFanNames[board::kFanCount] = {StringId::CpuFanName, StringId::ChassisFanName};
// The profile buttons from left to right, with the profile each applies.
constexpr FanProfile kButtonProfiles[board::kFanProfileCount] = {FanProfile::kStandard, FanProfile::kSilent,
                                                                 FanProfile::kTurbo, FanProfile::kFullSpeed,
                                                                 FanProfile::kManual};

// The speed dial counts hundreds of revolutions, so that its numbers fit round the face; eleven numbers
// crowd a dial this small, every other one is enough.
constexpr int64_t kRpmPerUnit = 100;
constexpr uint32_t kDialNumberEvery = 2;
// Writes the places of a fan's curve points, from its live manual curve, into the points' sets.
void WritePointPlaces(std::span<AttributeSetRow> sets, uint32_t fan_id) {
  // Without a live record the rows keep the values they had, so the points still get a place from
  // the sets.
  const board::FanCurveSet* live = board::LiveFanRecord(fan_id);
  if (!live) return;
  const board::FanCurve& manual = live->curve(board::FanCurveIndex::kManual);
  for (AttributeSetRow& row : sets) {
    // The row's key carries the point number: kFirstPointSet + 2 is point 2. Rows of other sets
    // pass through untouched, as do a point's rows other than left and top.
    if (row.key < ventra::kFirstPointSet || row.key >= ventra::kFirstPointSet + board::kCurvePoints) continue;
    size_t i = row.key - ventra::kFirstPointSet;
    int32_t x = 0, y = 0;
    board::FanPointPosition(manual.t[i], manual.d[i], &x, &y);
    if (row.code == a::kLeft) row = AttrSigned(row.key, a::kLeft, x);
    if (row.code == a::kTop) row = AttrSigned(row.key, a::kTop, y);
  }
}

// The context is the page pointer that Build() put into the payload. A record without a payload
// gives null, and the handlers then do nothing.
CVentraPage* PageOf(const GuiItemRecord& record) {
  return record.payload ? static_cast<CVentraPage*>(record.payload->context) : nullptr;
}
uint32_t ValueOf(const GuiItemRecord& record) { return record.payload ? record.payload->value : 0; }

// A stored word outside the known profiles falls back to Standard, so the result can be used for a
// profile lookup.
FanProfile ProfileOfWord(uint32_t word) {
  return word < board::kFanProfileCount ? FanProfile(word) : FanProfile::kStandard;
}

// Turns a profile into its place in the button row, which need not follow the profile's own
// number. Manual gives 4, the last button; a profile not in the row gives 0, the Standard button.
size_t ButtonOf(FanProfile p) {
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (kButtonProfiles[i] == p) return i;
  return 0;
}

// Converts by number, so both profile enums have to number their profiles alike.
gui::FanProfile ControlProfile(FanProfile p) { return gui::FanProfile(uint32_t(p)); }

// Sets the state, the pointer acceptance and the look together, so that a greyed control does not
// go on taking the pointer. Null is accepted for rows that have no control.
void SetEnabled(gui::CControlContainer* control, bool enabled) {
  if (!control) return;
  control->SetState(enabled ? gui::ControlState::Normal : gui::ControlState::Disabled);
  control->widget()->SetAcceptsPointer(enabled);
  control->UpdateStateLook();
}

// The editor's record: the live record with its five curves as pixels of the editor's box.
gui::FanCurveSet PixelRecord(const board::FanCurveSet& record) {
  gui::FanCurveSet set;
  set.SetWord(gui::FanCurveSet::kFanId, record.fan_id);
  set.SetWord(gui::FanCurveSet::kProfile, record.profile);
  set.SetWord(gui::FanCurveSet::kMode, record.mode);
  // Two flags share the word: the low byte says whether fan off is offered, the next byte whether
  // it is set. Both set gives 0x101, and UpdateFanOffOption() masks with 0xFF to read the first
  // alone.
  set.SetWord(gui::FanCurveSet::kFlags, uint32_t(record.fan_off_available) | uint32_t(record.fan_off) << 8);
  for (size_t c = 0; c < board::kCurveCount; c++) {
    board::CurvePixels px =
        board::ToFanCurvePixels(record.curves[c], board::kFanEditorWidth, board::kFanEditorHeight);
    for (size_t i = 0; i < board::kCurvePoints; i++) set.SetPoint(c, i, px.x[i], px.y[i]);
  }
  return set;
}

// The editor hands out its points as one array, the x values first and then the y values: with
// five points, point 2 is entries 2 and 7.
board::CurvePixels PixelsOfPoints(const std::array<int32_t, 2 * board::kCurvePoints>& points) {
  board::CurvePixels px{};
  for (size_t i = 0; i < board::kCurvePoints; i++)
    px.x[i] = points[i], px.y[i] = points[board::kCurvePoints + i];
  return px;
}

}  // namespace

// Prepares the tree host only. The tree itself waits for the first Show(), when the language and
// the fan records are read.
CVentraPage::CVentraPage(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  host_ = std::make_unique<TreeHost>();
  host_->gui = &gui_;
  host_->geometry = geometry_;
  host_->content_layer = gui_.ContentLayer();
}

// Hide() comes first because it stops the timer and returns the saved focus chain while the tree
// still exists.
CVentraPage::~CVentraPage() {
  Hide();
  DropTree();
}

// The event handler forgets the tree and the widgets are detached before the nodes are freed, so
// neither is left with a freed node. The control pointers kept by Complete() belong to this tree
// and have to be taken anew after a rebuild.
void CVentraPage::DropTree() {
  if (!tree_) return;
  CurrentItemEvents().UnregisterTree(tree_.get());
  DetachTreeWidgets(*tree_);
  tree_.reset();
}

gui::CControlContainer* CVentraPage::Control(uint32_t id) const {
  GuiItemNode* node = tree_ ? FindNodeById(tree_.get(), id) : nullptr;
  return node ? node->control() : nullptr;
}

void CVentraPage::Build() {
  // A page built again: nothing of the old tree stays under the pointer.
  if (tree_) gui_.application().ResetPointerHover();
  DropTree();
  // The controls report to the handler that hears the tree: the session's while one runs.
  host_->owner = &CurrentItemEvents();
  tree_ = BuildLayoutTree(ventra::Rows(), ventra::Sets(), geometry_, &ventra::ItemTypeOf, this);
  if (!tree_) return;
  tree_->has_callback = true;
  board_table::BindButtonHandlers(*tree_);
  // The profile goes into the payload's value, so one handler serves the five buttons: the second
  // button carries kSilent, which OnProfileButton() reads back.
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (GuiItemNode* node = FindNodeById(tree_.get(), ventra::kProfileRows[i]))
      node->record->payload->value = uint32_t(kButtonProfiles[i]);
  // The mode switch holds its value in its payload; the dials theirs.
  if (GuiItemNode* node = FindNodeById(tree_.get(), ventra::kModeSwitch)) {
    // The new payload replaces the one from the table, so handler and context must be filled in
    // again. Without the context PageOf() would find no page and the switch would do nothing.
    auto value = std::make_unique<BytePayload>();
    value->handler = &ventra::OnModeSwitch;
    value->context = this;
    node->record->payload = std::move(value);
  }
  for (uint32_t id : {ventra::kSpeedDial, ventra::kTemperatureDial})
    if (GuiItemNode* node = FindNodeById(tree_.get(), id)) {
      // Tick() looks for exactly this payload type and writes the dial's reading into its current
      // field; with another type it would leave the dial alone.
      auto value = std::make_unique<TextListPayload>();
      value->context = this;
      node->record->payload = std::move(value);
    }
  // Per fan: its button in the list, its curve editor with five points in the curve area.
  GuiItemNode* list = FindNodeById(tree_.get(), ventra::kFanList);
  GuiItemNode* area = FindNodeById(tree_.get(), ventra::kCurveArea);
  // Makes a node that is not in the table, with its record and payload. Both handler slots get the
  // same function, so a handler has to tell its reports apart by the data: OnFanItem() takes null
  // for a press and a number for a change of focus.
  auto item = [this](LayoutType layout, uint32_t type, uint32_t set, uint32_t value, ItemHandler handler,
                     uint16_t string = StaticItemPayload::kNoString) {
    auto node = std::make_unique<GuiItemNode>();
    node->layout = layout;
    node->set_key = set;
    node->has_callback = true;
    node->redraw = RedrawLevel::All;
    node->record = std::make_unique<GuiItemRecord>();
    node->record->item_type = type;
    node->record->payload = std::make_unique<StaticItemPayload>();
    StaticItemPayload& payload = *node->record->payload;
    payload.string_id = string;
    payload.value = value;
    payload.handler = payload.second = handler;
    payload.context = this;
    return node;
  };
  // A missing list ends the loop at once, so the page can still be built without it; the curve
  // area below is treated the same way.
  for (size_t i = 0; i < board::kFanCount && list; i++) {
    auto button = item(LayoutType::PushButton, item_type::kTextItem, ventra::kFanButtonSet, uint32_t(i),
                       &ventra::OnFanButton, uint16_t(kFanNames[i]));
    button->value_type = uint32_t(gui::ValueType::Text);
    AppendChildNode(*list, std::move(button));
  }
  if (list) ApplyAttributeSets(*list, ventra::FanSets(), geometry_);
  // The curve sets are shared by the fans: each writes its points' places into them just before they are
  // applied to its editor.
  std::vector<AttributeSetRow> curve_sets(ventra::FanSets().begin(), ventra::FanSets().end());
  // A point's value packs fan and point into one number: with five points, point 2 of fan 1 is 1 *
  // 5 + 2 = 7, which OnPointItem() takes apart again.
  for (size_t i = 0; i < board::kFanCount && area; i++) {
    auto curve = item(LayoutType::FanCurve, ventra::kFanCurveItem, ventra::kCurveSet, uint32_t(i),
                      &ventra::OnCurveChanged);
    for (size_t p = 0; p < board::kCurvePoints; p++)
      AppendChildNode(
          *curve, item(LayoutType::PushButton, item_type::kTextItemToo, ventra::kFirstPointSet + uint32_t(p),
                       uint32_t(i * board::kCurvePoints + p), &ventra::OnCurvePoint));
    // The places must be written before the sets are applied to this editor, and anew for each
    // fan, since the next round overwrites the same rows.
    WritePointPlaces(curve_sets, kFanIds[i]);
    ApplyAttributeSets(*curve, curve_sets, geometry_);
    AppendChildNode(*area, std::move(curve));
  }
  // The controls have to exist before Complete() can look them up and adjust them, so the tree is
  // shown first.
  ShowTree(*host_, *tree_);
  Complete();
}

void CVentraPage::Complete() {
  // What the sets do not say: the backdrop takes the pointer from the screen below, the dials' scales, the
  // curve editors' boxes and their points, which are pixels of the fan curve rule.
  if (gui::CControlContainer* backdrop = Control(ventra::kBackdrop))
    backdrop->widget()->SetAcceptsPointer(true);
  // Applies the settings both dials share and hands the gauge back to be kept. A missing control
  // gives null, which Tick() checks for.
  auto dial = [this](uint32_t id, double full_scale) {
    auto* gauge = static_cast<gui::CGaugeContainer*>(Control(id));
    if (!gauge) return gauge;
    gauge->SetFullScale(full_scale);
    gauge->SetNumberEvery(kDialNumberEvery);
    // The reading is written under the dial with its unit.
    gauge->valueLabel()->widget()->SetVisible(false);
    return gauge;
  };
  speed_gauge_ = dial(ventra::kSpeedDial, kSpeedScale / kRpmPerUnit);
  temperature_gauge_ = dial(ventra::kTemperatureDial, kTemperatureScale);
  // The casts rely on the layout type that the table gives each row: changing a row's type there
  // means changing the cast here and the member's type.
  optimize_ = static_cast<gui::CPushButtonContainer*>(Control(ventra::kOptimizeAll));
  undo_ = static_cast<gui::CPushButtonContainer*>(Control(ventra::kUndo));
  apply_ = static_cast<gui::CPushButtonContainer*>(Control(ventra::kApply));
  exit_ = static_cast<gui::CPushButtonContainer*>(Control(ventra::kExit));
  fan_off_ = static_cast<gui::CImageButtonContainer*>(Control(ventra::kFanOff));
  fan_off_caption_ = static_cast<gui::CCaptionContainer*>(Control(ventra::kFanOffCaption));
  mode_switch_ = static_cast<gui::CToggleSwitchContainer*>(Control(ventra::kModeSwitch));
  gui::CControlContainer* row = Control(ventra::kModeRow);
  mode_row_ = row ? row->widget() : nullptr;
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    profile_buttons_[i] = static_cast<gui::CPushButtonContainer*>(Control(ventra::kProfileRows[i]));
  GuiItemNode* list = FindNodeById(tree_.get(), ventra::kFanList);
  GuiItemNode* area = FindNodeById(tree_.get(), ventra::kCurveArea);
  // Buttons and editors are matched to fans by walking the children in order, so the order in
  // which Build() appends them decides which fan they belong to.
  GuiItemNode* button = list ? list->first_child() : nullptr;
  GuiItemNode* curve = area ? area->first_child() : nullptr;
  for (size_t i = 0; i < board::kFanCount; i++) {
    fans_[i].button = button ? static_cast<gui::CPushButtonContainer*>(button->control()) : nullptr;
    fans_[i].editor = curve ? static_cast<gui::CFanCurveContainer*>(curve->control()) : nullptr;
    fans_[i].curve = curve;
    if (gui::CFanCurveContainer* editor = fans_[i].editor) {
      editor->SetBoxColours(0, 0);
      // The editor reports the pointer's release over it, though the factory makes no input control of it.
      editor->widget()->SetEnabled(true);
      for (GuiItemNode* p = curve->first_child(); p; p = p->next())
        if (gui::CControlContainer* point = p->control()) point->SetInset(0);
      // Both editors lie in the same area and start hidden; SelectFan() shows the one of the
      // chosen fan.
      editor->widget()->SetVisible(false);
    }
    button = button ? button->next() : nullptr;
    curve = curve ? curve->next() : nullptr;
  }
}

// The grid exists twice in the tree, once normal and once dimmed, and exactly one of the two is
// shown at a time.
void CVentraPage::SetGridResting(bool resting) {
  if (gui::CControlContainer* grid = Control(ventra::kGrid)) grid->widget()->SetVisible(!resting);
  if (gui::CControlContainer* grid = Control(ventra::kGridResting)) grid->widget()->SetVisible(resting);
}

gui::CWidget* CVentraPage::root() const {
  gui::CControlContainer* root = tree_ ? tree_->control() : nullptr;
  return root ? root->widget() : nullptr;
}

gui::CControlContainer* CVentraPage::button(Button which) const {
  switch (which) {
    case Button::kOptimizeAll:
      return optimize_;
    case Button::kUndo:
      return undo_;
    case Button::kApply:
      return apply_;
    case Button::kExit:
      return exit_;
    case Button::kFanOff:
      return fan_off_;
  }
  return nullptr;
}

// Looks the button up by profile instead of by position, so callers need not know the order of the
// row.
gui::CControlContainer* CVentraPage::profile_button(FanProfile profile) const {
  return profile_buttons_[ButtonOf(profile)];
}

gui::CControlContainer* CVentraPage::mode_switch() const { return mode_switch_; }
bool CVentraPage::mode_switch_shown() const { return mode_row_->visible(); }
bool CVentraPage::mode_switch_on() const { return mode_switch_->on(); }
bool CVentraPage::fan_off_shown() const { return fan_off_->widget()->visible(); }

// Converts the editor's pixels back to the board's temperatures and duties, laid out as
// ApplyCurrentFan() passes them on: with five points, entries 0 to 4 are temperatures and 5 to 9
// duties.
std::array<uint32_t, 2 * board::kCurvePoints> CVentraPage::EditedPoints() const {
  board::FanCurve curve = board::FromFanCurvePixels(PixelsOfPoints(fans_[fan_].editor->GetPoints()));
  std::array<uint32_t, 2 * board::kCurvePoints> out{};
  for (size_t i = 0; i < board::kCurvePoints; i++)
    out[i] = curve.t[i], out[board::kCurvePoints + i] = curve.d[i];
  return out;
}

// Loads a fan's live record into its editor: curves as pixels, points on the manual curve, and the
// profile. Unapplied edits are lost, so a caller that wants to keep the profile or the fan-off
// choice sets them again afterwards, as SwitchMode() does. Without a live record the editor stays
// as it is.
void CVentraPage::LoadEditor(size_t fan, bool raise_to_minimum) {
  const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[fan]);
  if (!live) return;
  // Works on a copy, so raising the points below does not alter the live record.
  board::FanCurveSet record = *live;
  if (raise_to_minimum) {
    board::FanCurve& manual = record.curve(board::FanCurveIndex::kManual);
    // Lifts points that lie under the record's limits: with a minimum temperature of 30, a point
    // at 20 moves to 30 and one at 45 stays.
    for (size_t i = 0; i < board::kCurvePoints; i++) {
      if (manual.t[i] < record.min_temperature) manual.t[i] = record.min_temperature;
      if (manual.d[i] < record.min_duty) manual.d[i] = record.min_duty;
    }
    // The last point is put at full duty whatever the record holds, so the raised curve ends with
    // the fan at full speed.
    manual.d[board::kCurvePoints - 1] = board::PercentToDuty(100);
  }
  // The page's mode wins over the record's, so callers must set fans_[fan].mode before loading.
  record.mode = fans_[fan].mode;
  gui::FanCurveSet pixels = PixelRecord(record);
  std::array<uint8_t, gui::FanCurveSet::kBytes> bytes = pixels.Bytes();
  gui::AttributeEntry curves{a::kFanCurves, bytes};
  gui::CFanCurveContainer* editor = fans_[fan].editor;
  editor->ApplyAttributes({&curves, 1});
  // The points start on the committed manual curve.
  const board::FanCurve& manual = record.curve(board::FanCurveIndex::kManual);
  for (size_t i = 0; i < board::kCurvePoints; i++) {
    int32_t x = 0, y = 0;
    board::FanPointPosition(manual.t[i], manual.d[i], &x, &y);
    if (gui::CWidget* p = editor->pointLayout()->point(i)) p->SetPosition(x, y);
  }
  editor->SetProfile(ControlProfile(ProfileOfWord(record.profile)));
  editor->RevertPoints();
}

void CVentraPage::Show() {
  if (shown_) return;
  // The screen below keeps its focus chain for when the page is left; the page's keys come through OnAction.
  // The page's own controls (kept from its last opening, redrawn since) are not the screen below's.
  gui::CFocusManager& focus = gui_.focus();
  saved_chain_.Take(focus, root());
  // The live records read below and by the view underneath come from this table, so it is built
  // before either is refreshed.
  board::BuildFanTable();
  RefreshViewBelow();
  // The page is built from its table when it first opens, and again when another language was chosen
  // since; otherwise it comes back as it was left, its curves and readings loaded anew.
  const char* language = engine::CurrentLanguage();
  if (!tree_ || built_language_ != (language ? language : "")) {
    // The old control pointers and modes go with the old tree. The panel flag returns to active to
    // match freshly built controls; a stale false would make SetPanelActive(false) return early
    // and leave them enabled.
    for (Fan& fan : fans_) fan = Fan{};
    panel_active_ = true;
    built_language_ = language ? language : "";
    // Emptying the remembered texts makes the next Tick() write both readings, even if they have
    // not changed since the old tree.
    shown_rpm_.clear();
    shown_degrees_.clear();
    Build();
  }
  // When no tree could be built, the focus chain taken above is handed back and the page stays
  // unshown, so a later Show() can try again.
  if (!root()) {
    saved_chain_.GiveBack(focus);
    return;
  }
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    fans_[i].mode = live ? live->mode : board::kFanMode0;
    LoadEditor(i, false);
    // Set after LoadEditor(), which replaces the editor's record and reverts its points.
    if (live && live->fan_off) fans_[i].editor->SetFanOff(true);
  }
  SetGridResting(false);
  root()->SetVisible(true);
  root()->BringToFront();
  // Must be set before SelectFan(): FocusControl() and UpdateChain() return at once while the page
  // is not shown.
  shown_ = true;
  gui_.application().AddPeriodicTimer(this, kSpeedRefreshMs);
  // The controls enter the chain disabled and in their walking order. SelectFan() then enables the
  // reachable ones by way of UpdateUndoApply() and UpdateChain().
  for (gui::CControlContainer* control : ChainControls())
    focus.Add(control->widget(), gui::FocusState::Disabled);
  SelectFan(0);
  engine::DebugLog("Setup: Ventra page shown\n");
  LogCurves();
}

void CVentraPage::Hide() {
  if (!shown_) return;
  // The timer goes first, so that no tick refreshes a page that is being put away.
  gui_.application().RemovePeriodicTimer(this);
  gui_.application().CancelPointerInput();
  fans_[fan_].editor->HidePointTooltip();
  // The tree stays until the page opens again.
  if (gui::CWidget* r = root()) r->SetVisible(false);
  shown_ = false;
  // The counterpart of Take() in Show(). The early return above keeps a second Hide() from giving
  // the chain back twice.
  saved_chain_.GiveBack(gui_.focus());
  engine::DebugLog("Setup: Ventra page left\n");
}

void CVentraPage::LogCurves() const {
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    if (!live) continue;
    const board::FanCurve& m = live->curve(board::FanCurveIndex::kManual);
    // Logs the three inner points only; the first and the last point of the curve are left out.
    engine::DebugLog("Setup: Ventra fan %d profile %d manual curve %d/%d %d/%d %d/%d\n", int(kFanIds[i]),
                     int(live->profile), int(m.t[1]), int(m.d[1]), int(m.t[2]), int(m.d[2]), int(m.t[3]),
                     int(m.d[3]));
  }
}

// Returns true when the page has used the key and false to leave it to others, which is also the
// answer while the page is hidden.
bool CVentraPage::OnAction(gui::ActionCode action) {
  if (!shown_) return false;
  // F6 is recognised by its scan code, the other keys by their action code.
  uint16_t scan = gui_.application().LastKey().scan_code;
  if (action == gui::action::kEscape && tree_ && tree_->record) {
    // Esc is a cancel from the page's root: the item event handler shows the main page again.
    CurrentItemEvents().OnControlEvent(OwnerValueOf(*tree_->record), gui::owner_event::kDismissed, nullptr);
  } else if (scan == efi::scan::kF6 || action == gui::action::kEscape) {
    // Reached by F6, or by Esc when the tree has no root record through which to send the cancel.
    Hide();
  } else if (action == gui::action::kTab || action == gui::action::kDown || action == gui::action::kRight) {
    MoveFocus(1);
  } else if (action == gui::action::kShiftTab || action == gui::action::kUp || action == gui::action::kLeft) {
    MoveFocus(-1);
  } else if (action == gui::action::kEnter) {
    // The focused control took Enter from the focus chain already.
  } else {
    return false;
  }
  return true;
}

void CVentraPage::OnFanItem(size_t fan, const void* data) {
  if (!shown_ || fan >= board::kFanCount) return;
  // No data means the button was pressed, which chooses the fan. With data the report is about
  // focus alone and the chosen fan stays.
  if (!data) return SelectFan(fan);
  // The focus came to a fan button (1) or left it (0): on a fan button the right-hand panel rests.
  uint32_t gained = 0;
  std::memcpy(&gained, data, sizeof(gained));
  SetPanelActive(gained == 0);
}

// Reports from the editor that is not on show are ignored, since Undo and Apply belong to the
// current fan.
void CVentraPage::OnCurveItem(size_t fan) {
  if (shown_ && fan == fan_) UpdateUndoApply();
}

void CVentraPage::OnPointItem(size_t index, const void* data) {
  // Undoes the packing done in Build(): 7 gives fan 7 / 5 = 1 and point 7 % 5 = 2.
  size_t fan = index / board::kCurvePoints, i = index % board::kCurvePoints;
  if (!shown_ || fan != fan_ || !data) return;
  gui::CFanCurveContainer* editor = fans_[fan].editor;
  uint32_t left = 0;
  std::memcpy(&left, data, sizeof(left));
  // The pointer came over a point (0) or left it (1).
  if (left == 0)
    editor->ShowPointTooltip(editor->pointLayout()->point(i),
                             gui::CFanCurveContainer::TooltipAnchor::Pointer);
  else
    editor->HidePointTooltip();
}

void CVentraPage::OnButtonItem(Button which) {
  if (!shown_) return;
  fans_[fan_].editor->HidePointTooltip();
  switch (which) {
    case Button::kOptimizeAll:
      return OptimizeAll();
    case Button::kUndo:
      return Undo();
    case Button::kApply:
      return ApplyChanges();
    case Button::kExit:
      return Exit();
    case Button::kFanOff:
      return ToggleFanOff();
  }
}

// The page is hidden before the view below reads its items. When the one-page view is not the one
// on show, the frame reloads its values instead.
void CVentraPage::Exit() {
  Hide();
  // The main page the page was opened from reads its items again: what was applied here shows there.
  if (one_page_view_ && one_page_view_->shown())
    one_page_view_->ReadItemsAgain();
  else if (frame_)
    frame_->ValuesReloaded();
}

void CVentraPage::OnProfileItem(FanProfile profile) {
  // The profile was cast from a payload number, so its range is checked before it serves as a
  // profile.
  if (!shown_ || uint32_t(profile) >= board::kFanProfileCount) return;
  fans_[fan_].editor->HidePointTooltip();
  PressProfile(profile);
}

void CVentraPage::OnModeItem(bool on) {
  if (!shown_) return;
  fans_[fan_].editor->HidePointTooltip();
  // The refresh that brought the switch its value gave every control its plain state: the page's come back.
  RestoreStates();
  SwitchMode(on);
}

void CVentraPage::RestoreStates() {
  for (size_t i = 0; i < board::kFanCount; i++) {
    gui::CFanCurveContainer* editor = fans_[i].editor;
    // Setting the profile the editor already has looks idle, but makes it apply that profile's
    // look again after the refresh.
    editor->SetProfile(editor->profile());
    editor->widget()->SetVisible(i == fan_);
  }
  // SetPanelActive() returns early when nothing changes, so the flag is flipped first: an active
  // panel becomes false here and the call with true then runs in full.
  bool active = panel_active_;
  panel_active_ = !active;
  SetPanelActive(active);
  SetUpModeSwitch();
  MarkSelected();
}

void CVentraPage::SelectFan(size_t fan) {
  // Hidden while fan_ still names the old fan; after the change the old editor's tooltip would be
  // out of reach.
  fans_[fan_].editor->HidePointTooltip();
  fan_ = fan;
  for (size_t i = 0; i < board::kFanCount; i++) fans_[i].editor->widget()->SetVisible(i == fan_);
  fans_[fan_].editor->widget()->BringToFront();
  // Profile and fan-off tick are read from the editor before the updates below, which all work
  // from these two members.
  profile_ = ProfileOfWord(uint32_t(fans_[fan_].editor->profile()));
  fan_off_ticked_ = fans_[fan_].editor->fanOff();
  SetUpModeSwitch();
  UpdateFanOffOption();
  UpdateUndoApply();
  MarkSelected();
  // Focusing a profile button also makes the panel active again, so choosing a fan leads straight
  // to its profiles.
  FocusControl(profile_button(profile_));
  engine::DebugLog("Setup: Ventra fan %d chosen\n", int(kFanIds[fan_]));
  // The dials follow the chosen fan, so they are read at once instead of at the next timer tick.
  Tick();
}

void CVentraPage::SetUpModeSwitch() {
  uint32_t mode = fans_[fan_].mode;
  // A fan in fixed mode has nothing to switch, so the whole row disappears and Reachable() drops
  // the switch from the chain.
  bool shown = mode != board::kFanModeFixed;
  mode_row_->SetVisible(shown);
  if (!shown) return;
  // The switch's value is its item's: it reaches the switch through the node's redraw level.
  GuiItemNode* node = FindNodeById(tree_.get(), ventra::kModeSwitch);
  auto* value = node ? PayloadOf<BytePayload>(*node->record) : nullptr;
  if (!value) return;
  // On stands for kFanMode0 and off for the other mode, the same pairing SwitchMode() uses in the
  // other direction.
  value->byte_value = mode == board::kFanMode0 ? 1 : 0;
  node->Raise(RedrawLevel::ValueText);
  RefreshItemTree(*host_, *node);
  // The refresh gave the switch its plain state.
  SetEnabled(mode_switch_, panel_active_);
}

void CVentraPage::UpdateFanOffOption() {
  bool offered = fans_[fan_].editor->curves().word(gui::FanCurveSet::kFlags) & 0xFF;
  fan_off_->widget()->SetVisible(offered);
  fan_off_caption_->widget()->SetVisible(offered);
  if (!offered) return;
  // Fan off can be changed only under the Manual profile and while the panel is active; otherwise
  // the tick stays visible but greyed.
  bool enabled = profile_ == FanProfile::kManual && panel_active_;
  SetEnabled(fan_off_, enabled);
  fan_off_caption_->SetState(enabled ? gui::ControlState::Normal : gui::ControlState::Disabled);
  fan_off_caption_->UpdateStateLook();
  // Ticked is the button's alternate look.
  fan_off_->SetAlternateLook(fan_off_ticked_ ? gui::AlternateLook::On : gui::AlternateLook::Off);
}

// Decides whether there is anything to undo or apply. Points count only under the Manual profile,
// since the other profiles are applied as soon as they are pressed.
void CVentraPage::UpdateUndoApply() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  bool differ = false;
  if (profile_ == FanProfile::kManual && editor->changed()) {
    board::FanCurve now = board::FromFanCurvePixels(PixelsOfPoints(editor->GetPoints()));
    // The committed points go through the same pixel conversion as the edited ones, so rounding
    // affects both sides alike. A move too small to change a temperature or duty therefore does
    // not count as a difference.
    board::CurvePixels committed{};
    for (size_t i = 0; i < board::kCurvePoints; i++)
      committed.x[i] = editor->curves().T(gui::FanCurveSet::kManualCurve, i),
      committed.y[i] = editor->curves().D(gui::FanCurveSet::kManualCurve, i);
    board::FanCurve before = board::FromFanCurvePixels(committed);
    for (size_t i = 0; i < board::kCurvePoints; i++)
      differ = differ || now.t[i] != before.t[i] || now.d[i] != before.d[i];
    differ = differ || editor->fanOff() != editor->curves().FanOff();
  }
  SetUndoApplyEnabled(differ);
}

void CVentraPage::SetUndoApplyEnabled(bool enabled) {
  // The wish is kept apart from the buttons' state: while the panel rests the buttons are
  // disabled, and SetPanelActive(true) restores them from this flag.
  undo_apply_enabled_ = enabled;
  SetEnabled(undo_, enabled && panel_active_);
  SetEnabled(apply_, enabled && panel_active_);
  UpdateChain();
}

void CVentraPage::MarkSelected() {
  // The current fan and its profile in use read in the accent colour; the focus is the filled button.
  auto mark = [](gui::CPushButtonContainer* button, bool selected) {
    button->SetTextColour(gui::Look::Normal, selected ? style::kAccent : style::kWhite);
    button->UpdateStateLook();
  };
  for (size_t i = 0; i < board::kFanCount; i++) mark(fans_[i].button, i == fan_);
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    mark(profile_buttons_[i], kButtonProfiles[i] == profile_);
}

// Gives the controls in the order Tab walks them. It includes the points of both fans and controls
// that are hidden or disabled, so the order stays fixed; Reachable() sorts out what can take the
// focus at the moment.
std::vector<gui::CControlContainer*> CVentraPage::ChainControls() const {
  std::vector<gui::CControlContainer*> chain = {optimize_};
  for (const Fan& f : fans_) chain.push_back(f.button);
  chain.push_back(mode_switch_);
  for (const Fan& f : fans_)
    for (size_t i = 0; i < board::kCurvePoints; i++)
      if (gui::CWidget* p = f.editor->pointLayout()->point(i))
        if (gui::CContainer* c = p->container())
          if (gui::CControlContainer* control = c->AsControl()) chain.push_back(control);
  for (gui::CPushButtonContainer* b : profile_buttons_) chain.push_back(b);
  for (gui::CControlContainer* b :
       {static_cast<gui::CControlContainer*>(fan_off_), static_cast<gui::CControlContainer*>(undo_),
        static_cast<gui::CControlContainer*>(apply_), static_cast<gui::CControlContainer*>(exit_)})
    chain.push_back(b);
  return chain;
}

// Says whether the focus may stop at a control. A resting panel does not count here: from a fan
// button the focus must still be able to move on to the profiles, which wakes the panel.
bool CVentraPage::Reachable(gui::CControlContainer* control) const {
  if (control == mode_switch_) return mode_row_->visible();
  if (control == fan_off_) return fan_off_->widget()->visible() && profile_ == FanProfile::kManual;
  if (control == undo_ || control == apply_) return undo_apply_enabled_;
  // A curve point: one of the current editor's shown points.
  gui::CWidget* w = control->widget();
  for (size_t i = 0; i < board::kFanCount; i++)
    if (w->parent() == fans_[i].editor->pointLayer()) return i == fan_ && w->visible();
  // Optimize All, the fan buttons, the profile buttons and Exit can be reached at any time, so the
  // chain is never empty.
  return true;
}

std::vector<gui::CControlContainer*> CVentraPage::FocusChain() const {
  std::vector<gui::CControlContainer*> chain;
  for (gui::CControlContainer* control : ChainControls())
    if (Reachable(control)) chain.push_back(control);
  return chain;
}

gui::CControlContainer* CVentraPage::focused() const {
  gui::CWidget* w = gui_.focus().current();
  gui::CContainer* c = w ? w->container() : nullptr;
  return c ? c->AsControl() : nullptr;
}

void CVentraPage::UpdateChain() {
  if (!shown_) return;
  gui::CFocusManager& focus = gui_.focus();
  for (gui::CControlContainer* control : ChainControls())
    focus.Add(control->widget(), Reachable(control) ? gui::FocusState::Enabled : gui::FocusState::Disabled);
  gui::CControlContainer* now = focused();
  // The focus must not stay on a control that has just dropped out, such as Undo after an undo. A
  // profile button is a sure target because it is always reachable.
  if (now && !Reachable(now)) FocusControl(profile_button(profile_));
}

void CVentraPage::MoveFocus(int32_t step) {
  gui::CFocusManager& focus = gui_.focus();
  gui::CWidget* next = focus.Find(step > 0 ? gui::Navigate::Next : gui::Navigate::Previous);
  // Round the ends of the chain.
  if (!next) next = focus.Find(step > 0 ? gui::Navigate::OldestEnabled : gui::Navigate::NewestEnabled);
  gui::CContainer* c = next ? next->container() : nullptr;
  if (c && c->AsControl()) FocusControl(c->AsControl());
}

void CVentraPage::FocusControl(gui::CControlContainer* control) {
  if (!control || !shown_) return;
  bool on_fan = false;
  for (const Fan& f : fans_) on_fan = on_fan || f.button == control;
  // Done before the focus moves, because a control of a resting panel is disabled until the panel
  // wakes.
  SetPanelActive(!on_fan);
  gui_.focus().SetFocus(control->widget());
  // A focused curve point shows its values under it.
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  if (control->widget()->parent() == editor->pointLayer())
    editor->ShowPointTooltip(control->widget(), gui::CFanCurveContainer::TooltipAnchor::Point);
  else
    editor->HidePointTooltip();
  // The focus may have been refused, so the name is logged only if the control really holds it.
  if (focused() == control) engine::DebugLog("Setup: Ventra focus %a\n", FocusName(control).c_str());
}

// Gives plain ASCII names for the log. The fan names follow the order of kFanIds and the profile
// names that of kButtonProfiles, so a change of order there has to be made here too.
std::string CVentraPage::FocusName(gui::CControlContainer* control) const {
  static constexpr const char* kFanNamesAscii[board::kFanCount] = {"CPU FAN", "CHA1 FAN"};
  static constexpr const char* kProfileNamesAscii[board::kFanProfileCount] = {"Standard", "Silent", "Turbo",
                                                                              "Full Speed", "Manual"};
  if (control == optimize_) return "Optimize All";
  if (control == mode_switch_) return "mode switch";
  if (control == fan_off_) return "Fan off";
  if (control == undo_) return "Undo";
  if (control == apply_) return "Apply";
  if (control == exit_) return "Exit";
  for (size_t i = 0; i < board::kFanCount; i++) {
    if (control == fans_[i].button) return kFanNamesAscii[i];
    for (size_t p = 0; p < board::kCurvePoints; p++)
      if (control->widget() == fans_[i].editor->pointLayout()->point(p))
        return std::string("point ") + char('0' + p);
  }
  for (size_t i = 0; i < board::kFanProfileCount; i++)
    if (control == profile_buttons_[i]) return kProfileNamesAscii[i];
  return "?";
}

// Switches the right-hand side between use and rest, driven by whether a fan button has the focus.
// The stored flag also feeds the enabling rules in UpdateFanOffOption(), SetUndoApplyEnabled() and
// SetUpModeSwitch().
void CVentraPage::SetPanelActive(bool active) {
  if (panel_active_ == active) return;
  panel_active_ = active;
  // While the fans are being chosen the profiles, the mode switch, the points and the actions rest.
  for (gui::CPushButtonContainer* b : profile_buttons_) SetEnabled(b, active);
  SetEnabled(mode_switch_, active);
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  // Only the points shown: a control's state also shows or hides it.
  for (size_t i = 1; i + 1 < board::kCurvePoints; i++)
    if (gui::CWidget* p = editor->pointLayout()->point(i); p && p->visible())
      if (gui::CContainer* c = p->container())
        if (gui::CControlContainer* point = c->AsControl()) SetEnabled(point, active);
  SetEnabled(undo_, active && undo_apply_enabled_);
  SetEnabled(apply_, active && undo_apply_enabled_);
  UpdateFanOffOption();
  SetGridResting(!active);
}

// Choosing a profile applies it at once, without the Apply button.
void CVentraPage::PressProfile(FanProfile profile) {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  if (profile == FanProfile::kManual) {
    // Manual starts from the fan's stored manual curve in its current mode.
    board::SelectFanTemplate(kFanIds[fan_], fans_[fan_].mode);
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[fan_]);
    if (live) {
      board::CurvePixels px = board::ToFanCurvePixels(live->curve(board::FanCurveIndex::kManual),
                                                      board::kFanEditorWidth, board::kFanEditorHeight);
      for (size_t i = 0; i < board::kCurvePoints; i++)
        if (gui::CWidget* p = editor->pointLayout()->point(i)) p->SetPosition(px.x[i], px.y[i]);
    }
  }
  // Stored before the updates, which read it: with the old value the fan-off option would be
  // enabled or greyed for the wrong profile.
  profile_ = profile;
  editor->SetProfile(ControlProfile(profile));
  fan_off_ticked_ = editor->fanOff();
  UpdateFanOffOption();
  UpdateUndoApply();
  MarkSelected();
  ApplyCurrentFan();
}

// On selects kFanMode0 and clears fan off; off selects kFanMode1 and lets fan off stand. The
// change goes to the board at once.
void CVentraPage::SwitchMode(bool on) {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  uint32_t mode = board::kFanMode1;
  if (on) {
    mode = board::kFanMode0;
    if (editor->fanOff()) editor->SetFanOff(false);
    fan_off_ticked_ = false;
  }
  board::SelectFanTemplate(kFanIds[fan_], mode);
  // LoadEditor() takes the mode from here and the curve from the live record, so both the template
  // and this field have to be set before it runs.
  fans_[fan_].mode = mode;
  // Remembered because LoadEditor() replaces the editor's record; the profile is set again below
  // for the same reason.
  bool fan_off = editor->fanOff();
  LoadEditor(fan_, true);
  editor->SetProfile(ControlProfile(profile_));
  if (fan_off) editor->SetFanOff(true);
  SetUpModeSwitch();
  UpdateFanOffOption();
  UpdateUndoApply();
  ApplyCurrentFan();
}

// Changes the editor only. The board hears of it at the next ApplyCurrentFan(), so Undo and Apply
// are offered at once.
void CVentraPage::ToggleFanOff() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  fan_off_ticked_ = !fan_off_ticked_;
  editor->SetFanOff(fan_off_ticked_);
  UpdateFanOffOption();
  SetUndoApplyEnabled(true);
}

// The one place where the page writes a fan to the board. It sends profile, points, mode and fan
// off as the page and editor hold them, so callers must have updated these first. The view below
// and the readings follow.
void CVentraPage::ApplyCurrentFan() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  std::array<uint32_t, 2 * board::kCurvePoints> points = EditedPoints();
  editor->widget()->RequestRender();
  board::ApplyFanMode(kFanIds[fan_], profile_, points.data(), fans_[fan_].mode, editor->fanOff() ? 1 : 0);
  RefreshViewBelow();
  engine::DebugLog("Setup: Ventra applied profile %d to fan %d\n", int(profile_), int(kFanIds[fan_]));
  LogCurves();
  Tick();
}

void CVentraPage::ApplyChanges() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  // Committing first makes the applied points the ones that a later Undo returns to.
  if (profile_ == FanProfile::kManual) editor->CommitPoints();
  ApplyCurrentFan();
  // The focus leaves the Apply button before that button is disabled.
  FocusControl(profile_button(profile_));
  SetUndoApplyEnabled(false);
}

void CVentraPage::Undo() {
  gui::CFanCurveContainer* editor = fans_[fan_].editor;
  // The revert has to come before the tick is read back from the editor, or the option would show
  // the abandoned choice.
  if (profile_ == FanProfile::kManual) editor->RevertPoints();
  fan_off_ticked_ = editor->fanOff();
  editor->widget()->RequestRender();
  FocusControl(profile_button(profile_));
  UpdateFanOffOption();
  SetUndoApplyEnabled(false);
  engine::DebugLog("Setup: Ventra undo on fan %d\n", int(kFanIds[fan_]));
}

void CVentraPage::OptimizeAll() {
  // The board's fan tuning runs on this signal; the table is then built from what it left.
  efi::Handle handle = nullptr;
  efi::Ignore(platform::Boot().InstallProtocolInterface(&handle, &efi::kFanOptimizeSignalGuid,
                                                        efi::InterfaceType::Native, nullptr));
  board::BuildFanTable();
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* live = board::LiveFanRecord(kFanIds[i]);
    // A fan without a live record keeps its mode and editor as they were.
    if (!live) continue;
    fans_[i].mode = live->mode;
    LoadEditor(i, true);
    if (live->fan_off) fans_[i].editor->SetFanOff(true);
  }
  RefreshViewBelow();
  engine::DebugLog("Setup: Ventra optimized all fans\n");
  // Choosing the current fan again brings its profile, tick, buttons and readings in line with the
  // newly loaded record.
  SelectFan(fan_);
}

void CVentraPage::RefreshViewBelow() {
  if (!one_page_view_) return;
  one_page_view_->RefreshFanGraph();
  const board::FanCurveSet* cpu = board::LiveFanRecord(kFanIds[0]);
  const board::FanCurveSet* chassis = board::LiveFanRecord(kFanIds[1]);
  // A fan without a live record is logged with profile -1.
  engine::DebugLog("Setup: Ventra refreshed the one-page view, profiles %d/%d\n",
                   cpu ? int(cpu->profile) : -1, chassis ? int(chassis->profile) : -1);
}

// Reads the current fan's speed and the CPU temperature and refreshes only what changed. It runs
// on the timer and directly after a fan is chosen or applied.
void CVentraPage::Tick() {
  board::HwText text;
  uint32_t item =
      fan_ == 0 ? uint32_t(board::HwItem::kCpuFanSpeed) : uint32_t(board::HwItem::kChassisFanSpeed);
  int64_t rpm = 0;
  if (!board::GetHwInfoItemText(item, &text, &rpm)) {
    // Without the setup's fan variables the reading comes straight from the sensors.
    rpm = board::GetHwValue(fan_ == 0 ? uint32_t(board::HwValue::kCpuFanSpeed)
                                      : uint32_t(board::HwValue::kChassisFanSpeed));
  }
  int64_t celsius = board::GetHwValue(uint32_t(board::HwValue::kCpuTemperature));
  // Limits the value before it is narrowed to 16 bits, where a negative or very large reading
  // would wrap: -5 becomes 0.
  auto clamp = [](int64_t v, double top) {
    return uint16_t(v < 0 ? 0 : v > int64_t(top) ? int64_t(top) : v);
  };
  // The division drops the remainder, so 1480 RPM sets the dial to 14.
  uint16_t speed = clamp(rpm / kRpmPerUnit, kSpeedScale / kRpmPerUnit),
           degrees = clamp(celsius, kTemperatureScale);
  // A reading reaches the screen through its node's redraw level: the dials' values in their payloads,
  // the texts in the program's strings.
  auto show = [this](uint32_t id, gui::CGaugeContainer* gauge, uint16_t value) {
    GuiItemNode* node = tree_ ? FindNodeById(tree_.get(), id) : nullptr;
    auto* dial = node ? PayloadOf<TextListPayload>(*node->record) : nullptr;
    if (!dial || !gauge) return;
    const std::vector<uint8_t>& now = gauge->value();
    // The gauge's own bytes tell what it shows; an equal value skips the refresh. A value of
    // another size, such as none yet, counts as different.
    if (now.size() == sizeof(uint16_t) && platform::ByteReader(now).U16() == value) return;
    dial->current = value;
    node->Raise(RedrawLevel::ValueText);
    RefreshItemTree(*host_, *node);
  };
  show(ventra::kSpeedDial, speed_gauge_, speed);
  show(ventra::kTemperatureDial, temperature_gauge_, degrees);
  auto write = [this](uint32_t id, StringId string, const std::u16string& text) {
    (void)engine::SetTokenAllLanguages(engine::kOwnPackage, efi::StringId(string),
                                       reinterpret_cast<const efi::Char16*>(text.c_str()));
    if (GuiItemNode* node = tree_ ? FindNodeById(tree_.get(), id) : nullptr) {
      node->Raise(RedrawLevel::ValueText);
      RefreshItemTree(*host_, *node);
    }
  };
  // The texts change only with the reading: an unchanged one repaints nothing.
  std::u16string rpm_text = rpm > 0 ? gui::SignedToDecimal(rpm) + u" RPM" : u"N/A";
  std::u16string degrees_text = gui::SignedToDecimal(celsius) + u"\u00B0C";
  if (rpm_text != shown_rpm_) {
    // The assignment inside the call remembers the text and passes it on, so the next tick
    // compares with what was written.
    write(ventra::kSpeedReading, StringId::FanSpeedReading, shown_rpm_ = rpm_text);
    engine::DebugLog("Setup: Ventra fan %d reads %d RPM\n", int(kFanIds[fan_]), int(rpm));
  }
  if (degrees_text != shown_degrees_)
    write(ventra::kTemperatureReading, StringId::CpuTemperatureReading, shown_degrees_ = degrees_text);
}

}  // namespace frontend

namespace frontend::ventra {

void OnOptimizeAll(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnButtonItem(CVentraPage::Button::kOptimizeAll);
}
void OnModeSwitch(GuiItemRecord& record, const void*) {
  // Reads the switch's new value from the payload Build() gave it; a record with another payload
  // type is ignored.
  const BytePayload* value = PayloadOf<BytePayload>(record);
  if (CVentraPage* page = PageOf(record); page && value) page->OnModeItem(value->byte_value != 0);
}
void OnProfileButton(GuiItemRecord& record, const void*) {
  // The number is cast unchecked here; OnProfileItem() turns away values out of range.
  if (CVentraPage* page = PageOf(record)) page->OnProfileItem(board::FanProfile(ValueOf(record)));
}
void OnFanOff(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnButtonItem(CVentraPage::Button::kFanOff);
}
void OnUndo(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnButtonItem(CVentraPage::Button::kUndo);
}
void OnApply(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnButtonItem(CVentraPage::Button::kApply);
}
void OnExit(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnButtonItem(CVentraPage::Button::kExit);
}
void OnFanButton(GuiItemRecord& record, const void* data) {
  // The data is passed on untouched, because OnFanItem() tells a press from a focus change by it.
  if (CVentraPage* page = PageOf(record)) page->OnFanItem(ValueOf(record), data);
}
void OnCurveChanged(GuiItemRecord& record, const void*) {
  if (CVentraPage* page = PageOf(record)) page->OnCurveItem(ValueOf(record));
}
void OnCurvePoint(GuiItemRecord& record, const void* data) {
  if (CVentraPage* page = PageOf(record)) page->OnPointItem(ValueOf(record), data);
}

}  // namespace frontend::ventra
