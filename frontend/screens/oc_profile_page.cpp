#include "frontend/screens/oc_profile_page.h"

#include <cstring>
#include <iterator>
#include <string>

#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/board_volumes.h"
#include "frontend/board/running_firmware.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/oc_profile_table.h"
#include "frontend/tree/item_payloads.h"
#include "gui/controls/owner_events.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

// The running firmware's identity in the page's header: the constants' ASCII characters as they stand.
template <size_t N>
std::u16string IdentityText(const char (&text)[N]) {
  return {std::begin(text), std::end(text) - 1};
}
constexpr size_t kDriveNameChars = 100;
constexpr char16_t kUpOneLevel[] = u"..";
constexpr uint32_t kControlMask = efi::shift_state::kRightControl | efi::shift_state::kLeftControl;

std::u16string Own(StringId id) { return OwnText(uint16_t(id)); }

// The header lines that the page computes, each kept under one string of the program's package for the
// rest of the boot and written anew in every language whenever the page shows another text.
uint16_t g_model_line = 0, g_version_line = 0, g_date_line = 0, g_path_line = 0;

namespace table = oc_profile_table;

bool WithoutLogo() { return board::BoardSwitch(board::kTrimmedScreensSwitch) != 0; }

COcProfilePage* g_open_page = nullptr;

}  // namespace

COcProfilePage::COcProfilePage(const DialogContext& context, const board::ProfileCallback& callback)
    : CModalDialog(context, {table::OcProfileTableRows(WithoutLogo()).span(), table::OcProfileSets(),
                             &table::OcProfileItemType}),
      callback_(callback) {
  if (!tree()) return;
  table::CompleteOcProfileMenu(*tree());
  const struct {
    uint32_t row;
    uint16_t* id;
    std::u16string text;
  } lines[] = {
      {table::kModel, &g_model_line, Own(StringId::OcModel) + IdentityText(board::kRunningModel)},
      {table::kVersion, &g_version_line,
       Own(StringId::OcVersion) + IdentityText(board::kRunningVersionMajor) +
           IdentityText(board::kRunningVersionMinor)},
      {table::kDate, &g_date_line, Own(StringId::OcDate) + IdentityText(board::kRunningDate)},
  };
  for (const auto& line : lines)
    if (GuiItemNode* node = FindNodeById(tree(), line.row); node && node->record)
      node->record->static_payload()->string_id = KeepOwnString(*line.id, line.text);
}

COcProfilePage::~COcProfilePage() { CloseRoot(); }

void COcProfilePage::CloseRoot() {
  if (root_) efi::Ignore(root_->Close(root_));
  root_ = nullptr;
}

void COcProfilePage::ShowLines(uint32_t row) {
  GuiItemNode* node = tree() ? FindNodeById(tree(), row) : nullptr;
  if (!node) return;
  if (row == table::kPath) {
    if (node->record)
      node->record->static_payload()->string_id =
          KeepOwnString(g_path_line, Own(StringId::OcFilePath) + folder_.Path());
    node->Raise(RedrawLevel::ValueText);
  } else {
    // A list takes its new lines with its value range.
    node->Raise(RedrawLevel::All);
  }
  if (running_) Redraw();
}

void COcProfilePage::RunPage() {
  running_ = true;
  RunFocused(table::SetKeyOf(table::kFiles));
}

bool COcProfilePage::Open() {
  // The lists are filled before the page is first shown: its widgets are made now.
  CreateWidgets();
  if (!root()) return false;
  // The list names each drive by its volume's own name ("fs3:\"), as the path line does.
  drive_lines_.clear();
  const board::BoardVolumes& volumes = board::Volumes();
  for (size_t i = 0; volumes.open_usb_root && i < board::kMaxUsbDrives; i++) {
    char16_t name[kDriveNameChars] = {};
    efi::FileProtocol* drive = volumes.open_usb_root(i, name, kDriveNameChars);
    if (!drive) break;
    efi::Ignore(drive->Close(drive));
    drive_lines_.emplace_back(name);
  }
  if (drive_lines_.empty()) return false;
  ShowLines(table::kDrives);
  ChooseDrive(0);
  return root_ != nullptr;
}

void COcProfilePage::ChooseDrive(size_t index) {
  const board::BoardVolumes& volumes = board::Volumes();
  if (index >= drive_lines_.size() || !volumes.open_usb_root) return;
  char16_t name[kDriveNameChars] = {};
  efi::FileProtocol* root = volumes.open_usb_root(index, name, kDriveNameChars);
  if (!root) return;
  CloseRoot();
  root_ = root;
  drive_ = index;
  folder_.SetVolume(name);
  ListFolder();
}

