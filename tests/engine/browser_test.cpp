// The Form Browser 2 members: browser callbacks into the variable cache, and SendForm's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/board/platform_members.h"
#include "engine/browser/form_browser.h"
#include "engine/context.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/config_strings.h"
#include "engine/hii/strings.h"
#include "engine/save/services.h"
#include "tests/engine/fake_uefi.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"
#include "tests/platform/hii_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
// These ids index the variable cache directly, as Cached does. Store 28 is the one found under
// kMonitorGuid and the name MonitorSetup.
constexpr uint32_t kMonitorStore = 28, kBoardSwitches = 26;
constexpr efi::Guid kMonitorGuid = efi::MakeGuid("8FA825FB-C87D-49E6-BFC9-4C8E2ECF71A7");

// The bound lambdas capture nothing and read these two variables, so a test changes what the
// engine is told by assigning them. SetUp puts both back.
bool in_callback = false;
uint32_t top_store = kMonitorStore;

class Browser : public testing::Test {
 protected:
  // The tables are mapped from the adopted blob before the cache is loaded, and each ASSERT keeps
  // later steps from running on a half-built context.
  void SetUp() override {
    engine::ResetContext();
    ASSERT_EQ(engine::AdoptSetupDataBlob(fake::ReadFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    // The store's Config Access has no parsed form set here: its cached copy is seeded.
    engine::VariableCacheState& c = engine::Ctx().variables;
    // With true the call copies from the buffer into the cache. The 32 bytes are the whole store,
    // so the bytes compared later start from zero.
    uint8_t zeros[32] = {};
    ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, kMonitorStore, 0, 32, zeros),
              EFI_SUCCESS);
    in_callback = true;
    top_store = kMonitorStore;
    engine::BrowserServices services;
    services.in_callback = [] { return in_callback; };
    // Names the store that a call means when it passes no GUID and name.
    services.callback_store = [](uint32_t* id, uint64_t* handle) {
      *id = top_store;
      *handle = 0;
      return true;
    };
    engine::BindBrowserServices(services);
  }
  void TearDown() override { engine::ResetContext(); }

  // Returns a copy, so a result kept from before a refused write can be compared with the cache
  // after it. A store without data gives an empty result.
  Bytes Cached(uint32_t id) {
    const engine::VariableCacheEntry& e = engine::Ctx().variables.cache[id];
    auto* p = static_cast<const uint8_t*>(e.data);
    return p ? Bytes(p, p + e.size) : Bytes{};
  }
  // The size is in bytes and includes the terminator. The text is taken by value because the
  // callback wants a writable buffer; false asks it to store, not to retrieve.
  efi::Status Write(std::u16string text, const efi::Guid* guid = nullptr, const char16_t* name = nullptr) {
    uint64_t size = (text.size() + 1) * 2;
    return engine::BrowserCallback(&size, text.data(), false, guid, name);
  }

  // The store's form set, published by a driver with a device path: the routing then answers for it.
  void PublishStore() {
    // The protocols must be installed before the engine locates them, and located before the
    // database is used. Registering the list under a driver handle with a device path gives the
    // routing someone to answer for.
    host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    efi::Handle driver = m.AddDevice(host::DevicePathOf({host::PciNode(0, 4)}));
    std::vector<uint8_t> list =
        hii_test::List({hii_test::Strings("en-US", {hii_test::Ucs2(u"Monitor"), hii_test::EndBlock()})});
    efi::HiiDatabase* db = engine::Hii().database;
    efi::HiiHandle handle = nullptr;
    ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), driver, &handle), EFI_SUCCESS);
    // Ties the store to the published list; without this handle, retrieval ends in EFI_NOT_READY.
    engine::GetVariableRecord(kMonitorStore)->hii_handle = reinterpret_cast<uintptr_t>(handle);
  }

  host::Machine m;
};

