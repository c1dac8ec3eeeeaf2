#!/bin/sh
# The main job: the host stand-in scans a clean sample, the standard anti-virus test file
# and its deflated ZIP through the staged plug-in, with the archives setting on. The first
# passes; the other two are quarantined, with the plug-in's event lines and the
# blocked-content pages shown. With the setting off, the ZIP then passes unopened.
# It runs in a world of its own without a display: it starts no Xvfb and shows no window.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
. scripts/wine-env.sh
wine_no_display
wine_world demo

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
rm -f "$demo/eicar_com.zip"
(cd "$demo" && perl -MIO::Compress::Zip=zip,:constants -e \
    'zip "eicar.com" => "eicar_com.zip", Name => "eicar.com", Method => ZIP_CM_DEFLATE or die' ) ||
    fail "perl could not write the ZIP"

# The administrator's "Check archives" setting, which the plug-in reads at its start.
plugin_key='HKLM\Software\Tendrix Software\Veltrane\Data Scanning Plugins\Installed\Zanthor AntiVirus for Veltrane'
set_archives() {
    wine reg add "$plugin_key" /v ScanArchives /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "could not set ScanArchives"
    echo "demo: ScanArchives = $1 under HKLM\...\Zanthor AntiVirus for Veltrane"
}

echo "demo: in $demo:"
echo "demo:   clean.txt, $(wc -c < "$demo/clean.txt") bytes of plain text"
echo "demo:   eicar.com, $(wc -c < "$demo/eicar.com") bytes: the test file the bases call $threat"
echo "demo:   eicar_com.zip, $(wc -c < "$demo/eicar_com.zip") bytes: eicar.com deflated in a ZIP"
set_archives 1
echo "demo: veltrane-host scan --user demo --client 192.168.1.20 clean.txt eicar.com eicar_com.zip"
echo "demo: ----------------------------------------------------------------"
set +e
(cd "$demo" && wine "$stage/veltrane-host.exe" scan --user demo --client 192.168.1.20 clean.txt eicar.com \
    eicar_com.zip) > "$demo/scan.log" 2>&1
status=$?
set -e
cat "$demo/scan.log"
echo "demo: ----------------------------------------------------------------"
echo "demo: veltrane-host exited with $status (1: something was rejected)"

expect() {
    grep -qF -- "$1" "${2:-$demo/scan.log}" || fail "the scan did not print: $1"
}
[ "$status" -eq 1 ] || fail "expected the exit status 1, got $status"
expect "clean.txt: DSA_RESULT_PASS (0x40000000)"
expect "eicar.com: DSA_RESULT_REJECT_QUARANTINE (0x43000000)"
expect "has quarantined"
expect "because it is infected with $threat"
expect "eicar.com: text page,"
expect "The file is infected with $threat"
expect "eicar_com.zip: DSA_RESULT_REJECT_QUARANTINE (0x43000000)"
expect "eicar_com.zip: text page,"

set_archives 0
echo "demo: veltrane-host scan --user demo --client 192.168.1.20 eicar_com.zip"
set +e
(cd "$demo" && wine "$stage/veltrane-host.exe" scan --user demo --client 192.168.1.20 eicar_com.zip) \
    > "$demo/scan-flat.log" 2>&1
flat=$?
set -e
grep -F "eicar_com.zip:" "$demo/scan-flat.log"
set_archives 1
[ "$flat" -eq 0 ] || fail "expected the exit status 0 with ScanArchives = 0, got $flat"
expect "eicar_com.zip: DSA_RESULT_PASS (0x40000000)" "$demo/scan-flat.log"
echo "demo: OK: clean.txt passed; eicar.com and, with the archives setting on, eicar_com.zip were"
echo "demo:     quarantined, their events logged and their pages shown; with it off the ZIP passed."
