#include "update/screens/flash_page.h"

#include <string_view>

#include "frontend/screens/dialogs.h"
#include "frontend/static_widget.h"
#include "update/bios_flash.h"
#include "update/net/net_log.h"
#include "update/update_texts.h"

namespace update {
namespace {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF101418, kBand = 0xFF1A2229, kBox = 0xFF171D23,
                          kListBox = 0xFF0C1014, kText = 0xFFFFFFFF, kAccent = 0xFF1CECFE,
                          kSeparator = 0xFF777777, kFocused = 0xFF1CECFE, kFocusedText = 0xFF000000,
                          kIdleFocus = 0xFF2A3A44, kButton = 0xFF2B2C2D, kBarBox = 0xFFFFFFFF,
                          kBar = 0xFF1CECFE;
}

// Design units of the 1024 x 768 page.
namespace place {
inline constexpr int32_t kTitleX = 47, kTitleY = 62, kFlashX = 47, kFlashY = 102, kRunningY = 135,
                         kRunningModelX = 105, kRunningVersionX = 400, kRunningDateX = 818, kPathX = 47,
                         kPathY = 175, kDriveCaptionX = 80, kFolderCaptionX = 315, kListCaptionY = 206,
                         kLeftColumnX = 90, kInternetY = 230, kSeparatorY = 260, kStorageY = 265,
                         kDriveListY = 290, kDriveListWidth = 210, kDriveListHeight = 180, kFolderListX = 315,
                         kFolderListY = 230, kFolderListWidth = 660, kFolderListHeight = 240, kFileBoxX = 42,
                         kFileBoxY = 487, kFileBoxWidth = 940, kFileBoxHeight = 83, kFileCaptionX = 43,
                         kFileCaptionY = 8, kFileLineY = 38, kFileModelX = 63, kFileVersionX = 358,
                         kFileDateX = 728, kHelpBoxX = 40, kHelpBoxY = 585, kHelpBoxWidth = 940,
                         kHelpBoxHeight = 105, kHelpCaptionX = 35, kHelpCaptionY = 6, kHelpTextY = 34,
                         kProgressCaptionX = 100, kProgressCaptionY = 604, kProgressX = 100, kProgressY = 640,
                         kProgressWidth = 770, kProgressHeight = 20, kExitX = 885, kExitY = 714,
                         kExitWidth = 120, kExitHeight = 35, kLineHeight = 24, kWideText = 600,
                         kNarrowText = 200, kSeparatorHeight = 1, kInternetWidth = 210, kInternetHeight = 24,
                         kBarInset = 2;
inline constexpr int32_t kBandHeight = 54, kBandTextX = 19, kBandFontSize = 24;
inline constexpr int32_t kFontSize = 14, kTitleFontSize = 16, kHelpFontSize = 15, kButtonFontSize = 16,
                         kListRowHeight = 22, kListInset = 6;
}  // namespace place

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

}  // namespace

