// The whole update by network on the host machine: DHCP, the resolver, the web server and the flash, each
// failing in turn. Every failure ends in its result page or its flash box and never in a success; nothing of
// the attempt stays posted or armed, and the next attempt, once the fault is gone, flashes the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/machine.h"
#include "tests/update/fake_network.h"
#include "tests/update/ppp_peer.h"
#include "tests/update/program_strings.h"
#include "tests/update/signed_image.h"
#include "tests/update/zip_fixture.h"
#include "update/bios_flash.h"
#include "update/internet_update.h"
#include "update/update_texts.h"

namespace {

using namespace update::test;
using fake_network::DhcpCard;
using fake_network::TcpCard;
using fake_network::UdpCard;
using Answer = TcpCard::Answer;
using Script = std::vector<std::vector<Answer>>;

// One kept connection that answers each request with its segments.
Script OneConnection(std::vector<Answer> answers) { return Script{std::move(answers)}; }

constexpr char16_t kSuccessWord[] = u"successfully";
constexpr char kImageName[] = "K770T-LYNXES-4902.CAP";
constexpr char16_t kLoginPassword[] = u"s3cr3t-pass";

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Reply(const std::string& body, const char* status = "200 OK") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

const std::string kIndex = "<version> 4902\r\n<release-date> 06/01/2020\r\n<path> \\b\\4902.zip\r\n";

struct Recorder final : update::FlashFrontEnd {
  std::vector<std::u16string> boxes, questions;
  void MessageBox(const char16_t* title, const char16_t* text) override {
    boxes.push_back(std::u16string(title) + u"|" + text);
  }
  update::Answer AskYesNo(const char16_t* title, const char16_t* text) override {
    questions.push_back(std::u16string(title) + u"|" + text);
    return update::Answer::Yes;
  }
  void ShowProgress() override {}
  void SetProgress(uint32_t, uint32_t) override {}
  int ChooseFile(std::span<const char16_t* const>) override { return update::kChooserLeft; }
  void ShowNewBiosInfo(const char*, const char*, const char*, const char*) override {}
};

struct NoProgress final : update::DownloadProgressSink {
  void Open() override {}
  void Percent(uint64_t) override {}
  void Close() override {}
};

// A machine with the board's resident flash, a USB stick and the three cards of a DHCP road.
struct Road {
  explicit Road(bool with_dhcp) {
    update::Resident().Forget();
    update::net::Addresses() = {};
    machine.RegisterImageFile(
        kDriverPe,
        [this](efi::Handle, efi::SystemTable*) {
          image_driver =
              std::make_unique<board::BoardFlash>(board::FlashSlot::Image, kUnchecked, keys.Public(), &store);
          machine.Install(nullptr, efi::kFlashProtocolGuid, image_driver->protocol());
          return EFI_SUCCESS;
        },
        host::ImageKind::Driver);
    machine.RegisterImageFile(
        kForeignPe,
        [this](efi::Handle, efi::SystemTable*) {
          foreign_runs++;
          return EFI_SUCCESS;
        },
        host::ImageKind::Driver);
    resident =
        std::make_unique<board::BoardFlash>(board::FlashSlot::Resident, kRunning, keys.Public(), &store);
    machine.Install(nullptr, efi::kFlashProtocolGuid, resident->protocol());
    if (with_dhcp) AddDhcp();
    udp = &machine.Add<UdpCard>(machine, UdpCard::Resolver::kAnswers, nic);
    tcp = &machine.Add<TcpCard>(machine, GoodScript(), nic);
  }
  ~Road() { update::Resident().Forget(); }

  void AddDhcp() { dhcp = &machine.Add<DhcpCard>(machine, DhcpCard::End::kBound, nic); }
  void AddPppoe() {
    machine.Add<fake_network::BoardSetupStandIn>(machine);
    mnp = &machine.Add<fake_network::MnpCard>(machine, peer, nic);
    peer.DeliverTo([this](std::span<const uint8_t> f) { mnp->Deliver(f); });
  }
  std::string Zip(const Bytes& image) const { return Text(MakeZip({.name = kImageName, .content = image})); }
  Script GoodScript() const { return OneConnection({Answer{Reply(kIndex)}, Answer{Reply(Zip(image))}}); }
  void Heal() {
    if (!dhcp) AddDhcp();
    dhcp->set_end(DhcpCard::End::kBound);
    udp->set_resolver(UdpCard::Resolver::kAnswers);
    tcp->Rescript(GoodScript());
    store.fail = false;
  }

