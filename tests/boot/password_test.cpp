// The power-on password prompt on the host machine: which level each password grants, what is written,
// and what three wrong passwords do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/password/password.h"
#include "boot/password/post_interaction.h"
#include "boot/post/post_override.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/vars/password_field.h"
#include "platform/uefi/status_code.h"
#include "tests/boot/boot_machine.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kPasswordRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");

// A record as the setup stores it: each password sealed in its field.
Bytes Record(const std::u16string& user, const std::u16string& admin) {
  Bytes record(boot::password_record::kSize, 0);
  EXPECT_TRUE(engine::SealPasswordField(user.c_str(), user.size(),
                                        {record.data() + boot::password_record::kUserOffset, 40}));
  EXPECT_TRUE(engine::SealPasswordField(admin.c_str(), admin.size(),
                                        {record.data() + boot::password_record::kAdminOffset, 40}));
  return record;
}

class Password : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, Record(u"USER", u"ADMIN"));
  }
  // The keys arrive once the prompt is up (it drops what was typed before).
  void TypeLater(const std::u16string& text) {
    m.Schedule(100'000, [this, text] { m.TypeText(text); });
  }
};

TEST_F(Password, EachPasswordGrantsItsLevelInEitherCase) {
  struct Case {
    const char16_t* typed;
    boot::AccessLevel level;
    uint8_t system_access;
  } cases[] = {{u"user\r", boot::AccessLevel::User, 1}, {u"Admin\r", boot::AccessLevel::Administrator, 0}};
  for (const Case& c : cases) {
    boot::ResetBootContext();
    TypeLater(c.typed);
    bool granted = false;
    m.Run([&] {
      granted = boot::CheckPostPassword();
      return EFI_SUCCESS;
    });
    EXPECT_TRUE(granted);
    EXPECT_EQ(boot::BootCtx().access_level, c.level);
    EXPECT_EQ(m.Variable(u"SystemAccess", boot::kSystemAccessGuid), (Bytes{c.system_access}));
  }
  // After a power-on login the setup entry asks nothing more.
  boot::CheckSetupEntryPassword();
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::Administrator);
}

TEST_F(Password, EscapeDoesNotUseUpATry) {
  m.Schedule(100'000, [&] { m.PressKey(efi::scan::kEsc); });
  m.Schedule(200'000, [&] { m.TypeText(u"x\r\ry\r\radmin\r"); });
  bool granted = false;
  EXPECT_EQ(m.Run([&] {
               granted = boot::CheckPostPassword();
               return EFI_SUCCESS;
             }).kind,
            host::Outcome::Kind::Returned);
  EXPECT_TRUE(granted);
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::Administrator);
}

TEST_F(Password, ThreeWrongOnesHaltWithTheErrorCode) {
  // Three wrong passwords, each but the last acknowledged with Enter.
  m.Schedule(200'000, [&] { m.TypeText(u"x\r\ry\r\rADMINX\r"); });
  m.Schedule(60'000'000, [&] { m.Halt(); });
  host::Outcome outcome = m.Run([] { return boot::CheckPostPassword() ? EFI_SUCCESS : EFI_ABORTED; });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Halted);
  std::vector<uint32_t> errors;
  for (const host::StatusCodeRecord& r : m.status_codes())
    if (r.type == (efi::status_code_type::kErrorCode | efi::status_code_type::kErrorMajor))
      errors.push_back(r.value);
  EXPECT_EQ(errors, (std::vector<uint32_t>{0x03051001}));
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::None);
  EXPECT_EQ(m.Variable(u"SystemAccess", boot::kSystemAccessGuid), std::nullopt);
}

