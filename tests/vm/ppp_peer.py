#!/usr/bin/python3
"""ppp_peer.py AUTH USER PASSWORD LOG CAPTURE [DROP_AFTER]: the access concentrator's PPP side of one PPPoE session.

pppoe-server hands each session to a PPP program on a pseudo-terminal, in asynchronous HDLC framing; this is
that program, for machines without the kernel's PPP device. It speaks as an access concentrator does:
LCP (MRU, magic number, the authentication protocol), then PAP or CHAP with MD5 ("pap" or "chap") against
one account, then IPCP, which gives the client POOL_ADDRESS and the resolver RESOLVER by Configure-Nak and
drops the secondary resolver by Configure-Reject. Requests are sent again after RESEND_S, as RFC 1661 asks.
Once IPCP is open it routes the session's IP: a TUN device of its own (MTU 1492) carries the client's packets
into this network namespace, where a host route for POOL_ADDRESS brings the answers of its DNS and web
servers back into the session. With DROP_AFTER, the session is cut (the peer stops, as a lost line does) once
that many bytes went to the client after its first request for a ".zip" file.
Every step goes to LOG as one line, so that a scenario can wait for it, and every frame both ways to
CAPTURE (pcap, PPP link type), so that a dissector can check them.
"""
import fcntl
import hashlib
import os
import re
import select
import struct
import subprocess
import sys
import time

POOL_ADDRESS = "192.0.2.210"
OWN_ADDRESS = "192.0.2.1"
RESOLVER = "192.0.2.53"
MRU = 1492
RESEND_S = 1.0
MAX_REQUESTS = 10
SESSION_S = 600.0
TUNSETIFF = 0x400454CA
IFF_TUN, IFF_NO_PI = 0x0001, 0x1000
DOWNLOAD_REQUEST = re.compile(rb"GET [^ ]*\.zip ")
PCAP_HEADER = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 9)  # link type 9: PPP

FLAG, ESCAPE, ESCAPE_BIT = 0x7E, 0x7D, 0x20
ADDRESS_CONTROL = b"\xff\x03"
LCP, PAP, CHAP, IPCP, IP = 0xC021, 0xC023, 0xC223, 0x8021, 0x0021
CONF_REQ, CONF_ACK, CONF_NAK, CONF_REJ, TERM_REQ, TERM_ACK, CODE_REJ, PROTO_REJ, ECHO_REQ, ECHO_REP = range(1, 11)
LCP_MRU, LCP_AUTH, LCP_MAGIC = 1, 3, 5
IPCP_ADDRESS, IPCP_DNS1, IPCP_DNS2 = 3, 129, 131
CHAP_MD5 = 5
CHAP_CHALLENGE, CHAP_RESPONSE, CHAP_SUCCESS, CHAP_FAILURE = 1, 2, 3, 4
PAP_REQUEST, PAP_ACK, PAP_NAK = 1, 2, 3


def _fcs_table():
    table = []
    for value in range(256):
        for _ in range(8):
            value = (value >> 1) ^ 0x8408 if value & 1 else value >> 1
        table.append(value)
    return table


FCS_TABLE = _fcs_table()
ESCAPED = re.compile(rb"[\x00-\x1f\x7d\x7e]")


def fcs16(data):
    fcs = 0xFFFF
    for byte in data:
        fcs = (fcs >> 8) ^ FCS_TABLE[(fcs ^ byte) & 0xFF]
    return fcs ^ 0xFFFF


def frame(protocol, payload):
    body = ADDRESS_CONTROL + struct.pack(">H", protocol) + payload
    body += struct.pack("<H", fcs16(body))
    # The default character map: flag, escape and every control character are sent escaped.
    return bytes([FLAG]) + ESCAPED.sub(lambda m: bytes([ESCAPE, m[0][0] ^ ESCAPE_BIT]), body) + bytes([FLAG])


