#include "boot/password/password.h"

#include <cstring>

#include "boot/password/prompt.h"
#include "boot/post/hot_keys.h"
#include "boot/post/key_input.h"
#include "boot/post/post_override.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/debug_print.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "engine/vars/password_field.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

using namespace password_record;

constexpr uint32_t kTries = 3;
constexpr uint16_t kEnterPasswordString = 19, kInvalidPasswordString = 20;
constexpr uint32_t kPromptBegins = 0x03051006, kEveryTryFailed = 0x03051001;
constexpr uint8_t kBoxAttribute = 0x1F, kFieldAttribute = 0x71, kLightGrey = 0x07;
constexpr size_t kMinimumBoxWidth = 20, kBoxMargin = 4, kTitleMargin = 6;
constexpr uint64_t kKeyPollStallUs = 10'000;
constexpr efi::Char16 kEsc = 0x17, kBackspace = u'\b', kEnter = u'\r', kFirstPrintable = 0x20,
                      kLastPrintable = 0x7E;

// Wipes and frees on every way out.
struct Secret {
  efi::Char16 text[kPasswordChars + 1] = {};
  ~Secret() { Wipe(); }
  void Wipe() { std::memset(static_cast<void*>(text), 0, sizeof(text)); }
};

}  // namespace

namespace prompt {

void WipeBytes(void* bytes, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
  for (size_t i = 0; i < size; i++) p[i] = 0;
}

efi::SimpleTextOutput* ConOut() { return platform::Sys().table->con_out; }

void ScreenSize(uint64_t* columns, uint64_t* rows) {
  constexpr uint64_t kFallbackColumns = 80, kFallbackRows = 24;
  *columns = kFallbackColumns;
  *rows = kFallbackRows;
  efi::SimpleTextOutput* out = ConOut();
  if (out && out->mode && efi::IsError(out->QueryMode(out, uint64_t(out->mode->mode), columns, rows))) {
    *columns = kFallbackColumns;
    *rows = kFallbackRows;
  }
}

void FillLine(uint64_t column, uint64_t row, size_t width, uint8_t attribute, const efi::Char16* text) {
  efi::SimpleTextOutput* out = ConOut();
  if (!out) return;
  constexpr size_t kLineChars = 256;
  efi::Char16 line[kLineChars + 1];
  if (width > kLineChars) width = kLineChars;
  size_t i = 0;
  for (; text && text[i] && i < width; i++) line[i] = text[i];
  for (; i < width; i++) line[i] = u' ';
  line[width] = 0;
  efi::Ignore(out->SetAttribute(out, attribute));
  efi::Ignore(out->SetCursorPosition(out, column, row));
  efi::Ignore(out->OutputString(out, line));
}

size_t TextCells(const efi::Char16* text) { return engine::StrLen(text); }

// A framed box with the title, and where the input field lies in it.
Box DrawPasswordBox(uint16_t title_id, size_t width) {
  if (efi::PostOverrideInterface* o = LocatePostOverride(); o && o->DrawPasswordBox) {
    Box box;
    box.width = width;
    efi::Ignore(o->DrawPasswordBox(title_id, width, &box.input_column, &box.input_row));
    return box;
  }
  SetScreenMode(efi::ScreenMode::kText);
  ClearGopScreen();
  uint64_t columns = 0, rows = 0;
  ScreenSize(&columns, &rows);
  engine::PoolPtr<efi::Char16> title(engine::GetHiiString(engine::kOwnPackage, title_id));
  width += kBoxMargin;
  if (title && TextCells(title.get()) + kTitleMargin > width) width = TextCells(title.get()) + kTitleMargin;
  if (width > columns - 2) width = size_t(columns - 2);
  constexpr uint64_t kBoxRows = 5;
  uint64_t top = (rows - kBoxRows) / 2;
  uint64_t left = (columns - width - 2) / 2;
  FillLine(left, top, width + 2, kBoxAttribute, nullptr);
  FillLine(left, top + 1, width + 2, kBoxAttribute, nullptr);
  if (title) FillLine(left + 2, top + 1, TextCells(title.get()), kBoxAttribute, title.get());
  for (uint64_t r = top + 2; r < top + kBoxRows; r++) FillLine(left, r, width + 2, kBoxAttribute, nullptr);
  Box box;
  box.width = width;
  box.input_column = (columns - width) / 2 + 1;
  box.input_row = top + 2;
  return box;
}

void ShowPasswordMessage(const Box& box, size_t width, uint16_t id, bool wait_for_enter) {
  if (efi::PostOverrideInterface* o = LocatePostOverride(); o && o->ShowPasswordMessage) {
    o->ShowPasswordMessage(width, id, box.input_column, box.input_row, wait_for_enter ? 1 : 0);
    return;
  }
  engine::PoolPtr<efi::Char16> text(engine::GetHiiString(engine::kOwnPackage, id));
  FillLine(box.input_column, box.input_row, width, kBoxAttribute, text.get());
  if (!wait_for_enter) return;
  for (;;) {
    efi::KeyCodeRecord key;
    if (!efi::IsError(ReadKeyRecord(&key)) && key.key.unicode_char == kEnter) break;
    efi::Ignore(platform::Boot().Stall(kKeyPollStallUs));
  }
  FillLine(box.input_column, box.input_row, width, kBoxAttribute, nullptr);
}

namespace {
void ShowMaskedField(const Box& box, size_t typed, size_t maximum) {
  efi::Char16 stars[kLongestMaskedLine + 1] = {};
  for (size_t i = 0; i < typed && i < kLongestMaskedLine; i++) stars[i] = u'*';
  FillLine(box.input_column, box.input_row, maximum, kFieldAttribute, stars);
  efi::SimpleTextOutput* out = ConOut();
  if (!out) return;
  size_t cursor = typed < maximum ? typed : maximum - 1;
  efi::Ignore(out->SetCursorPosition(out, box.input_column + cursor, box.input_row));
  efi::Ignore(out->EnableCursor(out, true));
}

}  // namespace

efi::Status ReadMaskedLine(efi::Char16* text, size_t capacity, size_t maximum, const Box& box) {
  if (!text || !capacity) return EFI_INVALID_PARAMETER;
  if (maximum >= capacity) maximum = capacity - 1;
  if (maximum > kLongestMaskedLine) maximum = kLongestMaskedLine;
  WipeBytes(text, capacity * sizeof(efi::Char16));
  if (efi::PostOverrideInterface* o = LocatePostOverride(); o && o->ReadMaskedLine) {
    efi::Status status = o->ReadMaskedLine(text, maximum, box.input_column, box.input_row, 0);
    text[capacity - 1] = 0;  // the module's line ends inside our buffer whatever it wrote
    return status;
  }
  size_t typed = 0;
  ShowMaskedField(box, typed, maximum);
  for (;;) {
    efi::KeyCodeRecord key;
    if (efi::IsError(ReadKeyRecord(&key))) {
      efi::Ignore(platform::Boot().Stall(kKeyPollStallUs));
      continue;
    }
    efi::Char16 c = key.key.unicode_char;
    if (key.key.scan_code == kEsc) {
      WipeBytes(text, capacity * sizeof(efi::Char16));
      return EFI_ABORTED;
    }
    if (!c && !key.key.scan_code) {
      engine::RunHook(engine::HookId::EditKey);
    } else if (c == kBackspace) {
      if (typed) text[--typed] = 0;
    } else if (c == kEnter) {
      WipeBytes(&key, sizeof(key));
      return EFI_SUCCESS;
    } else if (c >= kFirstPrintable && c <= kLastPrintable && typed < maximum) {
      text[typed++] = c;
    }
    WipeBytes(&key, sizeof(key));
    ShowMaskedField(box, typed, maximum);
  }
}

}  // namespace prompt

