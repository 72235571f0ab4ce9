#include "update/screens/internet_update_screen.h"

#include "update/internet_update.h"
#include "update/screens/network_tables.h"
#include "update/screens/update_dialog.h"
#include "update/update_texts.h"

namespace update {
namespace {

constexpr uint16_t kFirstOctetMax = 223, kOctetMax = 255;
constexpr size_t kOctetsPerLine = 4;

// The front end's progress box for the download. When the download ends, the dialog that asked for it goes
// too: the image's boxes and the flash's progress bar belong to the flash page.
class CProgressBox final : public DownloadProgressSink {
 public:
  CProgressBox(const UpdateDialogServices& dialogs, CDialogTree& asking)
      : dialogs_(dialogs), asking_(asking) {}
  void Open() override { Call(kOpen, 0); }
  void Percent(uint64_t percent) override { Call(kUpdate, percent); }
  void Close() override {
    Call(kClose, 0);
    asking_.Hide();
  }

 private:
  static constexpr uint8_t kOpen = 1, kUpdate = 2, kClose = 3;
  void Call(uint8_t state, uint64_t percent) {
    efi::Ignore(dialogs_.progress_box(state, title_.c_str(), message_.c_str(), percent, &box_));
  }
  const UpdateDialogServices& dialogs_;
  CDialogTree& asking_;
  std::u16string title_ = UpdateText(StringId::DownloadProgressTitle);
  std::u16string message_ = UpdateText(StringId::DownloadProgressMessage);
  void* box_ = nullptr;
};

class InternetDialogs {
 public:
  explicit InternetDialogs(CFlashPage& page)
      : page_(page),
        net_(TheInternetUpdate()),
        tree_(page.gui(), page.geometry(), &BuildNetworkDialogTree, kPages) {}
  void Run();

 private:
  static constexpr uint32_t kPages[] = {network_row::kTypePage, network_row::kPppoePage,
                                        network_row::kFixedPage, network_row::kLatestPage,
                                        network_row::kResultPage};
  // The address pages: true when OK was pressed.
  ConnectionType ChooseConnection();
  bool AskLogin();
  bool AskAddresses();
  void Connected();
  void ShowResult(NetworkResult kind);
  void OfferLatest();

