/*
 * Checks how Config Routing turns store bytes into configuration strings and back, and how it
 * finds the driver a string is meant for. The first tests call the block conversions directly on
 * local buffers. The RoutingTest ones publish a fake driver whose extract and route functions find
 * their state through g_driver and hand the conversion back to the same routing protocol. The
 * fixture therefore has to set g_driver before a string is routed.
 */
#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/host/hii/config_string.h"
#include "tests/platform/hii_fixture.h"

namespace hii_test {
namespace {

constexpr efi::Guid kStoreGuid = efi::MakeGuid("00112233-4455-6677-8899-AABBCCDDEEFF");
constexpr uint8_t kIfrVarStoreEfi = 0x26;
constexpr uint16_t kStoreSize = 4;

// Frees the pool string once it is copied, so that a test can compare pool use before and after;
// null gives an empty string.
std::u16string Take(efi::Char16* pool) {
  std::u16string s = pool ? std::u16string(pool) : std::u16string();
  if (pool) {
    EXPECT_EQ(platform::Boot().FreePool(pool), EFI_SUCCESS);
  }
  return s;
}

// A driver's Config Access over a 4-byte store, answering through Config Routing as drivers do.
struct FakeDriver {
  efi::HiiConfigAccess access;
  efi::HiiConfigRouting* routing = nullptr;
  uint8_t store[kStoreSize] = {0x11, 0x22, 0x33, 0x44};
  std::u16string header;
  // Counts extract and route calls together, so a test can show that a request never got as far as
  // the driver.
  int calls = 0;
};
FakeDriver* g_driver = nullptr;

efi::Status FakeExtract(const efi::HiiConfigAccess*, const efi::Char16* request, efi::Char16** progress,
                        efi::Char16** results) {
  g_driver->calls++;
  // A bare header asks for the whole store.
  std::u16string full = request;
  if (full == g_driver->header) full += u"&OFFSET=0&WIDTH=4";
  // Points into full, a local that dies on return, so only its offset is used for the caller's
  // progress.
  efi::Char16* p = nullptr;
  efi::Status s = g_driver->routing->BlockToConfig(g_driver->routing, full.c_str(), g_driver->store,
                                                   kStoreSize, results, &p);
  *progress = const_cast<efi::Char16*>(request) + (p - full.c_str());
  return s;
}

// Needs no translation of progress, unlike FakeExtract: ConfigToBlock works on the very string
// that was handed in.
efi::Status FakeRoute(const efi::HiiConfigAccess*, const efi::Char16* config, efi::Char16** progress) {
  g_driver->calls++;
  uint64_t size = kStoreSize;
  return g_driver->routing->ConfigToBlock(g_driver->routing, config, g_driver->store, &size, progress);
}

efi::Status FakeCallback(const efi::HiiConfigAccess*, uint64_t, efi::QuestionId, uint8_t, efi::IfrTypeValue*,
                         uint64_t*) {
  return EFI_UNSUPPORTED;
}

// Builds the opcode that declares an EFI variable store. The length in op[1] is filled in last, as
// it covers the name and its terminator: for "Cfg" it is 26 + 4 = 30. The top bit of that byte is
// the scope flag, so the whole opcode has to stay below 128 bytes.
Bytes VarStoreEfi(const efi::Guid& guid, uint16_t size, const char* name) {
  Bytes op = {kIfrVarStoreEfi, 0};
  Put16(op, 1);  // VarStoreId
  PutGuid(op, guid);
  Put32(op, 0x7);  // attributes
  Put16(op, size);
  for (const char* c = name; *c; c++) op.push_back(uint8_t(*c));
  op.push_back(0);
  op[1] = uint8_t(op.size());
  return op;
}

TEST_F(HiiTest, ConfigHeadersWriteGuidAndPathBytesInMemoryOrder) {
  // The GUID's first three fields are little-endian in memory, so 00112233 comes out as 33221100.
  // The name is written as UTF-16 units instead: 'A' is 0041.
  EXPECT_EQ(host::hii::FormatConfigHeader(kStoreGuid, u"Ab", std::vector<uint8_t>{0x7F, 0xFF, 0x04, 0x00}),
            u"GUID=33221100554477668899aabbccddeeff&NAME=00410062&PATH=7fff0400");
}

TEST_F(HiiTest, BlockToConfigAndBackKeepTheByteOrder) {
  const std::u16string header =
      host::hii::FormatConfigHeader(kStoreGuid, u"Cfg", host::DevicePathOf({host::PciNode(0, 4)}));
  const uint8_t block[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  efi::Char16* config = nullptr;
  efi::Char16* progress = nullptr;
  std::u16string request = header + u"&OFFSET=0&WIDTH=2&OFFSET=0004&WIDTH=1";
  ASSERT_EQ(routing->BlockToConfig(routing, request.c_str(), block, sizeof block, &config, &progress),
            EFI_SUCCESS);
  EXPECT_EQ(progress, request.c_str() + request.size());
  // The byte at OFFSET is the VALUE's last; the request's own numbers are kept as written.
  std::u16string response = Take(config);
  EXPECT_EQ(response, header + u"&OFFSET=0&WIDTH=2&VALUE=0201&OFFSET=0004&WIDTH=1&VALUE=05");
  // The conversion also takes a string without a header. Bytes 1 to 3 are 02 03 04, hence 040302.
  ASSERT_EQ(routing->BlockToConfig(routing, u"OFFSET=1&WIDTH=3", block, sizeof block, &config, &progress),
            EFI_SUCCESS);
  EXPECT_EQ(Take(config), u"OFFSET=1&WIDTH=3&VALUE=040302");

  uint8_t out[5] = {};
  uint64_t size = sizeof out;
  ASSERT_EQ(routing->ConfigToBlock(routing, response.c_str(), out, &size, &progress), EFI_SUCCESS);
  // No element names offsets 2 and 3, so they keep the zeros that out began with.
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x01, 0x02, 0x00, 0x00, 0x05}));
  EXPECT_EQ(size, 4u);  // the largest index written
  // Fewer digits are a smaller number; either case of hex digit is read.
  size = sizeof out;
  ASSERT_EQ(routing->ConfigToBlock(routing, u"OFFSET=1&WIDTH=3&VALUE=aB1", out, &size, &progress),
            EFI_SUCCESS);
  // aB1 is 000AB1 in three bytes, so B1 0A 00 land at offsets 1 to 3 and the bytes on both sides
  // stay.
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x01, 0xB1, 0x0A, 0x00, 0x05}));

  // Too small: the size needed, and nothing written.
  size = 3;
  EXPECT_EQ(routing->ConfigToBlock(routing, u"OFFSET=0&WIDTH=1&VALUE=ee&OFFSET=4&WIDTH=1&VALUE=ff", out,
                                   &size, &progress),
            EFI_BUFFER_TOO_SMALL);
  // Offset 4 and width 1 need 5 bytes. Here size is a count, while after a success it is the last
  // index.
  EXPECT_EQ(size, 5u);
  // The first element would have fitted into 3 bytes, yet its ee is not written either.
  EXPECT_EQ(out[0], 0x01);
  size = 0;
  EXPECT_EQ(routing->ConfigToBlock(routing, u"OFFSET=4&WIDTH=1&VALUE=ff", nullptr, &size, &progress),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 5u);
}

