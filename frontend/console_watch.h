// While a session runs, other drivers may write to the text console from inside their callbacks (the
// platform's own popups and pickers do): their text lands on the graphical screen and stays there, since the
// compositor redraws only what the widgets changed. The watch leads the console's writing members through
// itself for the session's length and tells when anything was written, so that the whole screen is drawn
// again. The console's mode record cannot tell: the platform's popups put the cursor and the colours back.
#pragma once

namespace frontend {

class CConsoleWatch {
 public:
  // Takes the writing members of the system table's console output (none without a console).
  CConsoleWatch();
  // Gives them back, unless another driver has taken them since.
  ~CConsoleWatch();
  CConsoleWatch(const CConsoleWatch&) = delete;
  CConsoleWatch& operator=(const CConsoleWatch&) = delete;

  // True once after the console was written or cleared.
  static bool TakeWritten();
};

}  // namespace frontend