namespace {

using namespace prompt;

[[noreturn]] void HaltWaitingForKeys() {
  for (;;) {
    efi::KeyCodeRecord key;
    efi::Ignore(ReadKeyRecord(&key));
    efi::Ignore(platform::Boot().Stall(kKeyPollStallUs));
  }
}

}  // namespace

uint32_t GetPasswordInstalledFlags() {
  OwnedVariable record = ReadSetupVariable(setup_variable::kPasswords);
  if (!record.data || record.size != kSize) return 0;
  // Only a field that holds a hash this setup made is a password: bytes that fail the check are none.
  auto installed = [&](size_t offset) {
    return engine::ExaminePasswordField({record.data.get() + offset, kFieldSize}) ==
           engine::PasswordFieldState::Sealed;
  };
  return (installed(kUserOffset) ? password_installed::kUser : 0) |
         (installed(kAdminOffset) ? password_installed::kAdministrator : 0);
}

efi::Status SetSystemAccess(AccessLevel level) {
  BootCtx().access_level = level;
  if (level == AccessLevel::None) return EFI_SUCCESS;
  uint8_t user = level == AccessLevel::User ? 1 : 0;
  return WriteVariable(u"SystemAccess", kSystemAccessGuid, vars::kBootService, &user, sizeof(user));
}

AccessLevel MatchPassword(const efi::Char16* typed, const uint8_t* record, size_t record_size) {
  if (!record || record_size != kSize) return AccessLevel::None;
  auto matches = [&](size_t offset) {
    return engine::SealedPasswordMatches({record + offset, kFieldSize}, typed, kPasswordChars);
  };
  if (matches(kAdminOffset)) return AccessLevel::Administrator;
  if (matches(kUserOffset)) return AccessLevel::User;
  return AccessLevel::None;
}