  // One attempt as the dialog makes it: connect, fetch the index, download and flash. The ending is the
  // result page's two lines, or the last box of the flash.
  host::Outcome Attempt(update::ConnectionType type = update::ConnectionType::Dhcp) {
    front_end = {};
    ending.clear();
    return machine.Run([&, type] {
      update::NetworkResult result{};
      update::InternetSettings settings;
      std::copy_n(u"user", 4, settings.account);
      std::copy_n(kLoginPassword, std::size(kLoginPassword) - 1, settings.password);
      std::copy_n(octets, update::kFixedOctets, settings.octets);
      bool ran = !efi::IsError(net.Connect(type, settings, &result)) && net.FetchIndex(&result) &&
                 net.DownloadAndFlash(front_end, progress, &result);
      if (ran) {
        ending = front_end.boxes.empty() ? u"" : front_end.boxes.back();
      } else {
        update::NetworkResultTexts texts = update::ResultTexts(result);
        ending = update::UpdateText(texts.first) + u"|" + update::UpdateText(texts.second);
      }
      return EFI_SUCCESS;
    });
  }
  // Leaving the dialog: what the next connection would tear down first.
  void Leave() {
    (void)machine.Run([&] {
      net.TearDown();
      return EFI_SUCCESS;
    });
  }

