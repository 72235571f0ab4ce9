#include "textui/controls/question_row.h"

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/actions.h"
#include "textui/controls/control_methods.h"

namespace textui {
namespace {
constexpr size_t kLineCapacity = 128;
constexpr uint16_t kEllipsis = 3;
}  // namespace

void WriteCutText(uint16_t column, uint16_t row, const efi::Char16* text, uint16_t cells, uint8_t attribute) {
  engine::FillScreenRect(column, row, cells, 1, attribute);
  if (!text || cells == 0) return;
  efi::Char16 line[kLineCapacity] = {};
  size_t room = cells < kLineCapacity - 1 ? cells : kLineCapacity - 1;
  size_t whole = engine::TextCells(text);
  bool cut = whole > room;
  size_t keep = engine::CountCharsInWidth(text, cut ? (room > kEllipsis ? room - kEllipsis : 0) : room);
  size_t at = 0;
  for (; at < keep; at++) line[at] = text[at];
  if (cut)
    for (uint16_t i = 0; i < kEllipsis && at < room; i++) line[at++] = u'.';
  line[at] = 0;
  engine::WriteStringAt(column, row, line, attribute);
}

uint16_t PromptRows(const efi::Char16* prompt, uint16_t cells) {
  uint16_t lines = 0;
  engine::PoolPtr<efi::Char16> wrapped(engine::WrapTextToWidth(prompt, cells, &lines));
  return lines ? lines : 1;
}

void WritePromptLines(const efi::Char16* prompt, uint16_t column, uint16_t row, uint16_t cells,
                      uint16_t height, uint8_t attribute) {
  engine::FillScreenRect(column, row, cells, height ? height : 1, attribute);
  if (!prompt || cells == 0) return;
  if (height < 2) {
    size_t keep = engine::CountCharsInWidth(prompt, cells);
    engine::PoolPtr<efi::Char16> line(engine::DuplicateString(prompt));
    if (!line) return;
    line.get()[keep] = 0;
    engine::WriteStringAt(column, row, line.get(), attribute);
    return;
  }
  engine::WriteWrappedText(column, row, cells, height, prompt, attribute);
}

namespace {
engine::PoolPtr<efi::Char16> PromptOf(const engine::SetupControlRecord& question) {
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(question.hii_handle));
  return engine::PoolPtr<efi::Char16>(
      engine::GetHiiString(handle, engine::forms::GetPromptToken(engine::forms::QuestionOpcode(&question))));
}
}  // namespace

void DrawQuestionPrompt(const engine::SetupControlRecord& question, uint16_t column, uint16_t row,
                        uint16_t cells, uint8_t attribute, uint16_t height) {
  WritePromptLines(PromptOf(question).get(), column, row, cells, height, attribute);
}

bool IsEnterOnControl(const UiControl& control, const InputSource& source) {
  if (source.action.kind == ActionKind::Key) return MapKeyAction(source) == action::kEnter;
  if (source.action.kind != ActionKind::Mouse || !Inside(control, source.action.mouse)) return false;
  MouseAction copy = source.action.mouse;
  return engine::RunMouseMapHook(&copy) == action::kEnter;
}

uint16_t QuestionPromptRows(const engine::SetupControlRecord& question, uint16_t cells) {
  engine::PoolPtr<efi::Char16> prompt = PromptOf(question);
  return prompt && cells ? PromptRows(prompt.get(), cells) : 1;
}

}  // namespace textui
