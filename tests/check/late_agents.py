"""Agents slower than the asker's timeout: a scripted agent that answers one
try of a request only once a later try of it came, or a while after it
came, or under IDs that no try carried; and a relay that holds each answer
of a real snmpd until the asker sends again."""

import copy
import select
import socket
import threading

from scripted_agent import UNKNOWN_ENGINE_IDS, Later, integer, v3_report


def unsent_ids(request):
    """The request under IDs that no try carried: its request ID (and
    SNMPv3 message ID), each one more than sent."""
    other = copy.copy(request)
    other.request_id = integer(int.from_bytes(request.request_id, "big") + 1)[2:]
    if request.version == 3:
        other.message_id = request.message_id + 1
    return other


def late(answer, answered=1, after=1, delay=0.0, ids=None):
    """A script that answers the `answered`-th request that it gets with
    `answer(request)` once the `after`-th came, `delay` seconds after that,
    and leaves every other request unanswered; under the IDs that
    `ids(request)` gives, if given. Each script counts its own requests:
    with an agent per device, the tries of one request."""
    tries = []

    def script(request):
        tries.append(request)
        if len(tries) != after:
            return None
        chosen = tries[answered - 1]
        message = answer(ids(chosen) if ids else chosen)
        return Later(delay, message) if delay else message
    return script


# How late an agent answers one request, against --timeout and --retries,
# and whether the answer counts: --timeout, --retries, late()'s arguments,
# counts. Within the request's whole time, --timeout x (--retries + 1), an
# answer to any try counts, and only under the IDs that a try carried.
LATENESS = [
    # The first try answered 1.3 s after it came, or once the second came;
    # the second once the last came.
    (1, 3, dict(delay=1.3), True),
    (1, 3, dict(after=2), True),
    (1, 3, dict(answered=2, after=4), True),
    (1, 3, dict(after=2, ids=unsent_ids), False),
    # After the whole time: half a timeout after the last try's own timeout
    # was up, or 1.3 s with no retry.
    (1, 1, dict(after=2, delay=1.5), False),
    (1, 0, dict(delay=1.3), False),
]


def grouped(rows):
    """Rows whose first two items are --timeout and --retries, grouped by
    them for one run each: {(timeout, retries): [(number, row), ...]}."""
    runs = {}
    for number, row in enumerate(rows):
        runs.setdefault(tuple(row[:2]), []).append((number, row))
    return runs


def snmpv3(discovery, request):
    """A script for an SNMPv3 agent: `discovery` for the request for the
    engine ID (no user), `request` for the request for the values. Either
    may be None: that stage is answered at once (a report that tells the
    engine ID) or left unanswered (the request)."""
    discovery = discovery or (lambda message: v3_report(message, UNKNOWN_ENGINE_IDS))
    request = request or (lambda message: None)
    return lambda message: request(message) if message.user else discovery(message)


class LateRelay:
    """A UDP relay on 127.0.0.1 in front of an agent on 127.0.0.1: each
    asker's datagrams go to the agent at once, and each answer waits until
    that asker sends its next datagram (its retry, or its next request), so
    that every answer comes a timeout late. `passed` counts the askers'
    datagrams."""

    def __init__(self, agent_port):
        self.agent_port = agent_port
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]
        self.passed = 0
        self.upstreams = {}  # asker -> socket toward the agent
        self.held = {}  # asker -> the agent's answers not yet passed on
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _from_asker(self, data, asker):
        self.passed += 1
        for answer in self.held.pop(asker, []):
            self.socket.sendto(answer, asker)
        if asker not in self.upstreams:
            upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            upstream.bind(("127.0.0.1", 0))
            self.upstreams[asker] = upstream
        self.upstreams[asker].sendto(data, ("127.0.0.1", self.agent_port))

    def _serve(self):
        while not self._stop.is_set():
            askers = {upstream: asker for asker, upstream in self.upstreams.items()}
            ready, _, _ = select.select([self.socket, *askers], [], [], 0.05)
            for source in ready:
                data, sender = source.recvfrom(65536)
                if source is self.socket:
                    self._from_asker(data, sender)
                else:
                    self.held.setdefault(askers[source], []).append(data)

    def stop(self):
        self._stop.set()
        self._thread.join()
        for upstream in self.upstreams.values():
            upstream.close()
        self.socket.close()
