#!/bin/sh
# The main job: the host stand-in scans a clean sample and the standard anti-virus test
# file through the staged plug-in. The first passes; the second is quarantined, with the
# plug-in's event line and the blocked-content page shown.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh

fail() {
    echo "demo: FAILED: $*" >&2
    exit 1
}

stage="$(cd "$BUILD_DIR/stage" 2>/dev/null && pwd)" || fail "$BUILD_DIR/stage does not exist; build first"
for f in veltrane-host.exe PluginZNT.dll bin/znte8.dll bin/Bases/main.znb; do
    [ -f "$stage/$f" ] || fail "$stage/$f is not staged; build first"
done

mkdir -p "$BUILD_DIR/demo"
demo="$(cd "$BUILD_DIR/demo" && pwd)"
printf 'An ordinary text file.\r\nNothing in it to worry about.\r\n' > "$demo/clean.txt"
# The test file's bytes come from the staged default bases, which hold its signature in hex.
signature=$(awk '$1 == "1" && NF == 3 { print $2, $3; exit }' "$stage/bin/Bases/main.znb")
[ -n "$signature" ] || fail "the staged bases hold no signature of an infected file"
threat=${signature%% *}
perl -e 'print pack("H*", $ARGV[0])' "${signature#* }" > "$demo/eicar.com"

echo "demo: in $demo:"
echo "demo:   clean.txt, $(wc -c < "$demo/clean.txt") bytes of plain text"
echo "demo:   eicar.com, $(wc -c < "$demo/eicar.com") bytes: the test file the bases call $threat"
echo "demo: veltrane-host scan --user demo --client 192.168.1.20 clean.txt eicar.com"
echo "demo: ----------------------------------------------------------------"
set +e
(cd "$demo" && wine "$stage/veltrane-host.exe" scan --user demo --client 192.168.1.20 clean.txt eicar.com) \
    > "$demo/scan.log" 2>&1
status=$?
set -e
cat "$demo/scan.log"
echo "demo: ----------------------------------------------------------------"
echo "demo: veltrane-host exited with $status (1: something was rejected)"

expect() {
    grep -qF -- "$1" "$demo/scan.log" || fail "the scan did not print: $1"
}
[ "$status" -eq 1 ] || fail "expected the exit status 1, got $status"
expect "clean.txt: DSA_RESULT_PASS (0x40000000)"
expect "eicar.com: DSA_RESULT_REJECT_QUARANTINE (0x43000000)"
expect "has quarantined"
expect "because it is infected with $threat"
expect "eicar.com: text page,"
expect "The file is infected with $threat"
echo "demo: OK: clean.txt passed; eicar.com was quarantined, its event logged and its page shown."
