# A fleet of Linux hosts on this machine, for the fleet playbook over SSH (sourced by
# tests/ansible/fleet_test.sh and bench/fleet.sh; needs root). Every host is a network namespace of
# its own with a UTS namespace (its host name) and a mount namespace in which a machine tree of its
# own lies over /sys (its network adapter and USB devices, as tests/data/machineid/README describes
# them), an empty home over /root, and the program (or nothing) in /usr/local/bin. Debian's sshd
# serves each one with a host key made for the run; the controller is a namespace too, with a bridge
# to every host, so nothing of this machine's own network is touched and no address of it is used.
#
#   fleet_can_run                     "" when the fleet can be made here, else why not
#   fleet_start WORK REPORT HOSTS     HOSTS hosts below WORK; REPORT is the kyrtessra-report to give
#                                     them; the host kinds: ws-02 without the program, ws-03 with
#                                     two hardware keys, the last one unreachable (no sshd), the
#                                     others an adapter and a product each
#   fleet_exec HOST COMMAND...        runs COMMAND inside that host's namespaces, as sshd's sessions
#   fleet_controller COMMAND...       runs COMMAND in the controller's network namespace
#   fleet_stop                        ends the servers and removes the namespaces (also on exit)
#
# After fleet_start: FLEET_INVENTORY (an inventory of the hosts, group "fleet"), FLEET_HOSTS (their
# names, in order), FLEET_SSH_CONFIG (the client's settings: the controller's key, the known hosts).

fleet_prefix="kt$$"
fleet_namespaces=()
fleet_servers=()
declare -A fleet_server_of=()

fleet_can_run() {
    [ "$(id -u)" -eq 0 ] || { echo "not root: network namespaces, mounts and sshd need root"; return; }
    [ -x /usr/sbin/sshd ] || { echo "no /usr/sbin/sshd (Debian package openssh-server)"; return; }
    command -v ip >/dev/null || { echo "no ip (Debian package iproute2)"; return; }
    command -v unshare >/dev/null && command -v nsenter >/dev/null \
        || { echo "no unshare or nsenter (Debian package util-linux)"; return; }
    command -v ssh-keygen >/dev/null || { echo "no ssh-keygen (Debian package openssh-client)"; return; }
    local probe="${fleet_prefix}-probe" why
    if ! why=$(ip netns add "$probe" 2>&1); then
        echo "network namespaces are refused here: $why"
        return
    fi
    if ! why=$(ip netns exec "$probe" unshare --mount --uts --propagation private \
        sh -c 'hostname probe && mount -t tmpfs none /mnt' 2>&1); then
        ip netns delete "$probe"
        echo "mount or UTS namespaces are refused here: $why"
        return
    fi
    ip netns delete "$probe"
    echo ""
}

# A machine tree below $1: one wired PCI adapter eth0 with address $2, and with $3 = two-keys two
# hardware keys (the build's default key IDs) and a mouse on USB.
fleet_tree() {
    local root=$1 address=$2 kind=${3:-} pci=sys/devices/pci0000:00/0000:00:19.0
    mkdir -p "$root/$pci/net/eth0" "$root/sys/class/net" "$root/sys/bus/pci" "$root/sys/bus/usb/devices"
    echo 1 >"$root/$pci/net/eth0/type"
    echo "$address" >"$root/$pci/net/eth0/address"
    echo 0 >"$root/$pci/net/eth0/addr_assign_type"
    ln -s ../../../0000:00:19.0 "$root/$pci/net/eth0/device"
    ln -s ../../../bus/pci "$root/$pci/subsystem"
    ln -s ../../devices/pci0000:00/0000:00:19.0/net/eth0 "$root/sys/class/net/eth0"
    [ "$kind" = two-keys ] || return 0
    local usb=sys/devices/pci0000:00/0000:00:14.0/usb1 port product serial
    for port in 1-1:0001:KEY-A1 1-2:0002:KEY-B2 1-3:c077:; do
        IFS=: read -r port product serial <<<"$port"
        mkdir -p "$root/$usb/$port"
        if [ "$product" = c077 ]; then echo 046d; else echo fffe; fi >"$root/$usb/$port/idVendor"
        echo "$product" >"$root/$usb/$port/idProduct"
        [ -z "$serial" ] || echo "$serial" >"$root/$usb/$port/serial"
        ln -s "../../../devices/pci0000:00/0000:00:14.0/usb1/$port" "$root/sys/bus/usb/devices/$port"
    done
}

fleet_address() { echo "10.77.$(($1 / 200)).$(($1 % 200 + 10))"; }

