// Configuration strings to a driver's Config Access, through the host machine's HII services: the
// request's header and elements, values decoded at the width asked for, a write's status passed back.
#include "engine/forms/config_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "platform/system.h"
#include "tests/platform/hii_fixture.h"

namespace {

using hii_test::Bytes;

constexpr efi::Guid kStoreGuid = efi::MakeGuid("E1A7B3C5-2D4F-4A68-9B0C-7D5E3F1A2B94");

// A driver's Config Access that answers every request with a fixed value element and keeps what it got.
struct FakeAccess {
  efi::HiiConfigAccess protocol{{&Extract}, {&Route}, {&Callback}};
  std::u16string last_request, last_config, value_element = u"&VALUE=1234";
  efi::Status route_status = EFI_SUCCESS;
  // What the driver saw of the engine while it answered: the in-callback mark, and the formset that a
  // BrowserCallback from inside would be served (0 when none).
  bool extract_in_callback = false, route_in_callback = false;
  uint64_t extract_context = 0;

  static FakeAccess* Of(const efi::HiiConfigAccess* p) {
    return reinterpret_cast<FakeAccess*>(const_cast<efi::HiiConfigAccess*>(p));
  }
  static efi::Status EFIAPI Extract(const efi::HiiConfigAccess* self, const efi::Char16* request,
                                    efi::Char16** progress, efi::Char16** results) {
    FakeAccess* fake = Of(self);
    if (!fake->own_header.empty()) return fake->ExtractOwn(request, progress, results);
    fake->last_request = request;
    fake->extract_in_callback = engine::forms::InCallback();
    uint32_t id = 0;
    fake->extract_context = 0;
    if (!engine::forms::CallbackStore(&id, &fake->extract_context)) fake->extract_context = 0;
    std::u16string answer = fake->last_request + fake->value_element;
    auto* out = static_cast<efi::Char16*>(engine::PoolAlloc((answer.size() + 1) * sizeof(efi::Char16)));
    std::copy(answer.begin(), answer.end(), out);
    out[answer.size()] = 0;
    *results = out;
    *progress = const_cast<efi::Char16*>(request) + fake->last_request.size();
    return EFI_SUCCESS;
  }
  static efi::Status EFIAPI Route(const efi::HiiConfigAccess* self, const efi::Char16* config,
                                  efi::Char16** progress) {
    Of(self)->last_config = config;
    if (!Of(self)->own_header.empty() && Of(self)->last_config.rfind(Of(self)->own_header, 0) != 0) {
      *progress = const_cast<efi::Char16*>(config);
      return EFI_NOT_FOUND;
    }
    Of(self)->route_in_callback = engine::forms::InCallback();
    *progress = const_cast<efi::Char16*>(config) + Of(self)->last_config.size();
    return Of(self)->route_status;
  }
  // A driver that keeps its store under `own_header` only: a request under any other is refused, and one
  // with no request is answered with the whole store under its own header, after a store of another GUID.
  efi::Status ExtractOwn(const efi::Char16* request, efi::Char16** progress, efi::Char16** results) {
    std::u16string answer;
    if (request) {
      last_request = request;
      if (last_request.rfind(own_header, 0) != 0) {
        *progress = const_cast<efi::Char16*>(request);
        return EFI_NOT_FOUND;
      }
      answer = last_request + value_element;
    } else {
      answer = u"GUID=00112233445566778899aabbccddeeff&NAME=0041&PATH=00&OFFSET=0&WIDTH=1&VALUE=00&" +
               own_header + u"&OFFSET=0&WIDTH=2" + value_element;
    }
    auto* out = static_cast<efi::Char16*>(engine::PoolAlloc((answer.size() + 1) * sizeof(efi::Char16)));
    std::copy(answer.begin(), answer.end(), out);
    out[answer.size()] = 0;
    *results = out;
    if (progress) *progress = nullptr;
    return EFI_SUCCESS;
  }
  std::u16string own_header;

