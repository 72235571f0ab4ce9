#include "update/screens/flash_page.h"

#include <string_view>

#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_payloads.h"
#include "gui/controls/display/progress_bar_container.h"
#include "platform/uefi/simple_text.h"
#include "update/bios_flash.h"
#include "update/net/net_log.h"
#include "update/update_texts.h"

namespace update {
namespace {

using namespace flash_row;

constexpr char16_t kCanonicalMiddle[] = u"-Vorn-";
constexpr char16_t kCanonicalSuffix[] = u".CAP";
constexpr size_t kLoggedBoxChars = 200;

// The box texts go to the debug log too ("\n" as "/"), so that a run can be followed without a screen.
void LogBox(const char16_t* title, const char16_t* text) {
  char line[kLoggedBoxChars + 1];
  size_t n = 0;
  auto put = [&](const char16_t* s) {
    for (; s && *s && n < kLoggedBoxChars; s++) line[n++] = *s == u'\n' ? '/' : *s < 0x80 ? char(*s) : '?';
  };
  put(title);
  if (n < kLoggedBoxChars) line[n++] = '|';
  put(text);
  line[n] = 0;
  net::Log("PimFlash: box %s\n", line);
}

std::u16string Widen(const char* text) {
  std::u16string out;
  while (text && *text) out.push_back(char16_t(uint8_t(*text++)));
  return out;
}

constexpr int64_t kPercent = 100;
// What a list's callback is told besides a chosen row: a key the list did not use (Esc).
constexpr int32_t kListKeyLeft = -2;

// The progress bar's value: the share done, out of 100.
std::vector<uint8_t> PercentBytes(uint32_t percent) {
  return {uint8_t(percent), uint8_t(percent >> 8), uint8_t(percent >> 16), uint8_t(percent >> 24)};
}

}  // namespace

CFlashPage::CFlashPage(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, FlashFolder& folder,
                       FlashPageOptions options, const UpdateDialogServices& dialogs)
    : gui_(gui), geometry_(geometry), folder_(folder), options_(options), dialogs_(dialogs) {
  // The page below lets go of its focus chain before the page's controls join it.
  TakeInput();
  // The page's controls report to the item event handler.
  host_ = frontend::DialogTreeHost({&gui_, geometry_});
  bool have_volumes = folder_.volumes.volume_count != 0;
  tree_ = BuildFlashPageTree(options_, have_volumes, geometry_, static_cast<IRowEvents*>(this));
  if (tree_) {
    frontend::ShowTree(host_, *tree_, gui_.ContentLayer());
    // The build left every node to be filled: that is done, every control joins the focus chain, and what
    // the page hides below stays hidden.
    host_.showing_new_page = true;
    Refresh();
    host_.showing_new_page = false;
  }
  SetRowVisible(kProgressBar, false);
  SetRowVisible(kProgressCaption, false);
  if (options_.internet_update) SetInternetCaption(UpdateText(StringId::InternetOffline));
  ShowRunningBiosInfo();
  FillDrives();
  ShowPath({});
  SetFocus(Focus::Files);
}

CFlashPage::~CFlashPage() {
  GiveBackInput();
  if (tree_) frontend::DetachTreeWidgets(*tree_);
}

frontend::GuiItemNode* CFlashPage::Node(uint32_t row) const {
  return tree_ ? frontend::FindNodeById(tree_.get(), row) : nullptr;
}

gui::CControlContainer* CFlashPage::Control(uint32_t row) const {
  frontend::GuiItemNode* node = Node(row);
  return node ? node->control() : nullptr;
}

gui::COptionListContainer* CFlashPage::List(Focus which) const {
  gui::CControlContainer* list = Control(which == Focus::Drives ? kDriveList : kFolderList);
  return static_cast<gui::COptionListContainer*>(list);
}

void CFlashPage::SetRowText(uint32_t row, std::u16string_view text) {
  if (tree_) SetRowString(host_, *tree_, row, text);
}

void CFlashPage::SetRowVisible(uint32_t row, bool visible) {
  if (gui::CControlContainer* control = Control(row)) control->widget()->SetVisible(visible);
}

void CFlashPage::SetListLines(Focus which, std::vector<std::u16string> lines) {
  std::vector<std::u16string>& kept = which == Focus::Drives ? drive_lines_ : file_lines_;
  kept = std::move(lines);
  frontend::GuiItemNode* node = Node(which == Focus::Drives ? kDriveList : kFolderList);
  auto* list = node ? frontend::PayloadOf<frontend::TextListPayload>(*node->record) : nullptr;
  if (!list) return;
  list->texts = kept;
  node->Raise(frontend::RedrawLevel::All);
  Refresh();
}

void CFlashPage::Refresh() {
  if (tree_) frontend::RefreshItemTree(host_, *tree_);
}

size_t CFlashPage::Highlighted(Focus which) const {
  gui::COptionListContainer* list = List(which);
  return list && list->highlighted() > 0 ? size_t(list->highlighted()) : 0;
}

void CFlashPage::ShowRunningBiosInfo() {
  ResidentFlash& resident = Resident();
  resident.Capture();
  if (!resident.protocol()) return;
  SetRowText(kRunningModel, UpdateText(StringId::ModelLabel) + u" " + Widen(resident.model()));
  SetRowText(kRunningVersion, UpdateText(StringId::VersionLabel) + u" " + Widen(kRunningVersionMajor) +
                                  Widen(kRunningVersionMinor));
  SetRowText(flash_row::kRunningDate, UpdateText(StringId::DateLabel) + Widen(update::kRunningDate));
}

void CFlashPage::FillDrives() {
  std::vector<std::u16string> lines;
  for (size_t i = 0; i < folder_.volumes.volume_count; i++)
    lines.emplace_back(folder_.volumes.names_with_size[i]);
  SetListLines(Focus::Drives, std::move(lines));
}

void CFlashPage::ShowPath(std::u16string_view path) {
  std::u16string line = UpdateText(StringId::FilePathLabel);
  line += path.empty() ? std::u16string_view(folder_.path) : path;
  SetRowText(kPath, line);
}

void CFlashPage::SetInternetCaption(std::u16string_view text) {
  if (!Node(kInternetButton)) return;
  SetRowText(kInternetButton, text);
  std::string narrow(text.begin(), text.end());
  net::Log("PimFlash: internet button \"%s\"\n", narrow.c_str());
}

void CFlashPage::SetInternetAction(void (*on_internet)(void*), void* context) {
  on_internet_ = on_internet;
  internet_context_ = context;
}

void CFlashPage::CoverListeners(gui::IKeyListener* keys, gui::IPointerListener* pointer) {
  covered_keys_ = keys;
  covered_pointer_ = pointer;
  TakeInput();
}

void CFlashPage::TakeInput() {
  gui::CGuiApplication& app = gui_.application();
  if (covered_keys_) app.RemoveKeyListener(covered_keys_);
  if (covered_pointer_) app.RemovePointerListener(covered_pointer_);
  if (!chain_taken_) {
    covered_chain_.Take(gui_.focus());
    chain_taken_ = true;
  }
  app.CancelPointerInput();
}

void CFlashPage::GiveBackInput() {
  gui::CGuiApplication& app = gui_.application();
  if (chain_taken_) {
    covered_chain_.GiveBack(gui_.focus());
    chain_taken_ = false;
  }
  if (covered_keys_) app.AddKeyListener(covered_keys_);
  if (covered_pointer_) app.AddPointerListener(covered_pointer_);
}

void CFlashPage::SetFocus(Focus focus) {
  if (focus == Focus::Drives && drive_lines_.empty()) focus = Focus::Files;
  if (focus == Focus::Internet && !Control(kInternetButton)) focus = Focus::Files;
  focus_ = focus;
  const uint32_t rows[] = {kDriveList, kFolderList, kExit, kInternetButton};
  gui::CControlContainer* control = Control(rows[size_t(focus)]);
  if (control && control->widget()->visible()) gui_.focus().SetFocus(control->widget());
}

CFlashPage::Focus CFlashPage::Focused() const {
  gui::CWidget* focused = gui_.focus().current();
  const std::pair<uint32_t, Focus> rows[] = {{kDriveList, Focus::Drives},
                                             {kFolderList, Focus::Files},
                                             {kExit, Focus::Exit},
                                             {kInternetButton, Focus::Internet}};
  for (auto [row, which] : rows) {
    gui::CControlContainer* control = Control(row);
    gui::CWidget* w = control ? control->widget() : nullptr;
    if (w && focused && (focused == w || focused->IsInside(w))) return which;
  }
  return focus_;
}

void CFlashPage::PaintOnly() { gui_.application().RunPaintPass(); }

// A box of the front end runs its own loop: the page lets go of the keys meanwhile, so that a key meant for
// the box does not also reach the page.
void CFlashPage::MessageBox(const char16_t* title, const char16_t* text) {
  LogBox(title, text);
  efi::Ignore(dialogs_.message_box(title, text, frontend::kBoxOk, nullptr));
}

Answer CFlashPage::AskYesNo(const char16_t* title, const char16_t* text) {
  LogBox(title, text);
  uint8_t answer = frontend::kBoxDeclined;
  efi::Status status = dialogs_.message_box(title, text, frontend::kBoxYesNo, &answer);
  return !efi::IsError(status) && answer == frontend::kBoxConfirmed ? Answer::Yes : Answer::No;
}

void CFlashPage::ShowProgress() {
  net::Log("PimFlash: flashing\n");
  // The flash replaces the help box with the progress bar; the path line names the image being written.
  SetRowVisible(kHelpBox, false);
  SetRowText(kProgressCaption, UpdateText(StringId::Processing));
  SetRowVisible(kProgressCaption, true);
  SetRowVisible(kProgressBar, true);
  if (gui::CControlContainer* bar = Control(kProgressBar)) {
    bar->widget()->BringToFront();
    static_cast<gui::CProgressBarContainer*>(bar)->SetProgress(PercentBytes(0), kPercent);
  }
  shown_percent_ = 0;
  if (!new_identity_.empty()) ShowPath(std::u16string(folder_.path) + new_identity_);
  PaintOnly();
}

void CFlashPage::SetProgress(uint32_t done, uint32_t total) {
  auto* bar = static_cast<gui::CProgressBarContainer*>(Control(kProgressBar));
  if (!bar) return;
  uint32_t percent = total ? uint32_t(std::min<int64_t>(kPercent, int64_t(done) * kPercent / total)) : 0;
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  bar->SetProgress(PercentBytes(percent), kPercent);
  PaintOnly();
}

void CFlashPage::ShowNewBiosInfo(const char* model, const char* version_major, const char* version_minor,
                                 const char* date) {
  SetRowText(kNewModel, UpdateText(StringId::ModelLabel) + Widen(model));
  SetRowText(kNewVersion, UpdateText(StringId::VersionLabel) + Widen(version_major) + Widen(version_minor));
  SetRowText(kNewDate, UpdateText(StringId::DateLabel) + Widen(date));
  new_identity_ =
      Widen(model) + kCanonicalMiddle + Widen(version_major) + Widen(version_minor) + kCanonicalSuffix;
}

int CFlashPage::ChooseFile(std::span<const char16_t* const> entries) {
  std::vector<std::u16string> lines(entries.begin(), entries.end());
  size_t keep = Highlighted(Focus::Files);
  bool same = lines.size() == file_lines_.size();
  SetListLines(Focus::Files, std::move(lines));
  if (same) FocusRow(Focus::Files, keep);
  if (folder_.volumes.volume_count != drive_lines_.size()) FillDrives();
  SetRowVisible(kHelpBox, true);
  SetRowVisible(kProgressBar, false);
  SetRowVisible(kProgressCaption, false);
  new_identity_.clear();
  ShowPath({});
  SetFocus(focus_);
  // The listing is on the screen when the log says so.
  PaintOnly();
  net::Log("PimFlash: choosing in %llu entries\n", (unsigned long long)entries.size());
  choosing_ = true;
  choice_ = kChooserLeft;
  gui_.application().RunModalLoop();
  choosing_ = false;
  if (choice_ != kChooserInternet) return choice_;
  on_internet_(internet_context_);
  return kChooserRelist;
}

void CFlashPage::Choose(int result) {
  if (!choosing_) return;
  // The page takes the keys again where they were.
  focus_ = Focused();
  choice_ = result;
  choosing_ = false;
  gui_.application().EndModal();
}

void CFlashPage::ActivateDrive(size_t index) {
  if (index >= folder_.volumes.volume_count) return;
  const char16_t* name = folder_.volumes.names[index];
  size_t i = 0;
  for (; name[i] && i + 1 < kFlashPathLength; i++) folder_.path[i] = name[i];
  folder_.path[i] = 0;
  (void)ListFlashFolder(folder_);
  Choose(kChooserRelist);
  focus_ = Focus::Files;
}

void CFlashPage::FocusRow(Focus which, size_t index) {
  gui::COptionListContainer* list = List(which);
  if (!list || index >= (which == Focus::Drives ? drive_lines_ : file_lines_).size()) return;
  // The list's value is the chosen row: the highlight follows it.
  int16_t row = int16_t(index);
  list->SetValueType(gui::ValueType::OneOfText);
  list->SetValue({uint8_t(row), uint8_t(row >> 8)});
  list->HighlightSelected();
}

// What the rows report, through their handlers: a press, a list's chosen row or the key it left, and the
// keys that no control took.
void CFlashPage::OnRowEvent(uint32_t row, const void* data) {
  int32_t index = data ? *static_cast<const int32_t*>(data) : 0;
  switch (row) {
    case kExit:
      return Choose(kChooserLeft);
    case kInternetButton:
      // A press reports no data; the pointer passing over the button does.
      if (!data && on_internet_) Choose(kChooserInternet);
      return;
    case kDriveList:
      if (index == kListKeyLeft) return Choose(kChooserLeft);
      if (index >= 0) ActivateDrive(size_t(index));
      return;
    case kFolderList:
      if (index == kListKeyLeft) return Choose(kChooserLeft);
      if (index >= 0 && size_t(index) < file_lines_.size()) Choose(index);
      return;
    case kPage:
      // Of the keys that reach the page itself, Esc leaves the utility.
      if (gui_.application().LastKey().scan_code == efi::scan::kEsc) Choose(kChooserLeft);
      return;
    default:
      return;
  }
}

}  // namespace update
