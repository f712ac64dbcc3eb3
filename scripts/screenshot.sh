#!/usr/bin/env bash
# Takes the README's pictures of the dialog: runs build/snmpcfg on a private
# X server at 96 dpi with a sample settings file, once at the normal scale
# (docs/snmpcfg.png) and once at twice the scale (docs/snmpcfg@2x.png), so
# that both can be checked for captions cut off or running into their fields.
# Needs Xvfb, xdotool and ImageMagick's import, which it installs where missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh pictures
program=${1:-build/snmpcfg}

work=$(mktemp -d)
server=
app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $server ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/10.1.2.3.cfg" <<'CFG'
[Program Information]
AgentIP=10.1.2.3
AgentPort=161
Version=3
SecurityName=admin
AuthPassword=secret
PrivPassword=hidden
AuthProtocol=1
PrivProtocol=1
ContextEngineID=800000090300
SecurityLevel=2
ContextName=lab
GetCommStr=public
SetCommStr=private
CFG

display=:$((90 + RANDOM % 100))
# Large enough for the window at twice the scale.
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp &
server=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# shoot SCALE OUTPUT: opens the dialog at that scale factor and saves its window.
shoot() {
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$1 "$program" /I10.1.2.3 "/S$work/" &
  app=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Device SNMP Configuration' 2>/dev/null | head -n1) && [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "the dialog did not open" >&2; exit 1; }
  sleep 0.5  # let it paint
  import -window "$window" "$2"
  echo "wrote $2"
  # Closed before the next shot, so that the search above finds that one's window.
  kill "$app" && wait "$app" 2>/dev/null || true
  app=
}

mkdir -p docs
shoot 1 docs/snmpcfg.png
shoot 2 docs/snmpcfg@2x.png