TEST_F(Password, OnlyAnAdministratorPasswordIsNotAskedAtPowerOn) {
  m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, Record(u"", u"ADMIN"));
  EXPECT_EQ(boot::GetPasswordInstalledFlags(), boot::password_installed::kAdministrator);
  EXPECT_FALSE(boot::CheckPostPassword());
  // An empty entry matches no field: the empty user field holds no password.
  Bytes record = Record(u"", u"ADMIN");
  EXPECT_EQ(boot::MatchPassword(u"", record.data(), record.size()), boot::AccessLevel::None);
  EXPECT_EQ(boot::MatchPassword(u"admin", record.data(), record.size()), boot::AccessLevel::Administrator);
  uint32_t attempts = 1;
  m.Schedule(100'000, [&] { m.TypeText(u"\r"); });
  boot::AccessLevel level = boot::AccessLevel::Administrator;
  m.Run([&] {
    level = boot::PromptBootPassword(0, &attempts);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(level, boot::AccessLevel::None);
  EXPECT_EQ(attempts, 0u);
}

// 81 bytes that this setup never wrote (an operating system could write the record once): neither field is
// a password, so the power-on asks nothing and setup opens at the administrator level.
TEST_F(Password, ARecordOfForeignBytesLocksNobodyOut) {
  Bytes noise(boot::password_record::kSize);
  for (size_t i = 0; i < noise.size(); i++) noise[i] = uint8_t(i * 151 + 7);
  m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, noise);
  EXPECT_EQ(boot::GetPasswordInstalledFlags(), 0u);
  m.Schedule(10'000'000, [&] { m.Halt(); });
  bool asked = true;
  host::Outcome outcome = m.Run([&] {
    asked = boot::CheckPostPassword();
    boot::CheckSetupEntryPassword();
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_FALSE(asked);
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::Administrator);
}

}  // namespace

namespace {

// Another module's override that asks for the password itself and grants the user level.
struct PromptingOverride {
  static inline uint64_t mode = 99, attempts = 0;
  static efi::Status Data(uint64_t, uint64_t, void*, void*) { return EFI_SUCCESS; }
  static uint64_t Prompt(uint64_t m, uint64_t* tries, uint64_t) {
    mode = m;
    attempts = *tries;
    return uint64_t(boot::AccessLevel::User);
  }
};

TEST_F(Password, AnOverridesAnswerIsTheLevelAndIsStored) {
  efi::PostOverrideInterface table{};
  table.HandOverData = efi::kPublished<&PromptingOverride::Data>;
  table.PasswordPrompt = efi::kPublished<&PromptingOverride::Prompt>;
  m.Install(nullptr, efi::kPostOverrideGuid, &table);
  boot::ForgetPostOverride();
  boot::CheckSetupEntryPassword();
  EXPECT_EQ(PromptingOverride::mode, 1u);
  EXPECT_EQ(PromptingOverride::attempts, 3u);
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::User);
  EXPECT_EQ(m.Variable(u"SystemAccess", boot::kSystemAccessGuid), (Bytes{1}));
  boot::ForgetPostOverride();
}

// An override that draws the prompt's pieces but leaves the asking to our prompt: its line reader answers
// from a script.
struct LineReadingOverride {
  struct Read {
    efi::Status status;
    const char16_t* text;
  };
  static inline std::vector<Read> script;
  static inline size_t reads = 0, boxes = 0, messages = 0;
  static efi::Status Data(uint64_t, uint64_t, void*, void*) { return EFI_SUCCESS; }
  static efi::Status ReadLine(efi::Char16* buffer, uint64_t maximum, uint64_t, uint64_t, uint64_t) {
    Read r = reads < script.size() ? script[reads] : Read{EFI_TIMEOUT, u""};
    reads++;
    for (size_t i = 0; r.text[i] && i < maximum; i++) buffer[i] = r.text[i];
    return r.status;
  }
  static efi::Status Box(uint16_t, uint64_t, uint64_t* column, uint64_t* row) {
    boxes++;
    *column = *row = 1;
    return EFI_SUCCESS;
  }
  static void Message(uint64_t, uint16_t, uint64_t, uint64_t, uint64_t) { messages++; }
};

TEST_F(Password, EscAsksAgainATimeoutFailsAndAnyOtherFailedReadCostsATry) {
  efi::PostOverrideInterface table{};
  table.HandOverData = efi::kPublished<&LineReadingOverride::Data>;
  table.ReadMaskedLine = efi::kPublished<&LineReadingOverride::ReadLine>;
  table.DrawPasswordBox = efi::kPublished<&LineReadingOverride::Box>;
  table.ShowPasswordMessage = efi::kPublished<&LineReadingOverride::Message>;
  m.Install(nullptr, efi::kPostOverrideGuid, &table);
  struct Case {
    std::vector<LineReadingOverride::Read> script;
    boot::AccessLevel level;
    uint32_t attempts_left;
  } cases[] = {
      // A device error is a refused try, not the end of the prompt; "user" then still opens it.
      {{{EFI_ABORTED, u""}, {EFI_DEVICE_ERROR, u"user"}, {EFI_SUCCESS, u"user"}}, boot::AccessLevel::User, 2},
      // A timeout ends it at once, with the tries it had.
      {{{EFI_TIMEOUT, u"user"}}, boot::AccessLevel::None, 3},
  };
  for (const Case& c : cases) {
    boot::ResetBootContext();
    boot::ForgetPostOverride();
    LineReadingOverride::script = c.script;
    LineReadingOverride::reads = LineReadingOverride::boxes = LineReadingOverride::messages = 0;
    uint32_t attempts = 3;
    boot::AccessLevel level = boot::AccessLevel::Administrator;
    m.Schedule(10'000'000, [&] { m.Halt(); });
    host::Outcome outcome = m.Run([&] {
      level = boot::PromptBootPassword(0, &attempts);
      return EFI_SUCCESS;
    });
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(attempts, c.attempts_left);
    EXPECT_EQ(LineReadingOverride::reads, c.script.size());
    EXPECT_EQ(LineReadingOverride::boxes, 1u);
    EXPECT_GE(LineReadingOverride::messages, 1u) << "the refusal is the module's to show";
  }
  boot::ForgetPostOverride();
}

}  // namespace

namespace {

TEST_F(Password, TheBoardsBootStateMaySkipThePowerOnPrompt) {
  // A record that says this boot needs no password: nothing is asked, nothing halts.
  std::vector<uint8_t> state(70, 0);
  state[0] = 1;
  m.Install(nullptr, efi::kBootStateRecordGuid, state.data());
  boot::InstallPostInteractionHook(nullptr, 0);
  EXPECT_EQ(boot::CheckUserPasswordHook(nullptr, 0), 0u);
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::None);
  // "CheckUserPSW" asks for it all the same.
  m.SetVariable(u"CheckUserPSW", efi::MakeGuid("EF08280A-BC68-491B-AB3B-592562DAE583"), Bytes{1});
  TypeLater(u"user\r");
  uint64_t granted = 0;
  m.Run([&] {
    granted = boot::CheckUserPasswordHook(nullptr, 0);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(granted, 1u);
  EXPECT_EQ(boot::BootCtx().access_level, boot::AccessLevel::User);
  // The interaction interface answers from the flow's flags.
  efi::PostInteractionProtocol* interaction = boot::PostInteractionTable();
  uint8_t setup = 9;
  uint32_t flow = 9;
  EXPECT_EQ(interaction->Query(&setup, &flow), EFI_NOT_READY);
  boot::BootCtx().enter_setup_request = 1;
  EXPECT_EQ(interaction->Query(&setup, &flow), EFI_SUCCESS);
  EXPECT_EQ(setup, 1);
}

}  // namespace
