/*
 * Lets toolkit tests feed input and check the result without real devices. The session hands its
 * in-memory display, hand-set clock and input queues to a context, builds the screen and then
 * drives the main loop one pass at a time. Queued keys become action codes in the mapper, and
 * probes append what reaches them to a log that tests compare. A test therefore queues input first
 * and runs passes afterwards; queuing alone delivers nothing.
 */
#include "tests/toolkit/fixture.h"

#include <cairo.h>

#include "platform/uefi/simple_text.h"

namespace gui::test {

void FakeDisplay::SavePng(const std::string& path) const {
  // The surface borrows the pixel vector instead of copying it, so it must be gone before the
  // vector can change size. RGB24 ignores the top byte of each pixel, so alpha doesn't show in the
  // picture.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels_.data())), CAIRO_FORMAT_RGB24,
      int(width_), int(height_), int(width_ * 4));
  cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);
}

ActionCode TestKeyMapper::Map(const KeyRecord& key) {
  // Any non-zero shift state gives no action, even for an arrow key.
  if (key.shift_state != 0) return action::kNone;
  switch (key.scan_code) {
    case efi::scan::kLeft:
      return action::kLeft;
    case efi::scan::kRight:
      return action::kRight;
    case efi::scan::kUp:
      return action::kUp;
    case efi::scan::kDown:
      return action::kDown;
    case efi::scan::kHome:
      return action::kHome;
    case efi::scan::kEnd:
      return action::kEnd;
    case efi::scan::kEsc:
      return action::kEscape;
    case efi::scan::kPageUp:
      return action::kPageUp;
    case efi::scan::kPageDown:
      return action::kPageDown;
    default:
      break;
  }
  // Characters count only when the scan code matched no row above.
  if (key.character == u'\r') return action::kEnter;
  if (key.character == u'\t') return action::kTab;
  return action::kNone;
}

ProbeContainer::ProbeContainer(CWidget* parent, uint32_t colour) : CContainer(parent), colour(colour) {
  widget()->SetAcceptsPointer(true);
  widget()->SetFocusCandidate(true);
  widget()->SetEnabled(true);
  widget()->SetNeedsRender(colour != 0);
}

void ProbeContainer::Draw(cairo_t* canvas) {
  // The colour is 0xAARRGGBB with straight alpha: 0x80FF0000 paints full red at 128/255 opacity.
  cairo_set_source_rgba(canvas, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                        (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
  cairo_paint(canvas);
}

void ProbeContainer::OnClick(const PointerArgs& at) {
  // Logged before the handler runs, because a handler may remove this very widget.
  Log("click", at);
  if (on_click) on_click();
}

// Returns true only for actions listed in handled_actions; false lets the key climb to the parent.
bool ProbeContainer::OnKey(ActionCode action) {
  events.push_back("key " + std::to_string(action));
  if (on_key) on_key();
  for (ActionCode a : handled_actions)
    if (a == action) return true;
  return false;
}

Session::Session() {
  context = new CGuiContext(display, clock);
  app().SetKeySource(&keys);
  app().SetKeyMapper(&mapper);
  app().SetPointerProvider(&pointer);
  context->BuildScreen();
  // The first pass paints the new screen; clearing the log afterwards leaves tests with only the
  // blits they cause.
  Passes(1);
  display.blits.clear();
}

// Lets go of the context while the display, clock and input sources it was given still exist.
Session::~Session() { context.Reset(); }

ProbeContainer* Session::Probe(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, CWidget* parent) {
  auto* probe = new ProbeContainer(parent ? parent : content(), colour);
  probe->widget()->SetPosition(x, y);
  probe->widget()->SetSize(w, h);
  return probe;
}

void Session::Passes(int n) {
  for (int i = 0; i < n; i++) app().RunPass(LoopKind::Main);
}

void Session::Settle() {
  // The cap of 100 passes ends the loop even if a queue is never drained.
  for (int i = 0; i < 100 && !(keys.queue.empty() && pointer.queue.empty()); i++) Passes(1);
  // Input read late in a pass shows its effect on the display only in a later one.
  Passes(2);
}

std::vector<uint8_t> Png(int width, int height, uint32_t argb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> out;
  // Cairo hands over the file in pieces, so the callback appends each one to the vector passed as
  // closure.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::vector<uint8_t>*>(closure)->insert(
            static_cast<std::vector<uint8_t>*>(closure)->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

}  // namespace gui::test
