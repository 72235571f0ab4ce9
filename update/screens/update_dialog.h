// CUpdateDialog: one page of the update utility's dialogs over the flash page: a dark band across the screen
// with a box, a title, a prompt and a row of fields (buttons, text boxes, masked boxes, address octets).
// Run() takes the keys in a modal loop of its own until a button is pressed or Esc: Tab, Left and Right move
// the focus, Enter presses a button, typed characters go into the focused box.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/text_label.h"

namespace update {

enum class FieldKind { Button, Text, Secret, Octet };

struct DialogField {
  FieldKind kind;
  std::u16string label;         // a button's caption; a box's caption, drawn left of it
  int32_t x, y, width, height;  // in the dialog box, design units
  uint16_t max_value = 0;       // octets: the highest value accepted
};

class CUpdateDialog final : public gui::IKeyListener, public gui::IPointerListener {
 public:
  static constexpr int kDismissed = -1;
  static constexpr size_t kMaxText = 256;

  CUpdateDialog(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, std::u16string_view title,
                std::u16string_view prompt, std::vector<DialogField> fields, size_t focus = 0);
  ~CUpdateDialog();
  CUpdateDialog(const CUpdateDialog&) = delete;
  CUpdateDialog& operator=(const CUpdateDialog&) = delete;

  // The index of the pressed button, or kDismissed for Esc.
  int Run();
  const std::u16string& value(size_t field) const { return values_[field]; }
  void SetValue(size_t field, std::u16string_view text);
  // A further line under the prompt (the latest file's name, "Downloading, please wait...").
  void SetNote(std::u16string_view text, uint32_t colour);
  // Draws what changed without reading a key (a download is running).
  void PaintOnly();
  // Takes the dialog off the screen while its object lives on, and draws the page below.
  void Hide();

  void OnAction(gui::ActionCode action) override;
  void OnLeftRelease(int32_t x, int32_t y) override;

 private:
  void Focus(size_t index);
  void Press(size_t index);
  void Paint(size_t index);
  void LogField(size_t index) const;
  gui::CTextLabel* AddLabel(gui::CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t font_size, uint32_t colour, std::u16string_view text);

  gui::CGuiContext& gui_;
  frontend::ScreenGeometry geometry_;
  std::u16string title_;
  std::vector<DialogField> fields_;
  std::vector<std::u16string> values_;
  std::vector<gui::CWeakPtr<gui::CWidget>> boxes_;
  std::vector<gui::CTextLabel*> texts_;
  gui::CRefPtr<gui::CWidget> root_;
  gui::CTextLabel* note_ = nullptr;
  size_t focus_ = 0;
  bool running_ = false;
  int result_ = kDismissed;
  std::vector<gui::IKeyListener*> silenced_;
};

}  // namespace update
