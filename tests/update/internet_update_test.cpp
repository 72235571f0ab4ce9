// The internet update's first step: switching the platform's network stack on, with consent and a reset, and
// writing nothing when the settings cannot be read; and the server and index path that "FTMActiveFlag" picks.
#include "update/internet_update.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/host/machine.h"
#include "update/flash_session.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the preset `answer` to each yes/no question and records title and text joined by "|", so a
// test can count what was asked. The other calls do nothing, except that ChooseFile reports the
// chooser as left.
struct Asker final : update::FlashFrontEnd {
  std::vector<std::u16string> questions;
  update::Answer answer = update::Answer::Yes;
  void MessageBox(const char16_t*, const char16_t*) override {}
  update::Answer AskYesNo(const char16_t* title, const char16_t* text) override {
    questions.push_back(std::u16string(title) + u"|" + text);
    return answer;
  }
  void ShowProgress() override {}
  void SetProgress(uint32_t, uint32_t) override {}
  int ChooseFile(std::span<const char16_t* const>) override { return update::kChooserLeft; }
  void ShowNewBiosInfo(const char*, const char*, const char*, const char*) override {}
};

// Bytes other than the two under test hold 0x11, so comparing the whole variable later also
// catches a write that lands elsewhere in Setup.
Bytes SetupBytes(uint8_t stack_byte, uint8_t mode_byte) {
  Bytes setup(update::kSetupVariableSize, 0x11);
  setup[update::kSetupNetworkStackByte] = stack_byte;
  setup[update::kSetupNetworkModeByte] = mode_byte;
  return setup;
}

// One starting state and its expected end: `stack0` is byte 0 of NetworkStackVar, `setup435` and
// `setup441` are the two Setup bytes. `ready` counts only in cases without a reset.
struct StackCase {
  const char* name;
  bool have_stack_var;
  uint8_t stack0, setup435, setup441;
  update::Answer answer;
  bool ready, asked, reset;
};

// On when byte 0 is 1 and either byte 441 is 6 or byte 435 is not 1; otherwise a question, and Yes writes
// both variables and "EnterPimUpdate" and resets. Without the stack variable nothing is written.
TEST(InternetUpdate, EnsureNetworkStack) {
  // In "mode off: yes" byte 0 is 1, but byte 435 is 1 and byte 441 is 0, so neither alternative
  // holds and the question comes. "on, stack item off" has the same 0 in byte 441 and passes
  // because byte 435 is 0. The last row answers Yes and still expects no reset.
  const StackCase cases[] = {
      {"on", true, 1, 1, 6, update::Answer::Yes, true, false, false},
      {"on, stack item off", true, 1, 0, 0, update::Answer::Yes, true, false, false},
      {"mode off: yes", true, 1, 1, 0, update::Answer::Yes, false, true, true},
      {"var off: no", true, 0, 1, 6, update::Answer::No, false, true, false},
      {"no variable: yes", false, 0, 1, 0, update::Answer::Yes, false, true, false},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::Machine m(host::Options{});
    Bytes stack(update::kNetworkStackVarSize, 0x22);
    stack[0] = c.stack0;
    if (c.have_stack_var) m.SetVariable(u"NetworkStackVar", update::kNetworkStackVarGuid, stack, 7);
    Bytes setup = SetupBytes(c.setup435, c.setup441);
    m.SetVariable(u"Setup", update::kSetupVariableGuid, setup, 7);
    Asker asker;
    asker.answer = c.answer;
    bool ready = false;
    // A reset shows in the outcome's kind and not in a return value, so `ready` is compared only
    // when the call came back.
    host::Outcome outcome = m.Run([&] {
      ready = update::EnsureNetworkStack(asker);
      return EFI_SUCCESS;
    });
    EXPECT_EQ(outcome.kind, c.reset ? host::Outcome::Kind::Reset : host::Outcome::Kind::Returned);
    if (!c.reset) {
      EXPECT_EQ(ready, c.ready);
    }
    EXPECT_EQ(asker.questions.size(), c.asked ? 1u : 0u);
    if (c.reset) {
      // Both expectations start as copies of the seeded bytes and differ in one byte each, so the
      // 0x22 and 0x11 filler must survive the write.
      Bytes want_stack = stack, want_setup = setup;
      want_stack[0] = 1;
      want_setup[update::kSetupNetworkModeByte] = update::kSetupNetworkModeOn;
      EXPECT_EQ(m.Variable(u"NetworkStackVar", update::kNetworkStackVarGuid), want_stack);
      EXPECT_EQ(m.Variable(u"Setup", update::kSetupVariableGuid), want_setup);
      EXPECT_EQ(m.Variable(u"EnterPimUpdate", update::kEnterPimUpdateGuid), Bytes{1});
    } else {
      // Holds for a refusal, for a stack that was already on, and for a Yes without the stack
      // variable.
      EXPECT_EQ(m.Variable(u"Setup", update::kSetupVariableGuid), setup);
      EXPECT_FALSE(m.Variable(u"EnterPimUpdate", update::kEnterPimUpdateGuid).has_value());
    }
  }
}

TEST(InternetUpdate, ServerFollowsTheFactoryFlag) {
  struct {
    const char* name;
    std::optional<uint8_t> flag;
    const char* path;
  } cases[] = {{"missing", std::nullopt, "/pub/Vorn/mb/idx/AM4/private/K770T-LYNXES.idx"},
               {"one", 1, "/pub/Vorn/mb/idx/AM4/private/K770T-LYNXES.idx"},
               {"zero", 0, "/pub/Vorn/mb/idx/Z2/K770T-LYNXES.idx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::Machine m(host::Options{});
    // The "missing" case leaves the variable absent instead of storing 0, because 0 selects the
    // other server.
    if (c.flag) m.SetVariable(u"FTMActiveFlag", update::kFtmActiveFlagGuid, Bytes{*c.flag}, 7);
    update::InternetUpdate net;
    (void)m.Run([&] {
      net.ChooseServer();
      return EFI_SUCCESS;
    });
    EXPECT_STREQ(net.index_path(), c.path);
    // value_or(1) gives a missing flag the same host as a flag of 1; only the "zero" case expects
    // bios2.
    EXPECT_STREQ(net.host(), c.flag.value_or(1) == 1 ? "bios.update.invalid" : "bios2.update.invalid");
  }
}

}  // namespace
