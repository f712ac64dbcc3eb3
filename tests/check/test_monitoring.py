"""snmpcfg-check where operators look: run by a real monitoring engine
(Nagios) against real snmpd agents, its metrics read by promtool and served
by node_exporter's textfile collector, the metrics file never seen half
written, the README's alerting rule in promtool, and no secret anywhere."""

import http.client
import os
import pwd
import re
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import threading
import time
import unittest

from readme_blocks import readme_block
from snmp_agent import Agent, User, free_udp_port, settings_file

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")
NAGIOS = "/usr/sbin/nagios4"
PROMTOOL = shutil.which("promtool")
NODE_EXPORTER = shutil.which("prometheus-node-exporter")
COMMUNITY = "mon-community-7d21"
USER = User("monops", "SHA", "mon-auth-pass-3c88")
STALE = User("monops", "SHA", "stale-auth-pass-91aa")  # the agent no longer takes it
SECRETS = [COMMUNITY, USER.auth_password, STALE.auth_password]
AGENT = None


def setUpModule():
    global AGENT
    if PROGRAM:
        port = free_udp_port()
        AGENT = Agent("udp:127.0.0.1:{}".format(port), COMMUNITY, [USER])
        AGENT.port = port


def tearDownModule():
    if AGENT:
        AGENT.stop()


def device(folder, address, kind):
    """A settings file for `address`, whose agent is the module's snmpd:
    "v2c" and "v3" answer, "stale" fails its authentication at once, and
    "unusable" is told from the file without asking anything."""
    path = os.path.join(folder, address + ".cfg") if isinstance(address, str) else \
        os.path.join(os.fsencode(folder), address + b".cfg")
    if kind == "v2c":
        settings_file(path, "127.0.0.1", AGENT.port, "1", community=COMMUNITY)
    elif kind in ("v3", "stale"):
        settings_file(path, "127.0.0.1", AGENT.port, "3", user=USER if kind == "v3" else STALE)
    else:
        settings_file(path, "127.0.0.1", 161, "2")


def fleet(root, name, kinds):
    """A folder `name` under root with one device of each kind, 127.0.0.2 on."""
    folder = os.path.join(root, name)
    os.mkdir(folder)
    for number, kind in enumerate(kinds, start=2):
        device(folder, "127.0.0.{}".format(number), kind)
    return folder + "/"


def wait_for(condition, what, seconds=60):
    """Polls until `condition` gives something true, and gives it."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.05)
    raise AssertionError("waited {} s for {}".format(seconds, what))


def stop(process):
    if process.poll() is None:
        os.kill(process.pid, signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            os.kill(process.pid, signal.SIGKILL)
            process.wait()


class NoSecrets:
    def assertNoSecret(self, text):
        for secret in SECRETS:
            self.assertNotIn(secret, text)


NAGIOS_MAIN = """log_file={w}/nagios.log
cfg_file={w}/objects.cfg
resource_file={w}/resource.cfg
status_file={w}/status.dat
status_update_interval=1
nagios_user=root
nagios_group=root
check_external_commands=0
command_file={w}/nagios.cmd
lock_file={w}/nagios.lock
temp_file={w}/nagios.tmp
temp_path={w}
check_result_path={w}/results
query_socket={w}/query.sock
retain_state_information=0
state_retention_file={w}/retention.dat
interval_length=1
service_inter_check_delay_method=n
host_inter_check_delay_method=n
max_service_check_spread=1
check_result_reaper_frequency=1
enable_notifications=0
enable_event_handlers=0
enable_flap_detection=0
process_performance_data=0
"""

NAGIOS_OBJECTS = """define timeperiod {{
    timeperiod_name always
    alias           always
    sunday          00:00-24:00
    monday          00:00-24:00
    tuesday         00:00-24:00
    wednesday       00:00-24:00
    thursday        00:00-24:00
    friday          00:00-24:00
    saturday        00:00-24:00
}}
define command {{
    command_name    notify-nobody
    command_line    /bin/true
}}
define contact {{
    contact_name                  nobody-here
    host_notifications_enabled    0
    service_notifications_enabled 0
    host_notification_period      always
    service_notification_period   always
    host_notification_options     n
    service_notification_options  n
    host_notification_commands    notify-nobody
    service_notification_commands notify-nobody
}}
define host {{
    host_name             lab
    address               127.0.0.1
    max_check_attempts    1
    check_period          always
    contacts              nobody-here
    notification_interval 0
    notification_period   always
}}
{command}
"""

NAGIOS_SERVICE = """define service {{
    host_name             lab
    service_description   {name}
    check_command         check_snmpcfg!{folder}!{warning}!{critical}
    max_check_attempts    1
    check_interval        3600
    retry_interval        3600
    check_period          always
    contacts              nobody-here
    notification_interval 0
    notification_period   always
}}
"""


def status_blocks(path):
    """The servicestatus blocks of Nagios' status.dat, by service name."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return {}
    services = {}
    for body in re.findall(r"^servicestatus \{\n(.*?)^\t\}", text, re.S | re.M):
        fields = dict(line.strip().split("=", 1) for line in body.splitlines() if "=" in line)
        services[fields["service_description"]] = fields
    return services


