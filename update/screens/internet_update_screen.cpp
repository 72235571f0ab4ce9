#include "update/screens/internet_update_screen.h"

#include <utility>
#include "frontend/tree/item_model.h"
#include "gui/controls/entry/edit_box_container.h"
#include "update/internet_update.h"
#include "update/screens/network_tables.h"
#include "update/screens/update_dialog.h"
#include "update/update_texts.h"

namespace update {
namespace {

constexpr size_t kShownTextChars = 256;

// The front end's progress box for the download. When the download ends, the dialog that asked for it goes
// too: the image's boxes and the flash's progress bar belong to the flash page.
class CProgressBox final : public DownloadProgressSink {
 public:
  CProgressBox(const UpdateDialogServices& dialogs, CUpdatePopup& asking)
      : dialogs_(dialogs), asking_(asking) {}
  void Open() override { Call(kOpen, 0); }
  void Percent(uint64_t percent) override { Call(kUpdate, percent); }
  void Close() override {
    Call(kClose, 0);
    asking_.Hide();
    asking_.gui().application().RunPaintPass();
  }

 private:
  static constexpr uint8_t kOpen = 1, kUpdate = 2, kClose = 3;
  void Call(uint8_t state, uint64_t percent) {
    efi::Ignore(dialogs_.progress_box(state, title_.c_str(), message_.c_str(), percent, &box_));
  }
  const UpdateDialogServices& dialogs_;
  CUpdatePopup& asking_;
  std::u16string title_ = UpdateText(StringId::DownloadProgressTitle);
  std::u16string message_ = UpdateText(StringId::DownloadProgressMessage);
  void* box_ = nullptr;
};

// A connection button (or a method button) arms on its first press and acts on the second press of the same
// button, or on Next while armed; pressing another one arms that one instead.
struct ArmedChoice {
  uint32_t armed = 0;
  // The row that acts now, or 0 when the press only armed (or Next found nothing armed).
  uint32_t Press(uint32_t row, uint32_t next) {
    if (row == next) return std::exchange(armed, 0);
    if (armed == row) return std::exchange(armed, 0);
    armed = row;
    return 0;
  }
};

// The rows of a table, kept while the dialog built from them lives.
struct KeptTableRows {
  std::vector<frontend::LayoutRow> kept_rows;
};

frontend::DialogContext ContextOf(CFlashPage& page) { return {&page.gui(), page.geometry()}; }

// The update-method dialog: "via Storage Devices(s)" and "via Internet" act on their second press (a
// method button is pressed when it takes the focus), Next on what is armed.
class CMethodDialog final : private KeptTableRows, public CUpdatePopup {
 public:
  explicit CMethodDialog(CFlashPage& page)
      : KeptTableRows{UpdateMethodRows({.internet_update = true})},
        CUpdatePopup(ContextOf(page), UpdateMethodTable(kept_rows), &CompleteUpdateMethodTree, kPages) {}
  uint32_t Run(uint32_t focus_row) {
    return RunPage(flash_row::kMethodBox, UpdateText(StringId::UpdateMethodTitle), focus_row);
  }
  void Disarm() { choice_.armed = 0; }

 private:
  static constexpr uint32_t kPages[] = {flash_row::kMethodBox};
  void OnPressed(uint32_t row) override {
    if (uint32_t acting = choice_.Press(row, flash_row::kMethodNext)) Act(acting);
  }
  ArmedChoice choice_;
};

// The "Network Connection" dialog: five pages of one table, one shown at a time.
class CNetworkDialog final : public CUpdatePopup {
 public:
  explicit CNetworkDialog(CFlashPage& page)
      : CUpdatePopup(ContextOf(page), NetworkDialogTable(), &CompleteNetworkDialogTree, kPages) {
    frontend::DialogValues& values = frontend::CurrentDialogValues();
    values.network_text_max[0] = values.network_text_max[1] = uint16_t(kShownTextChars);
    // The password box commits what was typed on Enter, as the account box does.
    if (frontend::GuiItemNode* node = Node(network_row::kPassword))
      if (node->control())
        static_cast<gui::CEditBoxContainer*>(node->control())
            ->SetOwnerItemType(gui::CEditBoxContainer::kNetworkPasswordItem);
  }
  void ClearChoice() { choice_.armed = 0; }

 private:
  static constexpr uint32_t kPages[] = {network_row::kTypePage, network_row::kPppoePage,
                                        network_row::kFixedPage, network_row::kLatestPage,
                                        network_row::kResultPage};
  void OnPressed(uint32_t row) override {
    using namespace network_row;
    switch (row) {
      case kDhcp:
      case kPppoe:
      case kFixedIp:
      case kTypeNext:
        if (uint32_t acting = choice_.Press(row, kTypeNext)) Act(acting);
        return;
      case kPppoeOk:
        // OK commits what was typed into the boxes, so that it reaches the settings.
        Commit(kAccount);
        Commit(kPassword);
        return Act(row);
      case kFixedOk:
        for (uint32_t i = 0; i < kFixedOctets; i++) Commit(OctetRow(i));
        return Act(row);
      default:
        return Act(row);
    }
  }
  ArmedChoice choice_;
};

class InternetDialogs {
 public:
  explicit InternetDialogs(CFlashPage& page) : page_(page), net_(TheInternetUpdate()), dialog_(page) {}
  void Run();

