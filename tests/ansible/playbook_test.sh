#!/usr/bin/env bash
# The fleet playbook (share/ansible/kyrtessra-codes.yml) run by ansible-playbook against this
# machine alone (-i localhost, -c local) with the built companion: the JSON-lines file holds one
# valid object for localhost whose codes equal what kyrtessra-report --json prints here. A second run
# over an inventory of a host whose program is missing and a Windows host that cannot be reached
# (WinRM to a closed port on the loopback address) lists both with their errors, in inventory
# order. The Windows task itself cannot run here, as no Windows host is at hand: the second run only
# shows that a Windows host is sent to it and that its failure is kept.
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
report=$1
playbook=$2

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

direct_rc=0
"$report" --json >"$work/direct.json" 2>"$work/direct.err" || direct_rc=$?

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

status=0
python3 - "$work" "$direct_rc" <<'EOF' || status=$?
import json
import sys

work, direct_rc = sys.argv[1], int(sys.argv[2])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def objects(name):
    with open(f"{work}/{name}", encoding="utf-8") as f:
        text = f.read()
    check(text.endswith("\n"), f"{name}: the last line has no line feed")
    result = []
    for number, line in enumerate(text.splitlines(), 1):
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

if failures:
    print("\n".join("FAILED: " + failure for failure in failures), file=sys.stderr)
    sys.exit(1)
print("playbook: localhost's codes as kyrtessra-report --json gives them; "
      "the failing and the unreachable host listed with their errors")
EOF
if [ $status -ne 0 ]; then
    echo "--- codes.jsonl" >&2
    cat "$work/codes.jsonl" >&2 || true
    echo "--- fleet.jsonl" >&2
    cat "$work/fleet.jsonl" >&2 || true
fi
echo "NOTE: the Windows task (ansible.windows.win_command) was not run: no Windows host is at hand."
exit $status
