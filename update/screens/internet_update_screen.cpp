#include "update/screens/internet_update_screen.h"

#include "update/internet_update.h"
#include "update/screens/update_dialog.h"
#include "update/update_texts.h"

namespace update {
namespace {

constexpr StringId kAddressCaptions[] = {StringId::IpAddressLabel, StringId::SubnetMaskLabel,
                                         StringId::GatewayLabel, StringId::DnsServerLabel};
constexpr uint32_t kNoteColour = 0xFFFFF100, kNameColour = 0xFFFFFFFF;

// Design units inside the dialog's 512 x 340 box.
namespace place {
inline constexpr int32_t kRowY = 128, kRowHeight = 84, kWideButton = 150, kMethodLeft = 60,
                         kMethodRight = 302, kTypeButton = 85, kBottomY = 300, kBottomHeight = 35,
                         kBottomWidth = 130, kBottomLeft = 240, kBottomRight = 380, kBoxX = 130,
                         kAccountY = 124, kPasswordY = 174, kBoxWidth = 200, kBoxHeight = 30, kOctetX = 300,
                         kOctetStep = 50, kOctetWidth = 40, kFirstOctetY = 110, kOctetLineStep = 40;
inline constexpr int32_t kTypeButtonX[] = {64, 213, 362};
}  // namespace place
constexpr uint16_t kFirstOctetMax = 223, kOctetMax = 255;
constexpr size_t kOctetsPerLine = 4;

// The front end's progress box for the download. When the download ends, the dialog that asked for it goes
// too: the image's boxes and the flash's progress bar belong to the flash page.
class CProgressBox final : public DownloadProgressSink {
 public:
  CProgressBox(const UpdateDialogServices& dialogs, CUpdateDialog& asking)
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
  CUpdateDialog& asking_;
  std::u16string title_ = UpdateText(StringId::DownloadProgressTitle);
  std::u16string message_ = UpdateText(StringId::DownloadProgressMessage);
  void* box_ = nullptr;
};

class InternetDialogs {
 public:
  explicit InternetDialogs(CFlashPage& page) : page_(page), net_(TheInternetUpdate()) {}
  void Run();

 private:
  CUpdateDialog Dialog(std::u16string_view title, std::u16string_view prompt, std::vector<DialogField> fields,
                       size_t focus = 0) {
    return CUpdateDialog(page_.gui(), page_.geometry(), title, prompt, std::move(fields), focus);
  }
  // The address pages: true when OK was pressed.
  ConnectionType ChooseConnection();
  bool AskLogin();
  bool AskAddresses();
  void Connected();
  void ShowResult(NetworkResult kind);
  void OfferLatest();

