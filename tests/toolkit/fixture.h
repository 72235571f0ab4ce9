// A headless session for toolkit tests: a frame buffer that logs its blits, a clock moved by hand, scripted
// keys and pointer states.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/display.h"

namespace gui::test {

class FakeDisplay : public IDisplay {
 public:
  FakeDisplay(uint32_t width, uint32_t height)
      : width_(width), height_(height), pixels_(size_t(width) * height) {}
  uint32_t width() const override { return width_; }
  uint32_t height() const override { return height_; }
  void Blit(const uint32_t* pixels, uint32_t stride, const Rect& area) override {
    blits.push_back(area);
    for (int32_t y = area.top; y < area.bottom; y++)
      for (int32_t x = area.left; x < area.right; x++)
        pixels_[size_t(y) * width_ + size_t(x)] = pixels[size_t(y) * stride + size_t(x)];
  }
  bool ReadBack(uint32_t* pixels) override {
    std::copy(pixels_.begin(), pixels_.end(), pixels);
    return true;
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[size_t(y) * width_ + size_t(x)]; }
  // The whole frame buffer, row after row.
  std::vector<uint32_t>& frame() { return pixels_; }
  // A mode change: a black frame buffer of the new size.
  void SetMode(uint32_t width, uint32_t height) {
    width_ = width, height_ = height;
    pixels_.assign(size_t(width) * height, 0);
  }
  // Writes the frame buffer as a PNG (for looking at it).
  void SavePng(const std::string& path) const;
  uint64_t BlittedPixels() const {
    uint64_t n = 0;
    for (const Rect& r : blits) n += uint64_t(r.width()) * uint64_t(r.height());
    return n;
  }

  std::vector<Rect> blits;

 private:
  uint32_t width_, height_;
  std::vector<uint32_t> pixels_;
};

class ManualClock : public IClock {
 public:
  uint64_t NowMs() override { return now; }
  uint64_t now = 1000;
};

class ScriptedKeys : public IKeySource {
 public:
  explicit ScriptedKeys(KeyBurst burst = KeyBurst::DropQueued) : burst_(burst) {}
  bool ReadKey(KeyRecord& key) override {
    if (queue.empty()) return false;
    key = queue.front();
    queue.pop_front();
    return true;
  }
  KeyBurst burst() const override { return burst_; }
  void Press(uint16_t scan, char16_t character = 0, uint32_t shift = 0) {
    KeyRecord key;
    key.scan_code = scan, key.character = character, key.shift_state = shift;
    queue.push_back(key);
  }
  std::deque<KeyRecord> queue;

 private:
  KeyBurst burst_;
};

// Maps keys by the shared table's main rows: scan codes and a few characters, no modifiers.
class TestKeyMapper : public IKeyMapper {
 public:
  ActionCode Map(const KeyRecord& key) override;
};

class ScriptedPointer : public IPointerProvider {
 public:
  efi::Status Poll(PointerState& state) override {
    if (queue.empty()) return EFI_NOT_READY;
    state = queue.front();
    queue.pop_front();
    return EFI_SUCCESS;
  }
  void Move(int32_t x, int32_t y) { queue.push_back(At(x, y)); }
  void Left(int32_t x, int32_t y) {
    PointerState s = At(x, y);
    s.left = true;
    queue.push_back(s);
  }
  void Other(int32_t x, int32_t y) {
    PointerState s = At(x, y);
    s.other = true;
    queue.push_back(s);
  }
  void Wheel(bool up) {
    PointerState s = At(0, 0);
    (up ? s.wheel_up : s.wheel_down) = true;
    queue.push_back(s);
  }
  static PointerState At(int32_t x, int32_t y) {
    PointerState s;
    s.x = x, s.y = y;
    return s;
  }
  std::deque<PointerState> queue;
};

// A container that records what reached it, and may run a handler on a click or a key.
class ProbeContainer : public CContainer {
 public:
  explicit ProbeContainer(CWidget* parent, uint32_t colour = 0);
  void Draw(cairo_t* canvas) override;
  void OnPress(const PointerArgs& at) override { Log("press", at); }
  void OnRelease(const PointerArgs& at) override { Log("release", at); }
  void OnClick(const PointerArgs& at) override;
  void OnReleaseElsewhere(const PointerArgs& at) override { Log("elsewhere", at); }
  void OnEnter(const PointerArgs& at) override { Log("enter", at); }
  void OnLeave(const PointerArgs& at) override { Log("leave", at); }
  void OnCapturedMove(const PointerArgs& at) override { Log("drag", at); }
  void OnOtherButton(const PointerArgs& at) override { Log("other", at); }
  bool OnKey(ActionCode action) override;
  void OnFocusIn() override { events.push_back("focus-in"); }
  void OnFocusOut() override { events.push_back("focus-out"); }
  void OnTimer(int32_t id) override { events.push_back("timer " + std::to_string(id)); }

  std::vector<std::string> events;
  PointerArgs last;
  std::vector<ActionCode> handled_actions;
  std::function<void()> on_click, on_key;
  uint32_t colour;

 private:
  void Log(const char* what, const PointerArgs& at) {
    events.push_back(what);
    last = at;
  }
};

// A 320 x 240 session with the screen built and the scripted devices wired.
class Session : public ::testing::Test {
 protected:
  static constexpr uint32_t kWidth = 320, kHeight = 240;
  Session();
  ~Session() override;
  CGuiApplication& app() { return context->application(); }
  CWidget* content() { return context->ContentLayer(); }
  // A probe widget at the given place under `parent` (the content layer when null).
  ProbeContainer* Probe(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour = 0,
                        CWidget* parent = nullptr);
  // Runs main-loop passes (each: layout, paint, one key, one pointer state, timers, deferred updates).
  void Passes(int n = 1);
  // Runs passes until the scripted input is used up and nothing is pending.
  void Settle();

  FakeDisplay display{kWidth, kHeight};
  ManualClock clock;
  ScriptedKeys keys;
  TestKeyMapper mapper;
  ScriptedPointer pointer;
  CRefPtr<CGuiContext> context;
};

// A PNG of width x height, every pixel `argb`.
std::vector<uint8_t> Png(int width, int height, uint32_t argb);

}  // namespace gui::test