AccessLevel PromptBootPassword(uint32_t, uint32_t* attempts) {
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kPasswordPromptBegins));
  efi::Ignore(engine::ReportStatusValue(efi::status_code_type::kProgressCode, kPromptBegins));
  engine::CallHook(engine::HookId::PostKeyPoll, &PollPostKeysHook);
  efi::SimpleTextInput* in = platform::Sys().table->con_in;
  if (in) efi::Ignore(in->Reset(in, false));

  size_t width = kMinimumBoxWidth;
  if (engine::PoolPtr<efi::Char16> invalid{engine::GetHiiString(engine::kOwnPackage, kInvalidPasswordString)};
      invalid && TextCells(invalid.get()) > width)
    width = TextCells(invalid.get());
  Box box = DrawPasswordBox(kEnterPasswordString, width);
  uint32_t flags = GetPasswordInstalledFlags();
  uint32_t matched = 0;
  Secret line;
  engine::DebugLog("Password: asked\n");
  while (*attempts) {
    efi::Status status = ReadMaskedLine(line.text, kPasswordChars + 1, kPasswordChars, box);
    if (status == EFI_ABORTED) continue;  // Esc asks again and costs no try
    if (status == EFI_TIMEOUT) break;     // nobody answered: the prompt fails
    // Any other failed read is a refused try; what the line holds then is not matched.
    AccessLevel level = AccessLevel::None;
    if (!efi::IsError(status)) {
      OwnedVariable record = ReadSetupVariable(setup_variable::kPasswords);
      level = MatchPassword(line.text, record.data.get(), record.size);
      if (record.data) WipeBytes(record.data.get(), record.size);
    }
    line.Wipe();
    matched = uint32_t(level) & flags;
    if (matched) break;
    (*attempts)--;
    engine::DebugLog("Password: refused, %d tries left\n", int(*attempts));
    ShowPasswordMessage(box, width, kInvalidPasswordString, *attempts != 0);
  }
  AccessLevel granted = AccessLevel::None;
  efi::SimpleTextOutput* out = ConOut();
  if (matched) {
    if (out) {
      efi::Ignore(out->SetAttribute(out, kLightGrey));
      efi::Ignore(out->ClearScreen(out));
    }
    granted = flags & password_installed::kAdministrator ? AccessLevel(matched) : AccessLevel::Administrator;
    engine::DebugLog("Password: accepted\n");
    efi::Ignore(SetSystemAccess(granted));
    efi::Ignore(engine::SignalProtocolNotify(granted == AccessLevel::Administrator
                                                 ? engine::step::kAdminLevelGranted
                                                 : engine::step::kUserLevelGranted));
  } else {
    efi::Ignore(engine::SignalProtocolNotify(engine::step::kEveryTryFailed));
    efi::Ignore(engine::ReportStatusValue(
        efi::status_code_type::kErrorCode | efi::status_code_type::kErrorMajor, kEveryTryFailed));
    ShowPasswordMessage(box, width, kInvalidPasswordString, false);
  }
  if (out) efi::Ignore(out->EnableCursor(out, false));
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kPasswordPromptEnds));
  return granted;
}

// Another module's post override may ask for the password in its own way; its answer is the level, set
// through SystemAccess as a level from our own prompt is.
AccessLevel AskPassword(PasswordPromptMode mode) {
  uint32_t attempts = kTries;
  efi::PostOverrideInterface* o = LocatePostOverride();
  if (!o || !o->PasswordPrompt) return PromptBootPassword(uint32_t(mode), &attempts);
  uint64_t tries = attempts;
  uint64_t answer = o->PasswordPrompt(uint64_t(mode), &tries, 0);
  AccessLevel level = answer == uint64_t(AccessLevel::User) || answer == uint64_t(AccessLevel::Administrator)
                          ? AccessLevel(answer)
                          : AccessLevel::None;
  efi::Ignore(SetSystemAccess(level));
  return level;
}

bool CheckPostPassword() {
  BootContext& c = BootCtx();
  if (c.access_level != AccessLevel::None) return false;
  if (!(GetPasswordInstalledFlags() & password_installed::kUser)) return false;
  if (AskPassword(PasswordPromptMode::PowerOn) != AccessLevel::None) return true;
  HaltWaitingForKeys();
}

uint64_t CheckPostPasswordHook(void*, uint64_t) { return CheckPostPassword() ? 1 : 0; }

void CheckSetupEntryPassword() {
  if (BootCtx().access_level != AccessLevel::None) return;
  if (!(GetPasswordInstalledFlags() & password_installed::kAdministrator)) {
    efi::Ignore(SetSystemAccess(AccessLevel::Administrator));
    return;
  }
  if (AskPassword(PasswordPromptMode::SetupEntry) == AccessLevel::None) HaltWaitingForKeys();
}

uint64_t CheckSetupEntryPasswordHook(void*, uint64_t) {
  CheckSetupEntryPassword();
  return 0;
}

}  // namespace boot