struct BadString {
  bool to_block;  // ConfigToBlock, else BlockToConfig
  std::u16string text;
  efi::Status status;
  std::u16string_view fault;  // the text at the reported progress (empty: the start)
};

TEST_F(HiiTest, MalformedBlockStringsAreRefusedAtTheFailingPair) {
  const std::u16string header =
      host::hii::FormatConfigHeader(kStoreGuid, u"Cfg", host::DevicePathOf({host::PciNode(0, 4)}));
  // The buffers below hold 5 bytes, so offset 4 with width 2 ends at 6: well formed, but past the
  // block, hence the device error. Offset ffffffffffffffff with width 2 would wrap to 1 and seem
  // to fit. Cut to 40 characters, the header keeps "GUID=", its 32 digits and "&NA".
  const BadString cases[] = {
      {false, u"OFFSET=0&WIDTH=0", EFI_INVALID_PARAMETER, u"&WIDTH=0"},
      {false, u"OFFSET=&WIDTH=1", EFI_INVALID_PARAMETER, u""},
      {false, u"OFFSET=0&WIDTH=1&", EFI_INVALID_PARAMETER, u"&"},
      {false, u"OFFSET=0&WIDTH=1&OFFSET=1&WIDH=1", EFI_INVALID_PARAMETER, u"&WIDH"},
      {false, u"OFFSET=0&WIDTH=1&VALUE=00", EFI_INVALID_PARAMETER, u"&VALUE"},
      {false, u"OFFSET=0&WIDTH=1&OFFSET=4&WIDTH=2", EFI_DEVICE_ERROR, u"&OFFSET=4"},
      {false, u"GUID=0011&NAME=&PATH=", EFI_INVALID_PARAMETER, u""},
      {false, header + u"&OFFSET=g&WIDTH=1", EFI_INVALID_PARAMETER, u"&OFFSET=g"},
      {true, u"OFFSET=0&WIDTH=1&VALUE=123", EFI_INVALID_PARAMETER, u"&VALUE"},
      {true, u"OFFSET=0&WIDTH=1&VALUE=", EFI_INVALID_PARAMETER, u"&VALUE"},
      {true, u"OFFSET=0&WIDTH=1", EFI_INVALID_PARAMETER, u""},
      {true, u"OFFSET=0&WIDTH=1&VALUE=12&OFFSET=1&WIDTH=1&VALUE=1x", EFI_INVALID_PARAMETER, u"&VALUE=1x"},
      {true, u"OFFSET=ffffffffffffffff&WIDTH=2&VALUE=0000", EFI_INVALID_PARAMETER, u"&WIDTH"},
      {true, header.substr(0, 40) + u"&OFFSET=0&WIDTH=1&VALUE=00", EFI_INVALID_PARAMETER, u""},
  };
  for (const BadString& c : cases) {
    const uint8_t source[5] = {};
    uint8_t block[5] = {9, 9, 9, 9, 9};
    efi::Char16* progress = nullptr;
    efi::Status s;
    if (c.to_block) {
      uint64_t size = sizeof block;
      s = routing->ConfigToBlock(routing, c.text.c_str(), block, &size, &progress);
      // In the row with VALUE=1x the first element is good, but its 0x12 must not have reached
      // block[0].
      EXPECT_EQ(Bytes(block, block + 5), Bytes(5, 9)) << "changed by a refused string";
    } else {
      efi::Char16* config = nullptr;
      s = routing->BlockToConfig(routing, c.text.c_str(), source, sizeof source, &config, &progress);
      EXPECT_EQ(config, nullptr);
    }
    std::string name(c.text.begin(), c.text.end());
    EXPECT_EQ(s, c.status) << name;
    // The last match counts, as good pairs may come first: in "OFFSET=0&WIDTH=1&" the fault is the
    // '&' at 16, not the one at 8. An empty fault is handled apart because rfind would put it at
    // the end of the text.
    size_t expected = c.fault.empty() ? 0 : c.text.rfind(c.fault);
    EXPECT_EQ(size_t(progress - c.text.c_str()), expected) << name;
  }
}

