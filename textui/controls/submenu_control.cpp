#include "textui/controls/submenu_control.h"

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/dialog_environment.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr size_t kBackgroundColour = 1, kForegroundColour = 2, kTextFocusedColour = 5, kTextColour = 7,
                 kPromptFocusedColour = 10, kPromptColour = 11;
constexpr uint8_t kGrayed = 0x08;
constexpr efi::Char16 kArrow = 0x25BA;
constexpr size_t kLineCapacity = 200;
constexpr uint16_t kArrowCells = 2, kEllipsis = 3;
constexpr uint16_t kNoPage = 0xFFFF;

using Methods = ControlMethods<SubmenuControl>;
constexpr auto AsSubmenu = Methods::As;

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  SubmenuControl* s = AsSubmenu(object);
  s->question = static_cast<const ControlRecord*>(record);
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue,
          text_focused = colour::kBlack | colour::kOnBlack, text = colour::kBlack | colour::kOnLightGrey,
          prompt_focused = colour::kWhite, prompt = colour::kBlue;
  engine::AskColors({{kBackgroundColour, &background},
                     {kForegroundColour, &foreground},
                     {kTextFocusedColour, &text_focused},
                     {kTextColour, &text},
                     {kPromptFocusedColour, &prompt_focused},
                     {kPromptColour, &prompt}});
  s->control.background = background;
  s->control.foreground = foreground;
  s->prompt_colour = prompt;
  s->prompt_focused_colour = prompt_focused;
  s->text_colour = text;
  s->text_focused_colour = text_focused;
  s->cookie = GoToPageCookie{};
  s->element = kNotListRow;
  return EFI_SUCCESS;
}

void ReleaseParts(SubmenuControl& s) { efi::Ignore(engine::FreePoolAndClear(&s.row_prompt)); }

efi::Status Draw(UiObject* object) {
  SubmenuControl* s = AsSubmenu(object);
  UiControl& c = s->control;
  Access access = engine::forms::EvaluateControlAccess(s->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  efi::Char16* prompt =
      s->row_prompt ? engine::DuplicateString(s->row_prompt)
                    : engine::GetHiiString(
                          handle, engine::forms::GetPromptToken(engine::forms::QuestionOpcode(s->question)));
  if (!prompt) return EFI_OUT_OF_RESOURCES;
  // The arrow stands in the two cells left of the column; a prompt too wide for the row ends in "...".
  efi::Char16 line[kLineCapacity] = {kArrow, u' '};
  size_t at = kArrowCells;
  size_t room = c.width > kEllipsis ? size_t(c.width) : kEllipsis;
  size_t cells = engine::CountCharsInWidth(prompt, kLineCapacity - 8);
  bool cut = cells > room;
  size_t keep = cut ? room - kEllipsis : cells;
  for (size_t i = 0; i < keep && at + 5 < kLineCapacity; i++) line[at++] = prompt[i];
  if (cut)
    for (uint16_t i = 0; i < kEllipsis; i++) line[at++] = u'.';
  line[at] = 0;
  engine::FreePool(prompt);
  bool grayed = access == Access::GrayedOut;
  uint8_t colour = c.focused ? uint8_t(s->prompt_focused_colour | s->text_focused_colour)
                   : grayed  ? uint8_t(kGrayed | s->text_colour)
                             : uint8_t(s->prompt_colour | s->text_colour);
  uint16_t column = c.column >= kArrowCells ? uint16_t(c.column - kArrowCells) : 0;
  engine::FillScreenRect(column, c.row, uint16_t(c.width + kArrowCells), 1,
                         uint8_t(s->prompt_colour | s->text_colour));
  engine::WriteStringAt(column, c.row, line, colour);
  engine::MarkRowsDirty(c.row, c.row);
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  SubmenuControl* s = AsSubmenu(object);
  if (!source || source->action.kind != ActionKind::Key || !s->control.focused) return EFI_UNSUPPORTED;
  if (MapKeyAction(*source) != action::kEnter) return EFI_UNSUPPORTED;
  UiObject& o = s->control.base;
  // A link that stands for a board function runs it; one that only prepares its page still goes there. The
  // row of a link list runs its element's function.
  if (s->element != kNotListRow) {
    if (RunLinkListRow(*s->question, s->element, s->driver) || s->question->ref_page == kNoPage)
      return EFI_SUCCESS;
    s->cookie.page = s->question->ref_page;
    if (o.notify) o.notify(o.notify_context, &o, &s->cookie.header);
    return EFI_SUCCESS;
  }
  if (RunSpecialControl(*s->question)) return EFI_SUCCESS;
  if (s->question->ref_page == kNoPage) return EFI_SUCCESS;
  s->cookie.page = s->question->ref_page;
  engine::forms::SaveOldCallbackValue(nullptr);
  if (o.notify) o.notify(o.notify_context, &o, &s->cookie.header);
  // A link to a driver's question: the driver hears of it first. When it says no, the page stays shown.
  auto* question = const_cast<ControlRecord*>(s->question);
  if (question->flags & engine::control_flag::kCallback) {
    efi::Status status = engine::forms::InvokeQuestionCallback(question, question->question_id,
                                                               engine::forms::CallbackKind::Changed);
    if (efi::IsError(status) && status != EFI_UNSUPPORTED && status != EFI_NOT_FOUND && o.notify) {
      s->cookie.page = question->page_index;
      o.notify(o.notify_context, &o, &s->cookie.header);
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

efi::Status ShowLinkListRow(UiObject* object, LinkRow& row) {
  SubmenuControl* s = AsSubmenu(object);
  if (!s || !s->question) return EFI_INVALID_PARAMETER;
  efi::Ignore(engine::FreePoolAndClear(&s->row_prompt));
  s->element = row.element;
  s->driver = row.driver;
  s->row_prompt = row.prompt;
  row.prompt = nullptr;
  return EFI_SUCCESS;
}

const ControlMethodTable& SubmenuControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<SubmenuControlTable>,
      .Destroy = Methods::Destroy<ReleaseParts>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = UiControlTable().SetNotify,
      .SetFocus = Methods::SetFocus<>,
  });
  return table;
}

}  // namespace textui