def unframe(raw):
    """The protocol and payload of one received frame, or None when it is damaged."""
    body = bytearray()
    escaped = False
    for byte in raw:
        if byte == ESCAPE:
            escaped = True
            continue
        body.append(byte ^ ESCAPE_BIT if escaped else byte)
        escaped = False
    if len(body) < 4 or fcs16(bytes(body[:-2])) != struct.unpack("<H", body[-2:])[0]:
        return None
    body = bytes(body[:-2])
    if body.startswith(ADDRESS_CONTROL):
        body = body[2:]
    if len(body) < 2:
        return None
    if body[0] & 1:  # a compressed one-byte protocol field
        return body[0], body[1:]
    return struct.unpack(">H", body[:2])[0], body[2:]


def options(data):
    """(type, value) pairs; None when an option's length is short or runs past the packet."""
    found = []
    at = 0
    while at < len(data):
        if at + 2 > len(data) or data[at + 1] < 2 or at + data[at + 1] > len(data):
            return None
        found.append((data[at], data[at + 2:at + data[at + 1]]))
        at += data[at + 1]
    return found


def option(kind, value):
    return bytes([kind, len(value) + 2]) + value


def address(text):
    return bytes(int(part) for part in text.split("."))


def open_tun():
    """A TUN device for the session's IP, with the host route that brings the client's answers to it."""
    name = f"ppp{os.getpid() % 100000}"
    tun = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    for command in (["ip", "link", "set", name, "mtu", str(MRU), "up"],
                    ["ip", "route", "add", f"{POOL_ADDRESS}/32", "dev", name]):
        subprocess.run(command, check=True, capture_output=True)
    return tun, name