class RoutingTest : public HiiTest {
 protected:
  void SetUp() override {
    driver.access = {.ExtractConfig = efi::kPublished<&FakeExtract>,
                     .RouteConfig = efi::kPublished<&FakeRoute>,
                     .Callback = efi::kPublished<&FakeCallback>};
    driver.routing = routing;
    driver.header = header;
    // Has to come before the protocol is installed, since the driver's functions use g_driver
    // without checking it.
    g_driver = &driver;
    handle = machine.AddDevice(path);
    machine.Install(handle, efi::kHiiConfigAccessProtocolGuid, &driver.access);
    // Passing handle ties the forms to the driver. The store sits inside a form set: 0x82 is
    // length 2 plus the scope bit, and the 0x29 opcode closes that scope.
    forms =
        Add(List({Forms({{0x0E, 0x82}, VarStoreEfi(kStoreGuid, kStoreSize, "Cfg"), {0x29, 0x02}})}), handle);
  }
  // The driver is a member of the fixture and dies with it, so the global must not go on pointing
  // there.
  void TearDown() override { g_driver = nullptr; }

  // Members are initialised in the order they are declared, and header is built from path, so path
  // has to stay above it.
  const Bytes path = host::DevicePathOf({host::PciNode(0, 4)});
  const std::u16string header = host::hii::FormatConfigHeader(kStoreGuid, u"Cfg", path);
  FakeDriver driver;
  efi::Handle handle = nullptr;
  efi::HiiHandle forms = nullptr;
};

