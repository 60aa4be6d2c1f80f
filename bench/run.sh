#!/usr/bin/env bash
# The benchmark in one command: svgfill against pugixml (three builds), expat, xmllint,
# xmlstarlet, iconv + pugixml and cat, on every shape of drawing.  See bench/README.md.
#
# This script prepares the machine (Debian packages when run as root, the pugixml source for
# its compact build, the svgfill release build) and then hands over to bench/bench.py, which
# generates the inputs, checks every tool's output, counts instructions, measures peak memory
# and paired wall-time ratios, and writes bench/RESULTS.md and bench/results.svg.
#
#   bench/run.sh                  full run (20 to 40 minutes on 15 cores, see bench/README.md)
#   bench/run.sh --quick          small inputs, few runs: a smoke test of the scripts
#   bench/run.sh --help           all options (those of bench.py, plus --svgfill and
#                                 --no-install, which this script reads too)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

svgfill=""
install=1
work=$root/build/bench
pass=()
while (($#)); do
    case "$1" in
        --svgfill) svgfill=${2:?--svgfill needs a path}; shift 2 ;;
        --svgfill=*) svgfill=${1#*=}; shift ;;
        --no-install) install=0; shift ;;
        --work) work=${2:?--work needs a directory}; pass+=("$1" "$2"); shift 2 ;;
        --work=*) work=${1#*=}; pass+=("$1"); shift ;;
        -h|--help)
            sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
            echo
            exec python3 "$here/bench.py" --help ;;
        *) pass+=("$1"); shift ;;
    esac
done

say() { printf '\n== %s\n' "$*" >&2; }
die() { printf 'run.sh: %s\n' "$*" >&2; exit 1; }

# --- Debian packages (as root only) ------------------------------------------------------------
apt_updated=0
apt_install() {
    if ((apt_updated == 0)); then
        apt-get update -qq >&2 || true
        apt_updated=1
    fi
    echo "run.sh: installing $*" >&2
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$@" >&2
}
have_pkg() { dpkg-query -W -f '${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
packages=(python3 valgrind time xmlstarlet libxml2-utils libpugixml-dev libexpat1-dev
          openclipart-svg dpkg-dev g++ gcc cmake ninja-build libc-bin findutils)
missing=()
for p in "${packages[@]}"; do
    have_pkg "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) == 0 && $install == 1 ]]; then
        apt_install "${missing[@]}"
    else
        echo "run.sh: missing Debian packages (install them as root): ${missing[*]}" >&2
    fi
fi

# --- pugixml's source, for its compact build ----------------------------------------------------
# Debian's own source package: a deb-src entry for the suite of the existing deb entry, then
# apt-get source.  Nothing of it is committed; it lives under the work directory.
mkdir -p "$work/src"
work=$(cd "$work" && pwd)
if ! compgen -G "$work/src/pugixml-*/src/pugixml.cpp" >/dev/null; then
    if [[ $(id -u) == 0 && $install == 1 ]]; then
        added=$(python3 - <<'PY'
import glob, os, re
codename = ""
with open("/etc/os-release") as f:
    for line in f:
        if line.startswith("VERSION_CODENAME="):
            codename = line.split("=", 1)[1].strip().strip('"')
deb = None
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    with open(path) as f:
        for stanza in re.split(r"\n\s*\n", f.read()):
            fields = {}
            for line in stanza.splitlines():
                if line.strip() and not line.startswith("#") and line[0] not in " \t" and ":" in line:
                    k, v = line.split(":", 1)
                    fields[k.strip().lower()] = v.strip()
            if fields.get("enabled", "yes").lower() == "no":
                continue
            if codename in fields.get("suites", "").split():
                types = fields.get("types", "").split()
                if "deb-src" in types:
                    print("present")
                    raise SystemExit
                if "deb" in types and deb is None:
                    deb = ("822", fields)
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    if not os.path.exists(path):
        continue
    with open(path) as f:
        for line in f:
            m = re.match(r"\s*(deb|deb-src)\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
            if m and m.group(4) == codename:
                if m.group(1) == "deb-src":
                    print("present")
                    raise SystemExit
                if deb is None:
                    deb = ("line", m)
if deb is None:
    print("none")
elif deb[0] == "822":
    fields = deb[1]
    with open("/etc/apt/sources.list.d/svgfill-bench-src.sources", "w") as f:
        f.write("Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n" % (
            fields["uris"], codename, fields.get("components", "main")))
        if "signed-by" in fields:
            f.write("Signed-By: %s\n" % fields["signed-by"])
    print("added")
else:
    m = deb[1]
    with open("/etc/apt/sources.list.d/svgfill-bench-src.list", "w") as f:
        f.write("deb-src %s%s %s %s\n" % (m.group(2) or "", m.group(3), m.group(4), m.group(5).strip()))
    print("added")
PY
)
        case $added in
            none) echo "run.sh: no deb entry for this release: the compact pugixml build is skipped" >&2 ;;
            *)
                say "fetching Debian's source package of pugixml"
                if [[ $added == added ]]; then apt-get update -qq >&2 || true; fi
                (cd "$work/src" && apt-get source -qq pugixml >&2) ||
                    echo "run.sh: apt-get source pugixml failed: the compact pugixml build is skipped" >&2 ;;
        esac
    else
        echo "run.sh: no pugixml source (run as root to fetch it): the compact pugixml build is skipped" >&2
    fi
fi

# --- svgfill ------------------------------------------------------------------------------------
if [[ -z $svgfill ]]; then
    say "building svgfill (release preset)"
    (cd "$root" && cmake --preset release >&2) || die "cmake --preset release failed"
    targets=(svgfill)
    if ninja -C "$root/build/release" -t targets all 2>/dev/null | grep -q '^svgfill-merge:'; then
        targets+=(svgfill-merge)
    fi
    (cd "$root" && cmake --build --preset release --target "${targets[@]}" >&2) ||
        die "svgfill does not build"
    svgfill=$root/build/release/svgfill
fi
[[ -x $svgfill ]] || die "not an executable: $svgfill"
svgfill=$(cd "$(dirname "$svgfill")" && pwd)/$(basename "$svgfill")

exec python3 "$here/bench.py" --svgfill "$svgfill" "${pass[@]}"