  static efi::Status EFIAPI Callback(const efi::HiiConfigAccess*, uint64_t, efi::QuestionId, uint8_t,
                                     efi::IfrTypeValue*, uint64_t*) {
    return EFI_UNSUPPORTED;
  }
};
static_assert(offsetof(FakeAccess, protocol) == 0);

class ConfigStrings : public hii_test::HiiTest {
 protected:
  ConfigStrings() {
    engine::ResetContext();
    driver = machine.AddDevice(host::DevicePathOf({host::PciNode(0, 3)}));
    machine.Install(driver, efi::kHiiConfigAccessProtocolGuid, &access.protocol);
    EXPECT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  }
  ~ConfigStrings() override { engine::ResetContext(); }
  engine::SetupVariableRecord Record(const char16_t* name, uint32_t flags, efi::HiiHandle handle) {
    engine::SetupVariableRecord r{};
    r.guid = kStoreGuid;
    std::u16string n(name);
    std::copy(n.begin(), n.end(), r.name);
    r.flags = flags;
    r.hii_handle = reinterpret_cast<uintptr_t>(handle);
    return r;
  }
  efi::HiiHandle Publish() {
    Bytes forms = hii_test::Forms({});
    return Add(hii_test::List({hii_test::Strings("en-US", {hii_test::Ucs2(u"x"), hii_test::EndBlock()})}),
               driver);
  }

  efi::Handle driver = nullptr;
  FakeAccess access;
};

TEST_F(ConfigStrings, HeaderNamesTheStoreAndTheDriversPath) {
  engine::SetupVariableRecord record = Record(u"Setup", 0, nullptr);
  efi::Char16* header = nullptr;
  ASSERT_EQ(engine::forms::BuildConfigHeader(record, record.name, driver, &header), EFI_SUCCESS);
  std::u16string text(header);
  engine::FreePool(header);
  EXPECT_EQ(text.substr(0, 5), u"GUID=");
  EXPECT_EQ(text.substr(5, 8), u"c5b3a7e1");  // the GUID in memory order
  EXPECT_NE(text.find(u"&NAME=00530065007400750070&PATH="), std::u16string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), u"7fff0400");  // the end node, included