efi::FileProtocol* COcProfilePage::OpenFolder() {
  if (!root_) return nullptr;
  if (folder_.at_root()) return root_;
  std::u16string relative = folder_.Relative();
  relative.pop_back();  // the folder's name without its closing backslash
  efi::FileProtocol* folder = nullptr;
  if (efi::IsError(
          root_->Open(root_, &folder, relative.c_str(), efi::file_mode::kRead | efi::file_mode::kWrite, 0)))
    return nullptr;
  return folder;
}

void COcProfilePage::CloseFolder(efi::FileProtocol* folder) {
  if (folder && folder != root_) efi::Ignore(folder->Close(folder));
}

void COcProfilePage::ListFolder() {
  efi::FileProtocol* folder = OpenFolder();
  std::vector<board::FolderEntry> entries;
  bool listed = board::ListProfileFolder(folder, &entries);
  CloseFolder(folder);
  // A folder that cannot be read leaves the list as it was.
  if (!listed) return;
  entries_ = std::move(entries);
  file_lines_.clear();
  for (const board::FolderEntry& e : entries_) file_lines_.push_back(board::FolderLine(e));
  ShowLines(table::kFiles);
  ShowLines(table::kPath);
  engine::DebugLog("Setup: O.C. profile lists %d entries of %s\n", int32_t(entries_.size()),
                   folder_.Path().c_str());
}

void COcProfilePage::ChooseEntry(size_t index) {
  // The entry is the one on the line chosen, from the listing on screen.
  if (index >= entries_.size()) return;
  board::FolderEntry entry = entries_[index];
  if (entry.folder) {
    if (entry.name == kUpOneLevel)
      folder_.Up();
    else if (!folder_.Enter(entry.name))
      return;
    ListFolder();
    return;
  }
  uint8_t answer = kBoxDeclined;
  efi::Ignore(
      GuiMessageBoxIds(uint16_t(StringId::OcTitle), uint16_t(StringId::OcLoadQuestion), kBoxYesNo, &answer));
  if (answer == kBoxConfirmed) LoadFile(entry);
}

void COcProfilePage::LoadFile(const board::FolderEntry& entry) {
  std::u16string relative = folder_.Relative() + entry.name;
  efi::FileProtocol* file = nullptr;
  if (!root_ || efi::IsError(root_->Open(root_, &file, relative.c_str(), efi::file_mode::kRead, 0)))
    file = nullptr;
  board::ProfileLoadResult result = board::LoadProfile(file, callback_);
  if (file) efi::Ignore(file->Close(file));
  engine::DebugLog("Setup: O.C. profile load of %s: %d\n", entry.name.c_str(), int32_t(result));
  switch (result) {
    case board::ProfileLoadResult::kLoaded:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcLoaded));
    case board::ProfileLoadResult::kUnreadable:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcReadFailed));
    case board::ProfileLoadResult::kDamaged:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcDamaged));
    case board::ProfileLoadResult::kOtherPlatform:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcOtherPlatform));
    case board::ProfileLoadResult::kOtherCpuFamily:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcOtherCpuFamily));
    case board::ProfileLoadResult::kRefused:
      return Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcLoadFailed));
  }
}

void COcProfilePage::SaveProfileAs(const char16_t* typed) {
  efi::FileProtocol* folder = OpenFolder();
  char16_t name[board::kProfileNameChars + 8] = {};
  board::ProfileSaveResult result =
      folder ? board::SaveProfile(folder, folder_.Path().size(), typed, callback_, name)
             : board::ProfileSaveResult::kCreateFailed;  // a folder that cannot be written to takes no file
  CloseFolder(folder);
  engine::DebugLog("Setup: O.C. profile save of %s: %d\n", name, int32_t(result));
  ReportSave(result, folder_.Path() + name);
}

void COcProfilePage::ReportSave(board::ProfileSaveResult result, const std::u16string& path) {
  switch (result) {
    case board::ProfileSaveResult::kSaved:
      MessageText(uint16_t(StringId::OcSaved), path);
      break;
    case board::ProfileSaveResult::kNameRefused:
      Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcNameRefused));
      break;
    case board::ProfileSaveResult::kCreateFailed:
      // Nothing can be written to this drive: say why and leave the page.
      efi::Ignore(GuiMessageBoxTexts(Own(StringId::OcShortTitle).c_str(),
                                     Own(StringId::NtfsNotSupported).c_str(), kBoxOk, nullptr));
      End();
      return;
    case board::ProfileSaveResult::kExportFailed:
    case board::ProfileSaveResult::kWriteFailed:
      Message(uint16_t(StringId::OcTitle), uint16_t(StringId::OcSaveFailed));
      break;
  }
  ListFolder();
}

