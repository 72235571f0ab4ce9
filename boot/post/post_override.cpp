#include "boot/post/post_override.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "engine/context.h"
#include "engine/hii/strings.h"
#include "platform/system.h"

namespace boot {
namespace {

// The data ids of the hand-over, in the order the module gets them.
enum class HandOverId : uint64_t {
  OwnPackage = 0,
  Languages = 3,
  GraphicsOutput = 4,
  PostStatus = 5,
  QuietBootActive = 6,
  ReservedWord = 7,
  DisabledBootNumber = 8,
  DisabledDriverNumber = 9,
  BgrtTable = 12,
  BgrtTableKey = 13,
};
constexpr uint64_t kHandOverMode = 1;

struct OverrideState {
  efi::PostOverrideInterface* table = nullptr;
  efi::GraphicsOutput* gop = nullptr;
  // A word that the module may read; this system keeps it at 0.
  uint64_t reserved_word = 0;
  // The language list as the module sees it: the records and their count, refreshed at each look.
  engine::LanguageRecord* language_records = nullptr;
  uint64_t language_count = 0;
};
OverrideState state;

efi::Status HandOver(efi::PostOverrideInterface* o, HandOverId id, void* a, void* b) {
  return o->HandOverData(uint64_t(id), kHandOverMode, a, b);
}

}  // namespace

void RememberGraphicsOutput(efi::GraphicsOutput* gop) { state.gop = gop; }

void ForgetPostOverride() { state.table = nullptr; }

efi::PostOverrideInterface* LocatePostOverride() {
  if (!state.table) {
    void* found = nullptr;
    if (efi::IsError(platform::Boot().LocateProtocol(&efi::kPostOverrideGuid, nullptr, &found)) || !found) {
      state.table = nullptr;
      return nullptr;
    }
    state.table = static_cast<efi::PostOverrideInterface*>(found);
  }
  efi::PostOverrideInterface* o = state.table;
  engine::Context& ctx = engine::Ctx();
  BootContext& c = BootCtx();
  state.language_records = engine::Languages().records;
  state.language_count = engine::Languages().count;
  if (o->HandOverData) {
    efi::Ignore(HandOver(o, HandOverId::OwnPackage, ctx.startup.own_hii, nullptr));
    efi::Ignore(HandOver(o, HandOverId::Languages, state.language_records, &state.language_count));
    efi::Ignore(HandOver(o, HandOverId::GraphicsOutput, &state.gop, nullptr));
    efi::Ignore(HandOver(o, HandOverId::PostStatus, nullptr, &ctx.startup.post_status));
    efi::Ignore(HandOver(o, HandOverId::QuietBootActive, nullptr, &c.quiet_boot_active));
    efi::Ignore(HandOver(o, HandOverId::ReservedWord, nullptr, &state.reserved_word));
    efi::Ignore(HandOver(o, HandOverId::DisabledBootNumber, nullptr, &c.disabled_boot_number));
    efi::Ignore(HandOver(o, HandOverId::DisabledDriverNumber, nullptr, &c.disabled_driver_number));
    efi::Ignore(HandOver(o, HandOverId::BgrtTable, nullptr, BgrtTableHome()));
  }
  efi::Status last =
      o->HandOverData ? HandOver(o, HandOverId::BgrtTableKey, nullptr, BgrtKeyHome()) : EFI_UNSUPPORTED;
  // The module is handed the image once it holds every piece of data.
  if (o->HandOver) o->HandOver(ctx.startup.image, ctx.startup.table);
  // The last hand-over's answer decides: a module that refuses it is treated as absent for this call.
  return efi::IsError(last) ? nullptr : o;
}

}  // namespace boot
