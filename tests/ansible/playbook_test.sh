#!/usr/bin/env bash
# The fleet playbook (share/ansible/kyrtessra-codes.yml) run by ansible-playbook against this
# machine alone (-i localhost, -c local) with the built companion: the JSON-lines file holds one
# valid object for localhost whose codes equal what kyrtessra-report --json prints here. A second run
# over an inventory of a host whose program is missing and a Windows host that cannot be reached
# (WinRM to a closed port on the loopback address) lists both with their errors, in inventory
# order. The Windows task itself cannot run here, as no Windows host is at hand: the second run only
# shows that a Windows host is sent to it and that its failure is kept.
#
# A third inventory gives local hosts programs that print what a broken or hostile host may print:
# an object whose texts hold "Maß Prüfstand €", Jinja syntax, U+2028 and spreadsheet formulas, null,
# a string, a list, no JSON, a message in UTF-8 with exit code 255. It runs from a folder whose PWD
# is stale (the file must land in the real working folder), under --check (the hosts are still
# asked), with an earlier file that this playbook did not write (refused, left as it was), and with
# --limit (the other hosts' lines kept byte for byte). The CSV must match the JSON lines.
#
# The CSV has the columns of kyrtessra-report --read --csv: its header must be inventoryName, the
# header --read --csv prints, then error, and localhost's row (with a products file of blank-y
# names, one of them blank) what --read --csv gives on the letter the program prints here.
#
#   tests/ansible/playbook_test.sh KYRTESSRA_REPORT PLAYBOOK
#
# Exit code 77 (which CTest reports as skipped) when ansible-playbook is not installed;
# scripts/install-deps.sh installs Debian's ansible package, which CI always has.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 KYRTESSRA_REPORT PLAYBOOK" >&2
    exit 2
fi
report=$(realpath "$1")
playbook=$(realpath "$2")

if ! command -v ansible-playbook >/dev/null; then
    echo "SKIPPED: ansible-playbook is not installed (Debian package ansible, scripts/install-deps.sh)" >&2
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Everything Ansible keeps goes into the temporary folder; no configuration file of the machine
# or the user is read.
: >"$work/ansible.cfg"
export ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_HOME="$work/home" ANSIBLE_LOCAL_TEMP="$work/local" \
    ANSIBLE_REMOTE_TEMP="$work/remote" ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_NOCOLOR=1 \
    ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_HOST_KEY_CHECKING=0

# The collection the Windows task needs must load: ansible-core alone would fail here.
if ! ansible-playbook --syntax-check -i localhost, "$playbook" >"$work/syntax.log" 2>&1; then
    cat "$work/syntax.log" >&2
    echo "FAILED: the playbook does not load (is Debian's ansible package installed, not only ansible-core?)" >&2
    exit 1
fi

# localhost's products, through the environment the local connection passes on: blanks, a
# no-break space, a formula start, and a product whose line in the letter is blank.
mkdir -p "$work/share/Varnel Shared"
cat >"$work/share/Varnel Shared/VarnelProducts.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<VarnelProducts>
  <Product displayName="Maß  Prüfstand &#xA0;€" version="2.1"/>
  <Product displayName=" " version=""/>
  <Product displayName="=SUM(1)" version="-3"/>
</VarnelProducts>
EOF
export XDG_DATA_DIRS="$work/share"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The header --read --csv writes, from a letter that depends on no machine.
"$report" --read --csv "$here/../data/letters/full.txt" >"$work/read-header.csv"
direct_rc=0
"$report" --json >"$work/direct.json" 2>"$work/direct.err" || direct_rc=$?
# This machine's letter, read back as the support desk would.
if [ $direct_rc -eq 0 ]; then
    "$report" >"$work/direct.letter"
    "$report" --read --csv "$work/direct.letter" >"$work/direct.csv"
fi