CFlashPage::CFlashPage(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, FlashFolder& folder,
                       FlashPageOptions options, const UpdateDialogServices& dialogs)
    : gui_(gui), geometry_(geometry), folder_(folder), options_(options), dialogs_(dialogs) {
  using namespace place;
  gui::CWidget* root =
      AddPanel(gui_.ContentLayer(), 0, 0, frontend::kDesignWidth, frontend::kDesignHeight, colour::kBackdrop);
  root_ = root;
  // The board's top picture: the utility's name in a band across the top.
  if (!options_.top_picture_hidden) {
    gui::CWidget* band = AddPanel(root, 0, 0, frontend::kDesignWidth, kBandHeight, colour::kBand);
    AddLabel(band, kBandTextX, 0, kWideText, kBandHeight, kBandFontSize, colour::kAccent,
             UpdateText(StringId::FlashBandText));
  }
  AddLabel(root, kTitleX, kTitleY, kWideText, kLineHeight + 6, kTitleFontSize, colour::kAccent,
           UpdateText(StringId::FlashUtilityTitle));
  AddLabel(root, kFlashX, kFlashY, kNarrowText, kLineHeight, kFontSize, colour::kText,
           UpdateText(StringId::FlashCaption));
  path_ = AddLabel(root, kPathX, kPathY, kWideText + 300, kLineHeight, kFontSize, colour::kText, {});
  AddLabel(root, kDriveCaptionX, kListCaptionY, kNarrowText, kLineHeight, kFontSize, colour::kText,
           UpdateText(StringId::DriveCaption));
  AddLabel(root, kFolderCaptionX, kListCaptionY, kNarrowText, kLineHeight, kFontSize, colour::kText,
           UpdateText(StringId::FolderCaption));
  if (options_.internet_update) {
    gui::CWidget* button =
        AddPanel(root, kLeftColumnX, kInternetY, kInternetWidth, kInternetHeight, colour::kButton);
    internet_button_ = button;
    internet_caption_ = AddLabel(button, 0, 0, kInternetWidth, kInternetHeight, kFontSize, colour::kText,
                                 UpdateText(StringId::InternetOffline));
    internet_caption_->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    AddPanel(root, kLeftColumnX, kSeparatorY, kInternetWidth, kSeparatorHeight, colour::kSeparator);
  }
  AddLabel(root, kLeftColumnX, kStorageY, kInternetWidth, kLineHeight, kFontSize, colour::kText,
           UpdateText(StringId::StorageDevices));
  TextListStyle style{geometry_.Y(kListRowHeight),
                      geometry_.Y(kFontSize),
                      geometry_.X(kListInset),
                      colour::kListBox,
                      colour::kText,
                      colour::kFocused,
                      colour::kFocusedText,
                      colour::kIdleFocus};
  drives_ = std::make_unique<CTextList>(root, geometry_.X(kLeftColumnX), geometry_.Y(kDriveListY),
                                        geometry_.X(kDriveListWidth), geometry_.Y(kDriveListHeight), style);
  files_ = std::make_unique<CTextList>(root, geometry_.X(kFolderListX), geometry_.Y(kFolderListY),
                                       geometry_.X(kFolderListWidth), geometry_.Y(kFolderListHeight), style);

  gui::CWidget* file_box = AddPanel(root, kFileBoxX, kFileBoxY, kFileBoxWidth, kFileBoxHeight, colour::kBox);
  AddLabel(file_box, kFileCaptionX, kFileCaptionY, kNarrowText, kLineHeight, kFontSize, colour::kAccent,
           UpdateText(StringId::FileCaption));
  new_model_ = AddLabel(file_box, kFileModelX, kFileLineY, kNarrowText + 90, kLineHeight, kFontSize,
                        colour::kText, {});
  new_version_ = AddLabel(file_box, kFileVersionX, kFileLineY, kNarrowText + 90, kLineHeight, kFontSize,
                          colour::kText, {});
  new_date_ =
      AddLabel(file_box, kFileDateX, kFileLineY, kNarrowText, kLineHeight, kFontSize, colour::kText, {});

  gui::CWidget* help = AddPanel(root, kHelpBoxX, kHelpBoxY, kHelpBoxWidth, kHelpBoxHeight, colour::kBox);
  help_box_ = help;
  AddLabel(help, kHelpCaptionX, kHelpCaptionY, kNarrowText, kLineHeight, kHelpFontSize, colour::kAccent,
           UpdateText(StringId::FlashHelpCaption));
  AddLabel(help, kHelpCaptionX, kHelpTextY, kHelpBoxWidth - 2 * kHelpCaptionX, kLineHeight, kFontSize,
           colour::kText, UpdateText(StringId::FlashHelpKeys));
  progress_caption_ = AddLabel(root, kProgressCaptionX, kProgressCaptionY, kNarrowText * 2, kLineHeight,
                               kFontSize, colour::kText, {});
  gui::CWidget* bar =
      AddPanel(root, kProgressX, kProgressY, kProgressWidth, kProgressHeight, colour::kBarBox);
  progress_bar_ = bar;
  gui::CWidget* fill = new gui::CWidget(bar);
  fill->SetPosition(geometry_.X(kBarInset), geometry_.Y(kBarInset));
  fill->SetSize(0, geometry_.Y(kProgressHeight - 2 * kBarInset));
  fill->SetBackground(colour::kBar);
  progress_fill_ = fill;
  bar->SetVisible(false);
  progress_caption_->widget()->SetVisible(false);

  gui::CWidget* exit = AddPanel(root, kExitX, kExitY, kExitWidth, kExitHeight, colour::kButton);
  exit_button_ = exit;
  gui::CTextLabel* exit_text = AddLabel(exit, 0, 0, kExitWidth, kExitHeight, kButtonFontSize, colour::kText,
                                        UpdateText(StringId::FlashExit));
  exit_text->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);

  ShowRunningBiosInfo();
  FillDrives();
  ShowPath({});
  bool have_volumes = folder_.volumes.volume_count != 0;
  drives_->SetVisible(have_volumes);
  files_->SetVisible(have_volumes);
  SetFocus(Focus::Files);
  TakeInput();
}

