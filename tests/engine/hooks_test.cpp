/*
 * Runs the hook dispatcher over one constant table, in which a marker opens a list and the entries
 * after it are its members. Members and the fallback note their calls and arguments in two
 * globals, which setup clears after binding the table. The tests tell three cases apart: a list
 * with members, a list that is present but empty, and a list that is absent and so goes to the
 * fallback. The password and key hooks have their own ways of combining results and passing data.
 */
#include "engine/core/hooks.h"

#include <gtest/gtest.h>

#include "engine/context.h"

namespace {

using engine::HookId;

std::vector<int> calls;
uint64_t last_value;

uint64_t MemberA(void*, uint64_t value) {
  calls.push_back(1);
  last_value = value;
  return 0x100;
}
// The result has bits above the low byte, so a caller that keeps the low byte (0x01) can be told
// from one that returns it whole (0x201).
uint64_t MemberB(void*, uint64_t) {
  calls.push_back(2);
  return 0x201;
}
// The two results show whether the object pointer reached the fallback: 77 with one, 78 with null.
uint64_t Fallback(void* object, uint64_t value) {
  calls.push_back(9);
  last_value = value;
  return object ? 77 : 78;
}
// Key members: the first scribbles over its copy, the second reports what it got.
uint64_t Scribble(void* record, uint64_t) {
  static_cast<uint8_t*>(record)[0] = 0xEE;
  return 1;
}
uint64_t ReadFirstByte(void* record, uint64_t) { return static_cast<uint8_t*>(record)[0]; }

constexpr engine::HookEntry kTable[] = {
    engine::HookMarker(HookId::PostPassword),
    engine::HookMember(engine::ReturnZero),
    engine::HookMember(MemberB),
    engine::HookMarker(HookId::KeyToAction),
    engine::HookMember(Scribble),
    engine::HookMember(ReadFirstByte),
    engine::HookMarker(HookId::AfterSave),
    engine::HookMember(MemberA),
    engine::HookMember(MemberB),
    engine::HookMarker(HookId::Reserved39),  // present, no members
    engine::HookMarker(HookId::None),
    engine::HookMember(engine::HookEmpty),
    engine::HookTableEnd(),
};

class Hooks : public testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    engine::HookTableView view{kTable, {}};
    // Both of these hooks have a list in the table, so their fallbacks must stay unused.
    view.fallbacks[size_t(HookId::PostPassword)] = Fallback;
    view.fallbacks[size_t(HookId::KeyToAction)] = Fallback;
    engine::BindHookTable(view);
    calls.clear();
    last_value = 0;
  }
};

TEST_F(Hooks, MembersRunInOrderAndEmptyOrAbsentListsFollowTheirRules) {
  engine::CallHookWithArgs(HookId::AfterSave, Fallback, nullptr, 5);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(last_value, 5u);
  // The last member's result is returned: 0x201, not 0x301 as an OR with MemberA's 0x100 would
  // give.
  EXPECT_EQ(engine::CallHookWithResult(HookId::AfterSave, Fallback, nullptr), 0x201u);

  // Present but empty: nothing runs, not even the fallback, and the result is 0.
  calls.clear();
  engine::CallHook(HookId::Reserved39, Fallback);
  EXPECT_EQ(engine::CallHookWithResult(HookId::Reserved39, Fallback, nullptr), 0u);
  EXPECT_TRUE(calls.empty());
  size_t first = 0, last = 0;
  EXPECT_NE(engine::FindHookList(HookId::Reserved39, &first, &last), 0u);
  // The range includes its last index, so an empty list is written as a last that lies one before
  // first.
  EXPECT_EQ(last + 1, first);

  // Absent: the fallback runs exactly once with the call's arguments.
  int object;
  // The object is never read; only its address being non-null counts.
  engine::CallHookWithArgs(HookId::BeforeBoot, Fallback, &object, 42);
  EXPECT_EQ(calls, (std::vector<int>{9}));
  EXPECT_EQ(last_value, 42u);
  EXPECT_EQ(engine::CallHookWithResult(HookId::BeforeBoot, Fallback, &object), 77u);
  EXPECT_EQ(engine::FindHookList(HookId::BeforeBoot, nullptr, nullptr), 0u);
}

// The members return 0 and 0x201; OR-ing their low bytes gives 0x01.
TEST_F(Hooks, PostPasswordOrsTheLowBytes) { EXPECT_EQ(engine::RunPostPasswordHook(), 0x01); }

TEST_F(Hooks, KeyMembersEachGetAFreshCopy) {
  struct Key {
    uint8_t first;
    uint16_t scan;
  } key{0x41, 0x17};
  // Had both members shared one record, the second would have read the 0xEE that the first wrote
  // there.
  EXPECT_EQ(engine::RunKeyMapHook(key), 0x41u);
  EXPECT_EQ(key.first, 0x41);
}

}  // namespace