if ! ansible-playbook -i localhost, -c local "$playbook" -e "kyrtessra_report_linux=$report" \
    -e "kyrtessra_codes_file=$work/codes.jsonl" >"$work/run1.log" 2>&1; then
    cat "$work/run1.log" >&2
    echo "FAILED: ansible-playbook against localhost" >&2
    exit 1
fi

cat >"$work/inventory.ini" <<EOF
[linux]
localhost ansible_connection=local kyrtessra_report_linux=$report
missing ansible_connection=local kyrtessra_report_linux=$work/no-such-program

[windows]
closed ansible_connection=winrm ansible_host=127.0.0.1 ansible_port=9 ansible_user=tester ansible_password=unused ansible_winrm_transport=basic ansible_winrm_scheme=http ansible_winrm_read_timeout_sec=5 ansible_winrm_operation_timeout_sec=4
EOF
# The program's path per host: an extra variable (-e) would override the inventory's.
if ! ansible-playbook -i "$work/inventory.ini" "$playbook" -e "kyrtessra_codes_file=$work/fleet.jsonl" >"$work/run2.log" 2>&1; then
    cat "$work/run2.log" >&2
    echo "FAILED: ansible-playbook over a failing and an unreachable host" >&2
    exit 1
fi

# Programs of hosts that print what no kyrtessra-report prints, or texts that must pass unchanged.
mkdir -p "$work/fakes" "$work/cwd" "$work/elsewhere"
python3 - "$work/fakes" <<'EOF_FAKES'
import json
import sys

folder = sys.argv[1]
# No macAddress or application, ipv4 null: a report of an older or a broken program.
report = {"formatVersion": 1, "hostName": "=HYPERLINK(\"http://x\")", "ipv4": None,
          "operatingSystem": {"name": " Debian\u00a0 GNU/Linux\t12  (bookworm) ", "version": "12",
                              "architecture": "64-bit"},
          "identification": {
              "hardwareKey": {"selector": "80", "longCode": "No hardware key", "shortCode": "No hardware key",
                              "found": False},
              "diskId": {"selector": "", "longCode": "", "shortCode": "", "found": False},
              "macAddress": {"selector": "10", "longCode": "-1+2 \"quoted\"", "shortCode": "6E241000", "found": True}},
          "products": [{"name": "Maß Prüfstand €", "version": "{{ 6 * 7 }}"},
                       {"name": "line\u2028separator\u0085next {% raw %}", "version": "@SUM(1)"},
                       {"name": " ", "version": ""}],
          "productsError": None}
outputs = {"object": json.dumps(report, ensure_ascii=False), "null": "null", "string": '"not a report"',
           "list": "[]", "text": "Segmentation fault"}
for name, text in outputs.items():
    with open(f"{folder}/{name}.out", "w", encoding="utf-8") as f:
        f.write(text + "\n")
    with open(f"{folder}/{name}", "w", encoding="utf-8") as f:
        f.write(f"#!/bin/sh\nexec cat '{folder}/{name}.out'\n")
with open(f"{folder}/report.json", "w", encoding="utf-8") as f:
    json.dump(report, f, ensure_ascii=False)
with open(f"{folder}/fails", "w", encoding="utf-8") as f:
    f.write("#!/bin/sh\necho 'Maß: 2 hardware keys €' >&2\nexit 255\n")
EOF_FAKES
chmod +x "$work/fakes/object" "$work/fakes/null" "$work/fakes/string" "$work/fakes/list" "$work/fakes/text" \
    "$work/fakes/fails"
for name in object null string list text fails; do
    echo "h-$name ansible_connection=local kyrtessra_report_linux=$work/fakes/$name"
done >"$work/fakes.ini"
# From $work/cwd with a stale PWD, as after a cd by a program that leaves PWD alone.
playbook_in_cwd() {
    (cd "$work/cwd" && env PWD="$work/elsewhere" ansible-playbook -i "$work/fakes.ini" "$playbook" "$@")
}
if ! playbook_in_cwd --check --diff >"$work/check.log" 2>&1; then
    cat "$work/check.log" >&2
    echo "FAILED: ansible-playbook --check" >&2
    exit 1