CFlashPage::~CFlashPage() {
  GiveBackInput();
  if (root_) root_->RemoveFromParent();
}

gui::CTextLabel* CFlashPage::AddLabel(gui::CWidget* parent, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t font_size, uint32_t colour,
                                      std::u16string_view text) {
  return frontend::AddLabel(parent, geometry_, x, y, width, height, font_size, colour, text);
}

gui::CWidget* CFlashPage::AddPanel(gui::CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t colour) {
  auto* widget = new gui::CWidget(parent);
  widget->SetPosition(geometry_.X(x), geometry_.Y(y));
  widget->SetSize(geometry_.X(width), geometry_.Y(height));
  widget->SetBackground(colour);
  return widget;
}

void CFlashPage::ShowRunningBiosInfo() {
  using namespace place;
  ResidentFlash& resident = Resident();
  resident.Capture();
  if (!resident.protocol()) return;
  std::u16string model = UpdateText(StringId::ModelLabel) + u" " + Widen(resident.model());
  std::u16string version =
      UpdateText(StringId::VersionLabel) + u" " + Widen(kRunningVersionMajor) + Widen(kRunningVersionMinor);
  std::u16string date = UpdateText(StringId::DateLabel) + Widen(kRunningDate);
  AddLabel(root_.get(), kRunningModelX, kRunningY, kRunningVersionX - kRunningModelX - 10, kLineHeight,
           kFontSize, colour::kText, model);
  AddLabel(root_.get(), kRunningVersionX, kRunningY, kRunningDateX - kRunningVersionX - 10, kLineHeight,
           kFontSize, colour::kText, version);
  AddLabel(root_.get(), kRunningDateX, kRunningY, frontend::kDesignWidth - kRunningDateX - 10, kLineHeight,
           kFontSize, colour::kText, date);
}

void CFlashPage::FillDrives() {
  std::vector<std::u16string> lines;
  for (size_t i = 0; i < folder_.volumes.volume_count; i++)
    lines.emplace_back(folder_.volumes.names_with_size[i]);
  drives_->SetLines(std::move(lines));
}

void CFlashPage::ShowPath(std::u16string_view path) {
  std::u16string line = UpdateText(StringId::FilePathLabel);
  line += path.empty() ? std::u16string_view(folder_.path) : path;
  path_->SetText(line);
}

void CFlashPage::SetInternetCaption(std::u16string_view text) {
  if (!internet_caption_) return;
  internet_caption_->SetText(text);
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
    gui::CFocusManager& focus = gui_.focus();
    for (size_t i = 0; i < focus.size(); i++) covered_chain_.emplace_back(focus.At(i));
    covered_focus_ = focus.current();
    focus.Clear();
    chain_taken_ = true;
  }
  app.CancelPointerInput();
  app.AddKeyListener(this);
  app.AddPointerListener(this);
}

