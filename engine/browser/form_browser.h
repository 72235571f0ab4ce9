// This system's Form Browser 2 protocol. Any driver can show its forms through it, and read and write the
// browser's copy of its variable stores from inside its Config Access callbacks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/browser/page_tree.h"
#include "platform/uefi/form_browser.h"

namespace engine {

// What the protocol needs of the front end, the boot flow and the callback machinery; the driver wires it.
struct BrowserServices {
  // The setup-active flag of the boot flow, or a running text-mode screen.
  bool (*session_active)() = nullptr;
  // The post interface's message box with an Ok button.
  void (*show_message)(const efi::Char16* title, const efi::Char16* text) = nullptr;
  // Runs one setup session over the given handles (those of the SendForm call that carry forms); its
  // status is SendForm's. Null: this image has no front end to show them.
  efi::Status (*run_session)(const efi::HiiHandle* handles, size_t count) = nullptr;
  // Whether a driver callback is running (or browser callbacks are allowed), and the store and handle on
  // top of the callback context.
  bool (*in_callback)() = nullptr;
  bool (*callback_store)(uint32_t* variable_id, uint64_t* hii_handle) = nullptr;
  // Around a session: the power-on screen started when it was not, the own title strings filled, the
  // setup-request flag kept and the POST key timer closed; then the flag put back.
  void (*enter_session)() = nullptr;
  void (*leave_session)() = nullptr;
  // Drops the HII changes queued during a session.
  void (*drop_queued_hii_changes)() = nullptr;
};

// The handles that the running SendForm shows; present only during the call.
struct SendFormList {
  efi::HiiHandle* handles = nullptr;
  size_t count = 0;
  // The form set SendForm named (a copy: the caller's GUID need not outlive the call); none when it named
  // none.
  efi::Guid formset_guid{};
  bool has_formset_guid = false;
  bool present = false;
};

struct BrowserState {
  VisitedPages visited;
  SendFormList send_form;
  BrowserServices services;
};

void BindBrowserServices(const BrowserServices& services);
const SendFormList& SendFormHandles();

// The published instance.
efi::FormBrowser2* OwnFormBrowser();
// The first handle that carries a Form Browser 2 loses it; `removed` (when given) learns which, so that a
// failed start can put it back. Drivers that located the older instance before this driver started keep
// calling it (the platform's file explorer does, from inside a setup session): its members lead to ours
// from then on, until RestoreOlderFormBrowser gives them back.
struct RemovedFormBrowser {
  efi::Handle handle = nullptr;
  efi::FormBrowser2* instance = nullptr;
  efi::FormBrowser2 members{};  // the older instance's own
};
efi::Status RemoveOlderFormBrowser(RemovedFormBrowser* removed = nullptr);
// Gives the older instance its own members back and installs it on its handle again.
void RestoreOlderFormBrowser(const RemovedFormBrowser& removed);

// The members, callable without the protocol table.
efi::Status SendForm(efi::HiiHandle* handles, uint64_t handle_count, const efi::Guid* formset_guid);
efi::Status BrowserCallback(uint64_t* results_size, efi::Char16* results, bool retrieve,
                            const efi::Guid* variable_guid, const efi::Char16* variable_name);
// Whether the package list of a handle holds a forms package.
bool HasFormsPackage(efi::HiiHandle handle);

}  // namespace engine
