#include "frontend/board/favorites.h"
#include "frontend/pages/form_page.h"
#include "frontend/pages/item_values.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/session.h"

namespace frontend {
namespace {

CBoardScreens* Screens() {
  CFrontEndSession* session = CurrentSession();
  return session ? session->board_screens() : nullptr;
}

}  // namespace

void FavoriteHotKey() {
  CFrontEndSession* session = CurrentSession();
  CAdvancedFrame* frame = session ? session->frame() : nullptr;
  pages::CFormPage* page = frame && frame->shown() ? frame->form_page() : nullptr;
  if (!page || page->row_count() == 0) return;
  const GuiItemNode* node = page->row_node(page->focused_row());
  const engine::SetupControlRecord* question = node ? pages::FindQuestion(node->record().key) : nullptr;
  if (question) board::AddMyFavorite(*question);
}

void PimModeHotKey() {
  if (CBoardScreens* screens = Screens()) screens->PimModeHotKey();
}

void VentraHotKey() {
  if (CBoardScreens* screens = Screens()) screens->VentraHotKey();
}

void BootMenuKey() {
  CBoardScreens* screens = Screens();
  BootMenuHotKey(screens && screens->one_page_view().shown());
}

void ScreenshotHotKey() {
  if (CBoardScreens* screens = Screens()) screens->ScreenshotHotKey();
}

}  // namespace frontend
