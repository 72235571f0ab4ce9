/*
 * Runs the setup core's entry point against a fake firmware table and checks what it publishes,
 * logs and takes back. The fixture wires the subsystems, reads the generated setup data and
 * strings, and makes a fake image; a test then adds freeform sections to the driver's file and
 * calls the entry, which looks for its data there. Two tests make the entry fail, before and after
 * publishing, and expect the fake firmware to look as it did beforehand. The remaining tests call
 * the blob validator and the setup key request directly, without running the entry.
 */
#include "engine/start/startup.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include "driver/wiring.h"
#include "engine/browser/form_browser.h"
#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/start/services.h"
#include "tests/engine/fake_uefi.h"

namespace {

constexpr efi::Guid kDriverFile = efi::MakeGuid("5C3A9E71-2B84-4D6F-8E19-0A7B6C4D3E21");
constexpr efi::Guid kOtherSection = efi::MakeGuid("11111111-2222-3333-4444-555555555555");

// Lays out the content of a freeform section: the 16 raw bytes of the subtype GUID, then the body.
// A body of 3 bytes gives 19 bytes, and the setup data starts at byte 16.
std::vector<uint8_t> Section(const efi::Guid& subtype, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> s(reinterpret_cast<const uint8_t*>(&subtype),
                         reinterpret_cast<const uint8_t*>(&subtype) + 16);
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

class Startup : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    driver::WireSubsystems();
    blob_ = fake::ReadFile("generated/setup_data.bin");
    strings_ = fake::ReadFile("generated/strings.hii");
    ASSERT_FALSE(blob_.empty());
    image_ = fake::MakeImage(kDriverFile, &strings_);
  }
  void TearDown() override { fake::TearDown(); }
  // Appends to the driver file's list, so the order of calls is the order of the sections. A test
  // that must find the data behind another section adds that other one first.
  void AddSection(const efi::Guid& subtype, const std::vector<uint8_t>& body) {
    fake::Get().files[fake::GuidKey(kDriverFile)].push_back(
        {efi::section_type::kFreeformSubtypeGuid, Section(subtype, body)});
  }
  efi::Status Enter() { return engine::SetupCoreEntry(image_->image, &fake::Get().table); }
  // Compares whole log entries, so the text passed in must include the closing newline and every
  // number exactly.
  bool Logged(const std::string& line) {
    for (auto& l : fake::Get().log)
      if (l == line) return true;
    return false;
  }
  std::vector<uint8_t> blob_, strings_;
  fake::Image* image_ = nullptr;
};