  EXPECT_EQ(engine::forms::FindConfigElement(u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=2&VALUE=12", false),
            EFI_SUCCESS);
  EXPECT_EQ(engine::forms::FindConfigElement(u"GUID=00&NAME=00&PATH=00&WIDTH=2&OFFSET=0&VALUE=12", false),
            EFI_NOT_FOUND);
  EXPECT_EQ(engine::forms::FindConfigElement(u"GUID=00&NAME=00&PATH=00&Fan=12", true), EFI_SUCCESS);
  EXPECT_EQ(engine::forms::FindConfigElement(u"NAME=00&GUID=00&PATH=00", true), EFI_NOT_FOUND);
}

TEST_F(ConfigStrings, ValuesAreReadAtTheWidthAskedForAndWritesReportTheDriversAnswer) {
  efi::HiiHandle handle = Publish();
  // A name/value store asks the driver itself; the value fills the asked width and no more.
  engine::SetupVariableRecord names = Record(u"FanSpeed", engine::variable_flag::kNameValue, handle);
  access.value_element = u"&FanSpeed=00ABCDEF1234";
  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(engine::forms::ConfigStringRead(names, 0, 2, out), EFI_SUCCESS);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0x12);
  EXPECT_EQ(out[2], 0xEE);  // nothing past the width
  EXPECT_NE(access.last_request.find(u"&FanSpeed"), std::u16string::npos);
  // The driver answers inside an engine call, for the store's own formset; both end with the call.
  EXPECT_TRUE(access.extract_in_callback);
  EXPECT_EQ(access.extract_context, reinterpret_cast<uintptr_t>(handle));
  uint32_t top_id = 0;
  uint64_t top_handle = 0;
  EXPECT_FALSE(engine::forms::InCallback());
  EXPECT_FALSE(engine::forms::CallbackStore(&top_id, &top_handle));
  access.value_element = u"&FanSpeed=7";
  ASSERT_EQ(engine::forms::ConfigStringRead(names, 0, 4, out), EFI_SUCCESS);
  EXPECT_EQ(out[0], 0x07);
  EXPECT_EQ(out[1] | out[2] | out[3], 0);  // fewer digits than the width: zero-filled
  // A 16-byte text value is read as UCS-2 characters.
  access.value_element = u"&FanSpeed=004F004B";
  uint8_t text[16];
  ASSERT_EQ(engine::forms::ConfigStringRead(names, 0, sizeof text, text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"OK");
  // Results without the value's element give no value.
  access.value_element = u"&Other=12";
  EXPECT_EQ(engine::forms::ConfigStringRead(names, 0, 2, out), EFI_NOT_FOUND);

  // A write goes through the routing to the driver, and its refusal comes back.
  uint8_t value[2] = {0x34, 0x12};
  ASSERT_EQ(engine::forms::ConfigStringWrite(names, value, 2), EFI_SUCCESS);
  EXPECT_NE(access.last_config.find(u"&FanSpeed=1234&"), std::u16string::npos);
  EXPECT_TRUE(access.route_in_callback);
  EXPECT_FALSE(engine::forms::InCallback());
  access.route_status = EFI_DEVICE_ERROR;
  EXPECT_NE(engine::forms::ConfigStringWrite(names, value, 2), EFI_SUCCESS);
  // The one store that is never written sends nothing.
  access.last_config.clear();
  engine::SetupVariableRecord undi = Record(u"UndiNVData", 0, handle);
  undi.guid = efi::MakeGuid("A31ABB16-C627-475B-988E-7EE0776740F3");
  EXPECT_EQ(engine::forms::ConfigStringWrite(undi, value, 2), EFI_SUCCESS);
  EXPECT_TRUE(access.last_config.empty());
  // A store whose formset is not in the tables has nowhere to go.
  EXPECT_EQ(engine::forms::ConfigStringRead(Record(u"FanSpeed", 0, nullptr), 0, 2, out), EFI_NOT_READY);
}

TEST_F(ConfigStrings, ABufferStoreItsDriverKeepsUnderAnotherNameIsReadAndWrittenUnderThatName) {
  efi::HiiHandle handle = Publish();
  engine::SetupVariableRecord declared = Record(u"MainFormState", 0, handle);
  efi::Char16* header = nullptr;
  ASSERT_EQ(engine::forms::BuildConfigHeader(declared, u"PlatformConfig", driver, &header), EFI_SUCCESS);
  access.own_header = header;
  engine::FreePool(header);
  access.value_element = u"&VALUE=1234";
  uint8_t out[2] = {};
  ASSERT_EQ(engine::forms::ConfigStringRead(declared, 0, 2, out), EFI_SUCCESS);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0x12);
  EXPECT_EQ(access.last_request.rfind(access.own_header + u"&OFFSET=0&WIDTH=2", 0), 0u);
  uint8_t value[2] = {0xCD, 0xAB};
  ASSERT_EQ(engine::forms::ConfigStringWrite(declared, value, 2), EFI_SUCCESS);
  EXPECT_EQ(access.last_config, access.own_header + u"&OFFSET=0&WIDTH=2&VALUE=ABCD");
  // A driver that names no store of this GUID and path leaves the refusal as it was.
  engine::SetupVariableRecord other = declared;
  other.guid = efi::MakeGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  EXPECT_EQ(engine::forms::ConfigStringRead(other, 0, 2, out), EFI_NOT_FOUND);
  EXPECT_EQ(engine::forms::ConfigStringWrite(other, value, 2), EFI_NOT_FOUND);
}

}  // namespace

// A header for the variable "Cfg" of kStoreGuid with the driver's path.
std::u16string StoreHeader(efi::Handle driver) {
  engine::SetupVariableRecord record{};
  record.guid = kStoreGuid;
  efi::Char16* header = nullptr;
  EXPECT_EQ(engine::forms::BuildConfigHeader(record, u"Cfg", driver, &header), EFI_SUCCESS);
  std::u16string text(header ? header : u"");
  engine::FreePool(header);
  return text;
}