TEST_F(RoutingTest, ExtractAndRouteReachTheDriverThatPublishedTheForms) {
  // Each results string below is freed by Take, so the pool must be back at this figure at the
  // end.
  size_t pool = machine.PoolInUse();
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  std::u16string request = header + u"&OFFSET=1&WIDTH=2";
  ASSERT_EQ(routing->ExtractConfig(routing, request.c_str(), &progress, &results), EFI_SUCCESS);
  EXPECT_EQ(progress, request.c_str() + request.size());
  // Store bytes 1 and 2 are 22 33, so the value reads 3322.
  EXPECT_EQ(Take(results), header + u"&OFFSET=1&WIDTH=2&VALUE=3322");

  std::u16string config = header + u"&OFFSET=0&WIDTH=4&VALUE=a1b2c3d4";
  ASSERT_EQ(routing->RouteConfig(routing, config.c_str(), &progress), EFI_SUCCESS);
  EXPECT_EQ(Bytes(driver.store, driver.store + 4), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));

  // Two requests in one string: each goes to its own driver, and the answers are joined.
  std::u16string two = header + u"&OFFSET=0&WIDTH=1&" + header + u"&OFFSET=3&WIDTH=1";
  ASSERT_EQ(routing->ExtractConfig(routing, two.c_str(), &progress, &results), EFI_SUCCESS);
  EXPECT_EQ(Take(results), header + u"&OFFSET=0&WIDTH=1&VALUE=d4&" + header + u"&OFFSET=3&WIDTH=1&VALUE=a1");

  // Export asks every store that the forms declare.
  ASSERT_EQ(routing->ExportConfig(routing, &results), EFI_SUCCESS);
  EXPECT_EQ(Take(results), header + u"&OFFSET=0&WIDTH=4&VALUE=a1b2c3d4");
  EXPECT_EQ(machine.PoolInUse(), pool);
}

