"""Device files and runs of the built snmpcfg-set for its tests and its
benchmark: files as the dialog saves them, read back key by key."""

import os
import select
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check"))

from snmp_agent import settings_file  # noqa: E402  (shared with the checker's tests)

PROGRAM = os.environ.get("SNMPCFG_SET", "")
KEYS = ["AgentIP", "AgentPort", "Version", "SecurityName", "AuthPassword", "PrivPassword",
        "AuthProtocol", "PrivProtocol", "ContextEngineID", "SecurityLevel", "ContextName",
        "GetCommStr", "SetCommStr", "UpdateDate", "UpdateTime", "SecurityModel"]


def run(*arguments, stdin=None, input=None, timeout=120):
    return subprocess.run([PROGRAM] + list(arguments), stdin=stdin, input=input,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout)


def drain_terminal(leader):
    """What is left to read on a pseudo-terminal, until it is quiet or closed."""
    shown = b""
    while select.select([leader], [], [], 0.2)[0]:
        try:
            shown += os.read(leader, 1024)
        except OSError:  # the terminal closes with the program
            break
    return shown


def v2c_file(folder, address, port=161, community="old-community-1", agent_ip=None, tail=""):
    """A dialog's SNMPv2c file for `address`, and optionally lines after it."""
    path = os.path.join(folder, address + ".cfg")
    settings_file(path, agent_ip or address, port, "1", community=community)
    if tail:
        with open(path, "a") as out:
            out.write(tail)
    return path


def read_record(path):
    """The keys of the settings section in file order, as (key, value) pairs."""
    with open(path, "rb") as source:
        text = source.read().decode("latin-1")
    lines = text.splitlines()
    start = lines.index("[Program Information]")
    record = []
    for line in lines[start + 1:]:
        if line.startswith("["):
            break
        if "=" in line:
            key, value = line.split("=", 1)
            record.append((key, value))
    return record


def write_private(path, text, mode=0o600):
    """`text` in a file that, by its mode 0600, only its owner may read or
    write: the file that a secret and the candidates come from."""
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, mode)
    return path


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def snapshot(folder):
    """Every name in the folder with its bytes, inode and modification time."""
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        data = read_bytes(path) if stat.S_ISREG(info.st_mode) else None
        state[name] = (data, info.st_ino, info.st_mtime_ns, stat.S_IMODE(info.st_mode))
    return state
