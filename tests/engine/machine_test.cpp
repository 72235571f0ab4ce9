// The driver's start-up on the host machine, from the build's own firmware volume.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/start/startup.h"
#include "engine/vars/password_field.h"
#include "platform/system.h"
#include "platform/uefi/form_browser.h"
#include "tests/engine/fake_uefi.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

constexpr efi::Guid kDriverFile = efi::MakeGuid("5C3A9E71-2B84-4D6F-8E19-0A7B6C4D3E21");

host::Options DriverVolume() {
  host::Options options;
  options.driver_volume = fake::ReadFile("firmware/setup.fv");
  options.driver_file = kDriverFile;
  return options;
}

// The machine with the driver's own volume and strings, ready for the driver's start.
class DriverStart : public testing::Test {
 protected:
  DriverStart() : m(DriverVolume()) {
    host::InstallHii(m);
    m.Install(m.driver_image(), efi::kHiiPackageListProtocolGuid, strings.data());
    engine::ResetContext();
  }
  ~DriverStart() override { engine::ResetContext(); }
  void SetUp() override { ASSERT_FALSE(DriverVolume().driver_volume.empty()); }
  host::Outcome Start() {
    return m.Run([&] { return platform::ImageMain(m.driver_image(), m.table()); });
  }
  std::vector<uint8_t> strings = fake::ReadFile("generated/strings.hii");
  host::Machine m;
};

TEST_F(DriverStart, StartsFromItsVolumeAndPublishesItsInterfaces) {
  host::Outcome outcome = Start();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  std::string log = m.DebugLog();
  EXPECT_NE(log.find("SetupCore: setup data mapped: 13 pages, 0 controls, 55 variables\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("SetupCore: own strings registered in 9 languages\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SetupCore: started\n"), std::string::npos) << log;
  void* browser = nullptr;
  EXPECT_EQ(m.boot()->HandleProtocol(engine::Ctx().startup.protocol_handle, &efi::kFormBrowser2ProtocolGuid,
                                     &browser),
            EFI_SUCCESS);
}

// A record that an operating system could reach and write: the start writes it again for the firmware only,
// and clears the field that is no hash of this setup's.
TEST_F(DriverStart, KeepsThePasswordRecordFromTheOsAndClearsAForeignField) {
  constexpr efi::Guid kRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
  // A sealed user password, an administrator field of foreign bytes, quiet boot 2.
  std::vector<uint8_t> record(81, 0);
  ASSERT_TRUE(engine::SealPasswordField(u"USER", 20, {record.data(), 40}));
  for (size_t i = 40; i < 80; i++) record[i] = uint8_t(i * 13);
  record[80] = 2;
  m.SetVariable(u"OrlZulSetup", kRecordGuid, record);  // non-volatile, boot service and runtime
  host::Outcome outcome = Start();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(m.VariableAttributes(u"OrlZulSetup", kRecordGuid),
            efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess);
  std::vector<uint8_t> expected = record;
  std::fill(expected.begin() + 40, expected.begin() + 80, 0);
  EXPECT_EQ(m.Variable(u"OrlZulSetup", kRecordGuid), expected);
  EXPECT_NE(m.DebugLog().find("Password: field 1 of the record failed its check and is cleared"),
            std::string::npos);
}

}  // namespace

namespace {

TEST(DriverOnMachine, TextIsMeasuredAndRenderedThroughTheFont) {
  host::Machine m;
  host::InstallHii(m);
  engine::ResetContext();
  size_t pool_before = m.PoolInUse();
  EXPECT_EQ(engine::GetTextWidth(u"Ab\u4e2d"), 4 * engine::kCellWidthUnits);
  uint32_t width = 0, height = 0;
  efi::BltPixel* pixels = nullptr;
  ASSERT_EQ(engine::StringToBitmap(u"Hi", {255, 255, 255, 0}, {0, 0, 0, 0}, &width, &pixels, &height),
            EFI_SUCCESS);
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(height, 19u);
  bool lit = false;
  for (uint32_t i = 0; i < width * height; i++) lit |= pixels[i].blue != 0;
  EXPECT_TRUE(lit);
  engine::FreePool(pixels);
  engine::ResetContext();
  EXPECT_EQ(m.PoolInUse(), pool_before);
}

}  // namespace

namespace {

uint8_t step_seen = 0;
void CountStep(efi::Event, void*) { step_seen++; }

TEST(DriverOnMachine, StepsAnnounceOnceAndTimersSetTheirFlags) {
  host::Machine m;
  engine::ResetContext();
  efi::Event watcher = nullptr;
  void* registration = nullptr;
  ASSERT_EQ(m.boot()->CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                  &efi::EfiEntry<&CountStep>::Call, nullptr, &watcher),
            EFI_SUCCESS);
  ASSERT_EQ(m.boot()->RegisterProtocolNotify(&engine::step::kAfterSave, watcher, &registration), EFI_SUCCESS);
  step_seen = 0;
  EXPECT_EQ(engine::SignalProtocolNotify(engine::step::kAfterSave), EFI_SUCCESS);
  EXPECT_EQ(step_seen, 1);
  void* left = nullptr;
  EXPECT_EQ(m.boot()->LocateProtocol(&engine::step::kAfterSave, nullptr, &left), EFI_NOT_FOUND);

  // A periodic timer of 0.5 s with the flag-setting notification.
  uint8_t flag = 0;
  efi::Event timer = nullptr;
  constexpr uint64_t kHalfSecond100ns = 5000000;
  ASSERT_EQ(engine::StartTimerEvent(&timer, &efi::EfiEntry<&engine::SetFlagOnSignal>::Call, &flag,
                                    efi::TimerDelay::Periodic, kHalfSecond100ns, efi::kTplCallback),
            EFI_SUCCESS);
  m.Advance(400000);
  EXPECT_EQ(flag, 0);
  m.Advance(200000);
  EXPECT_EQ(flag, 1);
  engine::CloseTimerEvent(&timer);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(m.boot()->CloseEvent(watcher), EFI_SUCCESS);
}

}  // namespace
