// Driver health on the host machine: a driver "Demo" whose disk needs a reconnect, and a nameless one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/health/driver_health.h"
#include "engine/hii/strings.h"
#include "platform/uefi/component_name.h"
#include "tests/engine/fake_uefi.h"
#include "tests/engine/health_fakes.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using efi::DriverHealthStatus;

using namespace health_fakes;

// Globals, because the callbacks that fill them are lambdas without captures and cannot reach the
// fixture.
std::string events;
std::vector<std::u16string> boxes;
// The answer the message box gives next. Setup does not reset it, so a test that opens a box sets
// it first.
uint64_t box_choice = 0;

// Takes ownership of a pool text: the characters are copied out before the pool memory is freed. A
// null text becomes "(null)", so a missing line can be compared like any other.
std::u16string Take(efi::Char16* text) {
  std::u16string s = text ? std::u16string(text) : u"(null)";
  engine::FreePool(text);
  return s;
}

// Builds a machine with HII, the engine's own strings, one disk and two health drivers, in the
// order the engine needs them. The context is reset before and after, so nothing bound here
// reaches the next test.
class Health : public testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    strings = fake::ReadFile("generated/strings.hii");
    efi::HiiDatabase* db = engine::Hii().database;
    // Registers the generated string package and keeps its handle in the startup context. It has
    // to follow LocateHiiProtocols, which supplies the database used here.
    ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<efi::HiiPackageListHeader*>(strings.data()), nullptr,
                                 &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    // Only the address matters, as a non-null interface for the disk's protocol; it is static so
    // that it outlives the installation.
    static uint8_t dummy;
    disk = m.Install(nullptr, kDummyProtocol, &dummy);
    // Installation order matters: the tests expect Demo at driver index 0 and the nameless driver
    // at index 1.
    demo = m.Install(nullptr, efi::kDriverHealthProtocolGuid, &demo_health);
    m.Install(demo, efi::kComponentName2ProtocolGuid, &demo_names);
    quiet = m.Install(nullptr, efi::kDriverHealthProtocolGuid, &quiet_health);
    engine::HealthServices services;
    // Records title and text joined by a slash and answers with box_choice at once, so no test
    // waits for a key.
    services.message_box = [](const efi::Char16* title, const efi::Char16* text, bool) {
      boxes.push_back(std::u16string(title) + u"/" + text);
      return box_choice;
    };
    engine::BindHealthServices(services);
    boxes.clear();
    events.clear();
  }
  void TearDown() override { engine::ResetContext(); }
  // Reads the controller count back from its variable. A missing variable, or one that is not 8
  // bytes long, gives all ones, which cannot be mistaken for a written 0.
  uint64_t Count() {
    auto v = m.Variable(engine::kDrvHealthCtrlCntName, engine::kDrvHealthCtrlCntGuid);
    uint64_t n = ~0ull;
    if (v && v->size() == 8) std::memcpy(&n, v->data(), 8);
    return n;
  }

  host::Machine m;
  std::vector<uint8_t> strings;
  efi::Handle demo = nullptr, quiet = nullptr;
};

TEST_F(Health, DriversAndControllersAreListedAndCounted) {
  EXPECT_EQ(Take(engine::GetHealthDriverLine(0)), u"Demo     Reconnect Required");
  std::u16string nameless = Take(engine::GetHealthDriverLine(1));
  // The name is built for a handle whose value may differ between runs, so only its start is
  // compared; rfind from position 0 is a prefix test. The last 12 characters are five spaces and
  // the seven of "Healthy".
  EXPECT_EQ(nameless.rfind(u"Driver At Handle ", 0), 0u);
  EXPECT_EQ(nameless.substr(nameless.size() - 12), u"     Healthy");
  EXPECT_EQ(Take(engine::GetHealthDriverLine(2)), u"(null)");
  // Driver 1 refuses every controller and so has no nodes, while driver 0 reports the disk.
  // Running them in this order also shows the count going from 0 to 1.
  EXPECT_EQ(engine::UpdateDrvHealthCtrlCnt(1), EFI_SUCCESS);
  EXPECT_EQ(Count(), 0u);  // written even without nodes
  EXPECT_EQ(engine::UpdateDrvHealthCtrlCnt(0), EFI_SUCCESS);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Take(engine::GetHealthControllerLine(engine::HealthNodeAt(0))), u"Disk     Reconnect Required");
  EXPECT_EQ(engine::HealthNodeAt(1), nullptr);
  // One node exists, at index 0, so index 1 is the first one out of range.
  EXPECT_EQ(engine::HandleHealthController(nullptr, 1), EFI_INVALID_PARAMETER);
  // UEFI's health statuses run from 0 to 5, so 6 is the first value without a name.
  EXPECT_EQ(engine::HealthStatusName(DriverHealthStatus(6)), nullptr);
}

TEST_F(Health, AReconnectRunsOnlyAfterOk) {
  // The three functions decide support, start and stop. Only the disk is supported, so each word
  // in events stands for one start or stop on it.
  m.AddDriver({[](efi::Handle c) { return c == disk; },
               [](efi::Handle) {
                 events += "start ";
                 return EFI_SUCCESS;
               },
               [](efi::Handle) {
                 events += "stop ";
                 return EFI_SUCCESS;
               }});
  // The driver must be running on the disk beforehand, or the reconnect would have nothing to
  // stop. This is the first "start " in events.
  ASSERT_EQ(m.boot()->ConnectController(disk, nullptr, nullptr, false), EFI_SUCCESS);
  ASSERT_EQ(engine::UpdateDrvHealthCtrlCnt(0), EFI_SUCCESS);
  box_choice = 1;  // Cancel
  EXPECT_EQ(engine::HandleHealthController(nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(events, "start ");
  box_choice = 0;
  EXPECT_EQ(engine::HandleHealthController(nullptr, 0), EFI_SUCCESS);
  // Cancel added nothing. OK disconnects before it connects, hence "stop " and then a second
  // "start ".
  EXPECT_EQ(events, "start stop start ");
  EXPECT_EQ(boxes,
            (std::vector<std::u16string>(2, u"Driver Health/Proceed with Reconnecting the Controller")));
}

// Two agents that open each other's protocols by driver: the walk visits each once and ends.
TEST_F(Health, AgentsThatOpenEachOtherEndTheWalk) {
  static uint8_t a_interface, b_interface;
  efi::Handle a = m.Install(nullptr, kDummyProtocol, &a_interface);
  efi::Handle b = m.Install(nullptr, kDummyProtocol, &b_interface);
  void* opened = nullptr;
  // The handle comes first, then the agent and the controller: b opens a's protocol here and a
  // opens b's next, which closes the loop. Only a also opens Demo's health protocol.
  ASSERT_EQ(m.boot()->OpenProtocol(a, &kDummyProtocol, &opened, b, a, efi::open_protocol::kByDriver),
            EFI_SUCCESS);
  ASSERT_EQ(m.boot()->OpenProtocol(b, &kDummyProtocol, &opened, a, b, efi::open_protocol::kByDriver),
            EFI_SUCCESS);
  ASSERT_EQ(m.boot()->OpenProtocol(demo, &efi::kDriverHealthProtocolGuid, &opened, a, demo,
                                   efi::open_protocol::kByDriver),
            EFI_SUCCESS);
  // No agent opened the disk, so it is not managed. Agent a holds both b and Demo's health
  // protocol, so b is.
  EXPECT_FALSE(engine::IsManagedByHealthDriver(disk));
  EXPECT_TRUE(engine::IsManagedByHealthDriver(b));
}

}  // namespace