void CFlashPage::GiveBackInput() {
  gui::CGuiApplication& app = gui_.application();
  app.RemoveKeyListener(this);
  app.RemovePointerListener(this);
  if (chain_taken_) {
    gui::CFocusManager& focus = gui_.focus();
    focus.Clear();
    for (auto& widget : covered_chain_)
      if (widget)
        focus.Add(widget.get(), widget->enabled() ? gui::FocusState::Enabled : gui::FocusState::Disabled);
    if (covered_focus_) focus.SetFocus(covered_focus_.get());
    covered_chain_.clear();
    chain_taken_ = false;
  }
  if (covered_keys_) app.AddKeyListener(covered_keys_);
  if (covered_pointer_) app.AddPointerListener(covered_pointer_);
}

void CFlashPage::SetFocus(Focus focus) {
  if (focus == Focus::Drives && !drives_->count()) focus = Focus::Files;
  if (focus == Focus::Internet && !internet_button_) focus = Focus::Files;
  focus_ = focus;
  drives_->SetActive(focus == Focus::Drives);
  files_->SetActive(focus == Focus::Files);
  if (exit_button_) exit_button_->SetBackground(focus == Focus::Exit ? colour::kFocused : colour::kButton);
  if (internet_button_)
    internet_button_->SetBackground(focus == Focus::Internet ? colour::kFocused : colour::kButton);
}

void CFlashPage::PaintOnly() { gui_.application().RunPaintPass(); }

// A box of the front end runs its own loop: the page lets go of the keys meanwhile, so that a key meant for
// the box does not also reach the page.
void CFlashPage::MessageBox(const char16_t* title, const char16_t* text) {
  LogBox(title, text);
  gui::CGuiApplication& app = gui_.application();
  app.RemoveKeyListener(this);
  app.RemovePointerListener(this);
  efi::Ignore(dialogs_.message_box(title, text, frontend::kBoxOk, nullptr));
  app.AddKeyListener(this);
  app.AddPointerListener(this);
}

Answer CFlashPage::AskYesNo(const char16_t* title, const char16_t* text) {
  LogBox(title, text);
  gui::CGuiApplication& app = gui_.application();
  app.RemoveKeyListener(this);
  app.RemovePointerListener(this);
  uint8_t answer = frontend::kBoxDeclined;
  efi::Status status = dialogs_.message_box(title, text, frontend::kBoxYesNo, &answer);
  app.AddKeyListener(this);
  app.AddPointerListener(this);
  return !efi::IsError(status) && answer == frontend::kBoxConfirmed ? Answer::Yes : Answer::No;
}

void CFlashPage::ShowProgress() {
  net::Log("PimFlash: flashing\n");
  // The flash replaces the help box with the progress bar; the path line names the image being written.
  if (help_box_) help_box_->SetVisible(false);
  progress_caption_->SetText(UpdateText(StringId::Processing));
  progress_caption_->widget()->SetVisible(true);
  if (progress_bar_) {
    progress_bar_->SetVisible(true);
    progress_bar_->BringToFront();
  }
  if (progress_fill_) progress_fill_->SetWidth(0);
  if (!new_identity_.empty()) ShowPath(std::u16string(folder_.path) + new_identity_);
  PaintOnly();
}

void CFlashPage::SetProgress(uint32_t done, uint32_t total) {
  if (!progress_bar_ || !progress_fill_) return;
  int64_t inner = progress_bar_->width() - 2 * geometry_.X(place::kBarInset);
  int64_t percent = total ? std::min<int64_t>(kPercent, int64_t(done) * kPercent / total) : 0;
  int32_t width = int32_t(inner * percent / kPercent);
  if (width == progress_fill_->width()) return;
  progress_fill_->SetWidth(width);
  PaintOnly();
}

void CFlashPage::ShowNewBiosInfo(const char* model, const char* version_major, const char* version_minor,
                                 const char* date) {
  new_model_->SetText(UpdateText(StringId::ModelLabel) + Widen(model));
  new_version_->SetText(UpdateText(StringId::VersionLabel) + Widen(version_major) + Widen(version_minor));
  new_date_->SetText(UpdateText(StringId::DateLabel) + Widen(date));
  new_identity_ =
      Widen(model) + kCanonicalMiddle + Widen(version_major) + Widen(version_minor) + kCanonicalSuffix;
}

