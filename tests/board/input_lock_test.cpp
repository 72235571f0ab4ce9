#include "refboard/consolecontrol/input_lock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InputLock, TheSamePasswordLocksAndOpens) {
  board::InputLock lock;
  EXPECT_EQ(lock.Toggle(u"flashlock"), EFI_SUCCESS);
  EXPECT_TRUE(lock.locked());
  for (const char16_t* wrong : {u"flashloc", u"flashlockx", u"Flashlock"}) {
    EXPECT_EQ(lock.Toggle(wrong), EFI_ACCESS_DENIED);
    EXPECT_TRUE(lock.locked());
  }
  EXPECT_EQ(lock.Toggle(u"flashlock"), EFI_SUCCESS);
  EXPECT_FALSE(lock.locked());
  EXPECT_EQ(lock.Toggle(u"other"), EFI_SUCCESS);  // open again: any password locks
  EXPECT_TRUE(lock.locked());
}

TEST(InputLock, RefusesMissingEmptyAndOverlongPasswords) {
  board::InputLock lock;
  std::u16string longest(board::InputLock::kMaxPasswordLength, u'p'), too_long = longest + u'p';
  EXPECT_EQ(lock.Toggle(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(lock.Toggle(u""), EFI_INVALID_PARAMETER);
  EXPECT_EQ(lock.Toggle(too_long.c_str()), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(lock.locked());
  EXPECT_EQ(lock.Toggle(longest.c_str()), EFI_SUCCESS);
  EXPECT_EQ(lock.Toggle(too_long.c_str()), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(lock.locked());
  EXPECT_EQ(lock.Toggle(longest.c_str()), EFI_SUCCESS);
  EXPECT_FALSE(lock.locked());
}

}  // namespace