  CFlashPage& page_;
  InternetUpdate& net_;
  CDialogTree tree_;
  bool done_ = false;
};

// The method dialog is shown only while the board offers the internet update.
std::unique_ptr<frontend::GuiItemNode> BuildMethodTree(const frontend::ScreenGeometry& geometry,
                                                       void* context) {
  return BuildUpdateMethodTree({.internet_update = true}, geometry, context);
}

InternetSettings& Settings() {
  static InternetSettings settings;
  return settings;
}

void InternetDialogs::Run() {
  net_.ChooseServer();
  if (net_.connected()) Connected();
  while (!done_) {
    ConnectionType chosen = ChooseConnection();
    if (chosen == ConnectionType::None) return;
    if (chosen == ConnectionType::Pppoe && !AskLogin()) continue;
    if (chosen == ConnectionType::FixedIp && !AskAddresses()) continue;
    NetworkResult result;
    bool was_connected = net_.connected();
    if (efi::IsError(net_.Connect(chosen, Settings(), &result))) {
      if (was_connected) page_.SetInternetCaption(UpdateText(StringId::InternetOffline));
      ShowResult(result);
      continue;
    }
    Connected();
  }
}

// The connection-type page. A connection button arms on its first press and acts on the second, or on Next
// while armed; the page stays up between the presses.
ConnectionType InternetDialogs::ChooseConnection() {
  using namespace network_row;
  CUpdateDialog dialog(tree_, kTypePage, UpdateText(StringId::NetworkConnectionTitle),
                       {{FieldKind::Button, kDhcp},
                        {FieldKind::Button, kPppoe},
                        {FieldKind::Button, kFixedIp},
                        {FieldKind::Button, kTypeNext},
                        {FieldKind::Button, kTypeCancel}});
  constexpr int kNextButton = 3, kCancelButton = 4;
  ConnectionType armed = ConnectionType::None;
  for (;;) {
    int pressed = dialog.Run();
    if (pressed == CUpdateDialog::kDismissed || pressed == kCancelButton) return ConnectionType::None;
    ConnectionType chosen = pressed == kNextButton ? armed : ConnectionType(pressed + 1);
    if (chosen == ConnectionType::None) continue;
    if (pressed != kNextButton && armed != chosen) {
      armed = chosen;
      continue;
    }
    return chosen;
  }
}

bool InternetDialogs::AskLogin() {
  using namespace network_row;
  CUpdateDialog dialog(tree_, kPppoePage, UpdateText(StringId::PppoeTitle),
                       {{FieldKind::Text, kAccount},
                        {FieldKind::Secret, kPassword},
                        {FieldKind::Button, kPppoeBack},
                        {FieldKind::Button, kPppoeOk}});
  dialog.SetValue(0, Settings().account);
  constexpr int kOkButton = 3;
  if (dialog.Run() != kOkButton) return false;
  InternetSettings& s = Settings();
  auto store = [](const std::u16string& from, char16_t* to) {
    size_t i = 0;
    for (; i < from.size() && i + 1 < kLoginBufferChars; i++) to[i] = from[i];
    to[i] = 0;
  };
  store(dialog.value(0), s.account);
  store(dialog.value(1), s.password);
  return true;
}

bool InternetDialogs::AskAddresses() {
  using namespace network_row;
  std::vector<DialogField> fields;
  for (uint32_t i = 0; i < kFixedOctets; i++) {
    // The first octet of the address, the gateway and the DNS server names no broadcast or multicast net.
    uint16_t max = i % kOctetsPerLine == 0 && i / kOctetsPerLine != 1 ? kFirstOctetMax : kOctetMax;
    fields.push_back({FieldKind::Octet, OctetRow(i), max});
  }
  fields.push_back({FieldKind::Button, kFixedBack});
  fields.push_back({FieldKind::Button, kFixedOk});
  CUpdateDialog dialog(tree_, kFixedPage, UpdateText(StringId::FixedIpTitle), std::move(fields));
  InternetSettings& s = Settings();
  for (size_t i = 0; i < kFixedOctets; i++) {
    std::u16string text;
    for (char c : std::to_string(s.octets[i])) text.push_back(char16_t(c));
    dialog.SetValue(i, text);
  }
  constexpr int kOkButton = int(kFixedOctets) + 1;
  if (dialog.Run() != kOkButton) return false;
  for (size_t i = 0; i < kFixedOctets; i++) {
    uint16_t value = 0;
    for (char16_t c : dialog.value(i)) value = uint16_t(value * 10 + (c - u'0'));
    s.octets[i] = value;
  }
  return true;
}

void InternetDialogs::Connected() {
  NetworkResult result;
  bool newer = net_.FetchIndex(&result);
  if (newer || result == NetworkResult::UpToDate)
    page_.SetInternetCaption(UpdateText(StringId::InternetOnline));
  else
    page_.SetInternetCaption(UpdateText(StringId::InternetOffline));
  if (!newer) return ShowResult(result);
  OfferLatest();
}

void InternetDialogs::OfferLatest() {
  using namespace network_row;
  tree_.SetRowText(kLatestName, net_.latest_name());
  tree_.SetRowVisible(kDownloading, false);
  CUpdateDialog dialog(tree_, kLatestPage, UpdateText(StringId::NoteTitle),
                       {{FieldKind::Button, kLatestOk}, {FieldKind::Button, kLatestCancel}});
  if (dialog.Run() != 0) {
    done_ = true;
    return;
  }
  tree_.SetRowVisible(kDownloading, true);
  dialog.PaintOnly();
  CProgressBox progress(page_.dialogs(), tree_);
  NetworkResult result;
  bool ran = net_.DownloadAndFlash(page_, progress, &result);
  done_ = true;
  if (!ran) {
    page_.SetInternetCaption(UpdateText(StringId::InternetOffline));
    ShowResult(result);
  }
}

void InternetDialogs::ShowResult(NetworkResult kind) {
  using namespace network_row;
  NetworkResultTexts texts = ResultTexts(kind);
  std::u16string first = UpdateText(texts.first);
  tree_.SetRowText(kResultFirst, first);
  tree_.SetRowText(kResultSecond, UpdateText(texts.second));
  CUpdateDialog dialog(tree_, kResultPage, first, {{FieldKind::Button, kResultOk}});
  (void)dialog.Run();
  done_ = true;
}

}  // namespace

void StartInternetUpdate(CFlashPage& page) {
  if (!EnsureNetworkStack(page)) return;
  InternetDialogs(page).Run();
}

void OfferUpdateMethods(CFlashPage& page) {
  using namespace flash_row;
  enum Method { kNone, kStorage, kInternet };
  constexpr int kNextButton = 2;
  constexpr uint32_t kMethodPages[] = {kMethodBox};
  Method armed = kNone;
  for (;;) {
    Method chosen = kNone;
    {
      CDialogTree tree(page.gui(), page.geometry(), &BuildMethodTree, kMethodPages);
      CUpdateDialog dialog(tree, kMethodBox, UpdateText(StringId::UpdateMethodTitle),
                           {{FieldKind::Button, kStorageMethod},
                            {FieldKind::Button, kInternetMethod},
                            {FieldKind::Button, kMethodNext}});
      // Each method button arms on its first press and acts on the second, or on Next once armed.
      while (chosen == kNone) {
        int pressed = dialog.Run();
        if (pressed == CUpdateDialog::kDismissed) return;
        Method pick = pressed == kNextButton ? armed : Method(pressed + 1);
        if (pick == kNone) continue;
        if (pressed != kNextButton && armed != pick) {
          armed = pick;
          continue;
        }
        chosen = pick;
      }
    }
    if (chosen == kStorage) return page.FocusDrives();
    if (EnsureNetworkStack(page)) return InternetDialogs(page).Run();
    armed = kNone;
  }
}

}  // namespace update
