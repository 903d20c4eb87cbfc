#!/usr/bin/env bash
# Runs the desktop program under a private X server and D-Bus session, in a
# fresh home of its own, once per scenario of its self-test mode.
# Usage: run-gui-test.sh PROGRAM SHOTS-FOLDER SCENARIO[,SCENARIO...] [ARGUMENTS...]
# The scenarios run one after the other in the same home (so a second run
# sees what the first one stored); the arguments go to every run. With the
# scenarios "accessibility-agreement" and "accessibility-main" the program
# holds its windows open while check-accessible-names.py checks them through
# AT-SPI.
# QUORV_SELF_TEST_EXPECT passes through to the program. The scenarios
# "browser", "bridge", "documents", "map-choices" and "scan" get a loopback web site
# (browser-test-server.py; scan-test-server.py for "scan") for their run, named by
# QUORV_SELF_TEST_SERVER, and a closed port by QUORV_SELF_TEST_CLOSED_PORT.
set -euo pipefail
program="$1"
shots="$2"
scenarios="$3"
shift 3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

home="$(mktemp -d "${TMPDIR:-/tmp}/quorv-gui-XXXXXX")"
server=""
# A web process of the program may still be writing its shader cache while
# the home goes: a second try finds it finished, and what is left is no failure.
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true; rm -rf "$home" 2>/dev/null || rm -rf "$home" || true' EXIT
mkdir -p "$home/runtime" "$home/tmp" "$shots"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
export QUORV_SELF_TEST_SHOTS="$shots"
# Mesa's shader cache is written by the web processes as they exit.
export MESA_SHADER_CACHE_DISABLE=true
# The user's service manager is never asked: a stand-in systemctl first on
# PATH records what the scheduled scans tell it.
mkdir -p "$home/bin"
cat >"$home/bin/systemctl" <<STUB
#!/bin/sh
printf '%s\\n' "\$*" >>"$home/systemctl.log"
STUB
chmod +x "$home/bin/systemctl"
export PATH="$home/bin:$PATH"
# Xvfb has no graphics card: GTK's cairo renderer draws the same windows
# without compiling shaders in software first.
export GSK_RENDERER="${GSK_RENDERER:-cairo}"
# GTK, fontconfig and GLib keep caches for the life of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Only where the machine forbids user namespaces can WebKit's sandbox not start.
if ! unshare -U true 2>/dev/null; then
    export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

# The private session bus starts the accessibility bus and nothing else: a
# desktop portal started there finds no desktop to serve and costs seconds.
mkdir -p "$home/dbus-services"
ln -s /usr/share/dbus-1/services/org.a11y.Bus.service "$home/dbus-services/"
cat >"$home/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$home/runtime</listen>
  <servicedir>$home/dbus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
session=(dbus-run-session --config-file="$home/session.conf" --)

IFS=',' read -r -a list <<<"$scenarios"
for scenario in "${list[@]}"; do
    echo "== $scenario"
    if [[ "$scenario" == accessibility-* ]]; then
        QUORV_SELF_TEST=hold "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash -c '"$1" "${@:4}" & pid=$!
                     status=0; /usr/bin/python3 "$2" "$3" || status=$?
                     kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
                     exit "$status"' _ "$program" "$here/check-accessible-names.py" "${scenario#accessibility-}" "$@"
    elif [ "$scenario" = automap-missing ]; then
        # An unattended rescan of a report that is not there: the program says so and quits with status 1, asking nothing.
        status=0
        "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" -automap "$home/report.site" \
            2>"$home/automap.err" || status=$?
        [ "$status" -eq 1 ] || { echo "status $status, not 1"; cat "$home/automap.err"; exit 1; }
        grep -q "was not rescanned" "$home/automap.err" || { echo "no explanation"; cat "$home/automap.err"; exit 1; }
        echo "-automap: status 1, explained"
    elif [ "$scenario" = crash ]; then
        # The program crashes on purpose: it must end by the signal and leave its report.
        status=0
        QUORV_SELF_TEST=crash "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" || status=$?
        reports=("$XDG_DATA_HOME/Quorvane Software/Quorvane/Crash Reports/"crash-*.txt)
        [ "$status" -ne 0 ] || { echo "the crash did not end the program"; exit 1; }
        [ -f "${reports[0]}" ] || { echo "no crash report"; exit 1; }
        grep -q "^signal: 11$" "${reports[0]}" || { echo "the report does not name the signal"; exit 1; }
        grep -q "^uploads: off$" "${reports[0]}" || { echo "the report does not say uploads are off"; exit 1; }
        echo "crash report: ${reports[0]##*/}, $(grep -c . "${reports[0]}") lines"
    elif [ "$scenario" = browser ] || [ "$scenario" = bridge ] || [ "$scenario" = documents ] ||
        [ "$scenario" = map-choices ] || [ "$scenario" = scan ]; then
        rm -f "$home/server-ports"
        site="browser"
        [ "$scenario" != scan ] || site="scan"
        python3 "$here/$site-test-server.py" "$home/server-ports" &
        server=$!
        # The server writes its ports once it listens.
        until [ -f "$home/server-ports" ]; do
            kill -0 "$server" 2>/dev/null || { echo "the test server did not start"; exit 1; }
            sleep 0.05
        done
        read -r port closed <"$home/server-ports"
        QUORV_SELF_TEST="$scenario" QUORV_SELF_TEST_SERVER="http://127.0.0.1:$port" QUORV_SELF_TEST_CLOSED_PORT="$closed" \
            "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=""
    elif [ "$scenario" = documents-reopened ]; then
        # The report the documents scenario saved, opened at launch.
        QUORV_SELF_TEST="$scenario" "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" \
            "$home/Site Report.sited"
    else
        QUORV_SELF_TEST="$scenario" "${session[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
    fi
done
