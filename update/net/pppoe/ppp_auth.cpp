// PAP and CHAP-MD5 as the peer that authenticates itself. The outcome counts only while our
// authentication is pending, and the secret is wiped from every buffer it passes through.
#include "update/net/net_log.h"
#include "update/net/pppoe/md5.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {

bool PppoeClient::SendPapRequest(PAPService& pap) {
  Log("PAP Send Authentication\n");
  uint8_t data[2 + 2 * kLoginChars];
  size_t n = 0;
  data[n++] = pap.name_length;
  memcpy(data + n, pap.name, pap.name_length), n += pap.name_length;
  data[n++] = pap.password_length;
  memcpy(data + n, pap.password, pap.password_length), n += pap.password_length;
  pap.request_length = uint16_t(kPppHeaderBytes + n);
  authentication_.pap_id = NextIdentifier();
  authentication_.tries++;
  authentication_.ticks = kRestartTicks;
  bool sent =
      !efi::IsError(SendPpp(pap.protocol, pap_code::kAuthenticateRequest, authentication_.pap_id, {data, n}));
  Wipe(data, sizeof data);
  return sent;
}

void PppoeClient::PPP_PAP_Interpret(PAPService& pap, const PppPacket& p) {
  Log("PPP_PAP_Interpret\n");
  if (auth_ != AuthChoice::kPap || !authentication_.pending || lcp_state() != PppState::kOpened) return;
  if (p.code == pap_code::kAuthenticateAck) {
    Log("Authentication Success\n");
    Authenticated();
  } else if (p.code == pap_code::kAuthenticateNak) {
    Log("PAP_FAIL\n");
    pap.status = pap_status::kNakReceived;
    authentication_.pending = false;
    Fail(PppFailure::kPap);
  }
}

void PppoeClient::PPP_CHAP_Interpret(CHAPService& chap, const PppPacket& p) {
  Log("PPP_CHAP_Interpret\n");
  if (lcp_state() != PppState::kOpened || auth_ != AuthChoice::kChap) return;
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
      md5.Update({reinterpret_cast<const uint8_t*>(chap.secret), chap.PasswordLength});
      md5.Update(p.data.subspan(1, value_size));
      md5.Final(digest);
      uint8_t head[1 + kMd5DigestBytes] = {kMd5DigestBytes};
      memcpy(head + 1, digest, sizeof digest);
      Log("CHAP Send Response\n");
      efi::Ignore(SendPpp(protocol::kChap, chap_code::kResponse, identifier, head,
                          {reinterpret_cast<const uint8_t*>(chap.name), chap.name_length}));
      Wipe(digest, sizeof digest);
      Wipe(head, sizeof head);
      return;
    }
    case chap_code::kSuccess:
      if (authentication_.pending) Authenticated();
      return;
    case chap_code::kFailure:
      if (!authentication_.pending) return;
      Log("CHAP_FAIL\n");
      chap.status = kChapFailureReceived;
      authentication_.pending = false;
      Fail(PppFailure::kChap);
      return;
    default:
      return;
  }
}

void PppoeClient::Authenticated() {
  authentication_.pending = false;
  authentication_.done = true;
  StartIpcp();
}

void PppoeClient::TickAuthentication() {
  if (!authentication_.pending || failure_ != PppFailure::kNone) return;
  if (authentication_.ticks && --authentication_.ticks) return;
  PAPService* pap = Find<PAPService>(PppProtocolId::kPap);
  if (auth_ == AuthChoice::kPap && pap && authentication_.tries < kMaxConfigure) {
    SendPapRequest(*pap);
    return;
  }
  Log(auth_ == AuthChoice::kPap ? "PAP_FAIL: no answer\n" : "CHAP_FAIL: no challenge or outcome\n");
  authentication_.pending = false;
  Fail(auth_ == AuthChoice::kPap ? PppFailure::kPap : PppFailure::kChap);
}

}  // namespace update::net::pppoe
