#!/usr/bin/env bash
# How long the fleet playbook takes over SSH, by Ansible's settings: HOSTS hosts in namespaces of this
# machine (tests/ansible/fleet.sh, as the fleet test makes them), the playbook run with forks 1 and
# forks 40, each with Ansible's defaults (interpreter discovery, no pipelining) and with pipelining
# and an explicit ansible_python_interpreter. Every run starts without SSH connections (no
# ControlMaster socket left). Needs root. A benchmark, not a test: it prints times, checks none.
#
#   bench/fleet.sh KYRTESSRA_REPORT [HOSTS]      HOSTS default 60
set -euo pipefail

report=$(realpath "$1")
count=${2:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
playbook=$root/share/ansible/kyrtessra-codes.yml
# shellcheck source=tests/ansible/fleet.sh
source "$root/tests/ansible/fleet.sh"
why=$(fleet_can_run)
[ -z "$why" ] || { echo "bench/fleet.sh: $why" >&2; exit 1; }

work=$(mktemp -d)
trap 'fleet_stop; rm -rf "$work"' EXIT
: >"$work/ansible.cfg"
export ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_HOME="$work/home" ANSIBLE_LOCAL_TEMP="$work/local" \
    ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_NOCOLOR=1 ANSIBLE_SSH_CONTROL_PATH_DIR="$work/cp"
fleet_start "$work" "$report" "$count"
cd "$work"

echo "fleet playbook over SSH, $count hosts ($((count - 3)) with codes), $(nproc) processors"
printf '%-8s %-44s %8s\n' forks settings seconds
for forks in 1 40; do
    for settings in defaults "pipelining, ansible_python_interpreter"; do
        extra=()
        [ "$settings" = defaults ] || extra=(-e ansible_pipelining=true -e ansible_python_interpreter=/usr/bin/python3)
        rm -rf "$work/cp"
        started=$(date +%s%N)
        fleet_controller ansible-playbook -i "$FLEET_INVENTORY" -f "$forks" "$playbook" -e ansible_user=root \
            -e "ansible_ssh_common_args='-F $FLEET_SSH_CONFIG'" "${extra[@]}" >"$work/run.log" 2>&1 \
            || { tail -n 30 "$work/run.log" >&2; exit 1; }
        elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
        [ "$(wc -l <"$work/kyrtessra-codes.jsonl")" -eq "$count" ] || { echo "not $count lines" >&2; exit 1; }
        printf '%-8s %-44s %8s\n' "$forks" "$settings" "$((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000)) | cut -c1)"
    done
done
