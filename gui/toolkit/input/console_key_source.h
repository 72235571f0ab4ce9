// Keys on firmware: the board's key-code protocol on the console-input handle (the keys queued behind the
// first of a pass are dropped), else Simple Text Input Ex (they wait for later passes).
#pragma once
#include <memory>

#include "gui/toolkit/app/input_sources.h"
#include "platform/uefi/key_code.h"
#include "platform/uefi/simple_text.h"

namespace gui {

class CConsoleKeySource : public IKeySource {
 public:
  // Null when the console-input handle carries neither protocol.
  static std::unique_ptr<CConsoleKeySource> Open(efi::BootServices* boot, efi::Handle console_in);
  bool ReadKey(KeyRecord& key) override;
  KeyBurst burst() const override { return key_code_ ? KeyBurst::DropQueued : KeyBurst::KeepQueued; }

 private:
  CConsoleKeySource(efi::KeyCodeProtocol* key_code, efi::SimpleTextInputEx* text)
      : key_code_(key_code), text_(text) {}
  efi::KeyCodeProtocol* key_code_;
  efi::SimpleTextInputEx* text_;
};

}  // namespace gui