  CFlashPage& page_;
  InternetUpdate& net_;
  bool done_ = false;
};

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
  using namespace place;
  std::vector<DialogField> fields;
  for (size_t i = 0; i < 3; i++)
    fields.push_back({FieldKind::Button,
                      i == 0   ? UpdateText(StringId::ConnectionDhcp)
                      : i == 1 ? UpdateText(StringId::ConnectionPppoe)
                               : UpdateText(StringId::ConnectionFixedIp),
                      kTypeButtonX[i], kRowY, kTypeButton, kRowHeight});
  fields.push_back({FieldKind::Button, UpdateText(StringId::UpdateNext), kBottomLeft, kBottomY, kBottomWidth,
                    kBottomHeight});
  fields.push_back({FieldKind::Button, UpdateText(StringId::UpdateCancel), kBottomRight, kBottomY,
                    kBottomWidth, kBottomHeight});
  CUpdateDialog dialog = Dialog(UpdateText(StringId::NetworkConnectionTitle),
                                UpdateText(StringId::ConnectionTypePrompt), std::move(fields));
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
  using namespace place;
  CUpdateDialog dialog = Dialog(
      UpdateText(StringId::PppoeTitle), UpdateText(StringId::PppoePrompt),
      {{FieldKind::Text, UpdateText(StringId::AccountLabel), kBoxX, kAccountY, kBoxWidth, kBoxHeight},
       {FieldKind::Secret, UpdateText(StringId::PasswordLabel), kBoxX, kPasswordY, kBoxWidth, kBoxHeight},
       {FieldKind::Button, UpdateText(StringId::UpdateBack), kBottomLeft, kBottomY, kBottomWidth,
        kBottomHeight},
       {FieldKind::Button, UpdateText(StringId::UpdateOk), kBottomRight, kBottomY, kBottomWidth,
        kBottomHeight}});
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
  using namespace place;
  std::vector<DialogField> fields;
  for (size_t line = 0; line < 4; line++) {
    for (size_t i = 0; i < kOctetsPerLine; i++) {
      // The first octet of the address, the gateway and the DNS server names no broadcast or multicast net.
      uint16_t max = i == 0 && line != 1 ? kFirstOctetMax : kOctetMax;
      fields.push_back({FieldKind::Octet, i == 0 ? UpdateText(kAddressCaptions[line]) : u"",
                        kOctetX + int32_t(i) * kOctetStep, kFirstOctetY + int32_t(line) * kOctetLineStep,
                        kOctetWidth, kBoxHeight, max});
    }
  }
  fields.push_back({FieldKind::Button, UpdateText(StringId::UpdateBack), kBottomLeft, kBottomY, kBottomWidth,
                    kBottomHeight});
  fields.push_back({FieldKind::Button, UpdateText(StringId::UpdateOk), kBottomRight, kBottomY, kBottomWidth,
                    kBottomHeight});
  CUpdateDialog dialog =
      Dialog(UpdateText(StringId::FixedIpTitle), UpdateText(StringId::FixedIpPrompt), std::move(fields));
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
  using namespace place;
  CUpdateDialog dialog = Dialog(UpdateText(StringId::NoteTitle), UpdateText(StringId::LatestBiosFile),
                                {{FieldKind::Button, UpdateText(StringId::UpdateOk), kBottomLeft, kBottomY,
                                  kBottomWidth, kBottomHeight},
                                 {FieldKind::Button, UpdateText(StringId::UpdateCancel), kBottomRight,
                                  kBottomY, kBottomWidth, kBottomHeight}});
  std::u16string name = net_.latest_name();
  dialog.SetNote(name + u"\n" + UpdateText(StringId::DownloadQuestion), kNameColour);
  if (dialog.Run() != 0) {
    done_ = true;
    return;
  }
  dialog.SetNote(name + u"\n" + UpdateText(StringId::DownloadingWait), kNoteColour);
  dialog.PaintOnly();
  CProgressBox progress(page_.dialogs(), dialog);
  NetworkResult result;
  bool ran = net_.DownloadAndFlash(page_, progress, &result);
  done_ = true;
  if (!ran) {
    page_.SetInternetCaption(UpdateText(StringId::InternetOffline));
    ShowResult(result);
  }
}

void InternetDialogs::ShowResult(NetworkResult kind) {
  using namespace place;
  NetworkResultTexts texts = ResultTexts(kind);
  CUpdateDialog dialog = Dialog(UpdateText(texts.first), UpdateText(texts.second),
                                {{FieldKind::Button, UpdateText(StringId::UpdateOk), kBottomRight, kBottomY,
                                  kBottomWidth, kBottomHeight}});
  (void)dialog.Run();
  done_ = true;
}

}  // namespace

void StartInternetUpdate(CFlashPage& page) {
  if (!EnsureNetworkStack(page)) return;
  InternetDialogs(page).Run();
}

void OfferUpdateMethods(CFlashPage& page) {
  using namespace place;
  enum Method { kNone, kStorage, kInternet };
  constexpr int kNextButton = 2;
  Method armed = kNone;
  for (;;) {
    Method chosen = kNone;
    {
      CUpdateDialog dialog(page.gui(), page.geometry(), UpdateText(StringId::UpdateMethodTitle),
                           UpdateText(StringId::UpdateMethodPrompt),
                           {{FieldKind::Button, UpdateText(StringId::ViaStorageDevices), kMethodLeft, kRowY,
                             kWideButton, kRowHeight},
                            {FieldKind::Button, UpdateText(StringId::ViaInternet), kMethodRight, kRowY,
                             kWideButton, kRowHeight},
                            {FieldKind::Button, UpdateText(StringId::UpdateNext), kBottomRight, kBottomY,
                             kBottomWidth, kBottomHeight}});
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
