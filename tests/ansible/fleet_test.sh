#!/usr/bin/env bash
# The fleet playbook as administrators run it: ansible-playbook on a controller reaching its hosts
# over SSH (tests/ansible/fleet.sh makes them: namespaces of this machine, each with Debian's sshd,
# its own host name, address and machine tree, the built kyrtessra-report on its PATH). Of the hosts,
# ws-02 lacks the program, ws-03 has two hardware keys and the last one cannot be reached; each other
# host has an adapter and a product "Maß Prüfstand € ws-NN". The JSON lines must hold, in inventory
# order, for each host the very object that kyrtessra-report --json prints inside that host, or the
# error it gave (ws-03: its message and exit code), and the CSV one row per host and item. Then
# --limit asks one host again, whose product was updated: its line is new, the other lines stay as
# they were, byte for byte.
#
#   tests/ansible/fleet_test.sh KYRTESSRA_REPORT PLAYBOOK [HOSTS]      HOSTS: at least 5, default 8
#
# Needs root for the namespaces and the servers, so CTest runs it without scripts/restricted.sh:
# sshd and the sessions it starts are root's own work here, not a test of refused permissions.
# Exit code 77 (skipped, said why) when not root, without ansible-playbook or sshd, or where the
# kernel refuses namespaces (a container without the privilege).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 KYRTESSRA_REPORT PLAYBOOK [HOSTS]" >&2
    exit 2
fi
report=$(realpath "$1")
playbook=$(realpath "$2")
count=${3:-8}
[ "$count" -ge 5 ] || { echo "$0: at least 5 hosts" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/ansible/fleet.sh
source "$here/fleet.sh"

skip() {
    echo "********************************************************************************" >&2
    echo "SKIPPED: the fleet test over SSH: $*" >&2
    echo "********************************************************************************" >&2
    exit 77
}
command -v ansible-playbook >/dev/null || skip "ansible-playbook is not installed (Debian package ansible)"
why=$(fleet_can_run)
[ -z "$why" ] || skip "$why"

work=$(mktemp -d)
trap 'fleet_stop; rm -rf "$work"' EXIT
: >"$work/ansible.cfg"
export ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_HOME="$work/home" ANSIBLE_LOCAL_TEMP="$work/local" \
    ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_NOCOLOR=1 ANSIBLE_SSH_CONTROL_PATH_DIR="$work/cp"

fleet_start "$work" "$report" "$count"
last=${FLEET_HOSTS[-1]}
settings=(-e "ansible_ssh_common_args='-F $FLEET_SSH_CONFIG'" -e ansible_user=root
    -e ansible_python_interpreter=/usr/bin/python3 -e ansible_pipelining=true)

# What each host's program prints there, as its sessions run it.
for name in "${FLEET_HOSTS[@]}"; do
    [ "$name" = "$last" ] && continue
    rc=0
    fleet_exec "$name" env -i PATH=/usr/local/bin:/usr/bin:/bin "XDG_DATA_DIRS=$work/fleet/$name/share" \
        sh -c 'kyrtessra-report --json' >"$work/$name.json" 2>"$work/$name.err" || rc=$?
    echo "$rc" >"$work/$name.rc"
done

mkdir "$work/run" && cd "$work/run"
started=$(date +%s%N)
if ! fleet_controller ansible-playbook -i "$FLEET_INVENTORY" -f 10 "$playbook" "${settings[@]}" >"$work/run1.log" 2>&1; then
    cat "$work/run1.log" >&2
    echo "FAILED: ansible-playbook over SSH" >&2
    exit 1
fi
echo "fleet: $count hosts over SSH, forks 10, pipelining: $(( ($(date +%s%N) - started) / 1000000 )) ms"
cp kyrtessra-codes.jsonl "$work/first.jsonl"

# ws-01 updates its product; only it is asked again.
sed -i 's/version="2.1"/version="2.1 SP1"/' "$work/fleet/ws-01/share/Varnel Shared/VarnelProducts.xml"
if ! fleet_controller ansible-playbook -i "$FLEET_INVENTORY" --limit ws-01 "$playbook" "${settings[@]}" >"$work/run2.log" 2>&1; then
    cat "$work/run2.log" >&2
    echo "FAILED: ansible-playbook --limit ws-01 over SSH" >&2
    exit 1
fi

status=0
python3 - "$work" "$last" "${FLEET_HOSTS[@]}" <<'EOF' || status=$?
import csv
import json
import sys

work, last, hosts = sys.argv[1], sys.argv[2], sys.argv[3:]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


first = read(f"{work}/first.jsonl")
check(first.endswith("\n"), "the JSON lines do not end with a line feed")
entries = [json.loads(line) for line in first.split("\n") if line]
names = [entry.get("inventoryName") for entry in entries]
check(names == hosts, f"the JSON lines list {names}, the inventory {hosts}")
by_name = {entry.get("inventoryName"): entry for entry in entries}

for name in hosts:
    entry = by_name.get(name, {})
    if name == last:
        check("report" not in entry and entry.get("unreachable") is True and entry.get("rc") is None
              and "refused" in entry.get("error", ""), f"{name}, unreachable: {entry!r}")
        continue
    rc = int(read(f"{work}/{name}.rc"))
    if name == "ws-02":
        check(rc == 127, f"{name} has a kyrtessra-report after all (exit code {rc})")
        check("report" not in entry and entry.get("unreachable") is False and isinstance(entry.get("rc"), int)
              and "kyrtessra-report" in entry.get("error", ""), f"{name}, without the program: {entry!r}")
        continue
    if rc != 0:
        message = read(f"{work}/{name}.err").strip()
        check(name == "ws-03", f"{name}: kyrtessra-report --json ends with {rc} there: {message}")
        check(entry.get("error") == message and entry.get("rc") == rc and entry.get("unreachable") is False
              and "report" not in entry, f"{name}: {entry!r}, there: exit code {rc}, {message!r}")
        continue
    check(name != "ws-03", f"{name}: two hardware keys, and yet kyrtessra-report --json gives codes")
    there = json.loads(read(f"{work}/{name}.json"))
    check(entry.get("report") == there, f"{name}: the report differs from what the program prints there:\n"
          f"  there:  {json.dumps(there, ensure_ascii=False)}\n  in the file: {json.dumps(entry, ensure_ascii=False)}")
    check(there.get("hostName") == name, f"{name}: host name {there.get('hostName')!r}")
    check(there.get("products") == [{"name": f"Maß Prüfstand € {name}", "version": f"2.{int(name[3:])}"}],
          f"{name}: products {there.get('products')!r}")
    check(there["identification"]["macAddress"]["found"] is True, f"{name}: no MAC code")

codes = [by_name[n]["report"]["identification"]["macAddress"]["longCode"] for n in hosts if "report" in by_name.get(n, {})]
check(len(codes) == len(set(codes)) and len(codes) == len(hosts) - 3, f"the MAC codes are not one per host: {codes}")

# The CSV: every field quoted, CR LF, one row per host and item, as the JSON lines say.
text = read(f"{work}/run/kyrtessra-codes.csv")
check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "the CSV's lines do not end in CR LF")
rows = list(csv.reader(text.splitlines()))
check(all(line.startswith('"') and line.endswith('"') for line in text.splitlines()), "a CSV field is not quoted")
check(rows[0][:6] == ["inventoryName", "hostName", "item", "selector", "longCode", "shortCode"], f"CSV header {rows[0]}")
expected = []
second = [json.loads(line) for line in read(f"{work}/run/kyrtessra-codes.jsonl").split("\n") if line]
for entry in second:
    if "report" in entry:
        for item in ("hardwareKey", "diskId", "macAddress"):
            codes = entry["report"]["identification"][item]
            expected.append([entry["inventoryName"], entry["report"]["hostName"], item, codes["selector"],
                             codes["longCode"], codes["shortCode"], str(codes["found"]).lower(), ""])
    else:
        expected.append([entry["inventoryName"], "", "", "", "", "", "", entry["error"]])