fi
if [ -e "$work/cwd/kyrtessra-codes.jsonl" ]; then
    echo "FAILED: --check wrote the codes file" >&2
    exit 1
fi
if ! playbook_in_cwd >"$work/run3.log" 2>&1; then
    cat "$work/run3.log" >&2
    echo "FAILED: ansible-playbook over the hosts with unusual outputs" >&2
    exit 1
fi
cp "$work/cwd/kyrtessra-codes.jsonl" "$work/fakes.jsonl"
printf 'not a line of this playbook\n' >>"$work/cwd/kyrtessra-codes.jsonl"
cp "$work/cwd/kyrtessra-codes.jsonl" "$work/foreign.jsonl"
refused=0
playbook_in_cwd >"$work/run4.log" 2>&1 || refused=$?
cmp -s "$work/foreign.jsonl" "$work/cwd/kyrtessra-codes.jsonl" || refused=-1
cp "$work/fakes.jsonl" "$work/cwd/kyrtessra-codes.jsonl"
# The program of h-object now prints another version; only h-null and h-object are asked.
sed -i 's/{{ 6 \* 7 }}/7.0/' "$work/fakes/object.out"
if ! playbook_in_cwd --limit h-null,h-object >"$work/run5.log" 2>&1; then
    cat "$work/run5.log" >&2
    echo "FAILED: ansible-playbook --limit" >&2
    exit 1
fi

status=0
python3 - "$work" "$direct_rc" "$refused" <<'EOF' || status=$?
import csv
import io
import json
import os
import sys