  Keys keys;
  Store store;
  ppp_test::ScriptedPeer peer{ppp_test::Behaviour{}};
  host::Machine machine{host::Options{}};
  ProgramStrings strings{machine};
  host::Volume& stick = machine.AddVolume({.label = "STICK"});
  // The network card: every service of the road sits on its handle, as the platform's drivers put them.
  efi::Handle nic = machine.AddDevice(host::DevicePathOf({host::PciNode(0, 3)}));
  Bytes image = SignedImage(keys);
  std::unique_ptr<board::BoardFlash> resident, image_driver;
  // Runs of the flash driver of a volume appended to a signed file.
  int foreign_runs = 0;
  DhcpCard* dhcp = nullptr;
  fake_network::MnpCard* mnp = nullptr;
  UdpCard* udp = nullptr;
  TcpCard* tcp = nullptr;
  update::InternetUpdate net;
  // The fixed-address page's octets: address, mask, gateway, resolver.
  uint16_t octets[update::kFixedOctets] = {};
  Recorder front_end;
  NoProgress progress;
  std::u16string ending;
};

TEST(NetworkRoad, EachStepFailsWithItsMessageAndTheNextAttemptFlashes) {
  const std::u16string kConnectionFailed =
      u"Connection Failed.|Please check your network connection and try again.";
  const std::u16string kNotFound =
      u"File not found!|Server connection failed.\nPlease check your connection and try again.";
  struct Case {
    const char* name;
    std::function<void(Road&)> spoil;
    std::u16string ending;
    bool without_card = false;
    bool accepted = false;  // the image passed its check and was copied to the stick
  };
  const Case cases[] = {
      {"no network card", [](Road&) {}, kConnectionFailed, true},
      {"DHCP: no offer", [](Road& r) { r.dhcp->set_end(DhcpCard::End::kUnbound); }, kConnectionFailed},
      {"DHCP: NAK", [](Road& r) { r.dhcp->set_end(DhcpCard::End::kNak); }, kConnectionFailed},
      {"DHCP: no end", [](Road& r) { r.dhcp->set_end(DhcpCard::End::kNever); }, kConnectionFailed},
      {"DNS: no answer", [](Road& r) { r.udp->set_resolver(UdpCard::Resolver::kSilent); }, kConnectionFailed},
      {"DNS: no such name", [](Road& r) { r.udp->set_resolver(UdpCard::Resolver::kNxDomain); },
       kConnectionFailed},
      {"DNS: truncated", [](Road& r) { r.udp->set_resolver(UdpCard::Resolver::kTruncated); },
       kConnectionFailed},
      {"DNS: wrong id", [](Road& r) { r.udp->set_resolver(UdpCard::Resolver::kWrongId); }, kConnectionFailed},
      {"HTTP: refused", [](Road& r) { r.tcp->Rescript({}); }, kConnectionFailed},
      {"HTTP: index 404",
       [](Road& r) { r.tcp->Rescript(OneConnection({Answer{Reply("gone", "404 Not Found")}})); }, kNotFound},
      {"HTTP: archive 404",
       [](Road& r) {
         r.tcp->Rescript(OneConnection({Answer{Reply(kIndex)}, Answer{Reply("gone", "404 Not Found")}}));
       },
       kNotFound},
      {"HTTP: short body",
       [](Road& r) {
         std::string whole = Reply(r.Zip(r.image));
         r.tcp->Rescript(
             OneConnection({Answer{Reply(kIndex)}, Answer{whole.substr(0, whole.size() / 2), ""}}));
       },
       kNotFound},
      {"HTTP: oversize",
       [](Road& r) {
         r.tcp->Rescript(OneConnection(
             {Answer{Reply(kIndex)}, Answer{"HTTP/1.1 200 OK\r\nContent-Length: 68719476736\r\n\r\nPK"}}));
       },
       kNotFound},
      {"bad index line",
       [](Road& r) {
         r.tcp->Rescript(OneConnection({Answer{Reply("<version> 4902\r\n<path>\r\n<release-date> x\r\n")}}));
       },
       u":)|BIOS version is already up to date!"},
      {"bad archive CRC",
       [](Road& r) {
         std::string zip = Text(MakeZip({.name = kImageName, .content = r.image, .crc_delta = 1}));
         r.tcp->Rescript(OneConnection({Answer{Reply(kIndex)}, Answer{Reply(zip)}}));
       },
       kNotFound},
      {"bad signature",
       [](Road& r) {
         Bytes altered = r.image;
         altered[altered.size() / 2] ^= 1;
         r.tcp->Rescript(OneConnection({Answer{Reply(kIndex)}, Answer{Reply(r.Zip(altered))}}));
       },
       u"PimFlash|Selected file is not a proper BIOS!"},
      {"volume appended past the signed bytes",
       [](Road& r) {
         Bytes appended = WithAppendedVolume(r.image, kForeignPe);
         r.tcp->Rescript(OneConnection({Answer{Reply(kIndex)}, Answer{Reply(r.Zip(appended))}}));
       },
       u"PimFlash|Selected file is not a proper BIOS!"},
      {"flash write",
       [](Road& r) {
         r.store.fail = true;
         r.tcp->Rescript(r.GoodScript());
       },
       u"BIOS update failed!|Erase error", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road road(!c.without_card);
    size_t events = road.machine.live_events();
    // Twice: the second attempt starts from what the first left, and must leave no more.
    size_t pool_after_first = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
      c.spoil(road);
      host::Outcome outcome = road.Attempt();
      ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
      EXPECT_EQ(road.ending, c.ending);
      for (const std::u16string& box : road.front_end.boxes)
        EXPECT_EQ(box.find(kSuccessWord), std::u16string::npos) << std::string(box.begin(), box.end());
      EXPECT_TRUE(road.store.flashed.empty());
      EXPECT_EQ(road.foreign_runs, 0);
      EXPECT_EQ(road.stick.Exists("\\K770T-LYNXES-4902.CAP"), c.accepted);
      // Nothing of the attempt is still posted, and once the dialog is left no timer or token is armed.
      EXPECT_FALSE(road.udp->receive_posted());
      EXPECT_FALSE(road.tcp->receive_posted());
      road.Leave();
      EXPECT_EQ(road.machine.live_events(), events);
      EXPECT_EQ(road.udp->children() + road.tcp->children() + (road.dhcp ? road.dhcp->children() : 0), 0);
      if (attempt == 0) pool_after_first = road.machine.PoolInUse();
    }
    EXPECT_EQ(road.machine.PoolInUse(), pool_after_first);

    road.Heal();
    host::Outcome outcome = road.Attempt();
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
    EXPECT_EQ(road.store.flashed, road.image);
    ASSERT_FALSE(road.front_end.boxes.empty());
    EXPECT_EQ(road.front_end.boxes.back(), u"|Update successfully! System will be reset!");
    EXPECT_EQ(road.stick.ReadFile("\\K770T-LYNXES-4902.CAP"), road.image);
    road.Leave();
  }
}

// The same over PPPoE: a silent concentrator, a refused password and a server that goes quiet after the
// session was granted each end in "Connection Failed." with the card's receive cancelled, the session's
// timers closed and its child gone; the next session with a willing server flashes.
TEST(NetworkRoad, PppoeFailuresLeaveNothingBehindAndTheNextSessionFlashes) {
  struct Case {
    const char* name;
    ppp_test::Behaviour server;
  } cases[] = {
      {"no concentrator", {.answers_discovery = false}},
      {"password refused", {.password = "other"}},
      {"silent after the session was granted", {.silent_after_pads = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road road(false);
    road.AddPppoe();
    size_t events = road.machine.live_events();
    road.peer.Restart(c.server);
    ASSERT_EQ(road.Attempt(update::ConnectionType::Pppoe).kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(road.ending, u"Connection Failed.|Please check your network connection and try again.");
    EXPECT_FALSE(road.mnp->receive_posted());
    EXPECT_EQ(road.mnp->children(), 0);
    road.Leave();
    EXPECT_EQ(road.machine.live_events(), events);

    road.peer.Restart({});
    EXPECT_EQ(road.Attempt(update::ConnectionType::Pppoe).kind, host::Outcome::Kind::Reset);
    EXPECT_EQ(road.store.flashed, road.image);
    road.Leave();
  }
}

// Two cards: the first gets no lease and has no web service at all, so the service lists differ in length.
// The connection, the resolver and the web server all use the second card.
TEST(NetworkRoad, TheSecondCardCarriesTheWholeUpdateWhenTheFirstHasNoLease) {
  Road road(true);
  road.dhcp->set_end(DhcpCard::End::kUnbound);
  road.machine.Uninstall(road.nic, efi::kTcp4ServiceBindingProtocolGuid,
                         road.machine.Protocol(road.nic, efi::kTcp4ServiceBindingProtocolGuid));
  efi::Handle second = road.machine.AddDevice(host::DevicePathOf({host::PciNode(0, 7)}));
  road.machine.Add<DhcpCard>(road.machine, DhcpCard::End::kBound, second);
  auto& udp = road.machine.Add<UdpCard>(road.machine, UdpCard::Resolver::kAnswers, second);
  auto& tcp = road.machine.Add<TcpCard>(road.machine, road.GoodScript(), second);
  EXPECT_EQ(road.Attempt().kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(road.store.flashed, road.image);
  EXPECT_EQ(road.udp->queries(), 0);
  EXPECT_EQ(udp.queries(), 1);
  EXPECT_EQ(tcp.connects(), 1);
  road.Leave();
}

// A fixed address whose typed resolver never answers: asked once, then twice more at the fallback resolver,
// and the page says "Connection Failed." with nothing of the attempt left; with a resolver that answers, the
// update goes through.
TEST(NetworkRoad, ASilentTypedResolverIsFollowedByTwoRoundsAtTheFallback) {
  Road road(false);
  const uint16_t octets[update::kFixedOctets] = {192, 0, 2, 10, 255, 255, 255, 0,
                                                 192, 0, 2, 1,  198, 51,  100, 53};
  std::copy_n(octets, update::kFixedOctets, road.octets);
  road.udp->set_resolver(UdpCard::Resolver::kSilent);
  size_t events = road.machine.live_events();
  ASSERT_EQ(road.Attempt(update::ConnectionType::FixedIp).kind, host::Outcome::Kind::Returned);
  // Nothing of the failed attempt stays, even before the dialog is left.
  EXPECT_EQ(road.udp->children(), 0);
  EXPECT_EQ(road.machine.live_events(), events);
  EXPECT_EQ(road.ending, u"Connection Failed.|Please check your network connection and try again.");
  const efi::Ipv4Address typed{{198, 51, 100, 53}}, fallback{{192, 0, 2, 53}};
  ASSERT_EQ(road.udp->remotes().size(), 3u);
  EXPECT_EQ(memcmp(&road.udp->remotes()[0], &typed, sizeof typed), 0);
  EXPECT_EQ(memcmp(&road.udp->remotes()[1], &fallback, sizeof fallback), 0);
  EXPECT_EQ(memcmp(&road.udp->remotes()[2], &fallback, sizeof fallback), 0);
  EXPECT_EQ(road.udp->queries(), 3);
  road.Leave();

  road.udp->set_resolver(UdpCard::Resolver::kAnswers);
  EXPECT_EQ(road.Attempt(update::ConnectionType::FixedIp).kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(road.store.flashed, road.image);
  road.Leave();
}

}  // namespace
