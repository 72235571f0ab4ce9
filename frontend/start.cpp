#include "frontend/start.h"

#include <string_view>

#include "boot/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/start/startup.h"
#include "engine/vars/cache.h"
#include "frontend/blank_page.h"
#include "frontend/board/hardware_info.h"
#include "frontend/launch.h"
#include "frontend/pages/question_map.h"
#include "frontend/session.h"
#include "gui/toolkit/app/time_marks.h"
#include "platform/system.h"

namespace frontend {
namespace {

// The root page stands for the whole form set list; it is never a tab of its own.
inline constexpr uint16_t kRootPage = 0;
inline constexpr uint16_t kTopLevel = 0;
// The board's start form: its tab is the one shown first. A session on another driver's form sets (through
// SendForm) has no such form and opens at its first top-level page.
inline constexpr uint16_t kStartFormId = 10004;
// The board's root form: its links are the tabs; it is none itself.
inline constexpr uint16_t kRootFormId = 10001;

bool session_parsed = false;
// A language code of the engine's list: at most 19 characters.
char session_language[20] = {};

std::u16string DecimalText(uint32_t value) {
  std::u16string digits;
  do digits.insert(digits.begin(), char16_t(u'0' + value % 10));
  while (value /= 10);
  return digits;
}

// The page's title in the current language; a form set without strings shows its form id.
std::u16string PageTitle(const engine::SetupPageRecord& page) {
  efi::Char16* text =
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(page.hii_handle), page.title_string);
  if (!text || !*text) {
    if (text) efi::Ignore(platform::Boot().FreePool(text));
    return u"Form " + DecimalText(page.form_id);
  }
  std::u16string title(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return title;
}

const engine::SetupPageRecord* LivePage(uint32_t number) {
  const engine::forms::ParsedPage* page = engine::forms::Page(number);
  if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle)) return nullptr;
  return &page->record;
}

// The tabs, in page order: the pages under the board's root form and the top-level pages, but for the root
// form itself and the pages kept out of the tab bar. The session-start hook lifts the board's main forms to
// the top level; a SendForm session's form sets are top-level pages of their own.
void AddTabPages(StartPlan& plan) {
  // The root form is looked up first: the parsed pages need not list it before the pages under it.
  uint16_t root = kRootPage;
  for (uint32_t number = kRootPage + 1; number < engine::forms::PageCount() && root == kRootPage; number++)
    if (const engine::SetupPageRecord* page = LivePage(number);
        page && pages::IsBoardForm(*page, kRootFormId))
      root = page->page_index;
  bool start_found = false;
  for (uint32_t number = kRootPage + 1; number < engine::forms::PageCount(); number++) {
    const engine::SetupPageRecord* page = LivePage(number);
    if (!page || page->page_index == root) continue;
    if (page->parent_page != kTopLevel && page->parent_page != root) continue;
    if (page->flags & engine::page_flag::kNotTopLevel) continue;
    if (!start_found && pages::IsBoardForm(*page, kStartFormId)) {
      plan.first_tab = plan.tabs.size();
      start_found = true;
    }
    plan.tabs.push_back({PageTitle(*page), page->page_index});
  }
}

}  // namespace

efi::Status GuiStart(StartPlan& plan) {
  plan = {};
  // Black stands behind whatever comes up before the first page (a driver's box while its forms open).
  if (CBlankPage* blank = SessionBlankPage()) blank->Show();
  if (!engine::Tables().blob) return EFI_NOT_READY;
  boot::BootCtx().enter_setup_request = 0;
  ProcessSetupEntry();
  session_parsed = true;
  gui::marks::Note("setup entry done");
  efi::Status status = engine::forms::ParseAllFormsets();
  if (efi::IsError(status)) return status;
  gui::marks::Note("forms parsed");
  // The drivers hear that their forms open before their values are read (the board's monitor readings start
  // here); what they ask back is for a page that is not yet built, so it is not carried out.
  engine::forms::BroadcastQuestionCallback(engine::forms::CallbackKind::FormOpen);
  // The defaults (what F5 and the reset buttons load), then the values, with the standard defaults for a
  // variable that storage does not have.
  status = engine::ApplyDefaultCachesAndOrders();
  if (!efi::IsError(status)) status = engine::LoadVariableCache(engine::VariableCaches().std_defaults);
  if (efi::IsError(status)) {
    engine::FreeVariableCache();
    return status;
  }
  gui::marks::Note("defaults and values loaded");
  // Then they give the values that only they hold (questions without storage of their own).
  engine::forms::BroadcastQuestionCallback(engine::forms::CallbackKind::Retrieve);
  // What they changed in their packages while they answered is taken in now, before any page is built on it:
  // the first pages shown are not built twice.
  if (engine::forms::HiiChangesQueued()) {
    status = engine::forms::ProcessHiiChangeQueue();
    engine::DebugLog("Setup: form changes of the session start applied: %r\n", status);
  }
  if (!session_language[0]) KeepSessionLanguage();
  engine::RunHook(engine::HookId::SetupStart);
  engine::RunHook(engine::HookId::SetupStartLate);
  // The hardware monitor's lines, the fan table and the storage ports, once per session; after the hooks,
  // one of which publishes the board setup interface that they need.
  gui::marks::Note("session hooks run");
  board::PrepareHardwareInfo();
  gui::marks::Note("hardware readings prepared");
  // The variable that a save marks when a reset is due starts the session unmarked.
  uint32_t reset_flag_variable = 0;
  if (engine::FindVariableByStoreId(&reset_flag_variable)) {
    constexpr uint16_t kUnmarked = 0;
    efi::Ignore(engine::SetCachedVariableBytesQuiet(reset_flag_variable, 0, sizeof(kUnmarked), &kUnmarked));
  }
  AddTabPages(plan);
  return plan.tabs.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

void ReleaseSessionData() {
  if (!session_parsed) return;
  efi::Ignore(engine::SetupCoreRelease(EFI_SUCCESS));  // FORM_CLOSE, then the tables go
  session_parsed = false;
}

void KeepSessionLanguage() {
  const char* current = engine::CurrentLanguage();
  size_t n = 0;
  for (; current && current[n] && n + 1 < sizeof(session_language); n++) session_language[n] = current[n];
  session_language[n] = 0;
}

void GuiExit() {
  if (CFrontEndSession* session = CurrentSession(); session && session->keyboard())
    session->keyboard()->Hide();
  const char* current = engine::CurrentLanguage();
  if (!session_language[0] || (current && std::string_view(current) == session_language)) return;
  engine::SetCurrentLanguage(session_language);
}

efi::Status LeaveCurrentForm() {
  CFrontEndSession* session = CurrentSession();
  if (!session || !session->frame()) return EFI_UNSUPPORTED;
  return session->frame()->LeaveCurrentForm();
}

bool CurrentFormPage(uint32_t* page_index) {
  CFrontEndSession* session = CurrentSession();
  if (!session || !session->frame() || !page_index) return false;
  *page_index = session->frame()->shown_page();
  return true;
}

}  // namespace frontend