@unittest.skipUnless(PROGRAM and os.path.exists(NAGIOS) and os.geteuid() == 0,
                     "needs SNMPCFG_CHECK, nagios4 and root")
class MonitoringEngine(unittest.TestCase, NoSecrets):
    """Nagios runs the README's command definition against the module's snmpd,
    through a check_snmpcfg link as the package installs it."""

    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        w = self.work = work.name
        os.mkdir(os.path.join(w, "results"))
        plugins = os.path.join(w, "plugins")
        os.mkdir(plugins)
        os.symlink(os.path.abspath(PROGRAM), os.path.join(plugins, "check_snmpcfg"))
        folders = {"answering": fleet(w, "answering", ["v2c", "v3"]),
                   "one-failing": fleet(w, "one-failing", ["v2c", "stale", "v3"]),
                   "two-failing": fleet(w, "two-failing", ["stale", "v2c", "unusable"]),
                   "missing": os.path.join(w, "missing") + "/"}
        # name: folder, warning, critical; the state and the output that Nagios must record
        self.services = {
            "all-answer": ("answering", "0", "1", "0", "SNMPCFG OK - 2 of 2 devices answer"),
            "one-fails": ("one-failing", "0", "1", "1",
                          "SNMPCFG WARNING - 1 of 3 devices fail: 127.0.0.3 wrong-auth"),
            "two-fail": ("two-failing", "0", "1", "2", "SNMPCFG CRITICAL - 2 of 3 devices fail: "
                         "127.0.0.2 wrong-auth, 127.0.0.4 unusable-settings"),
            "share": ("two-failing", "10%", "@70%:", "1", "SNMPCFG WARNING - 2 of 3 devices fail"),
            "no-folder": ("missing", "0", "1", "3", "SNMPCFG UNKNOWN - cannot read the folder "
                          + folders["missing"] + ": No such file or directory"),
            "bad-range": ("answering", "10:5", "1", "3", 'SNMPCFG UNKNOWN - --warning: "10:5" is no '
                          "range: the start is above the end (snmpcfg-check --help tells more)"),
        }
        command = re.search(r"define command \{.*?\n\}", readme_block("nagios", "check_snmpcfg"), re.S)
        objects = NAGIOS_OBJECTS.format(command=command.group(0)) + "".join(
            NAGIOS_SERVICE.format(name=name, folder=folders[folder], warning=warning, critical=critical)
            for name, (folder, warning, critical, _, _) in self.services.items())
        for name, text in (("nagios.cfg", NAGIOS_MAIN.format(w=w)), ("objects.cfg", objects),
                           ("resource.cfg", "$USER1$={}\n".format(plugins))):
            with open(os.path.join(w, name), "w") as f:
                f.write(text)

    def test_the_engine_records_each_state_as_thresholds_and_agents_dictate(self):
        log = open(os.path.join(self.work, "engine.out"), "w")
        self.addCleanup(log.close)
        engine = subprocess.Popen([NAGIOS, os.path.join(self.work, "nagios.cfg")], stdout=log,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.addCleanup(stop, engine)
        status = os.path.join(self.work, "status.dat")

        def all_checked():
            if engine.poll() is not None:
                with open(os.path.join(self.work, "engine.out")) as f:
                    raise AssertionError("nagios ended: " + f.read())
            found = status_blocks(status)
            checked = [s for s in found.values() if s.get("has_been_checked") == "1"]
            return found if len(checked) == len(self.services) else None

        def texts():
            """What the engine wrote down; it removes its status file when it stops."""
            found = []
            for name in ("status.dat", "nagios.log", "engine.out"):
                with open(os.path.join(self.work, name), errors="replace") as f:
                    found.append(f.read())
            return "".join(found)

        recorded = wait_for(all_checked, "Nagios to check every service")
        written = texts()
        stop(engine)
        for name, (_, _, _, state, output) in self.services.items():
            with self.subTest(service=name):
                service = recorded[name]
                self.assertEqual(service["current_state"], state, service["plugin_output"])
                self.assertTrue(service["plugin_output"].startswith(output), service["plugin_output"])
                if state != "3":
                    self.assertRegex(service["performance_data"],
                                     r"^'answering'=\d+;;;0;\d 'failing'=\d+;[^;]*;[^;]*;0;\d 'no-answer'=")
        self.assertEqual(recorded["two-fail"]["performance_data"].split(" ")[1], "'failing'=2;0;1;0;3")
        # 10% and 70% of the three devices checked, as numbers of devices.
        self.assertEqual(recorded["share"]["performance_data"].split(" ")[1], "'failing'=2;0.3;@2.1:;0;3")
        self.assertNoSecret(written)


def promtool_accepts(test, text):
    result = subprocess.run([PROMTOOL, "check", "metrics"], input=text, capture_output=True,
                            text=True, timeout=60)
    test.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class MetricsFile(unittest.TestCase, NoSecrets):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.work = work.name

    def check(self, *arguments, **kwargs):
        return subprocess.run([PROGRAM] + list(arguments), capture_output=True, text=True,
                              timeout=60, **kwargs)

    def hostile_fleet(self):
        """127.0.0.2 answers, 127.0.0.3's password is stale, and four file
        names hold what a label value must escape or cannot hold."""
        folder = fleet(self.work, "devices", ["v2c", "stale"])
        for name in ('quote"d', "back\\slash", "new\nline", b"\xff\xfe-not-utf8"):
            device(folder, name, "unusable")
        return folder

    def readme_command(self, starts, folder, collected):
        line = next(line for line in readme_block("sh", "--metrics=").splitlines() if line.startswith(starts))
        words = line.replace("/var/lib/snmpcfg/", folder).replace(
            "/var/lib/prometheus/node-exporter", collected).split()
        return words[1:]

    @unittest.skipUnless(PROMTOOL and NODE_EXPORTER, "needs promtool and prometheus-node-exporter")
    def test_promtool_accepts_the_file_and_the_collector_serves_it(self):
        folder = self.hostile_fleet()
        collected = os.path.join(self.work, "collected")
        os.mkdir(collected)
        result = self.check(*self.readme_command("snmpcfg-check", folder, collected))
        self.assertEqual(result.returncode, 1, result.stderr)
        with open(os.path.join(collected, "snmpcfg-check.prom")) as f:
            text = f.read()
        promtool_accepts(self, text)
        port = free_tcp_port()
        exporter = subprocess.Popen(
            [NODE_EXPORTER] + self.readme_command("prometheus-node-exporter", folder, collected) +
            ["--web.listen-address=127.0.0.1:{}".format(port), "--collector.disable-defaults",
             "--collector.textfile"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, exporter)
        served = wait_for(lambda: scrape(port), "node_exporter to answer")
        stop(exporter)
        samples = dict(line.rsplit(" ", 1) for line in served.splitlines() if line.startswith(("snmpcfg", "node_textfile_scrape_error")))
        self.assertEqual(samples["node_textfile_scrape_error"], "0")
        expected = {'snmpcfg_check_devices{verdict="ok"}': "1",
                    'snmpcfg_check_devices{verdict="wrong-auth"}': "1",
                    'snmpcfg_check_devices{verdict="unusable-settings"}': "4",
                    'snmpcfg_check_devices{verdict="no-answer"}': "0",
                    'snmpcfg_check_device_answering{address="127.0.0.2"}': "1",
                    'snmpcfg_check_device_answering{address="127.0.0.3"}': "0",
                    'snmpcfg_check_device_answering{address="quote\\"d"}': "0",
                    'snmpcfg_check_device_answering{address="back\\\\slash"}': "0",
                    'snmpcfg_check_device_answering{address="new\\nline"}': "0",
                    'snmpcfg_check_device_answering{address="\ufffd\ufffd-not-utf8"}': "0"}
        for series, value in expected.items():
            self.assertEqual(samples.get(series), value, series)
        self.assertIn("snmpcfg_check_duration_seconds", samples)
        self.assertAlmostEqual(float(samples["snmpcfg_check_last_run_timestamp_seconds"]), time.time(), delta=120)
        self.assertNoSecret(text + served + result.stdout + result.stderr)

    def test_mode_0644_and_hostile_folders(self):
        folder = fleet(self.work, "devices", ["unusable"])
        nobody = pwd.getpwnam("nobody").pw_uid

        def run(metrics, *more):
            return self.check("--all", "--folder", folder, "--metrics=" + metrics, *more,
                              preexec_fn=lambda: os.umask(0o077))

        metrics = os.path.join(self.work, "kept.prom")
        with open(metrics, "w") as f:
            f.write("old\n")
        os.chmod(metrics, 0o600)
        old = os.stat(metrics).st_ino
        self.assertEqual(run(metrics).returncode, 1)  # the device is unusable
        info = os.stat(metrics)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o644)
        self.assertNotEqual(info.st_ino, old)
        with open(metrics) as f:
            self.assertTrue(f.read().startswith("# HELP snmpcfg_check_devices"))

        target = os.path.join(self.work, "root-only")
        with open(target, "w") as f:
            f.write("root's\n")
        theirs = os.path.join(self.work, "theirs")
        os.mkdir(theirs)
        os.symlink(target, os.path.join(theirs, "m.prom"))
        os.lchown(os.path.join(theirs, "m.prom"), nobody, -1)
        os.chown(theirs, nobody, -1)
        shared = os.path.join(self.work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        with open(os.path.join(shared, "m.prom"), "w") as f:
            f.write("nobody's\n")
        os.chown(os.path.join(shared, "m.prom"), nobody, -1)
        os.mkdir(os.path.join(self.work, "a-folder.prom"))
        cases = (("another user's link, as root", os.path.join(theirs, "m.prom"), "Permission denied"),
                 ("another user's file in a shared folder", os.path.join(shared, "m.prom"), "Permission denied"),
                 ("a folder at the name", os.path.join(self.work, "a-folder.prom"), "Is a directory"))
        for name, path, reason in cases:
            with self.subTest(name):
                plain = run(path)
                self.assertEqual(plain.returncode, 1)
                self.assertIn("snmpcfg-check: the metrics could not be written to {}: {}".format(path, reason),
                              plain.stderr)
                monitored = run(path, "--monitoring")
                self.assertEqual(monitored.returncode, 3)
                self.assertRegex(monitored.stdout, r"^SNMPCFG UNKNOWN - 1 of 1 devices fail: 127.0.0.2 "
                                 r"unusable-settings; the metrics could not be written to .*: " + reason + " \\|")
        with open(target) as f:
            self.assertEqual(f.read(), "root's\n")
        with open(os.path.join(shared, "m.prom")) as f:
            self.assertEqual(f.read(), "nobody's\n")


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
@unittest.skipIf(os.environ.get("SNMPCFG_SANITIZED") == "ON",
                 "a sanitizer build starts each of the thousand runs several times slower")
class MetricsReaders(unittest.TestCase):
    """A reader that polls the metrics file while a thousand runs replace it."""

    def test_readers_never_see_half_a_file(self):
        # On tmpfs, where a run costs least: devices told from their files alone.
        shared = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.addCleanup(shared.cleanup)
        folder = fleet(shared.name, "devices", ["unusable"] * 100)
        metrics = os.path.join(shared.name, "snmpcfg-check.prom")
        command = [PROGRAM, "--all", "--folder", folder, "--metrics=" + metrics, "--metrics-per-device"]
        subprocess.run(command, capture_output=True, timeout=60)
        with open(metrics) as f:
            lines = len(f.read().splitlines())
        reads, torn, done = [0], [], threading.Event()

        def poll():
            # A millisecond between reads leaves the runs the machine's cores.
            while not done.wait(0.001):
                fd = os.open(metrics, os.O_RDONLY)
                try:
                    text = os.read(fd, 1 << 20).decode()
                finally:
                    os.close(fd)
                reads[0] += 1
                if text.count("\n") != lines or not text.endswith("\n"):
                    torn.append(text)

        reader = threading.Thread(target=poll)
        reader.start()
        # One shell runs them all, which starts a program faster than Python;
        # each exits with 1, since the devices are unusable.
        loop = 'for i in $(seq 1000); do "$@" >/dev/null 2>&1; [ $? -eq 1 ] || exit 9; done'
        try:
            runs = subprocess.run(["sh", "-c", loop, "sh"] + command, timeout=900)
        finally:
            done.set()
            reader.join()
        self.assertEqual(runs.returncode, 0)
        self.assertEqual(torn[:1], [])
        self.assertGreater(reads[0], 1000)
        self.assertEqual(sorted(os.listdir(shared.name)), ["devices", "snmpcfg-check.prom"])


def free_tcp_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def scrape(port):
    """node_exporter's /metrics, or None while it does not answer."""
    try:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            connection.request("GET", "/metrics")
            response = connection.getresponse()
            return response.read().decode() if response.status == 200 else None
        finally:
            connection.close()
    except OSError:
        return None


@unittest.skipUnless(PROMTOOL, "needs promtool")
class AlertingRule(unittest.TestCase):
    """The README's rule, as Prometheus' own tool reads and evaluates it."""

    def test_promtool_checks_the_rule_and_it_fires_after_half_an_hour(self):
        with tempfile.TemporaryDirectory() as work:
            rules = os.path.join(work, "snmpcfg.rules.yml")
            with open(rules, "w") as f:
                f.write(readme_block("yaml", "snmpcfg_check_devices"))
            checked = subprocess.run([PROMTOOL, "check", "rules", rules], capture_output=True, text=True, timeout=60)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
            tests = os.path.join(work, "test.yml")
            with open(tests, "w") as f:
                f.write(RULE_TEST)
            tested = subprocess.run([PROMTOOL, "test", "rules", tests], capture_output=True, text=True,
                                    timeout=60, cwd=work)
            self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)


# Scraped every minute; a device fails from the 15th minute on, a second
# one from the 30th.
RULE_TEST = """rule_files: [snmpcfg.rules.yml]
evaluation_interval: 1m
tests:
  - interval: 1m
    input_series:
      - series: 'snmpcfg_check_devices{verdict="ok",instance="lab:9100",job="node"}'
        values: '3x14 2x14 1x30'
      - series: 'snmpcfg_check_devices{verdict="wrong-auth",instance="lab:9100",job="node"}'
        values: '0x14 1x44'
      - series: 'snmpcfg_check_devices{verdict="no-answer",instance="lab:9100",job="node"}'
        values: '0x29 1x29'
    alert_rule_test:
      - eval_time: 14m
        alertname: SnmpSettingsFail
        exp_alerts: []
      - eval_time: 40m
        alertname: SnmpSettingsFail
        exp_alerts: []
      - eval_time: 50m
        alertname: SnmpSettingsFail
        exp_alerts:
          - exp_labels: {severity: warning, instance: "lab:9100", job: node}
            exp_annotations:
              summary: "2 devices on lab:9100 do not answer their saved SNMP settings"
"""


if __name__ == "__main__":
    unittest.main()
