#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the machine lacks of the groups
# named (all but "pictures" when none is named):
#   build     configuring and building the developer build, and running the dialog
#   sanitize  the clang build with the sanitizers and the fuzz targets
#   tests     what the tests run: servers, agents, a screen reader, file systems;
#             and the locales that the stamp tests use
#   pictures  what scripts/screenshot.sh takes the README's pictures with
# With CI=true, dpkg skips its flushes and the manual pages' index, which a
# machine that is thrown away after the run does not need.
set -euo pipefail

build=(
  cmake ninja-build g++ pkg-config             # build
  qt6-base-dev                                 # Qt 6 Widgets and Qt Test
  libxcb1-dev                                  # window search on X11
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  libsnmp-dev                                  # snmpcfg-check and snmpcfg-set: Net-SNMP's library
  nlohmann-json3-dev                           # --json output
  libicu-dev                                   # Unicode properties, to show invisible characters as "?"
  libfuse3-dev                                 # power-cut tests: a FUSE file system that loses what was not flushed
  fonts-dejavu-extra                           # the dialog's condensed sans font
)
sanitize=(
  clang libclang-rt-14-dev                     # sanitizer and fuzzing build
)
tests=(
  xvfb xauth xdotool openbox x11-utils         # tests on a real X server
  weston xwayland qt6-wayland                  # tests in a Wayland session: compositor, XWayland, Qt's own Wayland platform
  dbus dbus-daemon at-spi2-core python3-pyatspi  # tests of what a screen reader gets over the accessibility bus
  orca x11-xkb-utils                           # tests of what a screen reader speaks: the screen reader, and xkbcomp for its Insert key
  speech-dispatcher speech-dispatcher-espeak-ng libao4  # its speech server, the espeak-ng voice, libao's null driver: no audio device
  locales                                      # locale-dependent stamps
  fonts-dejavu-extra                           # the dialog's condensed sans font
  time                                         # peak memory in the benchmarks
  dpkg-dev                                     # dpkg-shlibdeps: the Debian package's dependencies
  lintian                                      # checking the Debian package against Debian's policy
  groff-base                                   # checking that the manual page renders
  snmpd                                        # real agents for the tests and benchmarks
  snmp                                         # snmpget: an agent's counters in the tests, and the benchmark's comparison
  procps util-linux                            # process tests: ps; prlimit and setpriv; mount; losetup for power cuts at the block layer
  e2fsprogs                                    # save tests on a full ext4 disk: mkfs.ext4; e2fsck after a power cut
  fuse3                                        # power-cut tests: mounting the tests' own FUSE file system
  xfsprogs btrfs-progs                         # save tests on XFS and Btrfs images: mkfs.xfs, mkfs.btrfs; xfs_repair, btrfs check after a power cut
  nagios4-core                                 # a monitoring engine that runs the check
  prometheus                                   # promtool: checks the metrics and the alerting rule
  prometheus-node-exporter                     # its textfile collector serves the metrics
  bash-completion                              # completing the programs' options, words and addresses
  systemd                                      # systemd-analyze verify on the timer and its service
)
pictures=(
  xvfb xauth xdotool                           # a private X server, and finding the window on it
  imagemagick                                  # import, which saves a window
  fonts-dejavu-extra                           # the dialog's condensed sans font
)

groups=("$@")
((${#groups[@]})) || groups=(build sanitize tests)
packages=()
for group in "${groups[@]}"; do
  case $group in
    build) packages+=("${build[@]}") ;;
    sanitize) packages+=("${sanitize[@]}") ;;
    tests) packages+=("${tests[@]}") ;;
    pictures) packages+=("${pictures[@]}") ;;
    *) echo "install-deps.sh: no group $group (build, sanitize, tests, pictures)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  options=()
  if [[ "${CI:-}" == true ]]; then
    options=(-o Dpkg::Options::=--force-unsafe-io)
    echo "man-db man-db/auto-update boolean false" | debconf-set-selections
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${options[@]}" "${missing[@]}" >/dev/null
fi

if [[ " ${groups[*]} " == *" tests "* ]]; then
  for loc in en_US de_DE en_GB en_IN; do
    locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$" || localedef -i "$loc" -f UTF-8 "$loc.UTF-8" 2>/dev/null || true
  done
fi
