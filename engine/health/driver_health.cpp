#include "engine/health/driver_health.h"

#include "engine/context.h"
#include "engine/core/device_paths.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "platform/system.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/form_browser.h"

namespace engine {

const char16_t HealthStatusNames[kHealthStatusCount][kHealthStatusNameChars] = {
    u"Healthy", u"Repair Required",    u"Configuration Required",
    u"Failed",  u"Reconnect Required", u"Reboot Required"};

namespace {

constexpr uint32_t kCountAttributes = efi::variable_attribute::kBootServiceAccess;
constexpr char16_t kLineFormat[] = u"%s     %s";
// The agents that one walk follows: enough for any real driver stack, and a bound on a looping one.
constexpr size_t kMaxVisitedAgents = 256;

HealthState& State() { return Ctx().health; }

struct HandleList {
  efi::Handle* handles = nullptr;
  uint64_t count = 0;
  explicit HandleList(const efi::Guid* protocol) {
    if (efi::IsError(platform::Boot().LocateHandleBuffer(
            protocol ? efi::LocateSearch::ByProtocol : efi::LocateSearch::AllHandles, protocol, nullptr,
            &count, &handles)))
      count = 0;
  }
  ~HandleList() { FreePool(handles); }
};

bool HealthDriverAt(size_t index, efi::Handle* handle, efi::DriverHealth** health) {
  HandleList list(&efi::kDriverHealthProtocolGuid);
  for (uint64_t i = 0; i < list.count; i++) {
    void* interface = nullptr;
    if (efi::IsError(
            platform::Boot().HandleProtocol(list.handles[i], &efi::kDriverHealthProtocolGuid, &interface)))
      continue;
    if (index--) continue;
    *handle = list.handles[i];
    *health = static_cast<efi::DriverHealth*>(interface);
    return true;
  }
  return false;
}

// The first language of a Component Name 2 list, up to its ';'.
char* FirstLanguage(const efi::ComponentName* names) {
  const char* list = names->supported_languages ? names->supported_languages : "";
  size_t n = 0;
  while (list[n] && list[n] != ';') n++;
  auto* language = static_cast<char*>(PoolAllocZero(n + 1));
  for (size_t i = 0; language && i < n; i++) language[i] = list[i];
  return language;
}

efi::ComponentName* NamesOf(efi::Handle handle) {
  void* names = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kComponentName2ProtocolGuid, &names)))
    return nullptr;
  return static_cast<efi::ComponentName*>(names);
}

efi::Char16* DriverName(efi::Handle handle) {
  if (efi::ComponentName* names = NamesOf(handle)) {
    char* language = FirstLanguage(names);
    efi::Char16* name = nullptr;
    bool named = language && !efi::IsError(names->GetDriverName(names, language, &name)) && name;
    FreePool(language);
    if (named) return DuplicateString(name);
  }
  void* path = nullptr;
  if (!efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid, &path)))
    return DevicePathText(static_cast<efi::DevicePath*>(path));
  return FormatWideAlloc(u"Driver At Handle %x", handle);
}

efi::Char16* JoinLine(efi::Char16* name, const char16_t* status) {
  if (!name || !status) return name;
  efi::Char16* line = FormatWideAlloc(kLineFormat, name, status);
  FreePool(name);
  return line;
}

struct Visited {
  efi::Handle handles[kMaxVisitedAgents];
  size_t count = 0;
  // False when the handle was seen already or the walk has gone far enough.
  bool Enter(efi::Handle handle) {
    for (size_t i = 0; i < count; i++)
      if (handles[i] == handle) return false;
    if (count == kMaxVisitedAgents) return false;
    handles[count++] = handle;
    return true;
  }
};

// Whether an agent, through the protocols it opened by driver or for a child, manages the device: it is
// the device, opens it, or one of the agents it leads to does. Each agent is visited once.
bool ManagesDevice(efi::Handle agent, efi::Handle device, Visited& visited) {
  if (!agent || !visited.Enter(agent)) return false;
  efi::Guid** protocols = nullptr;
  uint64_t protocol_count = 0;
  if (efi::IsError(platform::Boot().ProtocolsPerHandle(agent, &protocols, &protocol_count))) return false;
  bool managed = false;
  for (uint64_t p = 0; !managed && p < protocol_count; p++) {
    efi::OpenProtocolInformationEntry* opens = nullptr;
    uint64_t open_count = 0;
    if (efi::IsError(platform::Boot().OpenProtocolInformation(agent, protocols[p], &opens, &open_count)))
      continue;
    for (uint64_t o = 0; !managed && o < open_count; o++) {
      if (!(opens[o].attributes & (efi::open_protocol::kByDriver | efi::open_protocol::kByChildController)))
        continue;
      managed = opens[o].agent_handle == device || opens[o].controller_handle == device ||
                ManagesDevice(opens[o].agent_handle, device, visited);
    }
    FreePool(opens);
  }
  FreePool(protocols);
  return managed;
}

