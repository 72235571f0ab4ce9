#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "update/net/http/http_client.h"

namespace {

using update::net::ByteStream;
using update::net::OwnedBytes;

std::string Request(const std::string& host, const std::string& path) {
  char out[update::net::kHttpRequestBytes];
  size_t n = update::net::BuildHttpRequest(host, path, out);
  return std::string(out, n);
}

// A server script: per connection, the segments it sends after the request; an empty segment stands for
// the connection closed by the server, a missing one for silence.
class ScriptedServer final : public ByteStream {
 public:
  std::vector<std::deque<std::string>> connections;
  std::vector<std::string> requests;
  int connects = 0;
  int refused_sends = 0;  // the next sends fail as on a connection the server has closed
  update::net::DownloadProgress* watch = nullptr;
  std::vector<std::pair<uint64_t, uint64_t>> seen_progress;

  bool IsConnected() const override { return connected_; }
  efi::Status Connect() override {
    if (size_t(connects) >= connections.size()) return update::net::EFI_CONNECTION_REFUSED;
    current_ = &connections[connects++];
    connected_ = true;
    return EFI_SUCCESS;
  }
  efi::Status Send(std::span<const uint8_t> bytes) override {
    requests.emplace_back(bytes.begin(), bytes.end());
    if (refused_sends > 0) return refused_sends--, EFI_ACCESS_DENIED;
    return EFI_SUCCESS;
  }
  efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t) override {
    *received = 0;
    if (watch) seen_progress.emplace_back(watch->expected, watch->received);
    if (current_->empty()) return EFI_TIMEOUT;
    std::string& next = current_->front();
    if (next.empty()) return update::net::EFI_CONNECTION_FIN;
    size_t n = std::min(next.size(), buffer.size());
    memcpy(buffer.data(), next.data(), n);
    next.erase(0, n);
    if (next.empty()) current_->pop_front();
    *received = n;
    return EFI_SUCCESS;
  }
  void Close() override { connected_ = false; }

 private:
  bool connected_ = false;
  std::deque<std::string>* current_ = nullptr;
};

struct Reply {
  efi::Status status;
  std::string body;
};

Reply Get(ScriptedServer& server, uint64_t max_body = update::net::kHttpMaxBodyBytes) {
  OwnedBytes body;
  efi::Status status = update::net::HttpGet(server, "bios.update.invalid", "/k770/K770T-LYNXES.idx", &body,
                                            {.max_body = max_body, .progress = server.watch});
  return {status, std::string(reinterpret_cast<const char*>(body.data()), body.size())};
}

const std::string kOk = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Length: 11\r\n\r\nhello world";

TEST(Http, BuildsTheRequestAndRefusesWhatCannotStandInIt) {
  EXPECT_EQ(Request("bios.update.invalid", "/a/b.zip"),
            "GET /a/b.zip HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\nHost: "
            "bios.update.invalid\r\n"
            "Connection: Keep-Alive\r\n\r\n");
  EXPECT_EQ(Request("h", "/a\r\nX-Evil: 1"), "");
  EXPECT_EQ(Request("h\r\nX: y", "/a"), "");
  EXPECT_EQ(Request("h", "/a b"), "");
  EXPECT_EQ(Request("h", ""), "");
  EXPECT_EQ(Request("h", "/" + std::string(1000, 'a')), "");
  EXPECT_NE(Request("h", "/" + std::string(900, 'a')), "");
}

