#!/usr/bin/env bash
# The fleet playbook as administrators run it: ansible-playbook on a controller reaching its hosts
# over SSH (tests/ansible/fleet.sh makes them: namespaces of this machine, each with Debian's sshd,
# its own host name, address and machine tree, the built kyrtessra-report on its PATH). Of the hosts,
# ws-02 lacks the program, ws-03 has two hardware keys and the last one cannot be reached; each other
# host has an adapter and a product "Maß Prüfstand € ws-NN". The JSON lines must hold, in inventory
# order, for each host the very object that kyrtessra-report --json prints inside that host, or the
# error it gave (ws-03: its message and exit code), and the CSV one row per host with the columns
# of kyrtessra-report --read --csv: the header --read --csv prints, and for each host what --read
# --csv gives on the letter kyrtessra-report prints there (or the host's error alone). Then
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
    [ $rc -eq 0 ] || continue
    # Its letter, read back on the controller as the support desk would; --read asks no machine.
    fleet_exec "$name" env -i PATH=/usr/local/bin:/usr/bin:/bin "XDG_DATA_DIRS=$work/fleet/$name/share" \
        sh -c 'kyrtessra-report' >"$work/$name.letter"
    "$report" --read --csv "$work/$name.letter" >"$work/$name.csv"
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
        # Its error is ssh's: "Connection refused" mostly, a broken pipe when the refusal comes while
        # ssh is still writing; either way the host is unreachable and has no report.
        check("report" not in entry and entry.get("unreachable") is True and entry.get("rc") is None
              and entry.get("error", "").strip() != "", f"{name}, unreachable: {entry!r}")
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

# The CSV: every field quoted, CR LF, UTF-8 without a byte-order mark, one row per host in the columns
# of --read --csv, each host's as --read --csv reads its letter.
text = read(f"{work}/run/kyrtessra-codes.csv")
check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "the CSV's lines do not end in CR LF")
check(not text.startswith("\ufeff"), "the CSV starts with a byte-order mark")
rows = list(csv.reader(text.splitlines()))
check(all(line.startswith('"') and line.endswith('"') for line in text.splitlines()), "a CSV field is not quoted")
letters = {}
for name in hosts:
    try:
        letters[name] = list(csv.reader(read(f"{work}/{name}.csv").splitlines()))
    except FileNotFoundError:
        pass
check(letters, "no host gave a letter")
read_header = next(iter(letters.values()))[0] if letters else []
source_columns = read_header.index("form") if "form" in read_header else 0
header = ["inventoryName"] + read_header + ["error"]
check(rows[:1] == [header], f"CSV header {rows[:1]}, --read --csv's with inventoryName and error {header}")
second = [json.loads(line) for line in read(f"{work}/run/kyrtessra-codes.jsonl").split("\n") if line]
check([row[0] for row in rows[1:]] == [entry["inventoryName"] for entry in second],
      f"the CSV lists {[row[0] for row in rows[1:]]}")
for row, entry in zip(rows[1:], second):
    name = entry["inventoryName"]
    if "report" not in entry:
        check(row == [name] + [""] * (len(header) - 2) + [entry["error"]], f"{name}'s error row {row}")
        continue
    # ws-01's product changed before the second run; its codes and every other column did not.
    letter = letters.get(name, [[], []])
    check(len(letter) == 2 and letter[0] == read_header, f"{name}: --read --csv on its letter gave {letter}")
    if len(letter) != 2:
        continue
    check(row[:1 + source_columns] == [name] + [""] * source_columns and row[-1] == "",
          f"{name}'s row has letter-source fields or an error: {row}")
    check(row[1 + source_columns:-1] == letter[1][source_columns:],
          f"{name}'s row differs from --read --csv on its letter:\n  {row[1 + source_columns:-1]}\n"
          f"  {letter[1][source_columns:]}")
    mine = dict(zip(header, row))
    check(mine.get("hostName") == name and mine.get("productCount") == "1" and mine.get("form") == "full"
          and mine.get("macAddressLongCode") == entry["report"]["identification"]["macAddress"]["longCode"],
          f"{name}'s row {mine}")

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
      "with their errors; the CSV rows as --read --csv reads the hosts' letters; --limit kept the other "
      "hosts' lines")
EOF
if [ $status -ne 0 ]; then
    echo "--- the JSON lines" >&2
    cat "$work/first.jsonl" >&2 || true
    echo "--- ansible-playbook" >&2
    tail -n 40 "$work/run1.log" >&2
fi
exit $status
