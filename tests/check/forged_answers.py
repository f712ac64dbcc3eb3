"""A neighbour that forges agents' answers: a process of `nobody` that finds
root's UDP sockets in /proc/net/udp and sends each a forged answer from a
port of its own, as a local user can who reads no one's traffic but learns
an ID as one device's agent."""

import os
import select
import socket
import subprocess
import sys
import time

from other_user import as_nobody
from scripted_agent import ScriptedAgent, v2c_refusal, v2c_response


def sockets_to_forge_for(agent_port, asker_port):
    """Root's UDP sockets on 127.0.0.1 or 0.0.0.0 that are not the agent's
    and send to it, or to anyone; of those, only the one that asked the
    agent, so that the agents of tests that run beside this one are left
    alone."""
    agent = "0100007F:{:04X}".format(agent_port)
    ports = []
    with open("/proc/net/udp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            local, remote, uid = fields[1], fields[2], int(fields[7])
            address, port = local.split(":")
            if uid == 0 and address in ("00000000", "0100007F") and remote in ("00000000:0000", agent) \
                    and int(port, 16) != agent_port and int(port, 16) == asker_port:
                ports.append(int(port, 16))
    return ports


def serve():
    """As nobody: each line of standard input is an agent's port, the port
    that asked it, and a forged answer in hex; the answer goes to every
    socket found for them."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as forger:
        forger.bind(("127.0.0.1", 0))
        for line in sys.stdin:
            port, asker, answer = line.split()
            sent = 0
            for target in sockets_to_forge_for(int(port), int(asker)):
                try:
                    sent += forger.sendto(bytes.fromhex(answer), ("127.0.0.1", target)) > 0
                except OSError:
                    pass
            print(sent, flush=True)


class Forger:
    """The forging process, started as nobody and stopped by its id."""

    def __init__(self):
        prefix = as_nobody() if os.geteuid() == 0 else []
        self.process = subprocess.Popen(prefix + [sys.executable, os.path.abspath(__file__)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def forge(self, agent_port, asker_port, answer):
        """Sends `answer` to the socket that asked the agent on `agent_port`
        from `asker_port`, as root's sockets list it, and returns how many
        got it, once they have."""
        self.process.stdin.write("{} {} {}\n".format(agent_port, asker_port, answer.hex()))
        self.process.stdin.flush()
        if not select.select([self.process.stdout], [], [], 10)[0]:
            raise RuntimeError("the forger does not answer")
        return int(self.process.stdout.readline() or 0)

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)


def agent_beaten_by(forger, then, name="real-agent"):
    """A scripted SNMPv2c agent whose every request the forger answers
    first, from its own port, with the request's IDs (learned, say, as
    another device's agent). Once the forgery is in, the agent answers as
    `name` ("answer"), refuses with an error status ("refuse"), or answers
    `then` seconds later. Also the list of how many sockets each forgery
    reached."""
    agent, forged = None, []

    def script(request):
        forged.append(forger.forge(agent.port, request.sender[1],
                                   v2c_response(request, "forged-agent", "forged")))
        if then == "refuse":
            return v2c_refusal(request)
        if then != "answer":
            time.sleep(then)
        return v2c_response(request, name, "the real one")

    agent = ScriptedAgent(script)
    return agent, forged


if __name__ == "__main__":
    serve()