TEST_F(Browser, CallbackWritesEachElementAtItsOffsetAndRefusesOnesOutsideTheStore) {
  // Numbers are hexadecimal with the highest digit first, while the store keeps the low byte
  // first: 1234 becomes 34 12. Offset 1f is 31, the last byte of the store.
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=1f&WIDTH=1&VALUE=ab"), EFI_SUCCESS);
  Bytes monitor = Cached(kMonitorStore);
  ASSERT_EQ(monitor.size(), 32u);
  EXPECT_EQ(monitor[0], 0x34);
  EXPECT_EQ(monitor[1], 0x12);
  EXPECT_EQ(monitor[31], 0xAB);
  // Refused whole: nothing of the first element is applied either.
  for (const char16_t* bad :
       {u"OFFSET=4&WIDTH=1&VALUE=01&OFFSET=1f&WIDTH=2&VALUE=0000",
        u"OFFSET=ffffffffffffffff&WIDTH=2&VALUE=0000", u"OFFSET=4&WIDTH=1&VALUE=0102",
        u"OFFSET=4&WIDTH=0&VALUE=", u"OFFSET=4&VALUE=01", u"OFFSET=4&WIDTH=1&VALUE=01&", u""}) {
    // Offset 1f with width 2 would reach byte 32, one past the end. Offset ffffffffffffffff plus 2
    // wraps to 1, so a check of the sum alone would accept it. 0102 is too long for width 1, and
    // the others have a zero or missing width, a trailing separator or no element.
    EXPECT_EQ(Write(bad), EFI_INVALID_PARAMETER) << std::string(bad, bad + engine::StrLen(bad));
    // The first text begins with a valid element, which would show as 1 at byte 4 if elements were
    // applied before all were checked.
    EXPECT_EQ(Cached(kMonitorStore), monitor);
  }
  // By GUID and name; an unknown name, and an EFI variable store, are refused.
  EXPECT_EQ(Write(u"OFFSET=2&WIDTH=1&VALUE=5", &kMonitorGuid, u"MonitorSetup"), EFI_SUCCESS);
  // A value may have fewer digits than its width allows: a single 5 fills the byte as 05.
  EXPECT_EQ(Cached(kMonitorStore)[2], 5);
  EXPECT_EQ(Write(u"OFFSET=2&WIDTH=1&VALUE=5", &kMonitorGuid, u"Monitor"), EFI_NOT_FOUND);
  top_store = kBoardSwitches;
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=1&VALUE=1"), EFI_INVALID_PARAMETER);
  // The legacy order is taken only while its legacy group's boot option still exists.
  top_store = engine::variable_id::kLegacyDevOrder;
  engine::VariableCacheState& c = engine::Ctx().variables;
  uint8_t order[4] = {1, 2, 3, 4};
  ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, top_store, 0, 4, order),
            EFI_SUCCESS);
  // No save services are bound yet, and without an answer about the group the write is refused
  // just as when the group is gone.
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=1&VALUE=9"), EFI_NOT_FOUND);
  EXPECT_EQ(Cached(top_store)[0], 1);
  // Static, so the lambda can read it without a capture and the test can flip the answer without
  // binding again.
  static bool group_exists = false;
  engine::SaveServices save;
  save.current_legacy_group = [](uint16_t* number) {
    *number = 3;
    return group_exists;
  };
  engine::BindSaveServices(save);
  // The same text is refused here and accepted below; only group_exists differs.
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=1&VALUE=9"), EFI_NOT_FOUND);
  group_exists = true;
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=1&VALUE=9"), EFI_SUCCESS);
  EXPECT_EQ(Cached(top_store)[0], 9);
  engine::BindSaveServices({});
  // Outside a callback even the write that has just succeeded is refused.
  in_callback = false;
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=1&VALUE=1"), EFI_UNSUPPORTED);
}

