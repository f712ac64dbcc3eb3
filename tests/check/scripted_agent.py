"""SNMP agents that answer as a test scripts them, where snmpd would answer
correctly: a UDP socket on 127.0.0.1 served by a thread, with just enough
BER to read a request and build an answer."""

import select
import socket
import threading

NOT_IN_TIME_WINDOWS = "1.3.6.1.6.3.15.1.1.2.0"  # usmStatsNotInTimeWindows
UNKNOWN_ENGINE_IDS = "1.3.6.1.6.3.15.1.1.4.0"  # usmStatsUnknownEngineIDs
ENGINE_ID = b"\x80\x00\x1f\x88\x04scripted"
SYSTEM = {"sysDescr": "1.3.6.1.2.1.1.1.0", "sysObjectID": "1.3.6.1.2.1.1.2.0",
          "sysUpTime": "1.3.6.1.2.1.1.3.0", "sysName": "1.3.6.1.2.1.1.5.0"}

INTEGER, OCTETS, NULL, OID, SEQUENCE = 0x02, 0x04, 0x05, 0x06, 0x30
COUNTER, TIMETICKS = 0x41, 0x43
RESPONSE, REPORT = 0xA2, 0xA8


def encode(tag, content):
    size = len(content)
    if size < 0x80:
        length = bytes([size])
    else:
        digits = size.to_bytes((size.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(digits)]) + digits
    return bytes([tag]) + length + content


def integer(value, tag=INTEGER):
    return encode(tag, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def octets(value):
    return encode(OCTETS, value)


def sequence(*parts, tag=SEQUENCE):
    return encode(tag, b"".join(parts))


def object_id(dotted):
    numbers = [int(part) for part in dotted.split(".")]
    content = bytes([numbers[0] * 40 + numbers[1]])
    for number in numbers[2:]:
        chunk = [number & 0x7F]
        while number > 0x7F:
            number >>= 7
            chunk.insert(0, 0x80 | (number & 0x7F))
        content += bytes(chunk)
    return encode(OID, content)


def decode(data):
    """The elements of a BER content, each as (tag, content)."""
    elements, at = [], 0
    while at < len(data):
        tag, size, at = data[at], data[at + 1], at + 2
        if size & 0x80:
            count = size & 0x7F
            size, at = int.from_bytes(data[at:at + count], "big"), at + count
        elements.append((tag, data[at:at + size]))
        at += size
    return elements


def varbinds(*pairs):
    return sequence(*(sequence(object_id(name), value) for name, value in pairs))


def request_id(pdu):
    """The request-id of a PDU, as its encoded content."""
    return decode(pdu)[0][1]


class Request:
    """What a test's script gets: the version, the community of SNMPv1/v2c,
    and the identifiers that an answer repeats."""

    def __init__(self, packet):
        (_, message), = decode(packet)
        parts = decode(message)
        self.version = int.from_bytes(parts[0][1], "big")
        if self.version == 3:
            self.message_id = int.from_bytes(decode(parts[1][1])[0][1], "big")
            (_, security), = decode(parts[2][1])
            self.engine_id, self.user = decode(security)[0][1], decode(security)[3][1]
            # An encrypted scoped PDU is only counted: no script reads it.
            self.request_id = b"\x00"
            if parts[3][0] == SEQUENCE:
                scoped = decode(parts[3][1])
                self.context = scoped[0][1], scoped[1][1]
                self.request_id = request_id(scoped[2][1])
        else:
            self.community = parts[1][1]
            self.request_id = request_id(parts[2][1])


def v3_message(message_id, engine_id, user, context, pdu):
    """An unauthenticated SNMPv3 message."""
    security = sequence(octets(engine_id), integer(1), integer(100), octets(user), octets(b""),
                        octets(b""))
    header = sequence(integer(message_id), integer(65507), octets(b"\x00"), integer(3))
    return sequence(integer(3), header, octets(security),
                    sequence(octets(context[0]), octets(context[1]), pdu))


def v3_report(request, counter, engine_id=ENGINE_ID, user=b"", message_id=None):
    """An unauthenticated report of one usmStats counter, as an agent sends
    it to a discovery or to a request it cannot take; under the request's
    message ID unless another is given."""
    report = sequence(encode(INTEGER, request.request_id), integer(0), integer(0),
                      varbinds((counter, integer(1, COUNTER))), tag=REPORT)
    return v3_message(request.message_id if message_id is None else message_id, engine_id, user,
                      (engine_id, b""), report)


def system_pdu(request, sys_name, sys_descr):
    """A response PDU to the checker's GET with the four system values."""
    values = {"sysName": octets(sys_name.encode()), "sysDescr": octets(sys_descr.encode()),
              "sysObjectID": object_id("1.3.6.1.4.1.8072.3.2.10"),
              "sysUpTime": integer(4200, TIMETICKS)}
    return sequence(encode(INTEGER, request.request_id), integer(0), integer(0),
                    varbinds(*((SYSTEM[name], value) for name, value in values.items())), tag=RESPONSE)


def v2c_response(request, sys_name, sys_descr):
    """A response to the checker's SNMPv1 or v2c GET."""
    return sequence(integer(request.version), octets(request.community),
                    system_pdu(request, sys_name, sys_descr))


def v2c_refusal(request, status=5):
    """A response to the checker's SNMPv1 or v2c GET that answers nothing:
    an error status (genErr unless another is given) and no values."""
    refused = sequence(encode(INTEGER, request.request_id), integer(status), integer(0), varbinds(),
                       tag=RESPONSE)
    return sequence(integer(request.version), octets(request.community), refused)


def v3_response(request, sys_name, sys_descr):
    """A response to the checker's SNMPv3 GET without authentication."""
    return v3_message(request.message_id, request.engine_id, request.user, request.context,
                      system_pdu(request, sys_name, sys_descr))


class Later:
    """What a script gives for messages that go out `seconds` after the
    request that it was given came."""

    def __init__(self, seconds, messages):
        self.seconds, self.messages = seconds, messages


class ScriptedAgent:
    """Answers each request with what `script(request)` gives, or not at all
    when it gives None, or with each message of a list, or later with a
    Later; counts the requests. Listens on `address`, a port of its own."""

    def __init__(self, script, address="127.0.0.1"):
        self.script = script
        self.requests = 0
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((address, 0))
        self.port = self.socket.getsockname()[1]
        self._stop = threading.Event()
        self._timers = []
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _send(self, answer, to):
        for message in [] if answer is None else answer if isinstance(answer, list) else [answer]:
            try:
                self.socket.sendto(message, to)
            except OSError:  # stopped meanwhile
                pass

    def _serve(self):
        while not self._stop.is_set():
            ready, _, _ = select.select([self.socket], [], [], 0.05)
            if not ready:
                continue
            packet, sender = self.socket.recvfrom(65536)
            self.requests += 1
            request = Request(packet)
            request.sender = sender
            answer = self.script(request)
            if isinstance(answer, Later):
                timer = threading.Timer(answer.seconds, self._send, (answer.messages, sender))
                self._timers.append(timer)
                timer.start()
            else:
                self._send(answer, sender)

    def stop(self):
        self._stop.set()
        self._thread.join()
        for timer in self._timers:
            timer.cancel()
            timer.join()
        self.socket.close()