void COcProfilePage::SaveSettingsAs(const char16_t* typed) {
  efi::Time now{};
  if (efi::IsError(platform::Runtime().GetTime(&now, nullptr))) now = {};
  board::SettingsText text(now);
  // Without a question to list there is nothing to write.
  if (!board::BuildChangedSettingsText(&text)) return ListFolder();
  efi::FileProtocol* folder = OpenFolder();
  board::ProfileSaveResult result = !folder ? board::ProfileSaveResult::kCreateFailed
                                    : text.ok()
                                        ? board::SaveSettingsText(folder, folder_.Path().size(), typed, text)
                                        : board::ProfileSaveResult::kWriteFailed;
  CloseFolder(folder);
  engine::DebugLog("Setup: O.C. settings text save: %d, %d lines\n", int32_t(result),
                   int32_t(text.line_count()));
  ReportSave(result, folder_.Path() + typed + board::kSettingsSuffix);
}

void COcProfilePage::Message(uint16_t title, uint16_t text) {
  efi::Ignore(GuiMessageBoxIds(title, text, kBoxOk, nullptr));
}

void COcProfilePage::MessageText(uint16_t title, const std::u16string& text) {
  std::u16string shown = text.substr(0, kDriveNameChars);
  char16_t line[2 * kDriveNameChars] = {};
  engine::FormatWideSized(line, sizeof line / sizeof line[0], Own(StringId::OcSavedAs).c_str(),
                          shown.c_str());
  efi::Ignore(GuiMessageBoxIdText(title, line, kBoxOk, nullptr));
}

void COcProfilePage::AskAndSave(bool settings) {
  char16_t typed[board::kProfileNameChars + 1] = {};
  StringId prompt = settings ? StringId::OcSettingsPrompt : StringId::OcSavePrompt;
  efi::Ignore(ShowEditBoxDialog(nullptr, uint16_t(StringId::OcTitle), uint16_t(prompt), typed,
                                board::kProfileNameChars));
  if (!typed[0]) return ListFolder();
  if (settings)
    SaveSettingsAs(typed);
  else
    SaveProfileAs(typed);
}

void COcProfilePage::ConfirmLeave() {
  uint8_t answer = kBoxDeclined;
  efi::Ignore(
      GuiMessageBoxIds(uint16_t(StringId::OcExitQuestion), uint16_t(StringId::OcEmpty), kBoxYesNo, &answer));
  if (answer == kBoxConfirmed) End();
}

void COcProfilePage::OnEscape() {
  // A list hears Esc itself and asks once; Esc elsewhere on the page asks here.
  gui::CWidget* focused = gui().focus().current();
  for (uint32_t row : {table::kDrives, table::kFiles})
    if (GuiItemNode* list = FindNodeById(tree(), row);
        list && list->control() && focused == list->control()->widget())
      return;
  ConfirmLeave();
}

void COcProfilePage::OnListRequest(GuiItemRecord& list, Control list_id, int32_t request) {
  constexpr int32_t kFill = -1, kLeft = -2;
  if (request == kFill) {
    if (auto* payload = PayloadOf<TextListPayload>(list))
      payload->texts = list_id == Control::kDrives ? drive_lines_ : file_lines_;
    return;
  }
  if (request == kLeft) return ConfirmLeave();
  if (request < 0) return;
  if (list_id == Control::kDrives)
    ChooseDrive(size_t(request));
  else
    ChooseEntry(size_t(request));
}

void COcProfilePage::OnAction(gui::ActionCode action) {
  if (!IsTop() || ended()) return;
  const gui::KeyRecord& key = gui().application().LastKey();
  if (action == gui::action::kNone && key.scan_code == efi::scan::kF2) {
    AskAndSave((key.shift_state & kControlMask) != 0);
    return;
  }
  CModalDialog::OnAction(action);
}

efi::Status ShowOcProfileScreen(void* callback) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui || !callback || g_open_page) return EFI_NOT_READY;
  board::ProfileCallback profile{reinterpret_cast<board::ProfileCallback::Pointer>(callback)};
  COcProfilePage page(context, profile);
  if (!page.Open()) {
    efi::Ignore(
        GuiMessageBoxIds(uint16_t(StringId::OcCannotLaunch), uint16_t(StringId::OcNoDrive), kBoxOk, nullptr));
    return EFI_NOT_FOUND;
  }
  g_open_page = &page;
  engine::DebugLog("Setup: O.C. profile page shown\n");
  page.RunPage();
  g_open_page = nullptr;
  engine::DebugLog("Setup: O.C. profile page left\n");
  return EFI_SUCCESS;
}

}  // namespace frontend