fleet_start() {
    local work=$1 report=$2 count=$3 controller="${fleet_prefix}-ctl" i name address host
    FLEET_HOSTS=()
    mkdir -p "$work/fleet" /run/sshd
    ssh-keygen -q -t ed25519 -N '' -C "fleet test controller" -f "$work/fleet/controller_key"
    ssh-keygen -q -t ed25519 -N '' -C "fleet test host" -f "$work/fleet/host_key"
    : >"$work/fleet/known_hosts"
    cat >"$work/fleet/ssh_config" <<EOF
IdentityFile $work/fleet/controller_key
IdentitiesOnly yes
UserKnownHostsFile $work/fleet/known_hosts
GlobalKnownHostsFile /dev/null
StrictHostKeyChecking yes
BatchMode yes
ConnectTimeout 20
EOF
    FLEET_SSH_CONFIG=$work/fleet/ssh_config

    ip netns add "$controller" && fleet_namespaces+=("$controller") || return 1
    ip -n "$controller" link set lo up
    ip -n "$controller" link add fleet0 type bridge
    ip -n "$controller" addr add 10.77.255.1/16 dev fleet0
    ip -n "$controller" link set fleet0 up

    FLEET_INVENTORY=$work/fleet/inventory.ini
    echo "[fleet]" >"$FLEET_INVENTORY"
    for ((i = 1; i <= count; i++)); do
        name=$(printf 'ws-%02d' "$i")
        address=$(fleet_address "$i")
        host="$work/fleet/$name"
        FLEET_HOSTS+=("$name")
        echo "$name ansible_host=$address" >>"$FLEET_INVENTORY"
        ip netns add "${fleet_prefix}-$i" && fleet_namespaces+=("${fleet_prefix}-$i") || return 1
        ip -n "$controller" link add "h$i" type veth peer name eth0 netns "${fleet_prefix}-$i" || return 1
        ip -n "$controller" link set "h$i" master fleet0 up
        ip -n "${fleet_prefix}-$i" addr add "$address/16" dev eth0
        ip -n "${fleet_prefix}-$i" link set eth0 up
        ip -n "${fleet_prefix}-$i" link set lo up
        echo "$address $(cut -d' ' -f1-2 "$work/fleet/host_key.pub")" >>"$work/fleet/known_hosts"
        [ "$i" -eq "$count" ] && continue # unreachable: nothing answers on port 22

        mkdir -p "$host/home" "$host/bin" "$host/share/Varnel Shared"
        fleet_tree "$host/tree" "$(printf 'e8:6a:64:00:%02x:%02x' $((i / 256)) $((i % 256)))" \
            "$([ "$i" -eq 3 ] && echo two-keys)"
        [ "$i" -eq 2 ] || ln -s "$report" "$host/bin/kyrtessra-report"
        printf '<?xml version="1.0"?>\n<VarnelProducts>\n  <Product displayName="%s" version="%s"/>\n</VarnelProducts>\n' \
            "Maß Prüfstand € ${name}" "2.$i" >"$host/share/Varnel Shared/VarnelProducts.xml"
        cat >"$host/sshd_config" <<EOF
ListenAddress $address:22
HostKey $work/fleet/host_key
AuthorizedKeysFile $work/fleet/controller_key.pub
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
MaxStartups 100
SetEnv XDG_DATA_DIRS=$host/share
Subsystem sftp internal-sftp
EOF
        # /sys, /root and /usr/local/bin of this namespace alone (private propagation). A
        # kyrtessra-report that this machine has installed (/usr/bin links into /usr/lib/kyrtessra)
        # is hidden, so that each host has the program of the test or none.
        ip netns exec "${fleet_prefix}-$i" unshare --mount --uts --propagation private sh -c '
            hostname "$1" && mount --bind "$2/tree/sys" /sys && mount --bind "$2/home" /root &&
            mount --bind "$2/bin" /usr/local/bin &&
            { [ ! -d /usr/lib/kyrtessra ] || mount -t tmpfs -o mode=0755 none /usr/lib/kyrtessra; } &&
            exec /usr/sbin/sshd -D -e -f "$2/sshd_config"' \
            sh "$name" "$host" >"$host/sshd.log" 2>&1 &
        fleet_servers+=($!)
        fleet_server_of[$name]=$!
    done
    # Each server says when it listens.
    for name in "${!fleet_server_of[@]}"; do
        host="$work/fleet/$name"
        for _ in $(seq 1 200); do
            grep -q "Server listening" "$host/sshd.log" 2>/dev/null && continue 2
            kill -0 "${fleet_server_of[$name]}" 2>/dev/null || break
            sleep 0.05
        done
        cat "$host/sshd.log" >&2
        echo "fleet: the sshd of $name did not start" >&2
        return 1
    done
}

fleet_exec() {
    local name=$1
    shift
    nsenter --target "${fleet_server_of[$name]}" --net --mount --uts -- "$@"
}

fleet_controller() { ip netns exec "${fleet_prefix}-ctl" "$@"; }

fleet_stop() {
    local pid namespace
    for pid in "${fleet_servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${fleet_servers[@]}"; do wait "$pid" 2>/dev/null || true; done
    for namespace in "${fleet_namespaces[@]}"; do ip netns delete "$namespace" 2>/dev/null || true; done
    fleet_servers=()
    fleet_namespaces=()
}
