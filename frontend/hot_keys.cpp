#include "frontend/hot_keys.h"

#include "boot/post/hot_keys.h"
#include "frontend/screens/exit_actions.h"
#include "platform/uefi/simple_text.h"
#include "textui/screen/screen_app.h"

namespace frontend {
namespace {

HotKeyScreens screens;

template <HotKeyHandler HotKeyScreens::*member>
void Screen() {
  if (HotKeyHandler handler = screens.*member) handler();
}

MainPage ShownMainPage() { return screens.main_page ? screens.main_page() : MainPage::AdvancedFrame; }

template <void (*key)(MainPage)>
void OnMainPage() {
  key(ShownMainPage());
}

// While the text setup screen is shown, a key is its: `text` acts there (or says it is shown), and the
// graphical page's handler is left alone.
template <bool (*text)(), HotKeyHandler graphical>
void Key() {
  if (!text()) graphical();
}
using textui::TextScreenGeneralHelp, textui::TextScreenOptimizedDefaults, textui::TextScreenPreviousValues,
    textui::TextScreenSaveAndReset, textui::TextScreenShown;

// Esc is a back key: the page that has the focus takes it before it could reach this table (one page up,
// then the exit question), so its row never runs.
void NoAction() {}

constexpr uint64_t kTextModeToo = 1;
namespace scan = efi::scan;
constexpr HotKeyRow kRows[] = {
    {scan::kF3, 0, 0, &Key<TextScreenShown, &Screen<&HotKeyScreens::my_favorite>>, 0},
    {scan::kF7, 0, 0, &Key<TextScreenShown, &Screen<&HotKeyScreens::one_page_view>>, 0},
    {scan::kF8, 0, 0, &Key<TextScreenShown, &Screen<&HotKeyScreens::boot_menu>>, 0},
    {scan::kF12, 0, 0, &Key<TextScreenShown, &Screen<&HotKeyScreens::screenshot>>, 0},
    {scan::kF6, 0, 0, &Key<TextScreenShown, &Screen<&HotKeyScreens::fan_control>>, 0},
    {scan::kF10, 0, 0, &Key<TextScreenSaveAndReset, &OnMainPage<&SaveAndResetHotKey>>, 0},
    {scan::kF2, 0, 0, &Key<TextScreenPreviousValues, &OnMainPage<&LoadPreviousHotKey>>, kTextModeToo},
    {scan::kF5, 0, 0, &Key<TextScreenOptimizedDefaults, &OnMainPage<&LoadDefaultsHotKey>>, kTextModeToo},
    {scan::kF1, 0, 0, &Key<TextScreenGeneralHelp, &OnMainPage<&GeneralHelpHotKey>>, kTextModeToo},
    {scan::kEsc, 0, 0, &NoAction, 0},
    {scan::kF11, 0, 0, &NoAction, 0},
};

}  // namespace

void BindHotKeyScreens(const HotKeyScreens& bound) { screens = bound; }
const HotKeyScreens& BoundHotKeyScreens() { return screens; }

std::span<const HotKeyRow> SetupHotKeyTable() { return kRows; }

bool DispatchHotKey(const gui::KeyRecord& key) {
  for (const HotKeyRow& row : kRows)
    if (row.scan_code == key.scan_code && row.character == key.character &&
        boot::MatchShiftState(key.shift_state, row.shift_state))
      row.handler();
  return false;
}

}  // namespace frontend