 private:
  // The address pages: true when OK was pressed.
  ConnectionType ChooseConnection();
  bool AskLogin();
  bool AskAddresses();
  void Connected();
  void ShowResult(NetworkResult kind);
  void OfferLatest();

  CFlashPage& page_;
  InternetUpdate& net_;
  CNetworkDialog dialog_;
  bool done_ = false;
};

InternetSettings& Settings() {
  static InternetSettings settings;
  return settings;
}

// Clears a text's whole buffer, not only its characters, before the text is given up.
void Wipe(std::u16string& text) {
  volatile char16_t* chars = text.data();
  for (size_t i = 0; i < text.capacity(); i++) chars[i] = 0;
  text.clear();
}

void StoreText(const std::u16string& from, char16_t* to) {
  size_t i = 0;
  for (; i < from.size() && i + 1 < kLoginBufferChars; i++) to[i] = from[i];
  to[i] = 0;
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

// The connection-type page, its choice cleared each time it is shown.
ConnectionType InternetDialogs::ChooseConnection() {
  using namespace network_row;
  dialog_.ClearChoice();
  switch (dialog_.RunPage(kTypePage, UpdateText(StringId::NetworkConnectionTitle), kDhcp)) {
    case kDhcp:
      return ConnectionType::Dhcp;
    case kPppoe:
      return ConnectionType::Pppoe;
    case kFixedIp:
      return ConnectionType::FixedIp;
    default:
      return ConnectionType::None;
  }
}

bool InternetDialogs::AskLogin() {
  using namespace network_row;
  frontend::DialogValues& values = frontend::CurrentDialogValues();
  InternetSettings& s = Settings();
  values.network_text[0] = s.account;
  Wipe(values.network_text[1]);
  dialog_.ShowValues();
  bool ok = dialog_.RunPage(kPppoePage, UpdateText(StringId::PppoeTitle), kAccount) == kPppoeOk;
  if (ok) {
    StoreText(values.network_text[0], s.account);
    StoreText(values.network_text[1], s.password);
  }
  // The password stays in the settings alone.
  Wipe(values.network_text[1]);
  dialog_.ShowValues();
  return ok;
}

bool InternetDialogs::AskAddresses() {
  using namespace network_row;
  frontend::DialogValues& values = frontend::CurrentDialogValues();
  InternetSettings& s = Settings();
  for (size_t i = 0; i < kFixedOctets; i++) values.network_address[i] = s.octets[i];
  dialog_.ShowValues();
  if (dialog_.RunPage(kFixedPage, UpdateText(StringId::FixedIpTitle), OctetRow(0)) != kFixedOk) return false;
  for (size_t i = 0; i < kFixedOctets; i++) s.octets[i] = values.network_address[i];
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
  dialog_.SetRowText(kLatestName, net_.latest_name());
  dialog_.SetRowVisible(kDownloading, false);
  if (dialog_.RunPage(kLatestPage, UpdateText(StringId::NoteTitle), kLatestOk) != kLatestOk) {
    done_ = true;
    return;
  }
  dialog_.SetRowVisible(kDownloading, true);
  dialog_.ShowPageOnly(kLatestPage);
  CProgressBox progress(page_.dialogs(), dialog_);
  NetworkResult result;
  bool ran = net_.DownloadAndFlash(page_, progress, &result);
  dialog_.Hide();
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
  dialog_.SetRowText(kResultFirst, first);
  dialog_.SetRowText(kResultSecond, UpdateText(texts.second));
  (void)dialog_.RunPage(kResultPage, first, kResultOk);
  done_ = true;
}

}  // namespace

void StartInternetUpdate(CFlashPage& page) {
  if (!EnsureNetworkStack(page)) return;
  InternetDialogs(page).Run();
}

void OfferUpdateMethods(CFlashPage& page) {
  using namespace flash_row;
  CMethodDialog dialog(page);
  uint32_t focus = 0;
  for (;;) {
    uint32_t chosen = dialog.Run(focus);
    if (chosen == CUpdatePopup::kDismissed) return;
    if (chosen == kStorageMethod) return page.FocusDrives();
    if (EnsureNetworkStack(page)) return InternetDialogs(page).Run();
    // Declined: the dialog comes back with the internet button taking the focus, which arms it again.
    dialog.Disarm();
    focus = kInternetMethod;
  }
}

}  // namespace update
