"""Real network peers for the update scenarios, in a network namespace that the test process makes for itself.

enter_private_network() moves the calling process (one scenario) into a new, empty network namespace: what
it starts there (the peers, QEMU) sees only the loopback device and the tap made here, and everything goes
when the process ends. Peers(folder) then starts, on the tap's addresses,
    dnsmasq   DHCP for the guest, and DNS for the update host names (an unknown name is refused at once)
    nginx     the update server's files from a folder
    pppoe-server  the PPPoE concentrator, for the service name "BIOS" (start_pppoe); with `auth` its sessions
              run the scripted PPP side of ppp_peer.py (LCP, PAP or CHAP-MD5, IPCP), since pppd needs a
              kernel device that this machine lacks
and devices() gives the QEMU arguments that put the guest's virtio NIC on the tap.
"""
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

CLONE_NEWNET = 0x40000000
TAP = "tapupd"
SERVER = "192.0.2.1"    # the update server and the DHCP server
RESOLVER = "192.0.2.53"  # the build's fallback resolver: DHCP leaves the resolver setting in charge
PREFIX = 24
POOL = ("192.0.2.100", "192.0.2.150")
UPDATE_HOSTS = ("bios.update.invalid", "bios2.update.invalid")
START_TIMEOUT = 10.0


class PeerError(Exception):
    pass


def available():
    """None when the peers can run here, else why not."""
    for tool in ("ip", "dnsmasq", "nginx"):
        if not shutil.which(tool) and not Path(f"/usr/sbin/{tool}").exists():
            return f"{tool} is not installed (tools/packages.sh lists it)"
    if not Path("/dev/net/tun").exists():
        return "no /dev/net/tun"
    if os.geteuid() != 0:
        return "network namespaces and taps need root"
    return None


def _run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def enter_private_network():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        raise PeerError(f"unshare(CLONE_NEWNET) failed: {os.strerror(ctypes.get_errno())}")
    _run("ip", "link", "set", "lo", "up")
    _run("ip", "tuntap", "add", "dev", TAP, "mode", "tap")
    _run("ip", "addr", "add", f"{SERVER}/{PREFIX}", "dev", TAP)
    _run("ip", "addr", "add", f"{RESOLVER}/{PREFIX}", "dev", TAP)
    _run("ip", "link", "set", TAP, "up")


def devices():
    return ["-netdev", f"tap,id=upd,ifname={TAP},script=no,downscript=no",
            "-device", "virtio-net-pci,netdev=upd,romfile="]