TEST_F(Browser, CallbackRetrievesTheWholeStoreInTheRequestFormat) {
  PublishStore();
  EXPECT_EQ(Write(u"OFFSET=0&WIDTH=2&VALUE=0102"), EFI_SUCCESS);
  // Size zero with no buffer asks for the length needed, which comes back in size along with
  // EFI_BUFFER_TOO_SMALL.
  uint64_t size = 0;
  EXPECT_EQ(engine::BrowserCallback(&size, nullptr, true, nullptr, nullptr), EFI_BUFFER_TOO_SMALL);
  // The width without leading zeros, as a request writes it; the value as the routing makes it.
  std::u16string expected = u"OFFSET=0&WIDTH=20&VALUE=" + std::u16string(60, u'0') + u"0102";
  // The store comes back as one number, highest byte first: bytes 31 to 2 give 60 zeros, then
  // 0102. Width 20 is 32 in hexadecimal. The 88 characters and a terminator make 178 bytes.
  EXPECT_EQ(size, (expected.size() + 1) * 2);
  // Filled with a visible character, so a missing terminator would make the text read too long.
  std::u16string text(size / 2, u'?');
  EXPECT_EQ(engine::BrowserCallback(&size, text.data(), true, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(text.c_str(), expected);
  // A driver that sizes its buffer from that text is served.
  uint64_t sized = (expected.size() + 1) * 2;
  std::u16string exact(sized / 2, u'?');
  EXPECT_EQ(engine::BrowserCallback(&sized, exact.data(), true, &kMonitorGuid, u"MonitorSetup"), EFI_SUCCESS);
  EXPECT_EQ(exact.c_str(), expected);
  // A size other than zero promises a buffer, so a null one is an invalid parameter here and not a
  // question about the length.
  uint64_t one = 2;
  EXPECT_EQ(engine::BrowserCallback(&one, nullptr, true, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // A store whose form set has no driver to route for gives no text.
  engine::GetVariableRecord(kMonitorStore)->hii_handle = 0;
  // Still 178 from the first call, which with a null buffer would be refused for the wrong reason.
  size = 0;
  EXPECT_EQ(engine::BrowserCallback(&size, nullptr, true, nullptr, nullptr), EFI_NOT_READY);
}

TEST_F(Browser, AStoreBlockIsWrittenIntoTheBrowsersCopyFromInsideACallback) {
  PublishStore();
  std::u16string configuration =
      u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=4&WIDTH=1&VALUE=ab";
  // Works in place and leaves the string object's own length as it was, so the result is read up
  // to its terminator. Offsets and widths stay, which turns a configuration into a request.
  engine::forms::StripConfigValues(configuration.data());
  EXPECT_EQ(std::u16string(configuration.c_str()),
            u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&OFFSET=4&WIDTH=1");

  Bytes block(32);
  // Distinct bytes, A0 to BF, so a shifted or partial copy cannot pass for a right one.
  for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(0xA0 + i);
  in_callback = false;
  EXPECT_EQ(engine::forms::WriteBrowserStore(block.size(), block.data(), kMonitorGuid, u"MonitorSetup"),
            EFI_UNSUPPORTED);
  EXPECT_EQ(Cached(kMonitorStore), Bytes(32, 0));
  in_callback = true;
  EXPECT_EQ(engine::forms::WriteBrowserStore(block.size(), block.data(), kMonitorGuid, u"MonitorSetup"),
            EFI_SUCCESS);
  EXPECT_EQ(Cached(kMonitorStore), block);
  EXPECT_EQ(engine::forms::WriteBrowserStore(block.size(), block.data(), kMonitorGuid, u"Monitor"),
            EFI_NOT_FOUND);
  // A block shorter than the store is refused whole.
  Bytes shorter(8, 0x55);
  // Any error will do here; the check after it matters more, as 0x55 in the first 8 bytes would
  // mean a partial write.
  EXPECT_NE(engine::forms::WriteBrowserStore(shorter.size(), shorter.data(), kMonitorGuid, u"MonitorSetup"),
            EFI_SUCCESS);
  EXPECT_EQ(Cached(kMonitorStore), block);
}

// The Secure Boot state that storage holds reaches the browser's copy of its store through the browser's
// own write, which the member allows itself for the call.
TEST_F(Browser, TheSecureBootStateReachesTheBrowsersCopyOfItsStore) {
  PublishStore();
  engine::SetupVariableRecord* store = engine::GetVariableRecord(kMonitorStore);
  // Turns the monitor store's record into the Secure Boot store, so a lookup by GUID and name
  // finds it. The copy of the name includes its terminator.
  store->guid = efi::kGlobalVariableGuid;
  std::memcpy(store->name, u"SecureBoot", sizeof u"SecureBoot");
  // As long as the store, because a shorter block would be refused.
  Bytes stored(32);
  for (size_t i = 0; i < stored.size(); i++) stored[i] = uint8_t(0x10 + i);
  m.SetVariable(u"SecureBoot", efi::kGlobalVariableGuid, stored);
  engine::BrowserServices services;
  // Replaces the fixture's constant yes with the engine's own permission, so the write succeeds
  // only if the member grants it. The last check shows that it is withdrawn afterwards.
  services.in_callback = &engine::forms::BrowserCallbackAllowed;
  engine::BindBrowserServices(services);
  EXPECT_EQ(boot::BuildSecureVarPresentHook(nullptr, 0), 0u);
  EXPECT_EQ(Cached(kMonitorStore), stored);
  EXPECT_FALSE(engine::forms::BrowserCallbackAllowed());
}

// Filled in by the service lambdas, which capture nothing. nested starts as success, so a session
// that never ran would fail the check for EFI_UNSUPPORTED.
std::vector<std::u16string> boxes;
efi::Status nested = EFI_SUCCESS;
size_t shown_handles = 0;

TEST_F(Browser, SendFormShowsOnlyFormsAndRefusesANestedCall) {
  host::InstallHii(m);
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  // A package list with an empty forms package, and one with none.
  auto package_list = [](uint8_t type) {
    // The list header is 16 bytes of GUID and a 32-bit total length; each package here is a bare
    // 4-byte header holding its length and type. The total is 28 bytes with the forms package and
    // 24 without, written once everything is appended.
    Bytes list(20);
    if (type) list.insert(list.end(), {4, 0, 0, type});
    list.insert(list.end(), {4, 0, 0, efi::package_type::kEnd});
    uint32_t length = uint32_t(list.size());
    std::memcpy(list.data() + 16, &length, 4);
    list[0] = type;  // a GUID of its own
    return list;
  };
  Bytes with_forms = package_list(efi::package_type::kForms), without = package_list(0);
  efi::HiiHandle forms = nullptr, plain = nullptr;
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<efi::HiiPackageListHeader*>(with_forms.data()), nullptr,
                               &forms),
            EFI_SUCCESS);
  ASSERT_EQ(
      db->NewPackageList(db, reinterpret_cast<efi::HiiPackageListHeader*>(without.data()), nullptr, &plain),
      EFI_SUCCESS);
  engine::BrowserServices services;
  services.show_message = [](const efi::Char16* title, const efi::Char16*) { boxes.push_back(title); };
  // Calls SendForm again while the outer call is still running, which is the nested case under
  // test.
  services.run_session = [](const efi::HiiHandle* handles, size_t count) {
    shown_handles = count;
    efi::HiiHandle again = handles[0];
    nested = engine::SendForm(&again, 1, nullptr);
    return EFI_SUCCESS;
  };
  engine::BindBrowserServices(services);
  efi::HiiHandle none[] = {plain};
  EXPECT_EQ(engine::SendForm(none, 1, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(engine::SendForm(nullptr, 1, nullptr), EFI_INVALID_PARAMETER);
  // Neither a list without forms nor a null array brings up a message box; only the status tells.
  EXPECT_TRUE(boxes.empty());
  efi::HiiHandle both[] = {plain, forms};
  EXPECT_EQ(engine::SendForm(both, 2, nullptr), EFI_SUCCESS);
  // The list without forms is filtered out, so the session gets one handle of the two.
  EXPECT_EQ(shown_handles, 1u);
  EXPECT_EQ(nested, EFI_UNSUPPORTED);
  // The single box comes from the nested call, since the outer one succeeded.
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"SendForm Unsupported"}));
  EXPECT_FALSE(engine::SendFormHandles().present);
  // Inside a setup session of the post flow, too.
  services.session_active = [] { return true; };
  engine::BindBrowserServices(services);
  EXPECT_EQ(engine::SendForm(both, 2, nullptr), EFI_UNSUPPORTED);
  // This refusal adds a box of its own to the nested one.
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
