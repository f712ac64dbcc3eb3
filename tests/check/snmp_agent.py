"""Debian's snmpd started for a test or a benchmark: a configuration and a
persistent folder of its own, in the foreground, on loopback addresses only,
stopped by its process id."""

import os
import signal
import socket
import subprocess
import tempfile
import time

SNMPD = "/usr/sbin/snmpd"
SYS_NAME = "check-agent"


def free_udp_port():
    """A UDP port of 127.0.0.1 that nothing holds at this moment."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class User:
    """An SNMPv3 user as snmpd's createUser and rouser lines give it."""

    def __init__(self, name, auth=None, auth_password="", priv=None, priv_password=""):
        self.name, self.auth, self.auth_password = name, auth, auth_password
        self.priv, self.priv_password = priv, priv_password

    def lines(self):
        create = "createUser {}".format(self.name)
        level = "noauth"
        if self.auth:
            create += ' {} "{}"'.format(self.auth, self.auth_password)
            level = "auth"
        if self.priv:
            create += ' {} "{}"'.format(self.priv, self.priv_password)
            level = "priv"
        return [create, "rouser {} {}".format(self.name, level)]


class Agent:
    """snmpd answering `community` and `users` on `listen` (an snmpd
    agentAddress), to requests from 127.0.0.0/8 only."""

    def __init__(self, listen, community, users=(), extra=()):
        self.folder = tempfile.TemporaryDirectory(prefix="snmpd-")
        self.log = os.path.join(self.folder.name, "snmpd.log")
        persistent = os.path.join(self.folder.name, "persistent")
        os.mkdir(persistent, 0o700)
        config = os.path.join(self.folder.name, "snmpd.conf")
        lines = ["agentAddress " + listen,
                 "rocommunity {} 127.0.0.0/8".format(community),
                 "sysName " + SYS_NAME]
        for user in users:
            lines += user.lines()
        lines += list(extra)
        with open(config, "w") as out:
            out.write("\n".join(lines) + "\n")
        environment = dict(os.environ, MIBS="", MIBDIRS=os.path.join(self.folder.name, "no-mibs"))
        # -f: foreground, so that the process id is snmpd's own; -C: no
        # configuration but ours; -Lf: its messages into our log.
        self.process = subprocess.Popen(
            [SNMPD, "-f", "-C", "-c", config, "-Lf", self.log,
             "--persistentDir=" + persistent],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=environment)
        self._wait_until_up()

    def _wait_until_up(self, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("snmpd ended at start:\n" + self.messages())
            if "NET-SNMP version" in self.messages():
                return
            time.sleep(0.05)
        self.stop()
        raise RuntimeError("snmpd did not come up:\n" + self.messages())

    def messages(self):
        try:
            with open(self.log, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.folder.cleanup()


def settings_file(path, address, port, version, community="", user=None, context_engine_id="",
                  security_level=None, auth_protocol=None, priv_protocol=None):
    """A device file as the dialog saves it. `user` is a User; the protocol
    numbers follow its protocols unless given."""
    auth_number = {None: "0", "MD5": "1", "SHA": "2"}
    priv_number = {None: "0", "DES": "1", "IDEA": "2"}
    auth = auth_protocol if auth_protocol is not None else auth_number[user.auth if user else None]
    priv = priv_protocol if priv_protocol is not None else priv_number[user.priv if user else None]
    level = security_level if security_level is not None else str(
        0 if auth == "0" else 1 if priv == "0" else 2)
    keys = [("AgentIP", address), ("AgentPort", str(port)), ("Version", version),
            ("SecurityName", user.name if user else ""),
            ("AuthPassword", user.auth_password if user else ""),
            ("PrivPassword", user.priv_password if user else ""),
            ("AuthProtocol", auth), ("PrivProtocol", priv), ("ContextEngineID", context_engine_id),
            ("SecurityLevel", level), ("ContextName", ""), ("GetCommStr", community),
            ("SetCommStr", "write-side-unused"), ("UpdateDate", "5/2/03"),
            ("UpdateTime", "3:04:05 pm"), ("SecurityModel", "3")]
    with open(path, "w") as out:
        out.write("[Program Information]\n")
        out.writelines("{}={}\n".format(key, value) for key, value in keys)


def main():
    """For tests in other languages: `snmp_agent.py PORT USER AUTH PASSWORD`
    serves that SNMPv3 user on 127.0.0.1:PORT, prints "up" once it answers,
    and stops snmpd when it is sent SIGTERM."""
    import sys
    port, name, auth, password = sys.argv[1:5]
    agent = Agent("udp:127.0.0.1:" + port, "unused-community",
                  users=[User(name, auth=auth, auth_password=password)])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        print("up", flush=True)
        signal.pause()
    finally:
        agent.stop()


if __name__ == "__main__":
    main()
