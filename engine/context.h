// The setup core's module-wide state, in one object, so that several sessions (and many host tests) can
// run in one process: `ResetContext` starts afresh after releasing what the old state owned.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/browser/form_browser.h"
#include "engine/core/hooks.h"
#include "engine/data/setup_data.h"
#include "engine/health/driver_health.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/start/services.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "platform/uefi/status_code.h"
#include "platform/uefi/system_table.h"

namespace engine {

struct StartupState {
  efi::Handle image = nullptr;
  efi::SystemTable* table = nullptr;
  efi::BootServices* boot = nullptr;
  efi::RuntimeServices* runtime = nullptr;
  efi::HiiHandle own_hii = nullptr;       // the program's own package list; null when not registered
  efi::Handle protocol_handle = nullptr;  // carries the post interface, Form Browser 2, BGRT status
  uint8_t post_status = 0;
  bool post_interface_installed = false;
  bool form_browser_installed = false;
  bool bgrt_status_installed = false;
  // The other driver's Form Browser 2 that ours replaced; a failed start puts it back.
  RemovedFormBrowser replaced_browser;
};

struct HiiState {
  HiiProtocols protocols;
  bool routing_located = false;
  char platform_language[40] = {};  // "PlatformLang" as read once, or as the front end set it
  bool platform_language_read = false;
  char* cached_platform_language = nullptr;
  struct PackageLanguages {
    efi::HiiHandle package;
    char* list;
  };
  static constexpr size_t kRememberedPackages = 8;
  PackageLanguages remembered[kRememberedPackages] = {};
  size_t next_remembered = 0;
  LanguageList languages;
  uint8_t* glyph_widths = nullptr;  // pixels per UCS-2 code, 0 = not measured
  bool console_fallback = false;    // texts are read for the text console (SetConsoleTextFallback)
};

struct Context {
  HookTableView hooks;
  efi::StatusCodeProtocol* status_code_sink = nullptr;
  StartupState startup;
  HiiState hii;
  SetupTables tables;
  TextScreenState text;
  VariableCacheState variables;
  BootListServices boot_lists;
  StartupServices services;
  SaveState save;
  BrowserState browser;
  HealthState health;
};

Context& Ctx();
// Frees what the state owns and starts with a fresh one (tests; a second driver instance).
void ResetContext();

}  // namespace engine
