/*
 * Follows package lists through the HII database from registration to removal: which ones are
 * refused, who is notified in what order, whose bytes are kept and what an export gives back. The
 * notification function Record logs to g_seen, which the tests compare and clear, and it can
 * remove the list being announced. These globals outlive a test, so a test that reads the log has
 * to clear it first. The last test joins parsing and export: it damages a good list byte by byte
 * and registers the export of whatever is still taken.
 */
#include <gtest/gtest.h>

#include "tests/platform/hii_fixture.h"

namespace hii_test {
namespace {

struct Malformed {
  const char* name;
  Bytes list;
  // The default is for lists that break the format. SCSU text and a second package of one language
  // give EFI_UNSUPPORTED instead.
  efi::Status status = EFI_INVALID_PARAMETER;
};

// Takes the path bytes as they are, so that a test can also wrap broken nodes.
Bytes DevicePathPackage(const Bytes& path) { return Package(efi::package_type::kDevicePath, path); }

// What the notification functions saw, in order.
struct Seen {
  int registration;
  uint8_t type;
  efi::DatabaseNotifyType kind;
  efi::HiiHandle handle;
  bool has_guid;
};
std::vector<Seen> g_seen;
// Record gets no database argument, so this has to be set before g_remove_on_first_new is.
efi::HiiDatabase* g_db = nullptr;
bool g_remove_on_first_new = false;

// A notification function is given no context pointer, so the registration number is a template
// argument: each number makes a function of its own, and the log can tell them apart.
template <int kRegistration>
efi::Status EFIAPI Record(uint8_t type, const efi::Guid* guid, const efi::HiiPackageHeader* package,
                          efi::HiiHandle handle, efi::DatabaseNotifyType kind) {
  EXPECT_EQ(package->type, type);
  g_seen.push_back({kRegistration, type, kind, handle, guid != nullptr});
  if (g_remove_on_first_new && kind == efi::DatabaseNotifyType::NewPack) {
    g_remove_on_first_new = false;
    // The removal calls Record again before it returns. The entry above is pushed first, so the
    // RemovePack entries come after the NewPack that caused them.
    EXPECT_EQ(g_db->RemovePackageList(g_db, handle), EFI_SUCCESS);
  }
  return EFI_SUCCESS;
}

TEST_F(HiiTest, MalformedPackageListsAreRefusedAndChangeNothing) {
  const Bytes forms = Forms({{0x0E, 0x82}, {0x29, 0x02}});
  const Bytes english = Strings("en-US", {Ucs2(u"a"), EndBlock()});
  // One UCS-2 unit, 'a', and no zero unit after it before the package ends.
  Bytes unterminated_text = {efi::string_block::kStringUcs2, 'a', 0};
  // A list header takes 20 bytes and a package header 4, so the declared lengths 19 and 3 are each
  // one short. String ids start at 1: DUPLICATE(2) stands at id 1 and names the string after it,
  // and skipping 0xFFFF ids from 1 leads to 0x10000, past the 16-bit range. "en-US" and "EN-us"
  // count as one language, as case is ignored.
  const Malformed cases[] = {
      {"list shorter than its header", List({forms}, true, 19)},
      {"package shorter than its header", List({Package(efi::package_type::kForms, {}, 3)})},
      {"package runs past the list", List({Package(efi::package_type::kForms, {1, 2}, 40)})},
      {"no end package", List({forms}, false)},
      {"bytes after the end package", List({EndPackage()}, true)},
      {"end package with a payload", List({Package(efi::package_type::kEnd, {0})}, false)},
      {"unknown package type", List({Package(0x03, {})})},
      {"short GUID package", List({Package(efi::package_type::kGuid, Bytes(15))})},
      {"string header size past the package", List({Package(efi::package_type::kStrings, {0xFF, 0, 0, 0})})},
      {"string blocks without END", List({Strings("en-US", {Ucs2(u"a")})})},
      {"string text without terminator", List({Strings("en-US", {unterminated_text})})},
      {"unknown string block", List({Strings("en-US", {{0x50}, EndBlock()})})},
      {"DUPLICATE of a later string", List({Strings("en-US", {Duplicate(2), Ucs2(u"a"), EndBlock()})})},
      {"SKIP beyond the last id", List({Strings("en-US", {Skip2(0xFFFF), Ucs2(u"a"), EndBlock()})})},
      {"extended block shorter than its header", List({Strings("en-US", {{0x30, 0x40, 0x02}, EndBlock()})})},
      {"SCSU strings", List({Strings("en-US", {{0x10, 'a', 0}, EndBlock()})}), EFI_UNSUPPORTED},
      {"two packages of one language", List({english, Strings("EN-us", {EndBlock()})}), EFI_UNSUPPORTED},
      {"device path node of length 0", List({DevicePathPackage({0x01, 0x01, 0x00, 0x00})})},
      {"device path without end node", List({DevicePathPackage(host::PciNode(0, 2))})},
      {"two device paths",
       List({DevicePathPackage(host::DevicePathOf({})), DevicePathPackage(host::DevicePathOf({}))})},
      {"simple font glyphs past the package", List({Package(efi::package_type::kSimpleFonts, {1, 0, 0, 0})})},
      {"font header past the package", List({Package(efi::package_type::kFonts, Bytes(22, 0xFF))})},
  };
  g_seen.clear();
  efi::Handle notify = nullptr;
  // Listens to all package types, so a refused list that was announced by mistake would show up in
  // g_seen.
  ASSERT_EQ(db->RegisterPackageNotify(db, efi::package_type::kAll, nullptr, Record<0>,
                                      efi::DatabaseNotifyType::NewPack, &notify),
            EFI_SUCCESS);
  for (const Malformed& c : cases) {
    efi::HiiHandle handle = nullptr;
    EXPECT_EQ(db->NewPackageList(db, AsList(c.list), nullptr, &handle), c.status) << c.name;
    EXPECT_EQ(handle, nullptr) << c.name;
  }
  EXPECT_EQ(hii.package_lists(), 0u);
  EXPECT_TRUE(g_seen.empty());
  // The same packages, well formed, are taken.
  Add(List({forms, english, DevicePathPackage(host::DevicePathOf({host::PciNode(0, 2)}))}));
  EXPECT_EQ(hii.package_lists(), 1u);
}

TEST_F(HiiTest, NotificationsFollowPackageOrderAndRegistrationOrder) {
  using K = efi::DatabaseNotifyType;
  g_seen.clear();
  g_db = db;
  efi::Handle forms_new, all, guid_only, unused;
  ASSERT_EQ(
      db->RegisterPackageNotify(db, efi::package_type::kForms, nullptr, Record<1>, K::NewPack, &forms_new),
      EFI_SUCCESS);
  // The kinds are bit flags in a scoped enum, so they have to be cast before they can be combined.
  ASSERT_EQ(db->RegisterPackageNotify(
                db, efi::package_type::kAll, nullptr, Record<2>,
                K(uint64_t(K::NewPack) | uint64_t(K::RemovePack) | uint64_t(K::AddPack)), &all),
            EFI_SUCCESS);
  ASSERT_EQ(
      db->RegisterPackageNotify(db, efi::package_type::kGuid, &kOtherGuid, Record<3>, K::NewPack, &guid_only),
      EFI_SUCCESS);
  // A GUID type needs a GUID, other types must not have one.
  EXPECT_EQ(db->RegisterPackageNotify(db, efi::package_type::kGuid, nullptr, Record<3>, K::NewPack, &unused),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(
      db->RegisterPackageNotify(db, efi::package_type::kForms, &kOtherGuid, Record<3>, K::NewPack, &unused),
      EFI_INVALID_PARAMETER);

  Bytes guid_package;
  PutGuid(guid_package, kOtherGuid);
  // Its GUID is not the one that registration 3 asked for, so only registration 2 hears of this
  // package.
  Bytes mismatched_guid;
  PutGuid(mismatched_guid, kListGuid);
  const Bytes forms = Forms({{0x0E, 0x82}, {0x29, 0x02}});
  efi::HiiHandle h =
      Add(List({Package(efi::package_type::kGuid, guid_package),
                Package(efi::package_type::kGuid, mismatched_guid), forms, Strings("en-US", {EndBlock()})}));
  // Packages go in list order and, within one package, functions in registration order: the first
  // GUID package reaches 2 and 3, the other only 2, the forms 1 and 2, the strings only 2.
  const std::vector<std::tuple<int, uint8_t, K>> after_new = {
      {2, efi::package_type::kGuid, K::NewPack},  {3, efi::package_type::kGuid, K::NewPack},
      {2, efi::package_type::kGuid, K::NewPack},  {1, efi::package_type::kForms, K::NewPack},
      {2, efi::package_type::kForms, K::NewPack}, {2, efi::package_type::kStrings, K::NewPack},
  };
  // Captures h by reference, since the end of the test assigns a new list to it. Clears the log
  // after comparing, so each call sees only what happened since the one before.
  auto check = [&](const std::vector<std::tuple<int, uint8_t, K>>& expected) {
    ASSERT_EQ(g_seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_EQ(g_seen[i].registration, std::get<0>(expected[i])) << i;
      EXPECT_EQ(g_seen[i].type, std::get<1>(expected[i])) << i;
      EXPECT_EQ(g_seen[i].kind, std::get<2>(expected[i])) << i;
      EXPECT_EQ(g_seen[i].handle, h) << i;
      EXPECT_EQ(g_seen[i].has_guid, g_seen[i].type == efi::package_type::kGuid) << i;
    }
    g_seen.clear();
  };
  check(after_new);

  // A malformed update changes nothing and announces nothing.
  EXPECT_EQ(db->UpdatePackageList(db, h, AsList(List({forms}, false))), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(g_seen.empty());
  // An update replaces every package of the types it brings: the old forms go, the new ones come.
  EXPECT_EQ(db->UpdatePackageList(db, h, AsList(List({forms, forms}))), EFI_SUCCESS);
  // One old forms package goes and two come. Registration 1 hears nothing, because it asked for
  // NewPack and an update announces AddPack.
  check({{2, efi::package_type::kForms, K::RemovePack},
         {2, efi::package_type::kForms, K::AddPack},
         {2, efi::package_type::kForms, K::AddPack}});

  EXPECT_EQ(db->UnregisterPackageNotify(db, guid_only), EFI_SUCCESS);
  EXPECT_EQ(db->UnregisterPackageNotify(db, guid_only), EFI_NOT_FOUND);
  EXPECT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  // The forms come last now: the update took the old package out and put the new ones behind the
  // strings.
  check({{2, efi::package_type::kGuid, K::RemovePack},
         {2, efi::package_type::kGuid, K::RemovePack},
         {2, efi::package_type::kStrings, K::RemovePack},
         {2, efi::package_type::kForms, K::RemovePack},
         {2, efi::package_type::kForms, K::RemovePack}});
  EXPECT_EQ(db->RemovePackageList(db, h), EFI_NOT_FOUND);

  // A callback that removes the list while it is announced: the rest of it is not announced any more.
  g_remove_on_first_new = true;
  h = Add(List({forms, forms}));
  // Registration 1 gets the first package and removes the list. Registration 2 then sees both
  // packages go, though neither was announced to it as new.
  check({{1, efi::package_type::kForms, K::NewPack},
         {2, efi::package_type::kForms, K::RemovePack},
         {2, efi::package_type::kForms, K::RemovePack}});
  EXPECT_EQ(hii.package_lists(), 0u);
}

TEST_F(HiiTest, ListsAreCopiedListedAndExportedWithTheDriversDevicePath) {
  const Bytes path = host::DevicePathOf({host::PciNode(0, 3)});
  efi::Handle driver = machine.AddDevice(path);
  Bytes original = List({Forms({{0x0E, 0x82}, {0x29, 0x02}}), Strings("en-US", {Ucs2(u"x"), EndBlock()})});
  efi::HiiHandle with_driver = Add(original, driver);
  Bytes guid_package;
  PutGuid(guid_package, kOtherGuid);
  efi::HiiHandle plain = Add(List({Package(efi::package_type::kGuid, guid_package)}, true, 0, kOtherGuid));
  const Bytes kept = original;
  // The first 20 bytes, the GUID and the length, are left alone; only the packages are
  // overwritten.
  std::fill(original.begin() + 20, original.end(), 0xCC);  // the database holds its own copy

  // The same GUID again for the same driver is refused; for another driver it is a list of its own.
  efi::HiiHandle again = nullptr;
  EXPECT_EQ(db->NewPackageList(db, AsList(kept), driver, &again), EFI_INVALID_PARAMETER);
  // Having no driver counts as another driver here, so the same GUID is taken.
  efi::HiiHandle third = Add(kept);

  uint64_t size = 0;
  EXPECT_EQ(db->ListPackageLists(db, efi::package_type::kForms, nullptr, &size, nullptr),
            EFI_BUFFER_TOO_SMALL);
  // Two lists hold forms, with_driver and third, and they are reported in the order they were
  // added.
  EXPECT_EQ(size, 2 * sizeof(efi::HiiHandle));
  efi::HiiHandle found[4] = {};
  size = sizeof found;
  EXPECT_EQ(db->ListPackageLists(db, efi::package_type::kForms, nullptr, &size, found), EFI_SUCCESS);
  EXPECT_EQ(found[0], with_driver);
  EXPECT_EQ(found[1], third);
  // size is the buffer's size going in and the bytes used coming out, so it has to be set again
  // before each call.
  size = sizeof found;
  EXPECT_EQ(db->ListPackageLists(db, efi::package_type::kGuid, &kOtherGuid, &size, found), EFI_SUCCESS);
  EXPECT_EQ(size, sizeof(efi::HiiHandle));
  EXPECT_EQ(found[0], plain);
  size = sizeof found;
  // The search looks at the GUID inside GUID packages, and none of them holds kListGuid.
  EXPECT_EQ(db->ListPackageLists(db, efi::package_type::kGuid, &kListGuid, &size, found), EFI_NOT_FOUND);
  size = sizeof found;
  EXPECT_EQ(db->ListPackageLists(db, efi::package_type::kAll, nullptr, &size, found), EFI_SUCCESS);
  EXPECT_EQ(size, 3 * sizeof(efi::HiiHandle));

  efi::Handle owner = nullptr;
  EXPECT_EQ(db->GetPackageListHandle(db, with_driver, &owner), EFI_SUCCESS);
  EXPECT_EQ(owner, driver);

  // The export is the list as given, with the driver's device path before the end package.
  size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, with_driver, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  Bytes exported(size);
  EXPECT_EQ(db->ExportPackageLists(db, with_driver, &size,
                                   reinterpret_cast<efi::HiiPackageListHeader*>(exported.data())),
            EFI_SUCCESS);
  // The last 4 bytes are the end package. It is cut off, the device path goes in, and the end
  // package is put back.
  Bytes expected(kept.begin(), kept.end() - 4);
  Append(expected, DevicePathPackage(path));
  Append(expected, EndPackage());
  uint32_t length = uint32_t(expected.size());
  // The length follows the 16-byte GUID and has to cover the added package too.
  std::memcpy(&expected[16], &length, sizeof length);
  EXPECT_EQ(exported, expected);

  // All lists: one after the other; the export can be registered again.
  size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  Bytes everything(size);
  EXPECT_EQ(db->ExportPackageLists(db, nullptr, &size,
                                   reinterpret_cast<efi::HiiPackageListHeader*>(everything.data())),
            EFI_SUCCESS);
  EXPECT_EQ(Bytes(everything.begin(), everything.begin() + exported.size()), exported);
  // The plain list has a 20-byte header, a GUID package of 4 + 16 and an end package of 4. The
  // third list has no driver, so it comes out without a device path, at its original size.
  EXPECT_EQ(size, exported.size() + 20 + 20 + 4 + kept.size());
  // third already holds this GUID without a driver, so an unchanged copy would be refused.
  Bytes copy = exported;
  copy[0] ^= 1;  // a GUID of its own
  efi::HiiHandle reimported = Add(copy);
  std::u16string text;
  EXPECT_EQ(Get(reimported, "en-US", 1, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"x");

  EXPECT_EQ(db->RemovePackageList(db, plain), EFI_SUCCESS);
  size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, plain, &size, nullptr), EFI_NOT_FOUND);
  // A removed handle is "not found" for the export but an invalid parameter here.
  EXPECT_EQ(db->GetPackageListHandle(db, plain, &owner), EFI_INVALID_PARAMETER);
}

// Returns no status, as the reset does not come back here.
efi::Status EFIAPI ResetMachine(uint8_t, const efi::Guid*, const efi::HiiPackageHeader*, efi::HiiHandle,
                                efi::DatabaseNotifyType) {
  host::Machine::Current().Reset(efi::ResetType::Cold);
}

TEST_F(HiiTest, AResetInsideANotificationLeavesTheDatabaseWhole) {
  // The reset jumps past our frames; nothing they held may leak, and the database goes on working.
  efi::Handle notify = nullptr;
  ASSERT_EQ(db->RegisterPackageNotify(db, efi::package_type::kForms, nullptr, ResetMachine,
                                      efi::DatabaseNotifyType::NewPack, &notify),
            EFI_SUCCESS);
  const Bytes list = List({Forms({{0x0E, 0x82}, {0x29, 0x02}}), Strings("en-US", {Ucs2(u"a"), EndBlock()})});
  // Run catches the reset and reports it as the outcome. NewPackageList never returns, so the
  // handle of the new list is lost.
  host::Outcome outcome = machine.Run([&] {
    efi::HiiHandle handle = nullptr;
    return db->NewPackageList(db, AsList(list), nullptr, &handle);
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  // The list was in the database before its first notification went out, so it stays.
  EXPECT_EQ(hii.package_lists(), 1u);
  // Has to come before the next Add, whose forms would otherwise reset the machine again, this
  // time outside Run.
  EXPECT_EQ(db->UnregisterPackageNotify(db, notify), EFI_SUCCESS);
  // The first list is still registered, so this one needs a different GUID.
  Bytes other = list;
  other[0] ^= 1;
  efi::HiiHandle handle = Add(other);
  std::u16string text;
  EXPECT_EQ(Get(handle, "en-US", 1, &text), EFI_SUCCESS);
}

// Asks for the size with a null buffer, then fetches the bytes. The handle has to name a
// registered list.
Bytes Export(efi::HiiDatabase* db, efi::HiiHandle handle) {
  uint64_t size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, handle, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  Bytes out(size);
  EXPECT_EQ(
      db->ExportPackageLists(db, handle, &size, reinterpret_cast<efi::HiiPackageListHeader*>(out.data())),
      EFI_SUCCESS);
  return out;
}

TEST_F(HiiTest, EveryDamagedByteIsRefusedOrReadsBackTheSame) {
  // A damaged top byte of the length can claim almost 4 GiB, which the test would then have to
  // allocate.
  constexpr uint32_t kLargestDamagedList = 1 << 20;
  Bytes guid_package;
  PutGuid(guid_package, kOtherGuid);
  Bytes font_block = {efi::string_block::kExt1, efi::string_block::kFont, 5, 1, 19};
  // The ids cover both skip sizes: "ab" is 1, two are skipped, the duplicate is 4, and after 0x120
  // more "c" is 0x125. The font block takes no id.
  const Bytes list = List({
      Package(efi::package_type::kGuid, guid_package),
      Forms({{0x0E, 0x82}, {0x29, 0x02}}),
      Strings("en-US",
              {Ucs2(u"ab"), Skip1(2), font_block, Duplicate(1), Skip2(0x120), Ucs2(u"c"), EndBlock()}),
      Package(efi::package_type::kDevicePath, host::DevicePathOf({host::PciNode(0, 2)})),
  });
  size_t taken = 0;
  for (size_t at = 0; at < list.size(); at++) {
    // Zero, the maximum, a flipped top bit and one too many; the cast makes 0xFF + 1 wrap to 0.
    for (uint8_t damage : {uint8_t(0x00), uint8_t(0xFF), uint8_t(list[at] ^ 0x80), uint8_t(list[at] + 1)}) {
      Bytes bad = list;
      bad[at] = damage;
      // The declared length may now claim more than there is: the buffer is that long, as a caller's is.
      uint32_t declared = AsList(bad)->package_length;
      if (declared > kLargestDamagedList) continue;
      // Added bytes are zero. A smaller claim does not shorten the buffer.
      bad.resize(std::max<size_t>(bad.size(), declared));
      efi::HiiHandle handle = nullptr;
      if (efi::IsError(db->NewPackageList(db, AsList(bad), nullptr, &handle))) continue;
      taken++;
      Bytes first = Export(db, handle);
      first[0] ^= 1;  // a GUID of its own
      efi::HiiHandle again = nullptr;
      ASSERT_EQ(db->NewPackageList(db, AsList(first), nullptr, &again), EFI_SUCCESS) << at;
      // Neither list has a driver, so no device path is added and the two exports can be compared
      // byte for byte.
      EXPECT_EQ(Export(db, again), first) << at;
      // Both have to go before the next round, which mostly uses the same GUIDs and would be
      // refused.
      EXPECT_EQ(db->RemovePackageList(db, handle), EFI_SUCCESS);
      EXPECT_EQ(db->RemovePackageList(db, again), EFI_SUCCESS);
    }
  }
  // Writing 0x00 over a byte that is already zero leaves the list whole, so some must be taken;
  // otherwise the read-back was never tried.
  EXPECT_GT(taken, 0u);
  EXPECT_EQ(hii.package_lists(), 0u);
}

}  // namespace
}  // namespace hii_test
