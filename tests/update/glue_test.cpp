// The clients' firmware glue on the host machine: the vornpppoe and vorncable interfaces over fake cards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "tests/update/fake_network.h"
#include "tests/update/log_capture.h"
#include "update/net/heap_object.h"
#include "update/net/network_interfaces.h"

namespace {

using namespace ppp_test;
using update::net::NetworkInterfaces;
using update::net::PppoeConfigData;
using update::net::pppoe::PppoeService;
using update::net::pppoe::VornPppoeData;

struct PppoeRun {
  efi::Status init = EFI_NOT_STARTED, discovery = EFI_NOT_STARTED, session = EFI_NOT_STARTED;
  efi::Ipv4Address own{}, dns{};
  VornPppoeData data_up{}, data_after_stop{};
  uint64_t elapsed_us = 0;
  // The configuration record as init left it, once the session was up, and after the stop.
  PppoeConfigData after_init{}, config_up{}, after_stop{};
  std::string service_name, ac_name, ac_cookie;  // as the record held them once the session was up
  int ip4_children_up = 0;
};

enum class CardHas { kEverything, kNoIp4, kNoBoardSetup };

std::string Text(const uint8_t* bytes, uint32_t length) {
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

PppoeRun RunPppoe(host::Machine& m, ScriptedPeer& peer, const char* password,
                  CardHas has = CardHas::kEverything) {
  auto& card = m.Add<fake_network::MnpCard>(m, peer);
  peer.DeliverTo([&card](std::span<const uint8_t> f) { card.Deliver(f); });
  if (has == CardHas::kNoIp4) card.DropIp4();
  if (has != CardHas::kNoBoardSetup) m.Add<fake_network::BoardSetupStandIn>(m);
  PppoeRun run;
  size_t events_before = m.live_events();
  host::Outcome outcome = m.Run([&]() -> efi::Status {
    NetworkInterfaces ifs{};
    EFI_TRY(update::net::InstallNetworkProtocols(m.driver_image(), &ifs));
    uint64_t count = 0;
    efi::Handle* handles = nullptr;
    EFI_TRY(ifs.pppoe->DeviceHandle(ifs.pppoe, &count, &handles));
    EXPECT_EQ(count, 1u);
    efi::Handle controller = handles[0];
    efi::Ignore(platform::Boot().FreePool(handles));
    PppoeConfigData config{};
    strcpy(config.login_name, "user");
    strcpy(config.login_password, password);
    PppoeService* service = nullptr;
    run.init = ifs.pppoe->PPPOEInit(ifs.pppoe, controller, &service, &config);
    run.after_init = config;
    if (efi::IsError(run.init)) return EFI_SUCCESS;
    run.service_name = Text(config.service_name, config.service_name_length);
    uint64_t start = m.now_us();
    run.discovery = ifs.pppoe->Discovery(ifs.pppoe, service);
    if (!efi::IsError(run.discovery))
      run.session = ifs.pppoe->Session(ifs.pppoe, service, &run.own, &run.dns);
    run.elapsed_us = m.now_us() - start;
    run.config_up = config;
    run.ac_name = Text(config.ac_name, config.ac_name_length);
    run.ac_cookie = Text(config.ac_cookie, config.ac_cookie_length);
    run.ip4_children_up = card.ip4_children();
    void* data = nullptr;
    if (!efi::IsError(
            platform::Boot().LocateProtocol(&update::net::pppoe::kVornPppoeDataGuid, nullptr, &data)))
      run.data_up = *static_cast<VornPppoeData*>(data);
    efi::Status stopped = ifs.pppoe->PPPOE_Stop(ifs.pppoe, service);
    run.after_stop = config;
    if (data) run.data_after_stop = *static_cast<VornPppoeData*>(data);
    peer.Pump();
    return stopped;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  // Nothing of the attempt is left running: no child, no posted receive, no timer or token event.
  EXPECT_EQ(card.children(), 0);
  EXPECT_EQ(card.ip4_children(), 0);
  EXPECT_FALSE(card.receive_posted());
  if (!efi::IsError(run.init)) {
    EXPECT_EQ(card.filter(), 0x8863);
  }
  EXPECT_LE(m.live_events(), events_before);
  return run;
}

TEST(PppoeGlue, SessionOverManagedNetwork) {
  for (Auth auth : {Auth::kPap, Auth::kChap}) {
    host::Machine m;
    test_log::Clear();
    ScriptedPeer peer({.auth = auth});
    PppoeRun run = RunPppoe(m, peer, kPassword);
    EXPECT_EQ(run.discovery, EFI_SUCCESS);
    EXPECT_EQ(run.session, EFI_SUCCESS);
    EXPECT_EQ(run.own.addr[3], 20);
    EXPECT_EQ(run.dns.addr[3], 53);
    EXPECT_EQ(run.data_up.valid, 1);
    EXPECT_EQ(memcmp(run.data_up.client_address, kClientMac.data(), 6), 0);
    EXPECT_EQ(memcmp(run.data_up.server_address, kServerMac.data(), 6), 0);
    EXPECT_EQ(run.data_up.ether_type, 0x8864);
    EXPECT_EQ(run.data_up.version_type, 0x11);
    EXPECT_EQ(run.data_up.session_id[0], kSessionId >> 8);
    EXPECT_EQ(run.data_up.session_id[1], kSessionId & 0xFF);
    EXPECT_EQ(run.data_up.ppp_protocol, 0x0021);
    EXPECT_EQ(run.data_after_stop.valid, 0);
    EXPECT_EQ(peer.all_sent.back()[15], 0xA7);  // the PADT
    EXPECT_EQ(test_log::Text().find(kPassword), std::string::npos);
  }
}

// Init makes the IPv4 child beside the MNP one, needs the board setup interface, and fills the record: the
// service name and the fixed values at once, the concentrator's name and cookie and the protocol under way as
// the session comes up; the stop takes back what the service put in.
TEST(PppoeGlue, InitFillsTheRecordAndTheSessionWhatItLearns) {
  PppoeRun run;
  {
    host::Machine m;
    ScriptedPeer peer({.auth = Auth::kChap});
    run = RunPppoe(m, peer, kPassword);
  }
  ASSERT_EQ(run.session, EFI_SUCCESS);
  EXPECT_EQ(run.ip4_children_up, 1);
  EXPECT_EQ(run.service_name, "BIOS");
  EXPECT_EQ(run.after_init.lcp_request_length, 14);
  EXPECT_EQ(run.after_init.mru, 1492);
  EXPECT_EQ(run.after_init.mru_flag, 1);
  EXPECT_EQ(run.after_init.accm_flag, 0);
  EXPECT_EQ(run.after_init.login_name_length, 4);
  EXPECT_EQ(run.after_init.login_password_length, strlen(kPassword));
  EXPECT_EQ(run.after_init.current_protocol, 0);
  EXPECT_EQ(run.ac_name, "test-ac");
  EXPECT_EQ(run.ac_cookie, std::string("\x01\x02\x03\x04\x05\x06\x07\x08"));
  EXPECT_EQ(run.config_up.current_protocol, 0x8021);
  EXPECT_EQ(run.after_stop.service_name, nullptr);
  EXPECT_EQ(run.after_stop.ac_name, nullptr);
  EXPECT_EQ(run.after_stop.ac_cookie, nullptr);
  EXPECT_EQ(run.after_stop.ac_name_length, 0u);

  for (CardHas missing : {CardHas::kNoIp4, CardHas::kNoBoardSetup}) {
    host::Machine other;
    ScriptedPeer quiet(Behaviour{});
    PppoeRun refused = RunPppoe(other, quiet, kPassword, missing);
    EXPECT_TRUE(efi::IsError(refused.init));
    EXPECT_EQ(refused.after_init.service_name, nullptr);
    EXPECT_EQ(quiet.padi_count, 0);
  }
}

TEST(PppoeGlue, FailuresEndInBoundedTime) {
  struct Case {
    const char* what;
    Behaviour behaviour;
    const char* password;
    efi::Status discovery, session;
    uint64_t within_us;
  } cases[] = {
      {"no server", {.answers_discovery = false}, kPassword, EFI_UNSUPPORTED, EFI_NOT_STARTED, 4000000},
      {"wrong password", {.auth = Auth::kPap}, "wrong", EFI_SUCCESS, EFI_INVALID_PARAMETER, 1000000},
      {"silent after PADS", {.silent_after_pads = true}, kPassword, EFI_SUCCESS, EFI_UNSUPPORTED, 40000000},
  };
  for (const Case& c : cases) {
    host::Machine m;
    ScriptedPeer peer(c.behaviour);
    PppoeRun run = RunPppoe(m, peer, c.password);
    EXPECT_EQ(run.discovery, c.discovery) << c.what;
    EXPECT_EQ(run.session, c.session) << c.what;
    EXPECT_LE(run.elapsed_us, c.within_us) << c.what;
  }
}

TEST(CableGlue, DhcpStart) {
  struct Case {
    fake_network::DhcpCard::End end;
    efi::Status status;
  } cases[] = {{fake_network::DhcpCard::End::kBound, EFI_SUCCESS},
               {fake_network::DhcpCard::End::kUnbound, EFI_NO_MAPPING},
               {fake_network::DhcpCard::End::kNever, EFI_TIMEOUT}};
  for (const Case& c : cases) {
    host::Machine m;
    auto& card = m.Add<fake_network::DhcpCard>(m, c.end);
    update::net::CableIpConfig result{};
    uint64_t elapsed = 0;
    host::Outcome outcome = m.Run([&]() -> efi::Status {
      NetworkInterfaces ifs{};
      EFI_TRY(update::net::InstallNetworkProtocols(m.driver_image(), &ifs));
      uint64_t start = m.now_us();
      efi::Status status = ifs.cable->Start(ifs.cable, card.controller(), &result);
      elapsed = m.now_us() - start;
      return status;
    });
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(card.children(), 0);
    EXPECT_LE(elapsed, 11500000u);
    if (c.status == EFI_SUCCESS) {
      EXPECT_EQ(result.client_address.addr[3], 10);
      EXPECT_EQ(result.route_count, 1u);
      ASSERT_NE(result.routes, nullptr);
      EXPECT_EQ(result.routes->gateway.addr[3], 1);
      m.Run([&] { return platform::Boot().FreePool(result.routes); });
    } else {
      EXPECT_EQ(result.route_count, 0u);
    }
  }
}

}  // namespace

namespace {

std::string Reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct HttpRun {
  efi::Status index = EFI_NOT_STARTED, download = EFI_NOT_STARTED;
  uint64_t index_version = 0;
  std::string zip;
  uint64_t download_us = 0;
};

HttpRun RunHttp(host::Machine& m, fake_network::TcpCard& card) {
  HttpRun run;
  host::Outcome outcome = m.Run([&]() -> efi::Status {
    NetworkInterfaces ifs{};
    EFI_TRY(update::net::InstallNetworkProtocols(m.driver_image(), &ifs));
    update::net::HttpData* http = nullptr;
    efi::Ipv4Address station{{192, 0, 2, 10}}, mask{{255, 255, 255, 0}};
    EFI_TRY(ifs.http->HTTPInit(ifs.http, &http, &station, &mask));
    EFI_TRY(ifs.http->HTTPConnect(ifs.http, card.controller(), nullptr, http));
    run.index = ifs.http->GET_Idx(ifs.http, http, "bios.update.invalid", "/K770T-LYNXES.idx");
    if (http->index) run.index_version = http->index->summary.version;
    ifs.download->record = http;
    void* image = nullptr;
    uint64_t size = 0;
    uint64_t start = m.now_us();
    run.download = ifs.download->Download_File(ifs.download, "bios.update.invalid", "/b/4902.zip", false,
                                               false, &image, &size);
    run.download_us = m.now_us() - start;
    run.zip.assign(static_cast<const char*>(image ? image : ""), image ? size : 0);
    efi::Ignore(ifs.http->Disconnect(ifs.http, http));
    update::net::DestroyHttpData(http);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(card.children(), 0);
  return run;
}

const std::string kIndex = "<version> 4902\r\n<release-date> 06/01/2020\r\n<path> \\b\\4902.zip\r\n";

TEST(HttpGlue, IndexAndDownloadOverOneConnectionAndAReconnect) {
  using Answer = fake_network::TcpCard::Answer;
  using Connection = std::vector<Answer>;
  using Script = std::vector<Connection>;
  const std::string index = Reply(kIndex);
  struct Case {
    const char* what;
    Script script;
    efi::Status download;
    int connects;
  } cases[] = {
      {"kept alive", Script{Connection{Answer{index}, Answer{Reply("PK-archive")}}}, EFI_SUCCESS, 1},
      {"split segments",
       Script{Connection{Answer{index.substr(0, 30), index.substr(30)},
                         Answer{"HTTP/1.1 200 OK\r\nCont", "ent-Length: 10\r\n\r\nPK-", "archive"}}},
       EFI_SUCCESS, 1},
      {"closed while idle", Script{Connection{Answer{index, ""}}, Connection{Answer{Reply("PK-archive")}}},
       EFI_SUCCESS, 2},
      {"closed twice", Script{Connection{Answer{index, ""}}, Connection{Answer{""}}},
       update::net::EFI_CONNECTION_FIN, 2},
      {"silent", Script{Connection{Answer{index}}}, EFI_TIMEOUT, 1},
  };
  for (const Case& c : cases) {
    host::Machine m;
    auto& card = m.Add<fake_network::TcpCard>(m, c.script);
    HttpRun run = RunHttp(m, card);
    EXPECT_EQ(run.index, EFI_SUCCESS) << c.what;
    EXPECT_EQ(run.index_version, 4902u) << c.what;
    EXPECT_EQ(run.download, c.download) << c.what;
    EXPECT_EQ(card.connects(), c.connects) << c.what;
    if (c.download == EFI_SUCCESS) {
      EXPECT_EQ(run.zip, "PK-archive") << c.what;
    }
    if (c.download == EFI_TIMEOUT) {
      EXPECT_GE(run.download_us, 15000000u) << c.what;
      EXPECT_LE(run.download_us, 16000000u) << c.what;
    }
  }
}

}  // namespace

namespace {

TEST(CopyToUsb, EverySticksInARootPortGetsTheWholeImage) {
  host::Machine m;
  host::Volume& first = m.AddVolume({.label = "ONE"});
  host::Volume& second = m.AddVolume({.label = "TWO"});
  host::Volume& bridged =
      m.AddVolume({.label = "HUB",
                   .device_path = host::DevicePathOf(
                       {host::AcpiRootNode(), host::PciNode(0, 1), host::PciNode(0, 0), host::UsbNode(1)})});
  ASSERT_TRUE(second.WriteText("\\4902.CAP", std::string(5000, 'o')));  // an older, longer file
  update::net::HttpData http;
  ASSERT_TRUE(http.unzipped.image.Allocate(3));
  memcpy(http.unzipped.image.data(), "new", 3);
  std::u16string name = u"4902.CAP";
  std::copy(name.begin(), name.end(), http.unzipped.file_name);
  host::Outcome outcome = m.Run([&] { return update::net::CopyFileToUsb(&http); });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  for (host::Volume* v : {&first, &second})
    EXPECT_EQ(v->ReadFile("\\4902.CAP"), (std::vector<uint8_t>{'n', 'e', 'w'})) << v->options().label;
  EXPECT_FALSE(bridged.Exists("\\4902.CAP"));

  first.FailFileWrites();
  outcome = m.Run([&] { return update::net::CopyFileToUsb(&http); });
  EXPECT_TRUE(efi::IsError(outcome.status));
  EXPECT_EQ(first.open_files() + second.open_files(), 0u);
}

}  // namespace

namespace {

TEST(DnsGlue, ResolvesAndGivesUpOnASilentResolver) {
  for (bool silent : {false, true}) {
    host::Machine m;
    auto& card = m.Add<fake_network::UdpCard>(
        m, silent ? fake_network::UdpCard::Resolver::kSilent : fake_network::UdpCard::Resolver::kAnswers);
    efi::Status status = EFI_NOT_STARTED;
    uint64_t elapsed = 0;
    update::net::Addresses() = {};
    host::Outcome outcome = m.Run([&]() -> efi::Status {
      NetworkInterfaces ifs{};
      EFI_TRY(update::net::InstallNetworkProtocols(m.driver_image(), &ifs));
      update::net::Addresses().dns_server = {{192, 0, 2, 53}};
      efi::Ipv4Address mask{{255, 255, 255, 0}};
      update::net::DnsData* dns = nullptr;
      EFI_TRY(ifs.dns->DNSInit(ifs.dns, &dns, &mask));
      // Two rounds, as after a silent resolver: the second connect replaces the first child.
      for (int round = 0; round < 2; round++) {
        EFI_TRY(ifs.dns->DNSConnect(ifs.dns, card.controller(), nullptr, dns));
        uint64_t start = m.now_us();
        status = ifs.dns->GetIPbyName(ifs.dns, dns, "bios.update.invalid");
        elapsed = m.now_us() - start;
      }
      dns->channel.Close();
      update::net::DeleteObject(dns);
      return EFI_SUCCESS;
    });
    EXPECT_EQ(outcome.status, EFI_SUCCESS);
    EXPECT_EQ(card.children(), 0);
    EXPECT_EQ(card.queries(), 2);
    if (silent) {
      EXPECT_EQ(status, EFI_NO_RESPONSE);
      EXPECT_GE(elapsed, 10000000u);
      EXPECT_LE(elapsed, 10100000u);
    } else {
      EXPECT_EQ(status, EFI_SUCCESS);
      EXPECT_EQ(update::net::Addresses().resolved_server.addr[3], 80);
    }
  }
}

}  // namespace