work, direct_rc, refused = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def objects(name):
    with open(f"{work}/{name}", encoding="utf-8") as f:
        text = f.read()
    check(text.endswith("\n"), f"{name}: the last line has no line feed")
    result = []
    # Lines end in line feeds only: U+2028 and U+0085 are characters of a line.
    for number, line in enumerate(text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"), 1):
        check(line == line.strip() and line.startswith("{"), f"{name} line {number} is not one compact object: {line!r}")
        try:
            result.append(json.loads(line))
        except ValueError as error:
            failures.append(f"{name} line {number} is not JSON ({error}): {line!r}")
    return result


with open(f"{work}/direct.err", encoding="utf-8", errors="replace") as f:
    direct_error = f.read().strip()

lines = objects("codes.jsonl")
check(len(lines) == 1, f"codes.jsonl holds {len(lines)} objects, not 1")
if lines:
    entry = lines[0]
    check(entry.get("inventoryName") == "localhost", f"inventoryName is {entry.get('inventoryName')!r}")
    if direct_rc == 0:
        with open(f"{work}/direct.json", encoding="utf-8") as f:
            direct = json.load(f)
        report = entry.get("report")
        check(isinstance(report, dict), f"no report object: {entry!r}")
        if isinstance(report, dict):
            for key in ("formatVersion", "hostName", "identification", "macAddress"):
                check(report.get(key) == direct.get(key),
                      f"{key}: {report.get(key)!r} through Ansible, {direct.get(key)!r} directly")
    else:
        # This machine cannot give its codes: the host is listed with the program's error.
        print(f"kyrtessra-report --json ends with {direct_rc} here: {direct_error}")
        check(entry.get("rc") == direct_rc, f"rc {entry.get('rc')!r}, directly {direct_rc}")
        check(entry.get("error") == direct_error, f"error {entry.get('error')!r}, directly {direct_error!r}")
        check(entry.get("unreachable") is False, f"unreachable is {entry.get('unreachable')!r}")

fleet = objects("fleet.jsonl")
names = [entry.get("inventoryName") for entry in fleet]
check(names == ["localhost", "missing", "closed"], f"fleet.jsonl lists {names}")
if len(fleet) == 3:
    check(("report" in fleet[0]) == (direct_rc == 0), f"localhost: {fleet[0]!r}")
    missing, closed = fleet[1], fleet[2]
    check("report" not in missing and "no-such-program" in missing.get("error", ""),
          f"the missing program's error is not kept: {missing!r}")
    check(missing.get("unreachable") is False, f"missing: unreachable is {missing.get('unreachable')!r}")
    check(isinstance(missing.get("rc"), int), f"missing: rc is {missing.get('rc')!r}")
    check("report" not in closed and closed.get("error"), f"the unreachable host's error is not kept: {closed!r}")
    check(closed.get("unreachable") is True, f"closed: unreachable is {closed.get('unreachable')!r}")
    check(closed.get("rc") is None, f"closed: rc is {closed.get('rc')!r}")

# The hosts with unusual outputs, written into the real working folder.
check(not os.path.exists(f"{work}/elsewhere/kyrtessra-codes.jsonl"), "the codes file went to the stale PWD")
with open(f"{work}/check.log", encoding="utf-8") as f:
    check_log = f.read()
check("Maß Prüfstand €" in check_log and "printed no JSON object: null" in check_log,
      "--check did not ask the hosts (its diff lacks their codes)")
fakes = objects("fakes.jsonl")
names = [entry.get("inventoryName") for entry in fakes]
check(names == ["h-object", "h-null", "h-string", "h-list", "h-text", "h-fails"], f"fakes.jsonl lists {names}")
by_name = {entry.get("inventoryName"): entry for entry in fakes}
for name, printed in (("h-null", "null"), ("h-string", '"not a report"'), ("h-list", "[]"),
                      ("h-text", "Segmentation fault")):
    entry = by_name.get(name, {})
    check("report" not in entry and entry.get("rc") == 0 and entry.get("unreachable") is False
          and entry.get("error") == "kyrtessra-report printed no JSON object: " + printed,
          f"{name}: output that is no object is not the host's error: {entry!r}")
entry = by_name.get("h-fails", {})
check(entry.get("error") == "Maß: 2 hardware keys €" and entry.get("rc") == 255, f"h-fails: {entry!r}")
with open(f"{work}/fakes/report.json", encoding="utf-8") as f:
    printed = json.load(f)
check(by_name.get("h-object", {}).get("report") == printed,
      f"h-object's report is not what it printed:\n  {by_name.get('h-object')!r}\n  {printed!r}")

def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    check(not text.startswith("\ufeff"), f"{path} starts with a byte-order mark")
    lines = text.split("\r\n")
    check(lines[-1] == "" and all(line.startswith('"') and line.endswith('"') for line in lines[:-1]),
          f"{path}: the rows are not quoted fields ending in CR LF: {text!r}")
    return list(csv.reader(io.StringIO(text, newline="")))


# The CSV has --read --csv's columns between inventoryName and error, the letter-source ones empty.
read_header = read_csv(f"{work}/read-header.csv")[0]
header = ["inventoryName"] + read_header + ["error"]
source_columns = read_header.index("form")
width = len(header)
check(read_header[:source_columns] == ["file", "message", "messageId", "from", "date", "subject", "part"],
      f"--read --csv's header begins {read_header[:source_columns]}")
rows = read_csv(f"{work}/codes.csv")
check(rows[:1] == [header], f"CSV header {rows[:1]}, expected {header}")
check(len(rows) == 2 and len(rows[-1]) == width, f"localhost's CSV {rows}")
if len(rows) == 2:
    row = rows[1]
    if direct_rc == 0:
        # The same machine's letter, read back: every column --read fills, and the same texts.
        read_rows = read_csv(f"{work}/direct.csv")
        check(len(read_rows) == 2, f"--read --csv on this machine's letter gave {read_rows}")
        if len(read_rows) == 2:
            check(row[:1 + source_columns] == ["localhost"] + [""] * source_columns and row[-1] == "",
                  f"localhost's row has letter-source fields or an error: {row}")
            read = dict(zip(read_header, read_rows[1]))
            mine = dict(zip(header, row))
            for column in read_header[source_columns:]:
                check(mine.get(column) == read[column],
                      f"localhost's {column}: {mine.get(column)!r} in the fleet's CSV, {read[column]!r} from --read --csv")
            check(read["productCount"] == "2", f"--read counted {read['productCount']} products, not 2 (one is blank)")
    else:
        check(row == ["localhost"] + [""] * (width - 2) + [direct_error], f"localhost's error row {row}")

# The hosts with unusual outputs: formulas neutralised, texts as --read would read them.
rows = read_csv(f"{work}/cwd/kyrtessra-codes.csv")
check(rows[:1] == [header], f"CSV header {rows[:1]}")
by_row = {row[0]: dict(zip(header, row)) for row in rows[1:]}
check([row[0] for row in rows[1:]] == ["h-object", "h-null", "h-string", "h-list", "h-text", "h-fails"]
      and all(len(row) == width for row in rows), f"the CSV's rows {rows}")
expected = dict.fromkeys(header, "")
expected.update({"inventoryName": "h-object", "form": "full", "hostName": "'=HYPERLINK(\"http://x\")",
                 "hardwareKeySelector": "80", "hardwareKeyLongCode": "No hardware key",
                 "hardwareKeyShortCode": "No hardware key", "macAddressSelector": "10",
                 "macAddressLongCode": "'-1+2 \"quoted\"", "macAddressShortCode": "6E241000",
                 "operatingSystemName": "Debian GNU/Linux 12 (bookworm)", "operatingSystemVersion": "12",
                 "operatingSystemArchitecture": "64-bit", "productCount": "2"})
check(by_row.get("h-object") == expected, f"h-object's row {by_row.get('h-object')}, expected {expected}")
for name in ("h-null", "h-fails"):
    entry = by_name.get(name, {})
    check(by_row.get(name) == {**dict.fromkeys(header, ""), "inventoryName": name, "error": entry.get("error")},
          f"{name}'s row {by_row.get(name)}")

# An earlier file with a line of another writer: refused and left as it was.
check(refused > 0, f"a codes file with a foreign line was not refused and left as it was ({refused})")

# --limit h-null,h-object: those two asked again, the others' lines byte for byte as before.
with open(f"{work}/fakes.jsonl", encoding="utf-8", newline="") as f:
    before = f.read().split("\n")
with open(f"{work}/cwd/kyrtessra-codes.jsonl", encoding="utf-8", newline="") as f:
    after = f.read().split("\n")
check(len(before) == len(after) and before[1:] == after[1:], "--limit changed the lines of hosts outside it")
updated = json.loads(after[0]).get("report", {}) if after[0] else {}
check(updated.get("products", [{}])[0].get("version") == "7.0", f"--limit did not ask h-object again: {after[0]}")

if failures:
    print("\n".join("FAILED: " + failure for failure in failures), file=sys.stderr)
    sys.exit(1)
print("playbook: localhost's codes as kyrtessra-report --json gives them; the failing and the "
      "unreachable host listed with their errors; output that is no object is an error, texts pass "
      "unchanged, the CSV has --read --csv's columns and texts and neutralises formulas, the file "
      "lands in the real working folder, --check asks the hosts, a foreign file is refused, --limit "
      "keeps the other hosts' lines")
EOF
if [ $status -ne 0 ]; then
    echo "--- codes.jsonl" >&2
    cat "$work/codes.jsonl" >&2 || true
    echo "--- fleet.jsonl" >&2
    cat "$work/fleet.jsonl" >&2 || true
fi
echo "NOTE: the Windows task (ansible.windows.win_command) was not run: no Windows host is at hand."
exit $status
