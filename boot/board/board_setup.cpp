#include "boot/board/board_setup.h"

#include "boot/post/post_interface.h"
#include "engine/context.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace boot {
namespace {

constexpr uint8_t kNoChoice = 255;
// The message record of slot 3: title id at 2, package at 8 (all ones: our own), text id at 16.
constexpr size_t kMessageTitleAt = 2, kMessagePackageAt = 8, kMessageTextAt = 16, kMessageRecordSize = 24;
constexpr uint64_t kOwnPackageHandle = ~uint64_t(0);

BoardSetupServices services;

// The session's cache, or null between sessions.
const engine::VariableCacheState* SessionCache() {
  const engine::VariableCacheState& c = engine::VariableCaches();
  return c.cache ? &c : nullptr;
}

efi::Status GetVariableTables(efi::BoardVariableTables* tables) {
  if (!tables) return EFI_INVALID_PARAMETER;
  const engine::VariableCacheState* c = SessionCache();
  if (!c) return EFI_NOT_FOUND;
  tables->cache = c->cache;
  tables->variable_list = engine::Tables().variables.list;
  return EFI_SUCCESS;
}

efi::Status SetVariableById(uint32_t id, const void* data, uint64_t size) {
  if (!SessionCache()) return EFI_NOT_FOUND;
  return engine::SetVariableById(id, data, size_t(size));
}

void* GetVariableById(uint32_t id, uint64_t* size) {
  size_t found = 0;
  void* data = SessionCache() ? engine::GetVariableById(id, &found) : nullptr;
  if (size) *size = data ? found : 0;
  return data;
}

// A string of the message's package in its best language: the size, then the read into a buffer of that size.
engine::PoolPtr<efi::Char16> PackageText(efi::HiiHandle package, efi::StringId id) {
  size_t size = 0;
  efi::Status status = engine::GetPackageString(package, id, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || !size) return {};
  engine::PoolPtr<efi::Char16> text(
      static_cast<efi::Char16*>(engine::PoolAllocZero(size + sizeof(efi::Char16))));
  if (!text || efi::IsError(engine::GetPackageString(package, id, &size, text.get()))) return {};
  return text;
}

uint8_t ShowBoardMessageBox(const void* message, uint8_t type) {
  if (!message) return kNoChoice;
  platform::ByteReader r(message, kMessageRecordSize);
  uint64_t package = r.PeekAt<uint64_t>(kMessagePackageAt);
  efi::HiiHandle hii =
      package == kOwnPackageHandle ? engine::kOwnPackage : reinterpret_cast<efi::HiiHandle>(package);
  engine::PoolPtr<efi::Char16> title = PackageText(hii, r.PeekAt<uint16_t>(kMessageTitleAt));
  engine::PoolPtr<efi::Char16> text = PackageText(hii, r.PeekAt<uint16_t>(kMessageTextAt));
  uint8_t choice = kNoChoice;
  // Through the table: a setup session answers with its own box.
  efi::PostInterface* post = PostInterfaceTable();
  if (efi::IsError(post->PostMessageBox(title ? title.get() : u"", text ? text.get() : u"", type, &choice)))
    return kNoChoice;
  return choice;
}

// The record's name (at most its 40 characters) equals `name` exactly.
bool SameName(const efi::Char16 (&stored)[engine::kVariableNameChars], const efi::Char16* name) {
  for (size_t i = 0; i < engine::kVariableNameChars; i++) {
    if (stored[i] != name[i]) return false;
    if (!name[i]) return true;
  }
  return false;
}

efi::Status FindByName(const efi::Char16* name, const efi::Guid* guid, void** data, uint64_t* size) {
  return FindVariableByName(name, guid, data, size);
}

uint64_t EditSourceFlags() { return services.edit_source_flags ? services.edit_source_flags() : 0; }
efi::Status NoOperation() { return EFI_SUCCESS; }
uint64_t ShowEditBox(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
  return services.show_edit_box ? services.show_edit_box(a, b, c, d, e) : uint64_t(EFI_UNSUPPORTED);
}
efi::Status ShowProfileScreen(void* callback) {
  return services.show_profile_screen ? services.show_profile_screen(callback) : EFI_UNSUPPORTED;
}
void LoadBoardDefaults() {
  const engine::VariableCacheState* c = SessionCache();
  if (c && c->std_defaults) engine::LoadDefaultValues(c->std_defaults, c->defaults_count, nullptr);
}

efi::BoardSetupInterface MakeTable() {
  efi::BoardSetupInterface t{};
  t.GetVariableTables = efi::kPublished<&GetVariableTables>;
  t.SetVariableById = efi::kPublished<&SetVariableById>;
  t.GetVariableById = efi::kPublished<&GetVariableById>;
  t.ShowBoardMessageBox = efi::kPublished<&ShowBoardMessageBox>;
  t.FindVariableByName = efi::kPublished<&FindByName>;
  t.GetEditSourceFlags = efi::kPublished<&EditSourceFlags>;
  t.Reserved6 = efi::kPublished<&NoOperation>;
  t.ShowBoardEditBox = efi::kPublished<&ShowEditBox>;
  t.ShowOcProfileScreen = efi::kPublished<&ShowProfileScreen>;
  t.LoadBoardDefaults = efi::kPublished<&LoadBoardDefaults>;
  return t;
}
efi::BoardSetupInterface table = MakeTable();

}  // namespace

void BindBoardSetupServices(const BoardSetupServices& s) { services = s; }
efi::BoardSetupInterface* BoardSetupTable() { return &table; }

efi::Status FindVariableByName(const efi::Char16* name, const efi::Guid* guid, void** data, uint64_t* size) {
  if (!name || !guid || !data || !size) return EFI_INVALID_PARAMETER;
  const engine::VariableCacheState* c = SessionCache();
  if (!c) return EFI_NOT_FOUND;
  const auto& variables = engine::Tables().variables;
  for (uint32_t id = 0; id < variables.Count() && id < c->cache_count; id++) {
    const engine::SetupVariableRecord* v = variables.At(id);
    if (!v || v->guid != *guid || !SameName(v->name, name)) continue;
    *data = c->cache[id].data;
    *size = c->cache[id].size;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

uint64_t InstallBoardSetupInterfaceHook(void*, uint64_t) {
  // Installed once on the driver's handle; every session announces it again.
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr, &found)) ||
      found != &table) {
    efi::Handle handle = engine::Ctx().startup.image;
    efi::Ignore(platform::Boot().InstallProtocolInterface(&handle, &efi::kBoardSetupInterfaceGuid,
                                                          efi::InterfaceType::Native, &table));
  }
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kBoardSetupReady));
  return 0;
}

}  // namespace boot