bool Confirmed(efi::StringId question) {
  HealthServices& services = State().services;
  if (!services.message_box) return false;
  efi::Char16* title = GetHiiString(kOwnPackage, StringId::kDriverHealthTitle);
  efi::Char16* text = GetHiiString(kOwnPackage, question);
  bool ok = title && text && services.message_box(title, text, true) == 0;
  FreePool(title);
  FreePool(text);
  return ok;
}

efi::Status ReadStatus(HealthNode* node, bool show_messages, efi::HiiHandle* form) {
  HealthState& s = State();
  efi::DriverHealthHiiMessage* messages = nullptr;
  efi::DriverHealthStatus status{};
  EFI_TRY(s.health->GetHealthStatus(s.health, node->controller, node->child, &status, &messages, form));
  node->status = status;
  if (show_messages) ShowHealthMessages(messages);
  FreePool(messages);
  return EFI_SUCCESS;
}

// The first page of the driver's configuration form set becomes the control's target, one level below the
// control's own page (and so never a tab of its own). False when the form set was not parsed.
bool TargetConfigurationForm(SetupControlRecord* control, efi::HiiHandle form) {
  if (!control) return false;
  for (uint32_t p = 1; p < forms::PageCount(); p++) {
    forms::ParsedPage* page = forms::Page(p);
    if (!page || page->record.hii_handle != uint64_t(uintptr_t(form))) continue;
    page->record.flags &= ~page_flag::kNotTopLevel;
    page->record.parent_page = control->page_index;
    control->ref_page = uint16_t(p);
    return true;
  }
  return false;
}

}  // namespace

void BindHealthServices(const HealthServices& services) { State().services = services; }

const char16_t* HealthStatusName(efi::DriverHealthStatus status) {
  size_t index = size_t(status);
  return index < kHealthStatusCount ? HealthStatusNames[index] : nullptr;
}

efi::Char16* GetHealthDriverLine(size_t index) {
  efi::Handle handle = nullptr;
  efi::DriverHealth* health = nullptr;
  if (!HealthDriverAt(index, &handle, &health)) return nullptr;
  efi::DriverHealthStatus status{};
  bool known = !efi::IsError(health->GetHealthStatus(health, nullptr, nullptr, &status, nullptr, nullptr));
  return JoinLine(DriverName(handle), known ? HealthStatusName(status) : nullptr);
}

HealthNode* AddHealthNode(efi::Handle controller, efi::Handle child, efi::DriverHealthStatus status) {
  auto* node = static_cast<HealthNode*>(PoolAllocZero(sizeof(HealthNode)));
  if (!node) return nullptr;
  *node = {controller, child, status, nullptr};
  HealthNode** end = &State().nodes;
  while (*end) end = &(*end)->next;
  *end = node;
  return node;
}

void FreeHealthNodes() {
  HealthState& s = State();
  while (HealthNode* node = s.nodes) {
    s.nodes = node->next;
    FreePool(node);
  }
}

HealthNode* HealthNodeAt(size_t index) {
  HealthNode* node = State().nodes;
  while (node && index--) node = node->next;
  return node;
}

size_t BuildHealthNodes(size_t index) {
  HealthState& s = State();
  if (!HealthDriverAt(index, &s.driver, &s.health)) {
    s.driver = nullptr;
    s.health = nullptr;
    return 0;
  }
  HandleList all(nullptr);
  size_t added = 0;
  for (uint64_t i = 0; i < all.count; i++) {
    efi::DriverHealthStatus status{};
    if (efi::IsError(s.health->GetHealthStatus(s.health, all.handles[i], nullptr, &status, nullptr, nullptr)))
      continue;
    added += AddHealthNode(all.handles[i], nullptr, status) != nullptr;
    // Only a controller that the driver answers for can have children it manages.
    for (uint64_t c = 0; c < all.count; c++) {
      if (c == i || efi::IsError(s.health->GetHealthStatus(s.health, all.handles[i], all.handles[c], &status,
                                                           nullptr, nullptr)))
        continue;
      added += AddHealthNode(all.handles[i], all.handles[c], status) != nullptr;
    }
  }
  return added;
}

efi::Status UpdateDrvHealthCtrlCnt(size_t index) {
  FreeHealthNodes();
  uint64_t count = BuildHealthNodes(index);
  return platform::Runtime().SetVariable(kDrvHealthCtrlCntName, &kDrvHealthCtrlCntGuid, kCountAttributes,
                                         sizeof count, &count);
}

efi::Char16* GetHealthControllerLine(HealthNode* node) {
  HealthState& s = State();
  if (!node || !s.health) return nullptr;
  if (efi::IsError(ReadStatus(node, false, nullptr))) return nullptr;
  efi::Char16* name = nullptr;
  if (efi::ComponentName* names = NamesOf(s.driver)) {
    char* language = FirstLanguage(names);
    efi::Char16* given = nullptr;
    if (language &&
        !efi::IsError(names->GetControllerName(names, node->controller, node->child, language, &given)) &&
        given)
      name = DuplicateString(given);
    FreePool(language);
  }
  if (!name) name = FormatWideAlloc(u"Controller %x Child %x", node->controller, node->child);
  const char16_t* status = HealthStatusName(node->status);
  return JoinLine(name, status ? status : u"");
}

