#include "engine/start/startup.h"

#include <cstring>

#include "engine/browser/form_browser.h"
#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/start/services.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace engine {
namespace {

StartupServices& MutableServices() { return Ctx().services; }

size_t CountLanguages(const char* list) {
  if (!list || !*list) return 0;
  size_t n = 1;
  for (const char* c = list; *c; c++) n += *c == ';';
  return n;
}

void RegisterOwnPackageList(StartupState& s) {
  void* package_list = nullptr;
  efi::HiiDatabase* database = nullptr;
  if (efi::IsError(platform::Boot().OpenProtocol(s.image, &efi::kHiiPackageListProtocolGuid, &package_list,
                                                 s.image, nullptr, efi::open_protocol::kGetProtocol)) ||
      efi::IsError(platform::Boot().LocateProtocol(&efi::kHiiDatabaseProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&database))))
    return;
  efi::HiiHandle handle = nullptr;
  if (efi::IsError(database->NewPackageList(
          database, static_cast<const efi::HiiPackageListHeader*>(package_list), nullptr, &handle)))
    return;
  s.own_hii = handle;
}

// Reported once the start-up has its data, so that a start that fails says only why.
void ReportOwnStrings(const StartupState& s) {
  if (!s.own_hii) return;
  char* languages = ListPackageLanguages(s.own_hii);
  DebugLog("SetupCore: own strings registered in %d languages\n", int(CountLanguages(languages)));
  FreePool(languages);
}

// Takes back everything a failed start had published, so that the unloaded image leaves nothing behind.
void UndoStart(StartupState& s) {
  const StartupServices& services = Services();
  efi::BootServices& boot = platform::Boot();
  if (s.bgrt_status_installed)
    efi::Ignore(boot.UninstallProtocolInterface(s.protocol_handle, &kBgrtStatusInterfaceGuid,
                                                services.bgrt_status_interface));
  if (s.form_browser_installed)
    efi::Ignore(boot.UninstallProtocolInterface(s.protocol_handle, &efi::kFormBrowser2ProtocolGuid,
                                                OwnFormBrowser()));
  if (s.post_interface_installed)
    efi::Ignore(
        boot.UninstallProtocolInterface(s.protocol_handle, &kPostInterfaceGuid, services.post_interface));
  if (s.replaced_browser.handle) RestoreOlderFormBrowser(s.replaced_browser);
  s.replaced_browser = {};
  s.bgrt_status_installed = s.form_browser_installed = s.post_interface_installed = false;
  s.protocol_handle = nullptr;
  if (services.cancel_console_notifies) services.cancel_console_notifies();
  if (services.undo_driver_entry) services.undo_driver_entry();
  if (s.own_hii && Hii().database) efi::Ignore(Hii().database->RemovePackageList(Hii().database, s.own_hii));
  s.own_hii = nullptr;
  ForgetPackageLanguages();
  FreeTextScreenBuffers();
  ReleaseSetupTables();
  FreeTextWidthCache();
  FreeVariableCache();
  FreeWorkingCache();
}

efi::Status Fail(StartupState& s, efi::Status status) {
  UndoStart(s);
  DebugLog("SetupCore: entry failed: %r\n", status);
  return status;
}

efi::Status Publish(StartupState& s) {
  const StartupServices& services = Services();
  efi::BootServices& boot = platform::Boot();
  // The post interface makes the handle; Form Browser 2 and the BGRT-status interface join it only then.
  if (!services.post_interface) return EFI_SUCCESS;
  if (efi::IsError(boot.InstallProtocolInterface(&s.protocol_handle, &kPostInterfaceGuid,
                                                 efi::InterfaceType::Native, services.post_interface)))
    return EFI_SUCCESS;
  s.post_interface_installed = true;
  efi::Status removal = RemoveOlderFormBrowser(&s.replaced_browser);
  if (removal != EFI_NOT_FOUND)
    DebugLog("SetupCore: the older Form Browser 2 leads to this one: %r\n", removal);
  s.form_browser_installed = !efi::IsError(boot.InstallProtocolInterface(
      &s.protocol_handle, &efi::kFormBrowser2ProtocolGuid, efi::InterfaceType::Native, OwnFormBrowser()));
  if (services.bgrt_status_interface)
    s.bgrt_status_installed = !efi::IsError(
        boot.InstallProtocolInterface(&s.protocol_handle, &kBgrtStatusInterfaceGuid,
                                      efi::InterfaceType::Native, services.bgrt_status_interface));
  return EFI_SUCCESS;
}

}  // namespace