TEST_F(Startup, PublishesOnOneHandleAndReplacesTheOlderBrowser) {
  static efi::FormBrowser2 older{};
  fake::Get().Install(fake::Get().NewHandle(), efi::kFormBrowser2ProtocolGuid, &older);
  AddSection(kOtherSection, {1, 2, 3});  // the blob is the second freeform section
  AddSection(engine::kSetupDataSectionGuid, blob_);
  ASSERT_EQ(Enter(), EFI_SUCCESS);

  fake::Uefi& u = fake::Get();
  // Two browsers were installed, the older one above and the one from the entry; a count of 1
  // shows that the older one was taken off its handle.
  EXPECT_EQ(u.CountProtocol(efi::kFormBrowser2ProtocolGuid), 1u);
  efi::Handle handle = engine::Ctx().startup.protocol_handle;
  void* p = nullptr;
  EXPECT_EQ(u.boot.HandleProtocol(handle, &engine::kPostInterfaceGuid, &p), EFI_SUCCESS);
  EXPECT_EQ(u.boot.HandleProtocol(handle, &efi::kFormBrowser2ProtocolGuid, &p), EFI_SUCCESS);
  EXPECT_EQ(p, engine::OwnFormBrowser());
  EXPECT_EQ(u.boot.HandleProtocol(handle, &engine::kBgrtStatusInterfaceGuid, &p), EFI_SUCCESS);
  // A driver that located the older browser before this start reaches this one through it.
  ASSERT_TRUE(older.SendForm);
  ASSERT_TRUE(older.BrowserCallback);
  // The members of `older` start out null, so an error returned by the call itself shows that it
  // now leads to real code.
  EXPECT_EQ(older.SendForm(&older, nullptr, 0, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  uint64_t size = 0;
  EXPECT_EQ(older.BrowserCallback(&older, &size, nullptr, true, nullptr, nullptr), EFI_UNSUPPORTED);

  EXPECT_TRUE(Logged("SetupCore: entry\n"));
  EXPECT_TRUE(Logged("SetupCore: own strings registered in 9 languages\n"));
  // These counts, like the indexes and page numbers further down, belong to the generated blob and
  // change with it.
  EXPECT_TRUE(Logged("SetupCore: setup data mapped: 13 pages, 0 controls, 55 variables\n"));
  EXPECT_TRUE(Logged("SetupCore: started\n"));

  // The tables as the start-up and the boot-flow table use them.
  const engine::SetupTables& t = engine::Tables();
  EXPECT_EQ(t.title->title_string, engine::kTitleStringId);
  uint32_t id = 0;
  engine::SetupVariableRecord* reset = engine::FindVariableByStoreId(&id);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(std::u16string(reset->name), u"SetupResetFlag");
  EXPECT_EQ(std::u16string(engine::GetVariableRecord(0)->name), u"Setup");
  EXPECT_EQ(engine::GetVariableRecord(10)->flags,
            engine::variable_flag::kNeverWritten | engine::variable_flag::kMemoryOnly);
  engine::SetupPageRecord* page = nullptr;
  // Valid indexes end at Count() - 1, so the count itself is the first one to be refused.
  EXPECT_EQ(engine::GetPageRecord(t.pages.Count(), &page), EFI_INVALID_PARAMETER);
  engine::SetSetupStartPage(1, 0, 10004);
  EXPECT_EQ(t.start_page, 2);
  engine::SetSetupStartPage(1, 0, 4242);  // no such form: nothing changes
  EXPECT_EQ(t.start_page, 2);
  engine::SetSetupStartPage(0x79, 0, 1);
  EXPECT_EQ(t.start_page, 12);
  EXPECT_EQ(t.specials.Count(), 10u);
}

TEST_F(Startup, WithoutItsSectionTheEntryFailsAndLeavesNothing) {
  // The first pass has no section at all and ends in Not Found; the second has one of 4 bytes,
  // which is found but refused as corrupt.
  for (bool short_blob : {false, true}) {
    SCOPED_TRACE(short_blob);
    fake::Get().files.clear();
    if (short_blob) AddSection(engine::kSetupDataSectionGuid, {1, 2, 3, 4});
    // Taken just before the entry, so handles made by the fixture do not count as left behind.
    size_t handles_before = fake::Get().handles.size();
    efi::Status status = Enter();
    EXPECT_TRUE(efi::IsError(status));
    EXPECT_FALSE(Logged("SetupCore: own strings registered in 9 languages\n"));
    EXPECT_TRUE(Logged(short_blob ? "SetupCore: entry failed: Volume Corrupt\n"
                                  : "SetupCore: entry failed: Not Found\n"));
    fake::Uefi& u = fake::Get();
    EXPECT_FALSE(u.HasProtocol(engine::kPostInterfaceGuid));
    EXPECT_FALSE(u.HasProtocol(engine::kBgrtStatusInterfaceGuid));
    EXPECT_FALSE(u.HasProtocol(efi::kFormBrowser2ProtocolGuid));
    EXPECT_EQ(u.handles.size(), handles_before);
    EXPECT_EQ(u.hii.size(), 0u);  // the own package list is taken back too
    EXPECT_TRUE(u.live.empty()) << u.live.size() << " pool buffers left";
  }
}

TEST_F(Startup, AFailureAfterPublishingTakesItAllBack) {
  static efi::FormBrowser2 older{};
  fake::Get().Install(fake::Get().NewHandle(), efi::kFormBrowser2ProtocolGuid, &older);
  AddSection(engine::kSetupDataSectionGuid, blob_);
  // Copies the wired services and replaces one hook, so the rest of the start-up runs as usual.
  // The changed set must be bound before the entry runs.
  engine::StartupServices services = engine::Services();
  services.register_console_notifies = [] { return EFI_OUT_OF_RESOURCES; };
  engine::BindStartupServices(services);
  EXPECT_EQ(Enter(), EFI_OUT_OF_RESOURCES);
  fake::Uefi& u = fake::Get();
  EXPECT_FALSE(u.HasProtocol(engine::kPostInterfaceGuid));
  EXPECT_FALSE(u.HasProtocol(engine::kBgrtStatusInterfaceGuid));
  ASSERT_EQ(u.CountProtocol(efi::kFormBrowser2ProtocolGuid), 1u);
  void* browser = nullptr;
  EXPECT_EQ(u.boot.LocateProtocol(&efi::kFormBrowser2ProtocolGuid, nullptr, &browser), EFI_SUCCESS);
  EXPECT_EQ(browser, &older);  // the other driver's browser is back, with its own members
  EXPECT_FALSE(older.SendForm);
  EXPECT_FALSE(older.BrowserCallback);
  EXPECT_TRUE(u.live.empty()) << u.live.size() << " pool buffers left";
}

TEST_F(Startup, MalformedBlobsAreRefused) {
  // Each case breaks one field of a good blob; none may be mapped.
  auto u32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  // Reads a 32-bit value from the untouched blob, never from the copy being broken. Calls nest to
  // follow offsets: at(44) is where the page list starts, at(at(44) + 4) is where its first page
  // starts, and 28 bytes into that page lies its control count.
  auto at = [&](size_t header_field) {
    uint32_t v;
    std::memcpy(&v, &blob_[header_field], 4);
    return size_t(v);
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breaks;
  } cases[] = {
      {"title past the end", [&](auto& b) { u32(b, 40, uint32_t(b.size())); }},
      {"page list count", [&](auto& b) { u32(b, at(44), 0x10000000); }},
      {"page offset", [&](auto& b) { u32(b, at(44) + 4, uint32_t(b.size() - 8)); }},
      {"page control count", [&](auto& b) { u32(b, at(at(44) + 4) + 28, 1000); }},
      {"variable offset", [&](auto& b) { u32(b, at(52) + 8, uint32_t(b.size())); }},
      {"variable misaligned", [&](auto& b) { u32(b, at(52) + 8, 3); }},
      {"special list count", [&](auto& b) { u32(b, at(60), 0xFFFFFFFF); }},
      {"class list past the end", [&](auto& b) { u32(b, 64, uint32_t(b.size() - 2)); }},
      {"length table after the special list", [&](auto& b) { u32(b, 56, uint32_t(at(60) + 8)); }},
      {"page formset index", [&](auto& b) { b[at(at(44) + 4) + 8] = 200; }},
  };
  for (auto& c : cases) {
    // A fresh copy for each case keeps one damaged field from hiding whether the next is detected.
    std::vector<uint8_t> bad = blob_;
    c.breaks(bad);
    EXPECT_EQ(engine::ValidateSetupDataBlob(bad), EFI_VOLUME_CORRUPTED) << c.name;
  }
  // The unchanged blob must pass, otherwise the refusals above would prove nothing about the
  // fields they break.
  EXPECT_EQ(engine::ValidateSetupDataBlob(blob_), EFI_SUCCESS);
  // Cut to 60 bytes, the blob ends before the header fields at 60 and 64.
  EXPECT_EQ(engine::ValidateSetupDataBlob(std::vector<uint8_t>(blob_.begin(), blob_.begin() + 60)),
            EFI_VOLUME_CORRUPTED);
}

TEST_F(Startup, RequestSetupKeyHonoursThePasswords) {
  // Static, so that the hooks below can use them without capturing anything.
  static uint8_t installed = 0;
  static int requests = 0;
  engine::StartupServices services = engine::Services();
  services.password_installed_flags = [] { return installed; };
  services.request_setup = [] { requests++; };
  engine::BindStartupServices(services);
  EXPECT_EQ(engine::RequestSetupKey(), EFI_SUCCESS);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(engine::PostStatus(), engine::post_status::kSetupRequested);
  installed = engine::password_installed::kUser;
  // Cleared so that a status still 0 after the second call shows that the call did not set it.
  // With a user password installed the key still reports success, but setup is not requested and
  // the counter stays at 1.
  engine::SetPostStatus(0);
  EXPECT_EQ(engine::RequestSetupKey(), EFI_SUCCESS);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(engine::PostStatus(), 0);
}

}  // namespace
