#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks, and the locales that the stamp tests use.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config           # build
  qt6-base-dev                                 # Qt 6 Widgets and Qt Test
  libxcb1-dev                                  # window search on X11
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  clang libclang-rt-14-dev                     # sanitizer and fuzzing build
  xvfb xauth xdotool openbox x11-utils         # tests on a real X server
  weston xwayland qt6-wayland                  # tests in a Wayland session: compositor, XWayland, Qt's own Wayland platform
  dbus dbus-daemon at-spi2-core python3-pyatspi  # tests of what a screen reader gets over the accessibility bus
  orca x11-xkb-utils                           # tests of what a screen reader speaks: the screen reader, and xkbcomp for its Insert key
  speech-dispatcher speech-dispatcher-espeak-ng libao4  # its speech server, the espeak-ng voice, libao's null driver: no audio device
  locales                                      # locale-dependent stamps
  fonts-dejavu-extra                           # the dialog's condensed sans font
  time                                         # peak memory in bench/startup_bench.sh
  imagemagick                                  # scripts/screenshot.sh: import, which saves a window
  dpkg-dev                                     # dpkg-shlibdeps: the Debian package's dependencies
  lintian                                      # checking the Debian package against Debian's policy
  groff-base                                   # checking that the manual page renders
  libsnmp-dev                                  # snmpcfg-check: Net-SNMP's library
  nlohmann-json3-dev                           # snmpcfg-check: --json output
  libicu-dev                                   # snmpcfg-check: Unicode properties, to show invisible characters as "?"
  snmpd                                        # snmpcfg-check's tests and benchmark: real agents
  snmp                                         # snmpcfg-check's benchmark: snmpget to compare with
  procps util-linux                            # process tests: ps; prlimit and setpriv; mount; losetup for power cuts at the block layer
  e2fsprogs                                    # save tests on a full ext4 disk: mkfs.ext4; e2fsck after a power cut
  libfuse3-dev fuse3                           # power-cut tests: a FUSE file system that loses what was not flushed
  xfsprogs btrfs-progs                         # save tests on XFS and Btrfs images: mkfs.xfs, mkfs.btrfs; xfs_repair, btrfs check after a power cut
  # For the tests only: the tools that read snmpcfg-check's status line and metrics.
  nagios4-core                                 # a monitoring engine that runs the check
  prometheus                                   # promtool: checks the metrics and the alerting rule
  prometheus-node-exporter                     # its textfile collector serves the metrics
  bash-completion                              # completing the programs' options, words and addresses
  systemd                                      # systemd-analyze verify on the timer and its service
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

for loc in en_US de_DE en_GB en_IN; do
  locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$" || localedef -i "$loc" -f UTF-8 "$loc.UTF-8" 2>/dev/null || true
done