def _wait_port(address, port, timeout=START_TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with socket.socket() as s:
            s.settimeout(0.2)
            if s.connect_ex((address, port)) == 0:
                return
        time.sleep(0.05)
    raise PeerError(f"nothing listens on {address}:{port}")


class Peers:
    def __init__(self, folder, web_root, hosts=UPDATE_HOSTS, keepalive=None):
        """keepalive: the seconds nginx keeps an idle connection open (its own default when None)."""
        self.folder = Path(folder)
        self.keepalive = keepalive
        self.web_root = Path(web_root)
        self.processes = []
        self.dnsmasq_log = self.folder / "dnsmasq.log"
        self.nginx_log = self.folder / "access.log"
        self.ppp_log_path = self.folder / "ppp-peer.log"
        self.ppp_capture = self.folder / "ppp-peer.pcap"  # the PPP frames both ways
        self._start_dnsmasq(hosts)
        self._start_nginx()

    def _spawn(self, args, log):
        out = open(log, "ab")
        # The peers die with the scenario, even when a time-out kills it.
        process = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *args], stdout=out,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        out.close()
        self.processes.append(process)
        return process

    def _start_dnsmasq(self, hosts):
        args = ["dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", f"--interface={TAP}",
                "--bind-interfaces", "--no-resolv", "--no-hosts", "--no-ping", "--log-dhcp", "--log-queries",
                f"--log-facility={self.dnsmasq_log}", f"--dhcp-leasefile={self.folder / 'leases'}",
                f"--pid-file={self.folder / 'dnsmasq.pid'}", f"--dhcp-range={POOL[0]},{POOL[1]},255.255.255.0",
                f"--dhcp-option=option:router,{SERVER}", f"--dhcp-option=option:dns-server,{RESOLVER}"]
        args += [f"--address=/{host}/{SERVER}" for host in hosts]
        self._spawn(args, self.folder / "dnsmasq.out")
        end = time.monotonic() + START_TIMEOUT
        while not (self.dnsmasq_log.exists() and "started" in self.dnsmasq_log.read_text(errors="replace")):
            if time.monotonic() > end:
                raise PeerError(f"dnsmasq did not start:\n{self._text('dnsmasq.out')}")
            time.sleep(0.05)

    def _start_nginx(self):
        conf = self.folder / "nginx.conf"
        conf.write_text(f"""daemon off;
worker_processes 1;
pid {self.folder / 'nginx.pid'};
error_log {self.folder / 'error.log'};
events {{ worker_connections 64; }}
http {{
  access_log {self.nginx_log};
  client_body_temp_path {self.folder};
  proxy_temp_path {self.folder};
  fastcgi_temp_path {self.folder};
  uwsgi_temp_path {self.folder};
  scgi_temp_path {self.folder};
  default_type application/octet-stream;
  {f"keepalive_timeout {self.keepalive}s;" if self.keepalive is not None else ""}
  server {{
    listen {SERVER}:80;
    root {self.web_root};
  }}
}}
""")
        self._spawn(["nginx", "-c", str(conf)], self.folder / "nginx.out")
        _wait_port(SERVER, 80)

    def start_pppoe(self, service="BIOS", auth=None, user="vornuser", password=None, drop_after=0):
        """rp-pppoe's concentrator for `service`. Without `auth` the program it starts for a session only records
        its arguments, so the session ends after discovery. With auth "pap" or "chap" each session runs the
        scripted PPP side of ppp_peer.py, which asks for that authentication of `user` with `password`, then
        gives the client ppp_peer.POOL_ADDRESS and the resolver and routes the session's IP to the peers here;
        its steps go to ppp_log(), its frames to ppp_capture. With `drop_after` the session is cut once that
        many bytes of a download went to the client."""
        record = self.folder / "pppd-args"
        fake = self.folder / "pppd"
        if auth is None:
            fake.write_text(f"#!/bin/sh\necho \"$@\" >> {record}\n")
        else:
            # The concentrator passes "pty <its relay command>" first: the relay carries the session's frames
            # to and from a pseudo-terminal, and the scripted peer speaks PPP on the other end.
            peer = Path(__file__).with_name("ppp_peer.py")
            fake.write_text(f"""#!/bin/sh
echo "$@" >> {record}
relay={self.folder}/relay.$$
echo "$2" > $relay
exec socat EXEC:"sh $relay" EXEC:"{sys.executable} {peer} {auth} {user} {password} {self.ppp_log_path} {self.ppp_capture} {drop_after}",pty,raw,echo=0
""")
        fake.chmod(0o755)
        pidfile = self.folder / "pppoe-server.pid"
        # It puts itself in the background; the pid file is how it is stopped.
        _run("pppoe-server", "-I", TAP, "-S", service, "-C", "vornac", "-L", SERVER, "-R", "192.0.2.200",
             "-N", "4", "-X", str(pidfile), "-q", str(fake))
        self.pppoe_pidfile = pidfile
        self.pppd_record = record

    def ppp_log(self):
        return self._text(self.ppp_log_path.name)

    def _text(self, name):
        path = self.folder / name
        return path.read_text(errors="replace") if path.exists() else ""

    def log(self):
        return self._text("dnsmasq.log")

    def requests(self):
        return self._text("access.log")

    def web_connections(self):
        """The open TCP connections to the web server's port, as this namespace's kernel lists them."""
        established = "01"
        count = 0
        for line in Path("/proc/net/tcp").read_text().splitlines()[1:]:
            fields = line.split()
            if fields[1].endswith(":0050") and fields[3] == established:
                count += 1
        return count

    def wait(self, what, text, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in what():
                return
            time.sleep(0.1)
        raise PeerError(f"{text!r} not seen within {timeout} s:\n{what()[-3000:]}")

    def stop(self):
        pidfile = getattr(self, "pppoe_pidfile", None)
        if pidfile and pidfile.exists():
            try:
                os.kill(int(pidfile.read_text().split()[0]), signal.SIGTERM)
            except (ValueError, ProcessLookupError):
                pass
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
