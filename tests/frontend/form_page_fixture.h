// What the form page tests share: the board's forms served as on the board, finding a page, a row and its
// question, the question's cached value, and keys pressed one after another.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/board/favorites.h"
#include "frontend/pages/form_page.h"
#include "frontend/pages/form_page_sets.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/question_map.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "frontend/tree/item_tree.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/entry/date_time_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "refboard/board_forms.h"
#include "refboard/common/modules.h"
#include "tests/engine/ifr_builder.h"
#include "tests/frontend/bench.h"

namespace form_page_test {

using frontend::AccessState;
using frontend::pages::CFormPage;
using frontend::test::Forms;

// The board's forms with their variables served as on the board.
struct Bench : frontend::test::Bench {
  explicit Bench(host::Options options = {})
      : frontend::test::Bench(std::move(options), true, Forms::Served) {
    // The first boot writes the password record from the forms' defaults, and lets go of its parse.
    EXPECT_EQ(m.Run([] { return engine::forms::ApplyFirstBootDefaults(); }).status, EFI_SUCCESS);
    engine::forms::ReleaseParseTables();
  }
};

inline constexpr uint16_t kMainForm = 10004, kOverclockingForm = 10009, kBootForm = 10015,
                          kSecurityForm = 10016, kAdvancedForm = 10010, kMonitorForm = 10013,
                          kCpuForm = 10100, kNetworkForm = 10104;

inline uint16_t PageOfForm(uint16_t form) {
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i); page && page->record.form_id == form)
      return uint16_t(i);
  ADD_FAILURE() << "no page of form " << form;
  return 0;
}

// The page of a form of one package (a driver's form set beside the board's).
inline uint16_t PageOfPackageForm(efi::HiiHandle package, uint16_t form) {
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i);
        page && page->record.form_id == form && page->record.hii_handle == uint64_t(uintptr_t(package)))
      return uint16_t(i);
  ADD_FAILURE() << "no page of form " << form;
  return 0;
}

// The row whose question has this prompt.
inline size_t RowOf(const CFormPage& page, std::u16string_view prompt) {
  for (size_t i = 0; i < page.row_count(); i++)
    if (const auto* q = frontend::pages::FindQuestion(page.row_node(i)->record->key);
        q && frontend::pages::PromptText(*q) == prompt)
      return i;
  ADD_FAILURE() << "no row with that prompt";
  return 0;
}

inline const engine::SetupControlRecord& QuestionOf(const CFormPage& page, size_t row) {
  return *frontend::pages::FindQuestion(page.row_node(row)->record->key);
}

// The question's bytes in the variable cache.
inline std::vector<uint8_t> Cached(const engine::SetupControlRecord& q) {
  std::vector<uint8_t> bytes(engine::forms::GetControlValueWidth(&q));
  EXPECT_EQ(engine::GetCachedVariableBytes(q.variable_id, engine::forms::GetQuestionOffset(&q),
                                           uint32_t(bytes.size()), bytes.data(), false),
            EFI_SUCCESS);
  return bytes;
}
inline uint64_t CachedNumber(const engine::SetupControlRecord& q) {
  uint64_t v = 0;
  std::vector<uint8_t> bytes = Cached(q);
  std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof(v)));
  return v;
}

template <class T>
inline T* ControlOf(const frontend::GuiItemNode* node) {
  return node ? static_cast<T*>(node->container.get()) : nullptr;
}
// The widget of a node's control; null when it has none.
inline gui::CWidget* NodeWidget(const frontend::GuiItemNode* node) {
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container ? container->widget() : nullptr;
}

inline bool RowShown(const CFormPage& page, size_t row) { return NodeWidget(page.row_node(row))->visible(); }

// A page built on its own in the session's content layer, for looking at.
inline std::unique_ptr<CFormPage> Build(uint16_t form) {
  frontend::CFrontEndSession* session = frontend::CurrentSession();
  return std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(),
                                     PageOfForm(form), nullptr);
}

// Presses keys one after another, 30 ms apart, from `at`; returns the time after the last.
inline uint64_t Keys(Bench& bench, uint64_t at, std::initializer_list<std::pair<uint16_t, char16_t>> keys) {
  for (const auto& key : keys) {
    bench.m.Schedule(at, [&bench, scan = key.first, ch = key.second] { bench.m.PressKey(scan, ch); });
    at += 30'000;
  }
  return at;
}
inline constexpr std::pair<uint16_t, char16_t> kEnter{0, u'\r'}, kDown{efi::scan::kDown, 0},
    kRight{efi::scan::kRight, 0};
constexpr std::pair<uint16_t, char16_t> Char(char16_t c) { return {0, c}; }

inline CFormPage* Shown() { return frontend::CurrentSession()->frame()->form_page(); }

}  // namespace form_page_test