void ShowHealthMessages(const efi::DriverHealthHiiMessage* messages) {
  HealthServices& services = State().services;
  if (!messages || !services.message_box) return;
  efi::Char16* text = nullptr;
  size_t length = 0;
  for (size_t i = 0; i < kMaxHealthMessages && messages[i].hii_handle; i++) {
    if (messages[i].string_id == kNoString) continue;
    efi::Char16* line = GetHiiString(messages[i].hii_handle, messages[i].string_id);
    if (!line) continue;
    size_t n = StrLen(line);
    auto* joined = static_cast<efi::Char16*>(
        ResizePool(text, (length + 1) * sizeof(efi::Char16), (length + n + 2) * sizeof(efi::Char16)));
    if (joined) {
      text = joined;
      for (size_t c = 0; c < n; c++) text[length++] = line[c];
      text[length++] = u'\n';
      text[length] = 0;
    }
    FreePool(line);
  }
  if (text && length) {
    efi::Char16* title = GetHiiString(kOwnPackage, StringId::kDriverHealthTitle);
    services.message_box(title ? title : u"", text, false);
    FreePool(title);
  }
  FreePool(text);
}

efi::Status HandleHealthController(SetupControlRecord* control, size_t node_index) {
  HealthState& s = State();
  HealthNode* node = HealthNodeAt(node_index);
  if (!node || !s.health) return EFI_INVALID_PARAMETER;
  using efi::DriverHealthStatus;
  switch (node->status) {
    case DriverHealthStatus::Healthy:
    case DriverHealthStatus::Failed:
      return ReadStatus(node, true, nullptr);
    case DriverHealthStatus::RepairRequired:
      EFI_TRY(s.health->Repair(s.health, node->controller, node->child, nullptr));
      EFI_TRY(ReadStatus(node, true, nullptr));
      if (node->status != DriverHealthStatus::ConfigurationRequired) return EFI_SUCCESS;
      [[fallthrough]];
    case DriverHealthStatus::ConfigurationRequired: {
      efi::HiiHandle form = nullptr;
      EFI_TRY(ReadStatus(node, true, &form));
      if (form && TargetConfigurationForm(control, form) && s.services.open_health_form)
        s.services.open_health_form(control, form);
      return EFI_SUCCESS;
    }
    case DriverHealthStatus::ReconnectRequired:
      if (!Confirmed(StringId::kReconnectQuestion)) return EFI_SUCCESS;
      efi::Ignore(platform::Boot().DisconnectController(node->controller, nullptr, nullptr));
      return platform::Boot().ConnectController(node->controller, nullptr, nullptr, true);
    case DriverHealthStatus::RebootRequired:
      if (!Confirmed(StringId::kRebootQuestion)) return EFI_SUCCESS;
      for (HealthNode* n = s.nodes; n; n = n->next)
        if (n->status == DriverHealthStatus::RepairRequired)
          efi::Ignore(s.health->Repair(s.health, n->controller, n->child, nullptr));
      FreeHealthNodes();
      platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
      return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;  // a status that no driver may report
}

bool IsManagedByHealthDriver(efi::Handle device) {
  HandleList list(&efi::kDriverHealthProtocolGuid);
  for (uint64_t i = 0; i < list.count; i++) {
    auto* visited = static_cast<Visited*>(PoolAllocZero(sizeof(Visited)));
    if (!visited) return false;
    bool managed = ManagesDevice(list.handles[i], device, *visited);
    FreePool(visited);
    if (managed) return true;
  }
  return false;
}

efi::Status CheckBootDeviceHealth(const efi::DevicePath* device_path) {
  auto* path = const_cast<efi::DevicePath*>(device_path);
  efi::Handle device = nullptr;
  EFI_TRY(platform::Boot().LocateDevicePath(&efi::kDevicePathProtocolGuid, &path, &device));
  if (!IsManagedByHealthDriver(device)) return EFI_UNSUPPORTED;
  void* interface = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(device, &efi::kDriverHealthProtocolGuid, &interface));
  auto* health = static_cast<efi::DriverHealth*>(interface);
  efi::DriverHealthStatus status{};
  EFI_TRY(health->GetHealthStatus(health, nullptr, nullptr, &status, nullptr, nullptr));
  void* browser = nullptr;
  EFI_TRY(platform::Boot().LocateProtocol(&efi::kFormBrowser2ProtocolGuid, nullptr, &browser));
  if (status == efi::DriverHealthStatus::RepairRequired) {
    if (efi::IsError(health->Repair(health, nullptr, nullptr, nullptr))) return EFI_UNSUPPORTED;
    EFI_TRY(health->GetHealthStatus(health, nullptr, nullptr, &status, nullptr, nullptr));
  }
  return status == efi::DriverHealthStatus::Healthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace engine
