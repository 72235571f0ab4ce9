// PAP and CHAP-MD5 as the peer that authenticates itself. The outcome counts only while our
// authentication is pending, and the secret is wiped from every buffer it passes through.
#include "update/net/net_log.h"
#include "update/net/pppoe/md5.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {

bool PppoeClient::SendPapRequest() {
  Log("PAP Send Authentication\n");
  uint8_t data[2 + 2 * kLoginChars];
  size_t n = 0;
  data[n++] = uint8_t(name_size_);
  memcpy(data + n, login_.name, name_size_), n += name_size_;
  data[n++] = uint8_t(password_size_);
  memcpy(data + n, login_.password, password_size_), n += password_size_;
  pap_id_ = NextIdentifier();
  auth_tries_++;
  auth_ticks_ = kRestartTicks;
  bool sent = SendPpp(protocol::kPap, pap_code::kAuthenticateRequest, pap_id_, {data, n});
  Wipe(data, sizeof data);
  return sent;
}

void PppoeClient::OnPap(const PppPacket& p) {
  Log("PPP_PAP_Interpret\n");
  if (auth_ != AuthChoice::kPap || !auth_pending_ || lcp_.state != PppState::kOpened) return;
  if (p.code == pap_code::kAuthenticateAck) {
    Log("Authentication Success\n");
    Authenticated();
  } else if (p.code == pap_code::kAuthenticateNak) {
    Log("PAP_FAIL\n");
    auth_pending_ = false;
    Fail(PppFailure::kPap);
  }
}

void PppoeClient::OnChap(const PppPacket& p) {
  Log("PPP_CHAP_Interpret\n");
  if (lcp_.state != PppState::kOpened || auth_ != AuthChoice::kChap) return;
  switch (p.code) {
    case chap_code::kChallenge: {
      // Value-Size, the value, the authenticator's name.
      size_t value_size = p.data.empty() ? 0 : p.data[0];
      if (value_size == 0 || 1 + value_size > p.data.size())
        return Log("CHAP Challenge value does not fit\n");
      uint8_t identifier = p.identifier;
      uint8_t digest[kMd5DigestBytes];
      Md5 md5;
      md5.Update({&identifier, 1});
      md5.Update({reinterpret_cast<const uint8_t*>(login_.password), password_size_});
      md5.Update(p.data.subspan(1, value_size));
      md5.Final(digest);
      uint8_t head[1 + kMd5DigestBytes] = {kMd5DigestBytes};
      memcpy(head + 1, digest, sizeof digest);
      Log("CHAP Send Response\n");
      SendPpp(protocol::kChap, chap_code::kResponse, identifier, head,
              {reinterpret_cast<const uint8_t*>(login_.name), name_size_});
      Wipe(digest, sizeof digest);
      Wipe(head, sizeof head);
      return;
    }
    case chap_code::kSuccess:
      if (auth_pending_) Authenticated();
      return;
    case chap_code::kFailure:
      if (!auth_pending_) return;
      Log("CHAP_FAIL\n");
      auth_pending_ = false;
      Fail(PppFailure::kChap);
      return;
    default:
      return;
  }
}

void PppoeClient::Authenticated() {
  auth_pending_ = false;
  authenticated_ = true;
  StartIpcp();
}

void PppoeClient::TickAuthentication() {
  if (!auth_pending_ || failure_ != PppFailure::kNone) return;
  if (auth_ticks_ && --auth_ticks_) return;
  if (auth_ == AuthChoice::kPap && auth_tries_ < kMaxConfigure) {
    SendPapRequest();
    return;
  }
  Log(auth_ == AuthChoice::kPap ? "PAP_FAIL: no answer\n" : "CHAP_FAIL: no challenge or outcome\n");
  auth_pending_ = false;
  Fail(auth_ == AuthChoice::kPap ? PppFailure::kPap : PppFailure::kChap);
}

}  // namespace update::net::pppoe
