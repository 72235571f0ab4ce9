// The check-confirm-flash routine with the board's resident flash device: only a file signed with the
// board's key gets its flash driver started, and only an accepted image reaches the flash.
#include "update/bios_flash.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <functional>

#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/board/file_commit.h"
#include "platform/uefi/board_setup.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/firmware_volume.h"
#include "refboard/flash/board_flash.h"
#include "refboard/flash/board_public_key.h"
#include "refboard/flash/flash_modules.h"
#include "refboard/flash/host/image_signer.h"
#include "tests/host/machine.h"
#include "tests/update/program_strings.h"
#include "tests/update/signed_image.h"
#include "update/bios_image.h"
#include "update/capsule_lookup.h"
#include "update/file_systems.h"
#include "update/flash_session.h"
#include "update/flash_utility.h"
#include "update/internet_update.h"
#include "update/update_texts.h"

namespace {

using namespace update::test;

// Plays the user for the flash code: it records what is shown and gives the same preset answer to
// each question. Tests that run several flashes on one object must clear the lists themselves
// where they check an exact count.
struct FrontEnd final : update::FlashFrontEnd {
  // Title and text are joined with a bar, so a box without a title starts with "|".
  std::vector<std::u16string> boxes;
  std::vector<std::u16string> questions;
  update::Answer answer = update::Answer::Yes;
  uint32_t last_done = 0, last_total = 0;
  int progress_calls = 0;
  void MessageBox(const char16_t* title, const char16_t* text) override {
    boxes.push_back(std::u16string(title) + u"|" + text);
  }
  update::Answer AskYesNo(const char16_t* title, const char16_t* text) override {
    questions.push_back(std::u16string(title) + u"|" + text);
    return answer;
  }
  void ShowProgress() override {}
  void SetProgress(uint32_t done, uint32_t total) override {
    last_done = done, last_total = total, progress_calls++;
  }
  // Picks no file. In a full run of the utility this leads to the question about leaving, which
  // the default answer Yes confirms.
  int ChooseFile(std::span<const char16_t* const>) override { return -1; }
  void ShowNewBiosInfo(const char*, const char*, const char*, const char*) override {}
};

// The running firmware's flash module also answers for its version, so that the setup's version line names
// the same version as the hardware monitor's "BIOS Ver. 4801".
TEST(ResidentFlashModule, PublishesTheRunningVersionForTheVersionLine) {
  host::Machine machine{host::Options{}};
  EXPECT_EQ(
      machine.Run([] { return board::StartResidentFlash(nullptr, nullptr, board::kBoardPublicKey); }).status,
      EFI_SUCCESS);
  engine::FirmwareVersion version;
  // The buffer goes in as the format and comes back as the finished text, so it needs room for the
  // result.
  char16_t line[64] = u"Version %x.%02x.%04x. Copyright (C) %x";
  machine.Run([&] {
    EFI_TRY(engine::ReadFirmwareVersion(&version));
    return engine::FormatVersionText(line, std::size(line), version);
  });
  // The digits of 4801 are held as hex pairs, 0x48 and 0x01. Printed with %02x and %04x they read
  // as 48 and 0001, whereas a decimal reading would show 72 for the first pair.
  EXPECT_EQ(version.minor, 0x48u);
  EXPECT_EQ(version.build, 0x01u);
  EXPECT_EQ(std::u16string(line), u"Version 0.48.0001. Copyright (C) 2019");
}

// A machine with the board's resident flash driver to install and a test image's driver to start.
struct FlashRig {
  // The resident record is reached through a global accessor and outlives a rig, so it is
  // forgotten at both ends; otherwise one test's resident device would still be known in the next.
  FlashRig() : machine_(host::Options{}) {
    update::Resident().Forget();
    // The callback captures this and runs when the flash code starts the loaded driver, so the rig
    // must stay at its address. Registering it here starts nothing, which is why driver_runs_ can
    // prove that a refused file was not executed.
    machine_.RegisterImageFile(
        kDriverPe,
        [this](efi::Handle, efi::SystemTable*) {
          driver_runs_++;
          // The image's device writes to the same store as the resident one, so store_.flashed
          // shows a write by either of them.
          image_driver_ = std::make_unique<board::BoardFlash>(
              board::FlashSlot::Image, kUnchecked,
              std::span<const uint8_t, board::kPublicKeySize>(keys_.public_key), &store_);
          machine_.Install(nullptr, efi::kFlashProtocolGuid, image_driver_->protocol());
          return EFI_SUCCESS;
        },
        host::ImageKind::Driver);
  }
  ~FlashRig() { update::Resident().Forget(); }

  // Kept out of the constructor so that a test can also run on a machine without a resident
  // protocol.
  void InstallResident() {
    resident_ = std::make_unique<board::BoardFlash>(
        board::FlashSlot::Resident, kRunning,
        std::span<const uint8_t, board::kPublicKeySize>(keys_.public_key), &store_);
    machine_.Install(nullptr, efi::kFlashProtocolGuid, resident_->protocol());
  }