// Every reply is also delivered split at each byte, and one byte per segment.
TEST(Http, RepliesSplitAnywhere) {
  struct Case {
    const char* what;
    std::string reply;
    efi::Status status;
    std::string body;
  } cases[] = {
      {"ok", kOk, EFI_SUCCESS, "hello world"},
      {"names in any case", "HTTP/1.0 200 OK\r\ncontent-LENGTH:  5 \r\n\r\nabcde", EFI_SUCCESS, "abcde"},
      {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", EFI_SUCCESS, ""},
      {"bytes past the length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef", EFI_SUCCESS, "ab"},
      {"identity", "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 1\r\n\r\nx", EFI_SUCCESS,
       "x"},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", EFI_NOT_FOUND, ""},
      {"redirect", "HTTP/1.1 301 Moved\r\nLocation: https://x/\r\nContent-Length: 0\r\n\r\n", EFI_NOT_FOUND,
       ""},
      {"not http", "SSH-2.0-server\r\n\r\n", EFI_PROTOCOL_ERROR, ""},
      {"status too short", "HTTP/1.1 20\r\n\r\n", EFI_PROTOCOL_ERROR, ""},
      {"status line later", "junk HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", EFI_PROTOCOL_ERROR, ""},
      {"no length", "HTTP/1.1 200 OK\r\n\r\nabc", EFI_PROTOCOL_ERROR, ""},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
       EFI_UNSUPPORTED, ""},
      {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", EFI_UNSUPPORTED,
       ""},
      {"length overflows", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       EFI_PROTOCOL_ERROR, ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", EFI_PROTOCOL_ERROR, ""},
      {"length with junk", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", EFI_PROTOCOL_ERROR, ""},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       EFI_PROTOCOL_ERROR, ""},
      {"above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 1000001\r\n\r\n", EFI_BAD_BUFFER_SIZE, ""},
      {"endless header", "HTTP/1.1 200 OK\r\n" + std::string(9000, 'x'), EFI_PROTOCOL_ERROR, ""},
      {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc", update::net::EFI_CONNECTION_FIN,
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::deque<std::string>> deliveries;
    deliveries.push_back({c.reply, ""});
    for (size_t at = 1; at < c.reply.size(); at++)
      deliveries.push_back({c.reply.substr(0, at), c.reply.substr(at), ""});
    std::deque<std::string> bytewise;
    for (char ch : c.reply) bytewise.push_back(std::string(1, ch));
    bytewise.push_back("");
    deliveries.push_back(bytewise);
    for (size_t d = 0; d < deliveries.size(); d++) {
      ScriptedServer server;
      server.connections = {deliveries[d]};
      Reply r = Get(server, 1000000);
      ASSERT_EQ(r.status, c.status) << c.what << ", delivery " << d;
      EXPECT_EQ(r.body, c.body) << c.what << ", delivery " << d;
      EXPECT_EQ(server.connects, 1) << c.what;
    }
  }
}

TEST(Http, SilentServerTimesOut) {
  ScriptedServer server;
  server.connections = {{"HTTP/1.1 200 OK\r\nContent-"}};
  EXPECT_EQ(Get(server).status, EFI_TIMEOUT);
  EXPECT_FALSE(server.IsConnected());
}

TEST(Http, ReconnectsOnceWhenTheKeptConnectionWasClosed) {
  ScriptedServer server;
  server.connections = {{kOk, ""}, {kOk}};
  EXPECT_EQ(Get(server).body, "hello world");  // the index
  Reply download = Get(server);                // later, after the server dropped the idle connection
  EXPECT_EQ(download.status, EFI_SUCCESS);
  EXPECT_EQ(download.body, "hello world");
  EXPECT_EQ(server.connects, 2);
  ASSERT_EQ(server.requests.size(), 3u);
  EXPECT_EQ(server.requests[1], server.requests[2]);

  ScriptedServer refusing;
  refusing.connections = {{kOk}, {kOk}};
  EXPECT_EQ(Get(refusing).status, EFI_SUCCESS);
  refusing.refused_sends = 1;
  EXPECT_EQ(Get(refusing).body, "hello world");
  EXPECT_EQ(refusing.connects, 2);

  ScriptedServer closing;
  closing.connections = {{""}, {""}, {kOk}};
  EXPECT_EQ(Get(closing).status, update::net::EFI_CONNECTION_FIN);
  EXPECT_EQ(closing.connects, 2);
}

TEST(Http, ProgressFollowsTheBodyAndReturnsToZero) {
  update::net::DownloadProgress progress;
  ScriptedServer server;
  server.watch = &progress;
  std::string body(5000, 'z');
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
  server.connections = {{head + body.substr(0, 3796), body.substr(3796, 1000), body.substr(4796)}};
  EXPECT_EQ(Get(server).body, body);
  EXPECT_EQ(server.seen_progress,
            (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {5000, 3796}, {5000, 4796}}));
  EXPECT_EQ(progress.expected, 0u);
  EXPECT_EQ(progress.received, 0u);
}

}  // namespace
