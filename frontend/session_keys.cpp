#include "frontend/screens/date_time_dialog.h"
#include "frontend/session.h"

namespace frontend {
namespace {

CBoardScreens* Screens() {
  CFrontEndSession* session = CurrentSession();
  return session ? session->board_screens() : nullptr;
}

}  // namespace

void BootMenuKey() {
  CBoardScreens* screens = Screens();
  BootMenuHotKey(screens && screens->one_page_view().shown());
}

}  // namespace frontend