  // The call goes through the machine because a successful flash ends in a reset, which the
  // returned outcome reports. outcome_ is assigned once CheckConfirmFlash returns, so read it
  // after a Returned run; after a reset it may hold an older value.
  host::Outcome Flash(const Bytes& file, update::FlashRoad road = update::FlashRoad::Usb) {
    return machine_.Run([&] {
      outcome_ = update::CheckConfirmFlash(file, road, front_end_);
      return EFI_SUCCESS;
    });
  }
  // Exactly the resident instance carries the flash protocol.
  void ExpectOnlyResident() {
    std::vector<efi::Handle> handles = machine_.HandlesWith(efi::kFlashProtocolGuid);
    ASSERT_EQ(handles.size(), 1u);
    // Counting handles is not enough: the image's driver could have taken the resident's place.
    // Comparing the interface pointer shows which device is installed.
    EXPECT_EQ(machine_.Protocol(handles[0], efi::kFlashProtocolGuid), resident_->protocol());
  }

  // Both devices are given the address of the store and a view of the public key, so these members
  // come before the devices and are destroyed after them.
  Keys keys_;
  Store store_;
  FrontEnd front_end_;
  host::Machine machine_;
  // Built from machine_, so it must stay declared after it.
  ProgramStrings strings_{machine_};
  std::unique_ptr<board::BoardFlash> resident_;
  std::unique_ptr<board::BoardFlash> image_driver_;
  int driver_runs_ = 0;
  update::FlashOutcome outcome_{};
};

// The rig is a plain struct rather than the fixture itself, so that the fault test can build a
// fresh one for each failed request.
class BiosFlash : public ::testing::Test, protected FlashRig {};

TEST_F(BiosFlash, SignedImageFlashesAndResets) {
  InstallResident();
  Bytes file = SignedImage(keys_);
  host::Outcome outcome = Flash(file);
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(outcome.reset_type, efi::ResetType::Cold);
  // The store receives the complete file, capsule header and signature included, not just the
  // image inside it.
  EXPECT_EQ(store_.flashed, file);
  EXPECT_EQ(driver_runs_, 1);
  ASSERT_EQ(front_end_.questions.size(), 1u);
  EXPECT_EQ(
      front_end_.questions[0],
      u"Do you really want to update BIOS?|BIOS information:\n  Model: K770T-LYNXES\n  Ver. 4902\n  Date: "
      u"06/01/2020");
  // The last progress report has to reach the full block count; stopping one block short would
  // leave done below total.
  EXPECT_EQ(front_end_.last_done, board::BoardFlash::kBlocks);
  EXPECT_EQ(front_end_.last_total, board::BoardFlash::kBlocks);
  ASSERT_FALSE(front_end_.boxes.empty());
  EXPECT_EQ(front_end_.boxes.back(), u"|Update successfully! System will be reset!");
}

// Each bad file gets its box, the flash keeps what it held, the image's driver never runs and the
// resident protocol is back; a good image still flashes afterwards.
TEST_F(BiosFlash, BadFilesAreRefusedBeforeTheirDriverRuns) {
  InstallResident();
  Bytes good = SignedImage(keys_);
  Bytes altered = good;
  // One flipped bit near the end leaves the header and the length intact, so the layout is
  // accepted and the signature check has to catch it.
  altered[altered.size() - 7] ^= 1;
  // The header still names the full size, so 16 missing bytes already fail the layout check, and
  // the box differs from the one for a bad signature.
  Bytes truncated(good.begin(), good.end() - 16);
  // The image bytes are the good ones under a new capsule header that carries no signature.
  Bytes unsigned_file = CapsuleFile(Bytes(good.begin() + kImageOffset, good.end()));
  Bytes bare(good.begin() + kImageOffset, good.end());
  // A second key pair gives a well-formed and correctly signed file whose signature does not match
  // the rig's public key.
  Keys other;
  Bytes foreign = SignedImage(other);
  Bytes junk(4096, 0x5A);
  // With its two low bytes at 0xFF, the offset to the image is at least 65535.
  Bytes bad_offset = good;
  bad_offset[update::capsule_header::kImageOffset] = 0xFF,
  bad_offset[update::capsule_header::kImageOffset + 1] = 0xFF;
  // The expected box tells the two refusals apart: "not a UEFI BIOS" for a file whose layout
  // cannot be read, "not a proper BIOS" for one that fails the signature check. The entries refer
  // to the buffers above, which must stay unchanged while the loop runs.
  struct Case {
    const char* name;
    const Bytes& file;
    const char16_t* box;
  } cases[] = {
      {"altered", altered, u"PimFlash|Selected file is not a proper BIOS!"},
      {"truncated", truncated, u"PimFlash|Selected file is not a UEFI BIOS!"},
      {"unsigned", unsigned_file, u"PimFlash|Selected file is not a proper BIOS!"},
      {"bare", bare, u"PimFlash|Selected file is not a proper BIOS!"},
      {"other key", foreign, u"PimFlash|Selected file is not a proper BIOS!"},
      {"junk", junk, u"PimFlash|Selected file is not a UEFI BIOS!"},
      {"offset past the end", bad_offset, u"PimFlash|Selected file is not a UEFI BIOS!"},
  };
  // The cases share one rig, so a driver left loaded or a resident protocol not put back by one
  // file would show up in the checks of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    front_end_.boxes.clear();
    host::Outcome outcome = Flash(c.file);
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    ASSERT_EQ(front_end_.boxes.size(), 1u);
    EXPECT_EQ(front_end_.boxes[0], c.box);
    EXPECT_TRUE(store_.flashed.empty());
    EXPECT_EQ(driver_runs_, 0);
    ExpectOnlyResident();
  }
  // The good file goes last, because a reset ends the run and fills the store that the cases
  // expect to be empty.
  EXPECT_EQ(Flash(good).kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(store_.flashed, good);
}

// A signed file with a volume appended after its signed bytes: the running firmware's check covers only the
// size its header names, so the file is refused before anything of it is searched or loaded; the appended
// driver never runs. One byte more is refused the same way.
TEST_F(BiosFlash, BytesPastTheSignedSizeRefuseTheFile) {
  InstallResident();
  int foreign_runs = 0;
  // The appended driver has its own counter, so a run of it cannot be mistaken for a run of the
  // image's own driver.
  machine_.RegisterImageFile(
      kForeignPe,
      [&](efi::Handle, efi::SystemTable*) {
        foreign_runs++;
        return EFI_SUCCESS;
      },
      host::ImageKind::Driver);
  Bytes good = SignedImage(keys_);
  Bytes appended = WithAppendedVolume(good, kForeignPe);
  Bytes one_more = good;
  one_more.push_back(0);
  for (const Bytes* file : {&appended, &one_more}) {
    SCOPED_TRACE(testing::Message() << "bytes " << file->size());
    front_end_.boxes.clear();
    EXPECT_EQ(Flash(*file).kind, host::Outcome::Kind::Returned);
    // The box text is shared with other refusals, so the outcome value is checked as well.
    EXPECT_EQ(outcome_, update::FlashOutcome::NotProperBios);
    ASSERT_EQ(front_end_.boxes.size(), 1u);
    EXPECT_EQ(front_end_.boxes[0], u"PimFlash|Selected file is not a proper BIOS!");
    // The refusal comes before the confirmation, so the user is not asked about a file that will
    // not be flashed.
    EXPECT_TRUE(front_end_.questions.empty());
    EXPECT_EQ(foreign_runs, 0);
    EXPECT_EQ(driver_runs_, 0);
    EXPECT_TRUE(store_.flashed.empty());
    ExpectOnlyResident();
  }
  EXPECT_EQ(Flash(good).kind, host::Outcome::Kind::Reset);
}

TEST_F(BiosFlash, NoAndAFailedWriteLeaveTheResidentProtocol) {
  InstallResident();
  Bytes file = SignedImage(keys_);
  // Declining comes after the file was accepted, so by then the image's driver may have replaced
  // the resident protocol. The check below shows that it was put back.
  front_end_.answer = update::Answer::No;
  EXPECT_EQ(Flash(file).kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome_, update::FlashOutcome::Declined);
  ExpectOnlyResident();

  front_end_.answer = update::Answer::Yes;
  // The second attempt uses the same rig and file, which also shows that a declined run leaves the
  // routine usable. Here the user agrees and the write itself fails.
  store_.fail = true;
  EXPECT_EQ(Flash(file).kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome_, update::FlashOutcome::Failed);
  EXPECT_EQ(front_end_.boxes.back(), u"BIOS update failed!|Erase error");
  ExpectOnlyResident();
  // The model read from the resident device is still known after a declined and a failed run, so a
  // later file can be compared with it.
  EXPECT_STREQ(update::Resident().model(), "K770T-LYNXES");
}

// Each memory request of a flash fails in turn, on the USB and the network road: a success box only ever
// follows a complete write, a failed run never resets, and the resident protocol is back with no pool lost.
TEST(FlashFaults, EachFailedAllocationEndsWithoutAFalseSuccess) {
  // Filled by one undisturbed flash on the USB road. It sets the range of n on both roads below,
  // from 0 to requests - 1.
  size_t requests = 0;
  {
    FlashRig rig;
    rig.InstallResident();
    // Taken after the resident device is installed, so the difference counts the requests of the
    // flash and not those of the setup.
    size_t before = rig.machine_.allocation_count();
    ASSERT_EQ(rig.Flash(SignedImage(rig.keys_)).kind, host::Outcome::Kind::Reset);
    requests = rig.machine_.allocation_count() - before;
  }
  ASSERT_GT(requests, 0u);
  for (update::FlashRoad road : {update::FlashRoad::Usb, update::FlashRoad::Network}) {
    for (size_t n = 0; n < requests; n++) {
      SCOPED_TRACE(testing::Message() << "road " << int(road) << ", request " << n);
      // A new rig for each request: a run that resets has filled the store, and a run that failed
      // has spent its fault.
      FlashRig rig;
      rig.InstallResident();
      Bytes file = SignedImage(rig.keys_);
      // The language of the boxes is read once and kept: read it before the count starts.
      (void)rig.machine_.Run(
          [] { return update::UpdateText(StringId::UpdateDone).empty() ? EFI_NOT_FOUND : EFI_SUCCESS; });
      // Measured after the text was loaded, since that memory stays in use for good and would
      // otherwise look like a leak.
      size_t pool = rig.machine_.PoolInUse();
      rig.machine_.FailAllocations(n);
      host::Outcome outcome = rig.Flash(file, road);
      // Ended before the checks, so that what they ask of the machine cannot run into the fault.
      rig.machine_.StopFailingAllocations();
      bool written = rig.store_.flashed == file;
      bool success =
          std::any_of(rig.front_end_.boxes.begin(), rig.front_end_.boxes.end(),
                      [](const std::u16string& box) { return box.find(u"Update successfully") == 0; });
      EXPECT_TRUE(!success || written);
      // Some failed requests may be survivable, so a reset is accepted if the store holds the
      // complete file. The remaining checks describe a machine that is still running and do not
      // apply after a reset.
      if (outcome.kind == host::Outcome::Kind::Reset) {
        EXPECT_TRUE(written);
        continue;
      }
      EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
      EXPECT_FALSE(success);
      rig.ExpectOnlyResident();
      // Equality also catches memory freed too often, not just memory kept.
      EXPECT_EQ(rig.machine_.PoolInUse(), pool);
    }
  }
}

// Without a resident flash protocol an image is taken only while Secure Boot is enforcing.
TEST_F(BiosFlash, WithoutResidentOnlySecureBootLoads) {
  Bytes file = SignedImage(keys_);
  // The file is correctly signed, but with no resident device to check it and no Secure Boot
  // variables set, it is refused without starting its driver.
  EXPECT_EQ(Flash(file).kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(front_end_.boxes.back(), u"PimFlash|Selected file is not a proper BIOS!");
  EXPECT_EQ(driver_runs_, 0);

  // Drops what the first attempt recorded, so the second one looks for a resident device afresh.
  update::Resident().Forget();
  // Both variables count: Secure Boot enforces when SecureBoot is 1 and SetupMode is 0.
  machine_.SetVariable(u"SecureBoot", efi::kGlobalVariableGuid, Bytes{1});
  machine_.SetVariable(u"SetupMode", efi::kGlobalVariableGuid, Bytes{0});
  EXPECT_EQ(Flash(file).kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(store_.flashed, file);
}

TEST_F(BiosFlash, CapsuleRoadAsksNothing) {
  InstallResident();
  Bytes altered = SignedImage(keys_);
  altered.back() ^= 0x80;
  EXPECT_EQ(Flash(altered, update::FlashRoad::Capsule).kind, host::Outcome::Kind::Returned);
  // A refused file gets this general message here, not the "PimFlash" box that the same damage
  // brings on the USB road.
  EXPECT_EQ(front_end_.boxes.back(), u"|Update failed!");
  Bytes file = SignedImage(keys_);
  EXPECT_EQ(Flash(file, update::FlashRoad::Capsule).kind, host::Outcome::Kind::Reset);
  // Checked after both runs, so it covers the refused capsule as well as the flashed one.
  EXPECT_TRUE(front_end_.questions.empty());
  EXPECT_EQ(store_.flashed, file);
}

TEST(ImageLayout, CapsuleHeaderChoosesTheSearchedBytes) {
  // A header followed by 64 image bytes. The variants below keep the header's size field and
  // change the length of the file around it.
  Bytes file = CapsuleFile(Bytes(64, 0xEE));
  EXPECT_EQ(update::LayoutOfImageFile(file).form, update::ImageForm::Capsule);
  EXPECT_EQ(update::LayoutOfImageFile(file).image.size(), 64u);
  Bytes longer = file;
  longer.push_back(0);
  EXPECT_EQ(update::LayoutOfImageFile(longer).form, update::ImageForm::Overlong);
  // An overlong file yields no image bytes at all, so a caller that ignores the form still has
  // nothing to search.
  EXPECT_TRUE(update::LayoutOfImageFile(longer).image.empty());
  Bytes shorter(file.begin(), file.end() - 1);
  EXPECT_EQ(update::LayoutOfImageFile(shorter).form, update::ImageForm::Malformed);
  // The first 28 bytes alone are too little to be taken as a capsule, so the form is Bare and not
  // Malformed.
  EXPECT_EQ(update::LayoutOfImageFile(Bytes(file.begin(), file.begin() + 28)).form, update::ImageForm::Bare);
}

}  // namespace

namespace {

// Covers the hand-off block up to its last field, the 8-byte address of the list's end at offset
// 48: 48 + 8 = 56.
constexpr size_t kHandoffLength = 56;

// Builds a hand-off block list as firmware leaves it in memory: the hand-off block first, then the
// appended blocks, then the end block. Close must be the last call, because it stores an address
// inside this object's own buffer, which a later append could move.
struct HobList {
  Bytes bytes;
  explicit HobList(uint32_t boot_mode) {
    bytes.assign(kHandoffLength, 0);
    efi::HobHeader handoff{efi::hob_type::kHandoff, kHandoffLength, 0};
    std::memcpy(bytes.data(), &handoff, sizeof handoff);
    // The boot mode follows the 8-byte block header and the 4-byte version, hence offset 12.
    std::memcpy(bytes.data() + 12, &boot_mode, 4);
  }
  // Stores the address of the caller's buffer, not its content, so the buffer must outlive the
  // list. The length is passed separately so that a block can claim less than the buffer holds.
  HobList& Capsule(const Bytes& memory, uint64_t length) {
    return Raw(efi::hob_type::kCapsule, 24, reinterpret_cast<uintptr_t>(memory.data()), length);
  }
  // Appends a block with whatever length the header is told to claim, zero included, and returns
  // the list so that calls can be chained.
  HobList& Raw(uint16_t type, uint16_t length, uint64_t base = 0, uint64_t size = 0) {
    size_t at = bytes.size();
    // Makes room for base and size even when the block is shorter, so that the copies below stay
    // inside the buffer. An end block of length 8 grows to 24 here and is cut back to 8
    // afterwards.
    bytes.resize(at + std::max<size_t>(length, 24), 0);
    efi::HobHeader header{type, length, 0};
    std::memcpy(bytes.data() + at, &header, sizeof header);
    std::memcpy(bytes.data() + at + 8, &base, 8);
    std::memcpy(bytes.data() + at + 16, &size, 8);
    // Keeps at least the 8 header bytes: a block that claims length 0 still takes up 8.
    bytes.resize(at + std::max<size_t>(length, sizeof(efi::HobHeader)));
    return *this;
  }
  // Ends the list and points the hand-off block at the end block.
  std::span<const uint8_t> Close() {
    Raw(efi::hob_type::kEndOfList, 8);
    // Computed after the end block is appended, since growing the vector may move its buffer. The
    // end block is 8 bytes long, so it starts 8 bytes before the end.
    uint64_t end = reinterpret_cast<uintptr_t>(bytes.data() + bytes.size() - 8);
    std::memcpy(bytes.data() + 48, &end, 8);
    return bytes;
  }
};

// Puts a wrapper capsule in front of the image. Just the GUID and the header size at offset 16 are
// filled in, so header_size must be at least 20; the other header bytes stay zero.
Bytes Wrapped(const Bytes& image, uint32_t header_size) {
  Bytes wrapper(header_size, 0);
  std::memcpy(wrapper.data(), &update::kDefaultWrapperCapsuleGuid, 16);
  std::memcpy(wrapper.data() + 16, &header_size, 4);
  wrapper.insert(wrapper.end(), image.begin(), image.end());
  return wrapper;
}

TEST(CapsuleLookup, FirstPassingBlockWithTheImagesOwnSize) {
  Bytes image = CapsuleFile(Bytes(100, 0xEE));
  Bytes padded = image;
  // Zeros after the image, as in a block larger than its content. The result must still have the
  // image's length.
  padded.resize(image.size() + 4096, 0);
  Bytes wrapped = Wrapped(image, 28);
  Bytes wrapper_only = Wrapped({}, 64);
  Bytes too_big = image;
  // Offset 24 is the low byte of the capsule's total size. Raising it to 0xFF makes the header
  // claim more than the block holds.
  too_big[24] = 0xFF;
  Bytes other(64, 0x11);
  struct Case {
    const char* name;
    std::function<void(HobList&)> blocks;
    // Null means that no capsule may be found; otherwise the bytes found must equal this buffer.
    const Bytes* expected;
  } cases[] = {
      {"bare image", [&](HobList& l) { l.Capsule(image, image.size()); }, &image},
      {"padded block", [&](HobList& l) { l.Capsule(padded, padded.size()); }, &image},
      {"wrapped", [&](HobList& l) { l.Capsule(wrapped, wrapped.size()); }, &image},
      {"nothing after the wrapper", [&](HobList& l) { l.Capsule(wrapper_only, 64); }, nullptr},
      {"size above the block, next tried",
       [&](HobList& l) { l.Capsule(too_big, too_big.size()).Capsule(image, image.size()); }, &image},
      {"short block", [&](HobList& l) { l.Capsule(image, 20); }, nullptr},
      {"other capsule", [&](HobList& l) { l.Capsule(other, other.size()); }, nullptr},
      {"zero-length block ends the walk", [&](HobList& l) { l.Raw(0x0004, 0).Capsule(image, image.size()); },
       nullptr},
  };
  // In the case with a zero-length block, the walk could not move forward, so it has to stop
  // there. The valid capsule behind that block is therefore not found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list per case, as Close ends a list for good. The closure adds its blocks between the
    // hand-off block and the end block.
    HobList list(update::kBootModeFlashUpdate);
    c.blocks(list);
    std::span<const uint8_t> found =
        update::FindCapsuleInHobs(list.Close(), update::kDefaultWrapperCapsuleGuid);
    if (!c.expected) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), c.expected->size());
    EXPECT_TRUE(std::equal(found.begin(), found.end(), c.expected->begin()));
  }
}