TEST_F(RoutingTest, UnroutableMalformedAndFailedStringsReportWhere) {
  efi::Char16* progress = nullptr;
  efi::Char16* results = nullptr;
  // A second request for a path that no driver has.
  std::u16string elsewhere =
      host::hii::FormatConfigHeader(kStoreGuid, u"Cfg", host::DevicePathOf({host::PciNode(1, 4)}));
  std::u16string two = header + u"&OFFSET=0&WIDTH=1&" + elsewhere + u"&OFFSET=0&WIDTH=1";
  EXPECT_EQ(routing->ExtractConfig(routing, two.c_str(), &progress, &results), EFI_NOT_FOUND);
  // The 17 is the length of "&OFFSET=0&WIDTH=1".
  EXPECT_EQ(size_t(progress - two.c_str()), header.size() + 17);  // the '&' before the second GUID=
  // The first request has a driver, but a failed call hands back no partial answer.
  EXPECT_EQ(results, nullptr);

  EXPECT_EQ(routing->ExtractConfig(routing, u"OFFSET=0&WIDTH=1", &progress, &results), EFI_INVALID_PARAMETER);

  // The driver's own refusal comes back with its progress moved into the caller's string.
  std::u16string bad = header + u"&OFFSET=0&WIDTH=1&VALUE=00&OFFSET=9&WIDTH=1&VALUE=zz";
  // Offset 9 lies outside the 4-byte store too, but the bad digits decide the status. The good
  // first element would have set store[0] to 0, so the 0x11 below shows that nothing was written.
  EXPECT_EQ(routing->RouteConfig(routing, bad.c_str(), &progress), EFI_INVALID_PARAMETER);
  EXPECT_EQ(size_t(progress - bad.c_str()), bad.find(u"&VALUE=zz"));
  EXPECT_EQ(driver.store[0], 0x11);

  // Failures on demand reach no driver.
  int calls = driver.calls;
  hii.FailNext(host::HiiCall::RouteConfig, EFI_DEVICE_ERROR);
  std::u16string config = header + u"&OFFSET=0&WIDTH=1&VALUE=77";
  EXPECT_EQ(routing->RouteConfig(routing, config.c_str(), &progress), EFI_DEVICE_ERROR);
  hii.FailNext(host::HiiCall::ExtractConfig, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(routing->ExtractConfig(routing, config.c_str(), &progress, &results), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(results, nullptr);
  EXPECT_EQ(driver.calls, calls);
  // FailNext covers a single call: the same string now gets through.
  EXPECT_EQ(routing->RouteConfig(routing, config.c_str(), &progress), EFI_SUCCESS);
  EXPECT_EQ(driver.store[0], 0x77);

  // Once the forms are gone, the handle's own device path still leads to the driver.
  EXPECT_EQ(db->RemovePackageList(db, forms), EFI_SUCCESS);
  EXPECT_EQ(routing->RouteConfig(routing, config.c_str(), &progress), EFI_SUCCESS);
}

TEST_F(RoutingTest, AltConfigPicksTheSectionByHeaderAndId) {
  std::u16string other = host::hii::FormatConfigHeader(kOtherGuid, u"Cfg", path);
  // Three sections: the current settings without an ALTCFG, alternative 0000 under the same
  // header, and alternative 0001 under another GUID.
  std::u16string all = header + u"&OFFSET=0&WIDTH=1&VALUE=01&" + header +
                       u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=05&" + other +
                       u"&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=07";
  const auto* dp = reinterpret_cast<const efi::DevicePath*>(path.data());
  efi::Char16* result = nullptr;
  ASSERT_EQ(routing->GetAltConfig(routing, all.c_str(), &kStoreGuid, u"Cfg", dp, u"0000", &result),
            EFI_SUCCESS);
  // The ALTCFG pair itself is left out of the answer.
  EXPECT_EQ(Take(result), header + u"&OFFSET=0&WIDTH=1&VALUE=05");
  // A null id picks the section that has no ALTCFG.
  ASSERT_EQ(routing->GetAltConfig(routing, all.c_str(), &kStoreGuid, u"Cfg", dp, nullptr, &result),
            EFI_SUCCESS);
  EXPECT_EQ(Take(result), header + u"&OFFSET=0&WIDTH=1&VALUE=01");
  // Null GUID, name and path match whatever header there is, and the id "1" finds ALTCFG=0001.
  ASSERT_EQ(routing->GetAltConfig(routing, all.c_str(), nullptr, nullptr, nullptr, u"1", &result),
            EFI_SUCCESS);
  EXPECT_EQ(Take(result), other + u"&OFFSET=0&WIDTH=1&VALUE=07");
  // Alternative 0001 exists, but only under kOtherGuid, so header and id have to match in the same
  // section.
  EXPECT_EQ(routing->GetAltConfig(routing, all.c_str(), &kStoreGuid, u"Cfg", dp, u"0001", &result),
            EFI_NOT_FOUND);
  EXPECT_EQ(routing->GetAltConfig(routing, all.c_str(), &kStoreGuid, u"Other", dp, nullptr, &result),
            EFI_NOT_FOUND);
}

}  // namespace
}  // namespace hii_test