void BindStartupServices(const StartupServices& services) { MutableServices() = services; }
const StartupServices& Services() { return MutableServices(); }

uint8_t PostStatus() { return Ctx().startup.post_status; }
void SetPostStatus(uint8_t status) { Ctx().startup.post_status = status; }

efi::Status SetupCoreEntry(efi::Handle image, efi::SystemTable* table) {
  StartupState& s = Ctx().startup;
  s.image = image;
  s.table = table;
  s.boot = table ? table->boot_services : nullptr;
  s.runtime = table ? table->runtime_services : nullptr;
  // The library's own set is taken only once: a second entry keeps the first system table.
  if (!platform::Sys().table) platform::BindSystem(image, table);
  if (!platform::Sys().boot) return EFI_INVALID_PARAMETER;
  DebugLog("SetupCore: entry\n");

  RegisterOwnPackageList(s);
  efi::Status status = LocateHiiProtocols();
  if (efi::IsError(status)) return Fail(s, status);

  efi::Ignore(AllocTextScreenBuffers(kDefaultTextAttribute));
  status = LoadSetupDataBlob(image);
  if (efi::IsError(status)) return Fail(s, SetupCoreRelease(status));
  status = MapSetupTables();
  if (efi::IsError(status)) return Fail(s, SetupCoreRelease(status));
  const SetupTables& t = Tables();
  uint32_t controls = 0;
  for (uint32_t i = 0; i < t.pages.Count(); i++) controls += t.pages.At(i)->control_count;
  DebugLog("SetupCore: setup data mapped: %d pages, %d controls, %d variables\n", int(t.pages.Count()),
           int(controls), int(t.variables.Count()));
  ReportOwnStrings(s);
  if (t.title->title_string != kTitleStringId) t.title->title_string = kTitleStringId;
  if (t.title->version_string != kVersionStringId) t.title->version_string = kVersionStringId;

  SecurePasswordRecord();
  status = LoadVariableCache(nullptr);
  if (efi::IsError(status)) return Fail(s, status);
  RunHook(HookId::DriverEntry);
  SetPostStatus(post_status::kStart);
  EFI_TRY(Publish(s));

  const StartupServices& services = Services();
  if (services.register_console_notifies) {
    status = services.register_console_notifies();
    if (efi::IsError(status)) return Fail(s, status);
  }
  DebugLog("SetupCore: started\n");
  return EFI_SUCCESS;
}

efi::Status SetupCoreRelease(efi::Status status) {
  // A text setup screen still running ends at its next pass (its loop owns and closes it), and is no longer
  // the current one. Then, coping with a start that never got as far as the tables or the cache: the drivers
  // hear FORM_CLOSE while the values are still there.
  if (forms::TextScreenApplication* screen = forms::CurrentTextScreen()) {
    screen->running = false;
    forms::SetCurrentTextScreen(nullptr);
  }
  forms::CloseRefreshEvents(0);
  if (forms::Page(0)) forms::BroadcastQuestionCallback(forms::CallbackKind::FormClose);
  FreeVariableCache();
  FreeWorkingCache();
  forms::ReleaseParseTables();
  FreeTextWidthCache();
  efi::SystemTable* table = Ctx().startup.table;
  if (table && table->con_out) {
    efi::SimpleTextOutput* out = table->con_out;
    efi::Ignore(out->Reset(out, false));
    efi::Ignore(out->ClearScreen(out));
    efi::Ignore(out->EnableCursor(out, false));
  }
  return status;
}

efi::Status RequestSetupKey() {
  const StartupServices& services = Services();
  uint8_t installed = services.password_installed_flags ? services.password_installed_flags() : 0;
  uint8_t level = services.access_level ? services.access_level() : 0;
  bool user_only = installed == password_installed::kUser;
  bool both = installed == (password_installed::kUser | password_installed::kAdministrator);
  if (user_only || (both && level == kAccessLevelUser)) return EFI_SUCCESS;
  SetPostStatus(post_status::kSetupRequested);
  if (services.request_setup) services.request_setup();
  return EFI_SUCCESS;
}

void SetSetupStartPage(uint16_t class_id, uint16_t subclass, uint16_t form_id) {
  if (FindStartPage(class_id, subclass, form_id, nullptr) && Services().request_setup)
    Services().request_setup();
}

void EFIAPI ExpireModalState(efi::Event event, void* context) {
  auto* state = static_cast<ModalState*>(context);
  if (!state) return;
  if (state->dialog && state->close) state->close(state->dialog);
  state->dialog = nullptr;
  if (state->timer == event) state->timer = nullptr;
  CloseTimerEvent(&event);
}

}  // namespace engine
