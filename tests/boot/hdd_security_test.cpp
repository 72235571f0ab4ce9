// Drive passwords against a stand-in of the storage driver's security protocol: the power-on prompt of a
// locked drive, what reaches the drive, and closing every drive before a boot.
#include "boot/password/hdd_security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/context.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/hii/strings.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "tests/boot/boot_machine.h"
#include "tests/boot/fake_drive.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

using boot_test::FakeDrive;

constexpr uint16_t kEscScanCode = 0x17;
const std::u16string kEsc = u"<esc>";

class HddSecurity : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterOwnStrings());
  }
  void Add(FakeDrive& d) { d.InstallOn(m); }
  // Arms the watch and lets the trigger arrive, with `keys` typed 0.1 s apart from 0.1 s on (kEsc: the Esc
  // key).
  void PowerOn(const std::vector<std::u16string>& keys) {
    for (size_t i = 0; i < keys.size(); i++) {
      std::u16string k = keys[i];
      m.Schedule(100'000 * (i + 1), [this, k] {
        if (k == kEsc)
          m.PressKey(kEscScanCode);
        else
          m.TypeText(k);
      });
    }
    m.Run([&] {
      boot::ArmHddSecurityNotifyHook(nullptr, 0);
      m.Install(nullptr, efi::kHddSecurityTriggerGuid, &trigger);
      return EFI_SUCCESS;
    });
  }
  uint8_t trigger = 0;
};

TEST_F(HddSecurity, ALockedDriveTakesTheTypedPasswordInUpperCase) {
  FakeDrive drive("SECRET", "", 1);
  Add(drive);
  PowerOn({u"secret\r"});
  ASSERT_EQ(drive.unlocks.size(), 1u);
  Bytes expected(33, 0);
  std::memcpy(expected.data(), "SECRET", 6);
  EXPECT_EQ(drive.unlocks[0], expected);
  EXPECT_FALSE(drive.locked);
  Bytes record(146, 0);
  record[0] = 1;
  EXPECT_EQ(m.Variable(u"IDESecDev", boot::kIdeSecDevGuid), record) << "the count, and never the password";
  ASSERT_NE(boot::GetHddSecurityDevice(0), nullptr);
  EXPECT_FALSE(m.ScreenContains("HDD is Locked"));
}

TEST_F(HddSecurity, WrongPasswordsLeaveItLockedAndSayWhyOnlyThen) {
  // Three wrong user passwords, each "Invalid Password" confirmed with Enter (the third's too: an Enter that
  // it did not take would be an empty master password), then Esc at the master prompt.
  FakeDrive locked("RIGHT", "MASTER", 1);
  Add(locked);
  PowerOn({u"a\r", u"\r", u"b\r", u"\r", u"c\r", u"\r", kEsc, u"\r"});
  EXPECT_TRUE(locked.locked);
  EXPECT_EQ(locked.unlocks.size(), 3u);
  bool reported = false;
  for (const auto& r : m.status_codes()) reported = reported || r.value == 0x03051004;
  EXPECT_TRUE(reported);
}

TEST_F(HddSecurity, TheLastMasterAttemptThatUnlocksIsNoFailure) {
  FakeDrive drive("USER", "MASTER", 1);
  Add(drive);
  PowerOn({u"a\r", u"\r", u"b\r", u"\r", u"c\r", u"\r", u"d\r", u"\r", u"master\r"});
  EXPECT_FALSE(drive.locked);
  EXPECT_EQ(drive.unlocks.size(), 5u);
  for (const auto& r : m.status_codes()) EXPECT_NE(r.value, 0x03051004u);
}

TEST_F(HddSecurity, EveryDriveIsClosedBeforeEachBootUntilItTakesIt) {
  FakeDrive first("A", "", 1), second("B", "", 2);
  first.locked = second.locked = false;
  second.refuse_close = true;
  Add(first);
  Add(second);
  ASSERT_EQ(boot::BuildHddSecurityRecords(), 2u);
  boot::FreezeHddSecurity();
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(second.closes, 1);
  second.refuse_close = false;
  boot::FreezeHddSecurity();
  EXPECT_EQ(first.closes, 1) << "a closed drive stays closed";
  EXPECT_EQ(second.closes, 2) << "the one that refused is asked again";
  boot::FreezeHddSecurity();
  EXPECT_EQ(second.closes, 2);
}

TEST_F(HddSecurity, SetupSeesTheDriveAndAPasswordTheDriveRefusesIsAnError) {
  FakeDrive drive("OLD", "MASTER", 1);
  Add(drive);
  PowerOn({u"old\r"});
  ASSERT_FALSE(drive.locked);
  std::vector<uint8_t> image(boot::kIdeSecDevSize, 0xAA);
  boot::FillHddSecurityStatus(image.data(), 0);
  auto field = [&](size_t at) { return image[at] | image[at + 1] << 8; };
  EXPECT_EQ(field(2), 1);   // supported
  EXPECT_EQ(field(4), 1);   // enabled
  EXPECT_EQ(field(6), 0);   // no longer locked
  EXPECT_EQ(field(12), 1);  // a master password is set
  EXPECT_EQ(field(14), 1);  // and may be shown
  EXPECT_EQ(image[18], 0xAA) << "the password fields are not touched";
  // Written back for the drive, a stored image keeps no password bytes whatever it held.
  m.SetVariable(u"IDESecDev", boot::kIdeSecDevGuid, std::vector<uint8_t>(boot::kIdeSecDevSize, 0x55),
                efi::variable_attribute::kBootServiceAccess);
  EXPECT_EQ(boot::UpdateHddSecurityVariable(0), boot::GetHddSecurityDevice(0)->prompt_id);
  EXPECT_EQ(boot::UpdateHddSecurityVariable(1), 0u);
  auto stored = m.Variable(u"IDESecDev", boot::kIdeSecDevGuid);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), boot::kIdeSecDevSize);
  EXPECT_EQ((*stored)[0], 0x55) << "the count is the stored one";
  EXPECT_EQ((*stored)[4], 1);
  EXPECT_EQ(std::vector<uint8_t>(stored->begin() + 18, stored->end()), std::vector<uint8_t>(128, 0));

  EXPECT_EQ(boot::StoreHddPassword(6, boot::kHddUserQuestionOffset, u"new"), EFI_SUCCESS);
  EXPECT_EQ(drive.user, "NEW");
  drive.refuse_set = true;
  EXPECT_TRUE(efi::IsError(boot::StoreHddPassword(6, boot::kHddUserQuestionOffset, u"other")));
  EXPECT_EQ(boot::StoreHddPassword(5, boot::kHddUserQuestionOffset, u"other"), EFI_UNSUPPORTED);
  // An empty password clears the drive's with the one that unlocked it.
  drive.user = "OLD";
  EXPECT_EQ(boot::StoreHddPassword(6, boot::kHddUserQuestionOffset, u""), EFI_SUCCESS);
  EXPECT_TRUE(drive.user.empty());
}

}  // namespace
