// What the flashing utility asks of the graphical front end. The front end wires the real dialogs; tests
// script them.
#pragma once
#include <cstdint>
#include <span>

namespace update {

enum class Answer { No, Yes };

// ChooseFile's answers that are not an entry: the user left the list, or chose another drive (the folder was
// listed anew, so it is offered again).
inline constexpr int kChooserLeft = -1;
inline constexpr int kChooserRelist = -2;

class FlashFrontEnd {
 public:
  // A box with OK only; returns when the user closed it.
  virtual void MessageBox(const char16_t* title, const char16_t* text) = 0;
  virtual Answer AskYesNo(const char16_t* title, const char16_t* text) = 0;
  // The flash page turns into its progress state ("Processing...").
  virtual void ShowProgress() = 0;
  // The bar at done of total. Paints only: no key or pointer is read while the flash runs.
  virtual void SetProgress(uint32_t done, uint32_t total) = 0;
  // The file chooser: the user picks one of `entries`, or answers kChooserLeft or kChooserRelist.
  virtual int ChooseFile(std::span<const char16_t* const> entries) = 0;
  // The flash page's identity lines of the image about to be flashed.
  virtual void ShowNewBiosInfo(const char* model, const char* version_major, const char* version_minor,
                               const char* date) = 0;

 protected:
  ~FlashFrontEnd() = default;
};

}  // namespace update
