// Each hook lists its members in the order in which they run; the empty function and ReturnZero stand where
// a platform may add a member. A hook's fallback runs only in an image whose table leaves the hook out.
#include "driver/hook_table.h"

#include "boot/board/board_setup.h"
#include "boot/board/hook_members.h"
#include "boot/board/platform_members.h"
#include "boot/image/logo.h"
#include "boot/image/screen_hints.h"
#include "boot/options/bbs_menu.h"
#include "boot/options/boot_list.h"
#include "boot/options/delete_option.h"
#include "boot/options/device_names.h"
#include "boot/password/hdd_security.h"
#include "boot/password/password.h"
#include "boot/password/post_interaction.h"
#include "boot/post/hot_keys.h"
#include "boot/post/post_event.h"
#include "boot/post/setup_pages.h"
#include "engine/save/exit_commands.h"
#include "engine/start/drive_settings.h"
#include "textui/controls/board_text_overrides.h"
#include "textui/text_routines.h"
#include "textui/ui_object.h"

namespace driver {
namespace {

using engine::HookEmpty;
using engine::HookId;
using engine::HookMarker;
using engine::HookMember;
using engine::ReturnZero;

// The key map of the text screens (the dialogs, the text setup screen): the boot flow's table of action
// codes.
uint64_t MapKeyHook(void* record, uint64_t) {
  return record ? uint64_t(boot::MapKeyToAction(*static_cast<const efi::KeyCodeRecord*>(record))) : 0;
}

// The pointer map of the text screens: a text-mode pointer action's event kind.
uint64_t MapMouseHook(void* record, uint64_t) {
  return record
             ? uint64_t(boot::MapMouseToAction(static_cast<const textui::MouseAction*>(record)->event_kind))
             : 0;
}

constexpr engine::HookEntry kEntries[] = {
    HookMarker(HookId::PostScreen),
    HookMember(boot::ShowPostScreenHook),
    HookMember(boot::EraseHotKeyLineHook),
    HookMember(boot::ApplyPendingResetHook),
    HookMember(boot::DrawLargeScreenHintHook),
    HookMember(boot::SignalConInReadyHook),
    HookMember(boot::EraseLargeScreenHintHook),
    HookMarker(HookId::PostPassword),
    HookMember(boot::CheckUserPasswordHook),
    HookMember(boot::ArmHddSecurityNotifyHook),
    HookMarker(HookId::SetupEntry),
    HookMember(boot::CheckSetupEntryPasswordHook),
    HookMember(boot::LabelHddBootOptionsHook),
    HookMember(boot::BoardSetupEntryCheckHook),
    HookMarker(HookId::BeforeBoot),
    HookMember(HookEmpty),
    HookMarker(HookId::DriverEntry),
    HookMember(boot::InitPostMessageStateHook),
    HookMember(boot::InstallPostInteractionHook),
    HookMarker(HookId::PostFlowStart),
    HookMember(HookEmpty),
    HookMarker(HookId::KeyToAction),
    HookMember(MapKeyHook),
    HookMarker(HookId::PostKeyPoll),
    HookMember(boot::PollPostKeysHook),
    HookMember(boot::PollBoardKeyServiceHook),
    HookMarker(HookId::BeforeLegacyBoot),
    HookMember(HookEmpty),
    HookMember(boot::SelectLogoGopModeHook),
    HookMember(boot::ClearLegacyRegionHook),
    HookMarker(HookId::AfterLegacyBoot),
    HookMember(boot::ClearLastBootHook),
    HookMember(HookEmpty),
    HookMember(boot::RetryLegacyBootDevicesHook),
    HookMarker(HookId::BeforeUefiBoot),
    HookMember(boot::CancelPostEventHook),
    HookMember(boot::SelectLogoGopModeHook),
    HookMember(boot::CopyLegacyTablesHook),
    HookMember(boot::BoardBeforeUefiBootHook),
    HookMember(boot::LaunchOsBootManagerHook),
    HookMarker(HookId::AfterUefiBoot),
    HookMember(HookEmpty),
    HookMember(boot::BoardAfterUefiBootHook),
    HookMarker(HookId::AfterSave),
    HookMember(HookEmpty),
    HookMember(boot::CountSetupUpdatesHook),
    // The variables of the boot and driver options removed in the session go once the new orders are
    // stored; otherwise the next boot would find the options again and list them.
    HookMember(boot::DeleteRemovedOptionsHook),
    HookMarker(HookId::AfterDefaults),
    HookMember(HookEmpty),
    HookMember(boot::BuildSecureVarPresentHook),
    HookMember(boot::CopyTpmStateToSetupHook),
    HookMarker(HookId::PostFlowWait),
    HookMember(HookEmpty),
    HookMarker(HookId::Reserved16),
    HookMember(ReturnZero),
    HookMarker(HookId::Reserved17),
    HookMember(ReturnZero),
    HookMarker(HookId::Reserved18),
    HookMember(ReturnZero),
    HookMarker(HookId::Reserved19),
    HookMember(ReturnZero),
    HookMarker(HookId::EnteredTextConversion),
    HookMember(textui::ScramblePasswordMember),
    HookMarker(HookId::TextColors),
    HookMember(boot::GetColorSetHook),
    HookMarker(HookId::EditKey),
    HookMember(HookEmpty),
    HookMarker(HookId::AfterUserDefaults),
    HookMember(HookEmpty),
    HookMarker(HookId::DefaultBootOrders),
    HookMember(HookEmpty),
    HookMarker(HookId::AfterLoadPrevious),
    HookMember(HookEmpty),
    HookMember(boot::BuildSecureVarPresentHook),
    HookMarker(HookId::VariableWritten),
    HookMember(HookEmpty),
    HookMarker(HookId::BootMenu),
    HookMember(boot::ShowBbsPopupHook),
    HookMarker(HookId::BootPopup),
    HookMember(boot::MarkBootMenuCalledHook),
    HookMarker(HookId::DefaultsCommand),
    HookMember(engine::RunDefaultsCommandHook),
    HookMarker(HookId::BeforeSetupReset),
    HookMember(boot::ClearCmosFlag84Hook),
    HookMember(HookEmpty),
    HookMember(HookEmpty),
    HookMember(HookEmpty),
    HookMember(engine::DisableSataSettingsPreservationHook),
    HookMarker(HookId::MouseToAction),
    HookMember(MapMouseHook),
    HookMarker(HookId::BootByIndex),
    HookMember(HookEmpty),
    HookMarker(HookId::PostScreenEnd),
    HookMember(HookEmpty),
    HookMarker(HookId::SetupStart),
    // The board's main forms become top-level pages before the front end takes its tabs.
    HookMember(boot::AdjustSecureBootPagesHook),
    HookMember(textui::InstallBoardTextOverridesHook),
    HookMember(boot::CacheCpuVariableCopyHook),
    HookMember(boot::CacheCpuVariableCopySecondHook),
    HookMarker(HookId::TextPostScreen),
    HookMember(HookEmpty),
    HookMember(boot::SignalConInReadyHook),
    HookMarker(HookId::Reserved36),
    HookMember(HookEmpty),
    HookMarker(HookId::ExtraKeyPoll),
    HookMember(HookEmpty),
    HookMarker(HookId::SetupStartLate),
    HookMember(HookEmpty),
    HookMember(HookEmpty),
    HookMember(boot::PrepareCsmPolicyHook),
    HookMember(boot::InstallBoardSetupInterfaceHook),
    HookMarker(HookId::Reserved39),
    // The end of the lists, a placeholder, the end of the table.
    HookMarker(HookId::None),
    HookMember(HookEmpty),
    engine::HookTableEnd(),
};

engine::HookTableView MakeView() {
  engine::HookTableView view{kEntries, {}};
  for (HookId id : {HookId::BeforeBoot,        HookId::PostFlowStart,     HookId::BeforeLegacyBoot,
                    HookId::AfterLegacyBoot,   HookId::AfterUefiBoot,     HookId::AfterSave,
                    HookId::AfterDefaults,     HookId::PostFlowWait,      HookId::EditKey,
                    HookId::AfterUserDefaults, HookId::DefaultBootOrders, HookId::AfterLoadPrevious,
                    HookId::VariableWritten,   HookId::BeforeSetupReset,  HookId::BootByIndex,
                    HookId::PostScreenEnd,     HookId::TextPostScreen,    HookId::Reserved36,
                    HookId::ExtraKeyPoll,      HookId::SetupStartLate,    HookId::Reserved39})
    view.fallbacks[size_t(id)] = HookEmpty;
  view.fallbacks[size_t(HookId::PostScreen)] = boot::ShowPostScreenHook;
  view.fallbacks[size_t(HookId::DriverEntry)] = boot::InitPostMessageStateHook;
  view.fallbacks[size_t(HookId::TextColors)] = boot::GetColorSetHook;
  view.fallbacks[size_t(HookId::BootMenu)] = boot::ShowTextBbsMenuHook;
  view.fallbacks[size_t(HookId::SetupEntry)] = boot::CheckSetupEntryPasswordHook;
  view.fallbacks[size_t(HookId::KeyToAction)] = MapKeyHook;
  view.fallbacks[size_t(HookId::MouseToAction)] = MapMouseHook;
  view.fallbacks[size_t(HookId::PostPassword)] = boot::CheckPostPasswordHook;
  view.fallbacks[size_t(HookId::PostKeyPoll)] = boot::PollPostKeysHook;
  view.fallbacks[size_t(HookId::BeforeUefiBoot)] = boot::CancelPostEventHook;
  view.fallbacks[size_t(HookId::BootPopup)] = boot::BootMenuSelectionBootHook;
  view.fallbacks[size_t(HookId::EnteredTextConversion)] = textui::ScramblePasswordMember;
  view.fallbacks[size_t(HookId::DefaultsCommand)] = engine::RunDefaultsCommandHook;
  view.fallbacks[size_t(HookId::SetupStart)] = boot::AdjustSecureBootPagesHook;
  for (HookId id : {HookId::Reserved16, HookId::Reserved17, HookId::Reserved18, HookId::Reserved19})
    view.fallbacks[size_t(id)] = ReturnZero;
  return view;
}

}  // namespace

const engine::HookTableView& HookTable() {
  static const engine::HookTableView view = MakeView();
  return view;
}

}  // namespace driver