class Peer:
    def __init__(self, auth, user, password, log, capture, drop_after="0"):
        self.auth, self.user, self.password = auth, user.encode(), password.encode()
        self.log_file = open(log, "a", buffering=1)
        new = not os.path.exists(capture)
        self.capture = open(capture, "ab", buffering=0)
        if new:
            self.capture.write(PCAP_HEADER)
        self.magic = os.urandom(4)
        self.next_id = 1
        self.lcp_acked = self.lcp_acking = False
        self.ipcp_acked = self.ipcp_acking = False
        self.lcp_opened = self.ipcp_opened = self.authenticated = False
        self.challenge = b""
        self.challenge_id = 0
        self.pending = {}  # protocol -> (packet, tries, due)
        self.done = False
        self.tun = None
        self.drop_after = int(drop_after)
        self.download_bytes = None  # bytes sent to the client since it asked for the archive

    def log(self, text):
        self.log_file.write(text + "\n")

    def route(self):
        self.tun, name = open_tun()
        self.log(f"routing {POOL_ADDRESS} through {name}")

    def from_client(self, packet):
        """An IP packet that the client sent in the session: into the namespace, once IPCP is open."""
        if self.tun is None:
            return self.log("ip before ipcp opened: discarded")
        if self.download_bytes is None and DOWNLOAD_REQUEST.search(packet):
            self.download_bytes = 0
            self.log("the client asked for the archive")
        try:
            os.write(self.tun, packet)
        except OSError as error:
            self.log(f"ip packet not routed: {error}")

    def to_client(self):
        """Packets that the namespace routes to the client go into the session."""
        while True:
            try:
                packet = os.read(self.tun, 65535)
            except BlockingIOError:
                return
            if not packet:
                return
            if packet[0] >> 4 != 4:
                continue  # the device's own IPv6 chatter: the session carries IPv4 only
            if len(packet) > MRU:
                self.log(f"ip packet of {len(packet)} bytes over the MRU: dropped")
                continue
            self.record(IP, packet)
            sys.stdout.buffer.write(frame(IP, packet))
            sys.stdout.buffer.flush()
            if self.download_bytes is not None and self.drop_after:
                self.download_bytes += len(packet)
                if self.download_bytes >= self.drop_after:
                    self.log(f"session dropped after {self.download_bytes} bytes of the download")
                    self.done = True
                    return

    def record(self, protocol, payload):
        packet = ADDRESS_CONTROL + struct.pack(">H", protocol) + payload
        now = time.time()
        self.capture.write(struct.pack("<IIII", int(now), int(now % 1 * 1e6), len(packet), len(packet)) + packet)

    def send(self, protocol, code, identifier, data=b""):
        payload = struct.pack(">BBH", code, identifier, len(data) + 4) + data
        self.record(protocol, payload)
        sys.stdout.buffer.write(frame(protocol, payload))
        sys.stdout.buffer.flush()

    def request(self, protocol, code, data):
        identifier = self.next_id
        self.next_id = self.next_id % 255 + 1
        self.pending[protocol] = (code, identifier, data, 1, time.monotonic() + RESEND_S)
        self.send(protocol, code, identifier, data)

    def resend(self):
        now = time.monotonic()
        for protocol, (code, identifier, data, tries, due) in list(self.pending.items()):
            if now < due:
                continue
            if tries >= MAX_REQUESTS:
                self.log(f"no answer from the client ({protocol:#06x})")
                self.done = True
                return
            self.pending[protocol] = (code, identifier, data, tries + 1, now + RESEND_S)
            self.send(protocol, code, identifier, data)

    def start(self):
        auth = struct.pack(">H", PAP) if self.auth == "pap" else struct.pack(">HB", CHAP, CHAP_MD5)
        self.request(LCP, CONF_REQ, option(LCP_MRU, struct.pack(">H", MRU)) + option(LCP_AUTH, auth) +
                     option(LCP_MAGIC, self.magic))

    def receive(self, protocol, payload):
        self.record(protocol, payload)
        if protocol == IP:
            return self.from_client(payload)
        if len(payload) < 4:
            return self.log(f"short packet ({protocol:#06x})")
        code, identifier, length = struct.unpack(">BBH", payload[:4])
        if length < 4 or length > len(payload):
            return self.log(f"packet length {length} outside the frame ({protocol:#06x})")
        data = payload[4:length]
        handler = {LCP: self.lcp, PAP: self.pap, CHAP: self.chap, IPCP: self.ipcp}.get(protocol)
        if handler is None:
            self.log(f"protocol {protocol:#06x} rejected")
            return self.request_free(LCP, PROTO_REJ, struct.pack(">H", protocol) + payload[:MRU - 2])
        handler(code, identifier, data)

    def request_free(self, protocol, code, data):
        identifier = self.next_id
        self.next_id = self.next_id % 255 + 1
        self.send(protocol, code, identifier, data)

    def lcp(self, code, identifier, data):
        if code == CONF_REQ:
            found = options(data)
            if found is None:
                return self.log("lcp request with a malformed option")
            unknown = [(k, v) for k, v in found if k not in (LCP_MRU, LCP_MAGIC)]
            if unknown:
                return self.send(LCP, CONF_REJ, identifier, b"".join(option(k, v) for k, v in unknown))
            self.send(LCP, CONF_ACK, identifier, data)
            self.lcp_acking = True
            self.log("lcp request acknowledged")
        elif code == CONF_ACK and LCP in self.pending and identifier == self.pending[LCP][1]:
            del self.pending[LCP]
            self.lcp_acked = True
            self.log("lcp ack received")
        elif code in (CONF_NAK, CONF_REJ):
            self.log(f"lcp {'nak' if code == CONF_NAK else 'reject'} of our request")
            self.done = True
        elif code == ECHO_REQ:
            self.send(LCP, ECHO_REP, identifier, self.magic + data[4:])
        elif code == TERM_REQ:
            self.send(LCP, TERM_ACK, identifier)
            self.log("terminated by the client")
            self.done = True
        if self.lcp_acked and self.lcp_acking and not self.lcp_opened:
            self.lcp_opened = True
            self.log("lcp opened")
            if self.auth == "chap":
                self.challenge = os.urandom(16)
                self.challenge_id = self.next_id
                self.request(CHAP, CHAP_CHALLENGE, bytes([len(self.challenge)]) + self.challenge + b"vornac")

    def authenticated_now(self, ok, how):
        if not ok:
            self.log(f"{how} refused")
            self.request(LCP, TERM_REQ, b"")
            return
        self.authenticated = True
        self.log(f"{how} accepted")
        self.request(IPCP, CONF_REQ, option(IPCP_ADDRESS, address(OWN_ADDRESS)))

    def pap(self, code, identifier, data):
        if code != PAP_REQUEST or self.auth != "pap" or not self.lcp_opened:
            return self.log("pap out of turn")
        if not data or 1 + data[0] >= len(data) or 2 + data[0] + data[1 + data[0]] > len(data):
            return self.log("pap request malformed")
        user = data[1:1 + data[0]]
        at = 1 + data[0]
        password = data[at + 1:at + 1 + data[at]]
        ok = user == self.user and password == self.password
        message = b"welcome" if ok else b"refused"
        self.send(PAP, PAP_ACK if ok else PAP_NAK, identifier, bytes([len(message)]) + message)
        if not ok:
            self.log(f"pap request for {user!r} with a password of {len(password)} characters")
        if not self.authenticated:
            self.authenticated_now(ok, "pap")

    def chap(self, code, identifier, data):
        if code != CHAP_RESPONSE or self.auth != "chap" or not self.challenge:
            return self.log("chap out of turn")
        if not data or 1 + data[0] > len(data):
            return self.log("chap response malformed")
        value = data[1:1 + data[0]]
        name = data[1 + data[0]:]
        expected = hashlib.md5(bytes([identifier]) + self.password + self.challenge).digest()
        ok = identifier == self.challenge_id and value == expected and name == self.user
        self.pending.pop(CHAP, None)
        self.send(CHAP, CHAP_SUCCESS if ok else CHAP_FAILURE, identifier, b"welcome" if ok else b"refused")
        if not self.authenticated:
            self.authenticated_now(ok, "chap")

    def ipcp(self, code, identifier, data):
        if not self.authenticated:
            return self.log("ipcp before authentication")
        if code == CONF_REQ:
            found = options(data)
            if found is None:
                return self.log("ipcp request with a malformed option")
            wanted = {IPCP_ADDRESS: address(POOL_ADDRESS), IPCP_DNS1: address(RESOLVER)}
            rejected = [(k, v) for k, v in found if k not in wanted]
            nak = [(k, wanted[k]) for k, v in found if k in wanted and v != wanted[k]]
            if rejected:
                return self.send(IPCP, CONF_REJ, identifier, b"".join(option(k, v) for k, v in rejected))
            if nak:
                return self.send(IPCP, CONF_NAK, identifier, b"".join(option(k, v) for k, v in nak))
            self.send(IPCP, CONF_ACK, identifier, data)
            self.ipcp_acking = True
            self.log(f"ipcp request acknowledged: {POOL_ADDRESS}")
        elif code == CONF_ACK and IPCP in self.pending and identifier == self.pending[IPCP][1]:
            del self.pending[IPCP]
            self.ipcp_acked = True
        elif code in (CONF_NAK, CONF_REJ):
            self.log(f"ipcp {'nak' if code == CONF_NAK else 'reject'} of our request")
        elif code == TERM_REQ:
            self.send(IPCP, TERM_ACK, identifier)
        if self.ipcp_acked and self.ipcp_acking and not self.ipcp_opened:
            self.ipcp_opened = True
            self.log(f"ipcp opened: client {POOL_ADDRESS}, resolver {RESOLVER}")
            self.route()

    def run(self):
        self.start()
        end = time.monotonic() + SESSION_S
        raw = bytearray()
        stdin = sys.stdin.buffer.raw
        while not self.done and time.monotonic() < end:
            sources = [stdin] if self.tun is None else [stdin, self.tun]
            ready, _, _ = select.select(sources, [], [], 0.1)
            if self.tun is not None and self.tun in ready:
                self.to_client()
            if stdin in ready:
                chunk = os.read(stdin.fileno(), 4096)
                if not chunk:
                    self.log("the relay closed")
                    return
                for byte in chunk:
                    if byte != FLAG:
                        raw.append(byte)
                        continue
                    if raw:
                        decoded = unframe(bytes(raw))
                        if decoded is None:
                            self.log("damaged frame")
                        else:
                            self.receive(*decoded)
                    raw.clear()
            self.resend()


if __name__ == "__main__":
    Peer(*sys.argv[1:7]).run()