check(rows[1:] == expected, f"the CSV rows differ from the JSON lines:\n  {rows[1:]}\n  {expected}")

# --limit ws-01: ws-01 asked again (its product updated), every other line as it was.
old, new = first.split("\n"), read(f"{work}/run/kyrtessra-codes.jsonl").split("\n")
check(len(old) == len(new) and old[1:] == new[1:], "--limit ws-01 changed the lines of other hosts")
updated = json.loads(new[0]).get("report", {})
check(updated.get("products") == [{"name": "Maß Prüfstand € ws-01", "version": "2.1 SP1"}],
      f"--limit ws-01 did not rewrite ws-01's line: {new[0]}")

for entry in entries:
    if "report" in entry:
        codes = entry["report"]["identification"]["macAddress"]
        print(f"  {entry['inventoryName']}: {codes['longCode']} / {codes['shortCode']}, "
              f"{entry['report']['products'][0]['name']}")
    else:
        print(f"  {entry.get('inventoryName')}: rc {entry.get('rc')}, unreachable {entry.get('unreachable')}: "
              f"{entry.get('error')}")
if failures:
    print("\n".join("FAILED: " + failure for failure in failures), file=sys.stderr)
    sys.exit(1)
print(f"fleet: {len(hosts)} hosts over SSH: {len(hosts) - 3} reports equal to the program's own output "
      "there; the host without the program, the one with two keys and the unreachable one listed "
      "with their errors; the CSV as the JSON lines; --limit kept the other hosts' lines")
EOF
if [ $status -ne 0 ]; then
    echo "--- the JSON lines" >&2
    cat "$work/first.jsonl" >&2 || true
    echo "--- ansible-playbook" >&2
    tail -n 40 "$work/run1.log" >&2
fi
exit $status
