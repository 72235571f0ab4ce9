#include "boot/post/text_frame.h"

#include "boot/post/hot_keys.h"
#include "engine/core/hooks.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "textui/message_dialog.h"

namespace boot {
namespace {

constexpr uint8_t kPaneTop = 2, kSmallHelpSplit = 24, kFullHelpSplit = 37, kHelpWidth = 27, kPaneMargin = 2;
constexpr uint8_t kFullHelpAttribute = 66, kFullFrameAttribute = 15;
constexpr uint8_t kExitCommandKind = 1;
// The fixed commands of a page, counted from its first control id.
enum CommandOffset : uint32_t { kHelp = 4, kPrevious = 5, kOptimized = 6, kSaveAndExit = 7, kParent = 8 };
// General help: left-aligned text over an Ok button.
constexpr uint8_t kHelpDialogType = textui::kMessageOk | 1 << textui::kMessageJustifyShift;

struct FrameState {
  TextFrameGeometry geometry;
  bool values_saved = false;
};
FrameState state;

void ShowGeneralHelp() {
  textui::MessageRecord box{};
  box.length = sizeof(box);
  box.title = engine::StringId::kGeneralHelp;
  box.package = textui::kOwnPackageHandle;
  box.text = engine::StringId::kGeneralHelpText;
  (void)textui::RunMessageDialog(&box, kHelpDialogType);
}

}  // namespace

void InitTextFrameLayout() {
  engine::SelectTextMode();
  TextFrameGeometry& g = state.geometry;
  g = {};
  g.panes = textui::CurrentFrameLayout();
  g.pane_top = kPaneTop;
  g.help_width = kHelpWidth;
  g.pane_margin = kPaneMargin;
  bool full = engine::TextScreen().columns >= engine::kDefaultTextColumns &&
              engine::TextScreen().rows >= engine::kDefaultTextRows;
  g.help_split = full ? kFullHelpSplit : kSmallHelpSplit;
  if (full) {
    g.help_attribute = kFullHelpAttribute;
    g.frame_attribute = kFullFrameAttribute;
  }
}

const TextFrameGeometry& TextFrame() { return state.geometry; }
bool TextFrameValuesSaved() { return state.values_saved; }
void ResetTextFrame() { state = {}; }

void PageAreaClick(FrameClickRegion& region) {
  if (region.control_kind == kExitCommandKind) region.status = engine::ExitWithoutSaving();
}

void CommandAreaClick(FrameClickRegion& region, const FramePage& page, const textui::MouseAction& pointer) {
  auto action = ActionCode(engine::RunMouseMapHook(const_cast<textui::MouseAction*>(&pointer)));
  if (action != ActionCode::Enter && action != ActionCode::PointerKind2) return;
  if (region.control_id < page.first_control_id) return;
  switch (region.control_id - page.first_control_id) {
    case kHelp:
      if (region.enabled) ShowGeneralHelp();
      return;
    case kPrevious:
      if (region.enabled) efi::Ignore(engine::LoadPreviousValues(false));
      return;
    case kOptimized:
      if (region.enabled)
        engine::RunDefaultsCommand(engine::VariableCaches().std_defaults,
                                   &engine::ExitCommandRow(engine::ExitCommand::LoadOptimizedDefaults));
      return;
    case kSaveAndExit: {
      bool saved = engine::SaveChanges(&engine::ExitCommandRow(engine::ExitCommand::SaveAndExit));
      if (saved) state.values_saved = true;
      region.result = saved ? 1 : 0;
      return;
    }
    case kParent:
      if (page.go_to_parent) page.go_to_parent(page.context);
      return;
    default:
      return;
  }
}

}  // namespace boot