TEST_F(ConfigStrings, APlainVariableStoreIsReadAndWrittenThroughTheRouting) {
  const efi::HiiConfigAccess* store = engine::forms::VarStoreConfigAccess();
  machine.SetVariable(u"Cfg", kStoreGuid, Bytes{0x11, 0x22, 0x33, 0x44});
  std::u16string header = StoreHeader(driver);
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  // A bare header asks for the whole variable.
  ASSERT_EQ(store->ExtractConfig(store, header.c_str(), &progress, &results), EFI_SUCCESS);
  std::u16string whole(results);
  engine::FreePool(results);
  EXPECT_NE(whole.find(u"&OFFSET=0&WIDTH=4&VALUE=44332211"), std::u16string::npos);
  EXPECT_EQ(progress, header.c_str() + header.size());
  std::u16string part = header + u"&OFFSET=1&WIDTH=2";
  ASSERT_EQ(store->ExtractConfig(store, part.c_str(), &progress, &results), EFI_SUCCESS);
  EXPECT_NE(std::u16string(results).find(u"&VALUE=3322"), std::u16string::npos);
  engine::FreePool(results);

  // A write lands in the variable; storage's refusal is the answer.
  std::u16string config = header + u"&OFFSET=2&WIDTH=1&VALUE=AB";
  ASSERT_EQ(store->RouteConfig(store, config.c_str(), &progress), EFI_SUCCESS);
  EXPECT_EQ(machine.Variable(u"Cfg", kStoreGuid), (Bytes{0x11, 0x22, 0xAB, 0x44}));
  machine.FailVariableWrites(u"Cfg");
  EXPECT_EQ(store->RouteConfig(store, config.c_str(), &progress), EFI_DEVICE_ERROR);
  machine.StopFailingVariableWrites();
  // A configuration past the end grows the variable.
  std::u16string longer = header + u"&OFFSET=4&WIDTH=2&VALUE=BEEF";
  ASSERT_EQ(store->RouteConfig(store, longer.c_str(), &progress), EFI_SUCCESS);
  EXPECT_EQ(machine.Variable(u"Cfg", kStoreGuid), (Bytes{0x11, 0x22, 0xAB, 0x44, 0xEF, 0xBE}));

  // Malformed requests are refused where they stop; nothing is written.
  struct Case {
    std::u16string text;
    efi::Status status;
  } cases[] = {
      {u"NAME=0043&GUID=00", EFI_INVALID_PARAMETER},
      {u"GUID=12&NAME=0043&PATH=00", EFI_INVALID_PARAMETER},
      {header + u"&WIDTH=2", EFI_INVALID_PARAMETER},
      {u"GUID=" + std::u16string(32, u'0') + u"&NAME=" + std::u16string(4 * 40, u'1') + u"&PATH=00",
       EFI_INVALID_PARAMETER},  // a name longer than any store's
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store->ExtractConfig(store, c.text.c_str(), &progress, &results), c.status)
        << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(store->ExtractConfig(store, nullptr, &progress, &results), EFI_INVALID_PARAMETER);
  // A path that names no handle is not ours to write.
  std::u16string stranger =
      header.substr(0, header.find(u"&PATH=")) + u"&PATH=0101060000097fff0400&OFFSET=0&WIDTH=1&VALUE=00";
  EXPECT_EQ(store->RouteConfig(store, stranger.c_str(), &progress), EFI_NOT_FOUND);
  EXPECT_EQ(machine.Variable(u"Cfg", kStoreGuid), (Bytes{0x11, 0x22, 0xAB, 0x44, 0xEF, 0xBE}));
  efi::IfrTypeValue value{};
  uint64_t request = 0;
  EXPECT_EQ(store->Callback(store, 0, 1, 0, &value, &request), EFI_UNSUPPORTED);
}