int CFlashPage::ChooseFile(std::span<const char16_t* const> entries) {
  net::Log("PimFlash: choosing in %llu entries\n", (unsigned long long)entries.size());
  std::vector<std::u16string> lines(entries.begin(), entries.end());
  size_t keep = files_->focused();
  bool same = lines.size() == files_->count();
  files_->SetLines(std::move(lines));
  if (same) files_->Focus(keep);
  bool have_volumes = folder_.volumes.volume_count != 0;
  if (have_volumes && drives_->count() != folder_.volumes.volume_count) FillDrives();
  drives_->SetVisible(have_volumes);
  files_->SetVisible(have_volumes);
  if (help_box_) help_box_->SetVisible(true);
  if (progress_bar_) progress_bar_->SetVisible(false);
  progress_caption_->widget()->SetVisible(false);
  new_identity_.clear();
  ShowPath({});
  SetFocus(focus_);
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
  focus_ = Focus::Files;
  Choose(kChooserRelist);
}

void CFlashPage::OnAction(gui::ActionCode action) {
  if (!choosing_) return;
  CTextList* list = focus_ == Focus::Drives ? drives_.get() : focus_ == Focus::Files ? files_.get() : nullptr;
  int64_t page = list ? int64_t(list->visible_rows()) : 1;
  switch (action) {
    case gui::action::kUp:
      if (list) list->Move(-1);
      break;
    case gui::action::kDown:
      if (list) list->Move(1);
      break;
    case gui::action::kPageUp:
      if (list) list->Move(-page);
      break;
    case gui::action::kPageDown:
      if (list) list->Move(page);
      break;
    case gui::action::kHome:
      if (list) list->FocusFirst();
      break;
    case gui::action::kEnd:
      if (list) list->FocusLast();
      break;
    case gui::action::kTab:
    case gui::action::kRight:
      SetFocus(focus_ == Focus::Internet ? Focus::Drives
               : focus_ == Focus::Drives ? Focus::Files
               : focus_ == Focus::Files  ? Focus::Exit
                                         : (internet_button_ ? Focus::Internet : Focus::Drives));
      break;
    case gui::action::kShiftTab:
    case gui::action::kLeft:
      SetFocus(focus_ == Focus::Exit                         ? Focus::Files
               : focus_ == Focus::Files                      ? Focus::Drives
               : focus_ == Focus::Drives && internet_button_ ? Focus::Internet
                                                             : Focus::Exit);
      break;
    case gui::action::kEnter:
      if (focus_ == Focus::Drives) return ActivateDrive(drives_->focused());
      if (focus_ == Focus::Files && files_->count()) return Choose(int(files_->focused()));
      if (focus_ == Focus::Exit) return Choose(kChooserLeft);
      if (focus_ == Focus::Internet && on_internet_) Choose(kChooserInternet);
      break;
    case gui::action::kEscape:
      Choose(kChooserLeft);
      break;
    default:
      break;
  }
}

void CFlashPage::OnLeftRelease(int32_t x, int32_t y) {
  if (!choosing_) return;
  size_t index = 0;
  if (drives_->RowAt(x, y, &index)) {
    if (focus_ == Focus::Drives && index == drives_->focused()) return ActivateDrive(index);
    drives_->Focus(index);
    return SetFocus(Focus::Drives);
  }
  if (files_->RowAt(x, y, &index)) {
    if (focus_ == Focus::Files && index == files_->focused()) return Choose(int(index));
    files_->Focus(index);
    return SetFocus(Focus::Files);
  }
  if (exit_button_ && exit_button_->PointInside(x, y)) return Choose(kChooserLeft);
  if (internet_button_ && internet_button_->PointInside(x, y) && on_internet_) {
    SetFocus(Focus::Internet);
    Choose(kChooserInternet);
  }
}

}  // namespace update