TEST_F(BiosFlash, FlashUpdateBootModeFlashesTheCapsule) {
  InstallResident();
  Bytes file = Wrapped(SignedImage(keys_), 28);
  // The platform hands the capsule over in whole pages: the block is longer than the image. The image is
  // taken at its own size; with the block's length the bytes past its signed end would refuse it.
  Bytes paged = file;
  // Rounds up to whole pages: 5000 bytes give (5000 + 4095) / 4096 = 2 pages, or 8192 bytes.
  paged.resize((file.size() + 4095) / 4096 * 4096, 0);
  HobList list(update::kBootModeFlashUpdate);
  list.Capsule(paged, paged.size());
  list.Close();
  // The table holds the address of the list's bytes, so the list must be closed before this and
  // stay alive during the run.
  machine_.InstallConfigurationTable(efi::kHobListGuid, list.bytes.data());
  host::Outcome outcome = machine_.Run([&] {
    update::FlashFromCapsule(front_end_);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  // The 28 wrapper bytes in front and the zero padding behind are both left out of what is
  // flashed.
  EXPECT_EQ(store_.flashed, Bytes(file.begin() + 28, file.end()));
  EXPECT_TRUE(front_end_.questions.empty());

  // A flash-update boot whose list holds no capsule: nothing can be flashed, so the call returns
  // and the user is told of the failure.
  HobList none(update::kBootModeFlashUpdate);
  none.Close();
  machine_.InstallConfigurationTable(efi::kHobListGuid, none.bytes.data());
  EXPECT_EQ(machine_
                .Run([&] {
                  update::FlashFromCapsule(front_end_);
                  return EFI_SUCCESS;
                })
                .kind,
            host::Outcome::Kind::Returned);
  EXPECT_EQ(front_end_.boxes.back(), u"|Update failed!");
}

}  // namespace

namespace {

// The image that the build signs with the key pair it made.
TEST(BuildImage, SignedWithTheBoardsKey) {
  Bytes file = host::ReadBuildFile("firmware/K770T-LYNXES-4902.CAP");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(board::VerifyImageSignature(file, board::kBoardPublicKey), board::SignatureCheck::Valid);
  board::ImageIdentity identity;
  ASSERT_TRUE(board::ReadImageIdentity(file, &identity));
  EXPECT_STREQ(identity.model, "K770T-LYNXES");
  // The major part is the first half of the version 4902 in the file's name.
  EXPECT_STREQ(identity.version_major, "49");
  EXPECT_STREQ(identity.date, "06/01/2020");
  // One flipped bit in the middle turns the same file from valid to BadSignature, so the first
  // result did not come from a check that accepts everything.
  file[file.size() / 2] ^= 0x01;
  EXPECT_EQ(board::VerifyImageSignature(file, board::kBoardPublicKey), board::SignatureCheck::BadSignature);
}

}  // namespace

namespace {

// Stands for a volume that is present on the machine but whose root cannot be opened.
efi::Status FailOpenVolume(efi::SimpleFileSystem*, efi::FileProtocol**) { return EFI_DEVICE_ERROR; }
efi::SimpleFileSystem g_broken_volume{0x10000, efi::kPublished<&FailOpenVolume>};

// Makes a string of a character pointer, so that comparisons look at the text and not at the
// address.
std::u16string Name(const char16_t* s) { return s; }

TEST(FileSystems, UsbListLeavesOutWhatCannotBeOpened) {
  host::Machine m(host::Options{});
  // A SATA device path node: type, subtype, the length 10 in two bytes with the low one first,
  // then six bytes of zero. The volume behind it is therefore not on USB.
  std::vector<uint8_t> sata_node = {efi::device_path::kMessaging, 0x12, 10, 0, 0, 0, 0, 0, 0, 0};
  // The order of adding gives the names: the disk is fs0, the broken stick fs1 and the good stick
  // fs2.
  m.AddVolume({.label = "DISK", .device_path = host::DevicePathOf({host::AcpiRootNode(), sata_node})});
  efi::Handle broken = m.AddDevice(host::UsbStickPath(3));
  m.Install(broken, efi::kSimpleFileSystemProtocolGuid, &g_broken_volume);
  m.AddVolume({.label = "STICK", .read_only = true, .capacity = 7634ull << 20});

  auto list = std::make_unique<update::FileSystemList>();
  ASSERT_EQ(update::ScanFileSystems(*list), EFI_SUCCESS);
  EXPECT_EQ(list->volume_count, 3u);
  // The disk is left out because it is not on USB, and the broken volume because it cannot be
  // opened, although its path is a USB one.
  ASSERT_EQ(list->usb_count, 1u);
  // Maps a row of the USB list to its row in the full drive list, where the two must show the same
  // name.
  size_t stick = list->usb_index[0];
  EXPECT_TRUE(list->usb[stick]);
  EXPECT_EQ(Name(list->usb_names[0]), Name(list->names[stick]));
  // The drive list still offers the volume that cannot be opened, by its name alone.
  EXPECT_EQ(Name(list->names_with_size[1]), u"fs1:\\");
}

// However many volumes and entries there are, every one is listed: 40 volumes, a folder of 600 BIOS files
// and 30 folders.
TEST(FileSystems, EveryVolumeAndEveryEntryIsListed) {
  host::Machine m(host::Options{});
  host::Volume& first = m.AddVolume({.label = "STICK"});
  // Starts at 1 because the first volume is already there: 1 + 39 = 40, so the last name is fs39.
  for (int i = 1; i < 40; i++) m.AddVolume({.label = "MORE"});
  for (int i = 0; i < 600; i++) first.WriteFile("\\MANY\\F" + std::to_string(i) + ".CAP", Bytes{1});
  // Writing a file into a folder that does not exist yet creates the folder. These files lie one
  // level down and do not count in the listing of MANY.
  for (int i = 0; i < 30; i++) first.WriteFile("\\MANY\\D" + std::to_string(i) + "\\X.TXT", Bytes{1});
  auto folder = std::make_unique<update::FlashFolder>();
  ASSERT_EQ(update::ScanFileSystems(folder->volumes), EFI_SUCCESS);
  EXPECT_EQ(folder->volumes.volume_count, 40u);
  EXPECT_EQ(Name(folder->volumes.names[39]), u"fs39:\\");
  const char16_t* patterns[2] = {u".CAP", u".ROM"};
  ASSERT_TRUE(update::ListFolderEntries(folder->volumes, u"fs0:\\MANY\\", patterns, &folder->listing));
  size_t files = 0, folders = 0;
  for (size_t i = 0; i < folder->listing.count; i++)
    (folder->listing.entries[i].directory ? folders : files)++;
  EXPECT_EQ(files, 600u);
  EXPECT_EQ(folders, 31u) << "the 30 folders and \"..\"";
}

// A front end whose user keeps choosing (here: asking for the list again) for longer than any count the
// utility might keep, and only then leaves.
struct PatientFrontEnd final : update::FlashFrontEnd {
  int choices = 0, leave_after = 0;
  size_t shown = 0;
  void MessageBox(const char16_t*, const char16_t*) override {}
  update::Answer AskYesNo(const char16_t*, const char16_t*) override { return update::Answer::Yes; }
  void ShowProgress() override {}
  void SetProgress(uint32_t, uint32_t) override {}
  int ChooseFile(std::span<const char16_t* const> lines) override {
    shown = lines.size();
    // The count goes up before the comparison, so calls 1 to leave_after - 1 ask for the list
    // again and call number leave_after leaves. At the end choices equals leave_after.
    return ++choices < leave_after ? update::kChooserRelist : update::kChooserLeft;
  }
  void ShowNewBiosInfo(const char*, const char*, const char*, const char*) override {}
};

TEST(FlashSession, TheChooserEndsOnlyWhenTheUserLeaves) {
  host::Machine m(host::Options{});
  ProgramStrings strings(m);
  update::Resident().Forget();
  host::Volume& stick = m.AddVolume({.label = "STICK"});
  for (int i = 0; i < 520; i++) stick.WriteFile("\\F" + std::to_string(i) + ".CAP", Bytes{1});
  PatientFrontEnd front_end;
  front_end.leave_after = 10'050;
  auto folder = std::make_unique<update::FlashFolder>();
  host::Outcome outcome = m.Run([&] { return update::RunFlashUtility(*folder, front_end); });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(front_end.choices, 10'050);
  // Holds the line count of the last call, so the list is still complete after more than ten
  // thousand rebuilds.
  EXPECT_EQ(front_end.shown, 520u) << "the chooser offers every file";
}

TEST(FileSystems, FsIndexOfAPath) {
  EXPECT_EQ(update::ParseFsIndex(std::u16string_view(u"fs12:\\a")), 12u);
  // Blanks around the number are skipped.
  EXPECT_EQ(update::ParseFsIndex(std::u16string_view(u"fs 3 :\\")), 3u);
  // Without digits the index is 0, the first volume.
  EXPECT_EQ(update::ParseFsIndex(std::u16string_view(u"fs:\\")), 0u);
  // A number too large for 64 bits stops at the maximum instead of wrapping round to a small index
  // that might name a real volume.
  EXPECT_EQ(update::ParseFsIndex(std::u16string_view(u"fs99999999999999999999999:\\")), UINT64_MAX);
}

TEST(FileSystems, ShortWriteIsAFailure) {
  host::Machine m(host::Options{});
  host::Volume& stick = m.AddVolume({.label = "STICK", .capacity = 1024});
  auto list = std::make_unique<update::FileSystemList>();
  ASSERT_EQ(update::ScanFileSystems(*list), EFI_SUCCESS);
  efi::FileProtocol* file = update::OpenVolumeFile(*list, u"fs0:\\SHOT.BMP", update::kOpenCreate);
  ASSERT_NE(file, nullptr);
  // The failed write takes the file away with its handle.
  Bytes big(4096, 1);
  EXPECT_TRUE(efi::IsError(frontend::board::WriteVolumeFile(file, big)));
  EXPECT_FALSE(stick.Exists("\\SHOT.BMP"));
}

// The USB road: the listing shows folders and BIOS files; a choice outside it does nothing; an empty file
// and a listed file that can no longer be opened read as a failure; a signed file in a subfolder flashes.
TEST_F(BiosFlash, UsbRoadFromTheListingShown) {
  InstallResident();
  host::Volume& stick = machine_.AddVolume({.label = "STICK"});
  Bytes good = SignedImage(keys_);
  stick.WriteFile("\\BIOS\\K770T-LYNXES-4902.CAP", good);
  stick.WriteFile("\\EMPTY.CAP", {});
  stick.WriteFile("\\GONE.CAP", {1});
  stick.WriteFile("\\NOTES.TXT", {'x'});
  auto folder = std::make_unique<update::FlashFolder>();
  ASSERT_TRUE(update::ListFlashFolder(*folder));
  auto find = [&](const char16_t* name) -> int64_t {
    for (size_t i = 0; i < folder->listing.count; i++)
      if (Name(folder->listing.entries[i].name) == name) return int64_t(i);
    return -1;
  };
  EXPECT_EQ(find(u"NOTES.TXT"), -1);
  ASSERT_GE(find(u"EMPTY.CAP"), 0);

  EXPECT_EQ(update::SelectFlashFile(*folder, int64_t(folder->listing.count) + 256, front_end_), EFI_SUCCESS);
  EXPECT_TRUE(front_end_.questions.empty());
  EXPECT_EQ(update::SelectFlashFile(*folder, find(u"EMPTY.CAP"), front_end_), EFI_LOAD_ERROR);
  EXPECT_EQ(front_end_.boxes.back(), u"PimFlash|Reading failed!");
  front_end_.boxes.clear();
  ASSERT_TRUE(stick.Remove("\\GONE.CAP"));
  EXPECT_EQ(update::SelectFlashFile(*folder, find(u"GONE.CAP"), front_end_), EFI_LOAD_ERROR);
  EXPECT_EQ(front_end_.boxes, std::vector<std::u16string>{u"PimFlash|Reading failed!"});

  ASSERT_EQ(update::SelectFlashFile(*folder, find(u"BIOS"), front_end_), EFI_SUCCESS);
  EXPECT_EQ(Name(folder->path), u"fs0:\\BIOS\\");
  EXPECT_GE(find(u".."), 0);
  int64_t image = find(u"K770T-LYNXES-4902.CAP");
  ASSERT_GE(image, 0);
  host::Outcome outcome = machine_.Run([&] { return update::SelectFlashFile(*folder, image, front_end_); });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(store_.flashed, good);
  EXPECT_EQ(front_end_.questions.front(), u"PimFlash|Do you want to read this file?");
}

// The encryption notice comes before "Do you want to read this file?" only when the stored "Setup" says the
// encryption is in use and the setup engine's current copy, found through the board interface, has not
// been told; its No ends the selection.
Bytes g_current_setup;
efi::Status FindCurrentSetup(const efi::Char16*, const efi::Guid*, void** data, uint64_t* size) {
  if (g_current_setup.empty()) return EFI_NOT_FOUND;
  *data = g_current_setup.data();
  *size = g_current_setup.size();
  return EFI_SUCCESS;
}

TEST(EncryptionNotice, AskedOnlyWhenStoredOnAndCurrentCopyUntold) {
  constexpr char16_t kNotice[] =
      u"Important Notice!!!|Please back up your Bitlocker recovery key and suspend Bitlocker encryption in "
      u"the "
      u"operating system before updating your BIOS.";
  constexpr char16_t kRead[] = u"PimFlash|Do you want to read this file?";
  struct Case {
    uint8_t stored13;
    bool board;
    size_t current_size;
    uint8_t current18;
    update::Answer answer;
    std::vector<std::u16string> questions;
  } cases[] = {
      {1, true, 452, 0, update::Answer::No, {kNotice}},
      {1, true, 452, 0, update::Answer::Yes, {kNotice, kRead}},
      {1, true, 452, 1, update::Answer::No, {kRead}},
      {0, true, 452, 0, update::Answer::No, {kRead}},
      {1, false, 452, 0, update::Answer::No, {kRead}},
      {1, true, 0, 0, update::Answer::No, {kRead}},
      {1, true, 18, 0, update::Answer::No, {kRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << int(c.stored13) << " board " << c.board << " size "
                                    << c.current_size << " current " << int(c.current18));
    host::Machine machine(host::Options{});
    ProgramStrings strings(machine);
    Bytes stored(update::kSetupVariableSize, 0);
    stored[13] = c.stored13;
    machine.SetVariable(u"Setup", update::kSetupVariableGuid, stored, 7);
    g_current_setup.assign(c.current_size, 0);
    if (c.current_size > 18) g_current_setup[18] = c.current18;
    efi::BoardSetupInterface board{};
    board.FindVariableByName = efi::kPublished<&FindCurrentSetup>;
    if (c.board) machine.Install(nullptr, efi::kBoardSetupInterfaceGuid, &board);
    machine.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", {'x'});
    auto folder = std::make_unique<update::FlashFolder>();
    ASSERT_TRUE(update::ListFlashFolder(*folder));
    FrontEnd front_end;
    front_end.answer = c.answer;
    EXPECT_EQ(update::SelectFlashFile(*folder, 0, front_end), EFI_SUCCESS);
    EXPECT_EQ(front_end.questions, c.questions);
  }
  g_current_setup.clear();
}

}  // namespace

namespace {

// Leaving the utility: back to setup normally; a reset in the recovery and flash-update boot modes, where
// there is no setup page to go back to. "EnterPimUpdate" reads 0 either way.
TEST(FlashSession, LeavingClearsTheRequestAndResetsWithoutSetup) {
  for (uint32_t mode : {0u, update::kBootModeRecovery, update::kBootModeFlashUpdate}) {
    SCOPED_TRACE(mode);
    host::Options options;
    options.boot_mode = mode;
    host::Machine m(options);
    ProgramStrings strings(m);
    update::Resident().Forget();
    m.SetVariable(u"EnterPimUpdate", update::kEnterPimUpdateGuid, Bytes{1}, 3);
    m.AddVolume({.label = "STICK"}).WriteFile("\\A.CAP", Bytes(10, 1));
    FrontEnd front_end;
    auto folder = std::make_unique<update::FlashFolder>();
    host::Outcome outcome = m.Run([&] { return update::RunFlashUtility(*folder, front_end); });
    EXPECT_EQ(outcome.kind, mode ? host::Outcome::Kind::Reset : host::Outcome::Kind::Returned);
    EXPECT_EQ(m.Variable(u"EnterPimUpdate", update::kEnterPimUpdateGuid), Bytes{0});
    EXPECT_EQ(front_end.questions.back(), u"PimFlash|Do you want to leave Pim Flash 3?");
    std::u16string line = folder->lines[0];
    EXPECT_EQ(line, u"00/00/0 00:00             10        A.CAP") << std::string(line.begin(), line.end());
  }
}

// The setup keeps "EnterPimUpdate" among its values (a Tool page question sets it). A save after the utility
// ran must not write the request back from the session's copy: the utility opens once per request.
TEST(FlashSession, ASaveAfterTheUtilityDoesNotAskForItAgain) {
  host::Machine m(host::Options{});
  ProgramStrings strings(m);
  update::Resident().Forget();
  engine::ResetContext();
  ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  m.SetVariable(u"EnterPimUpdate", update::kEnterPimUpdateGuid, Bytes{1}, 7);
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  FrontEnd front_end;
  auto folder = std::make_unique<update::FlashFolder>();
  host::Outcome outcome = m.Run([&] { return update::RunFlashUtility(*folder, front_end); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(m.Variable(u"EnterPimUpdate", update::kEnterPimUpdateGuid), Bytes{0});
  engine::ResetContext();
}

}  // namespace
