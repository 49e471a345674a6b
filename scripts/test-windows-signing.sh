#!/usr/bin/env bash
# Code signing of the Windows programs and the MSI, with a throwaway certificate authority.
#
#   test-windows-signing.sh --make-ca DIR
#       makes a throwaway CA (DIR/ca.pem) and a code-signing certificate it issued, as a PKCS#12 file
#       (DIR/signer.p12) with a random password in DIR/password, and as DIR/signer.pem and
#       DIR/signer.key; sign with KYRTESSRA_SIGN_PKCS12=DIR/signer.p12
#       KYRTESSRA_SIGN_PASSWORD_FILE=DIR/password.
#   test-windows-signing.sh [--url URL] DIR FILE...
#       checks files signed with DIR's certificate (the programs and the MSI a signed build hands
#       out): each verifies against DIR's CA with a SHA-256 digest, the product name and URL, and
#       fails against another CA; one byte changed in the code of the first program, or in the
#       MSI's stream data, fails the verification; scripts/sign-windows.sh signs copies with the
#       key on a PKCS#11 token (SoftHSM, its certificate once on the token and once as a file); and
#       sign-windows.sh fails, leaving the file as it was, on a wrong password or PIN or an
#       unreachable time-stamp server, and leaves it alone without a certificate; without a
#       time-stamp server it signs and prints a framed warning naming KYRTESSRA_SIGN_TIMESTAMP_URL on
#       standard error, and with one (a throwaway RFC 3161 server on the loopback) it prints none
#       and the signature carries the time stamp.
#
# Everything secret lives in DIR or a temporary folder, is random, and is passed in files or the
# environment, never on a command line.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sign_script=$root/scripts/sign-windows.sh
product_name="KYR Tessra"

make_ca() {
    local dir=$1
    (
        set -e
        umask 077
        cd "$dir"
        openssl req -x509 -newkey rsa:2048 -noenc -keyout ca.key -out ca.pem -days 2 \
            -subj "/CN=KYR Tessra throwaway test CA" -addext basicConstraints=critical,CA:TRUE \
            -addext keyUsage=critical,keyCertSign,cRLSign
        openssl req -new -newkey rsa:2048 -noenc -keyout signer.key -out signer.csr \
            -subj "/O=Example Software Ltd./CN=Example Software Ltd."
        printf '%s\n' basicConstraints=critical,CA:FALSE keyUsage=critical,digitalSignature \
            extendedKeyUsage=codeSigning subjectKeyIdentifier=hash authorityKeyIdentifier=keyid >signer.ext
        openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
            -extfile signer.ext -out signer.pem
        head -c 24 /dev/urandom | base64 >password
        openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name signer \
            -passout file:password -out signer.p12
        rm -f ca.key signer.csr ca.srl
    ) >"$dir/make-ca.log" 2>&1 || { cat "$dir/make-ca.log" >&2; return 1; }
}

if [ "${1:-}" = "--make-ca" ]; then
    [ -d "${2:-}" ] || { echo "usage: $0 --make-ca DIR (an existing folder)" >&2; exit 2; }
    make_ca "$2" || { echo "test-windows-signing: the throwaway CA could not be made" >&2; exit 1; }
    exit 0
fi

url=""
if [ "${1:-}" = "--url" ]; then
    url=$2
    shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [--url URL] DIR FILE..." >&2; exit 2; }
ca_dir=$(cd "$1" && pwd)
shift
files=("$@")

failed=0
note() { printf '%s\n' "$*"; }
pass() { note "PASS    $1"; }
fail() {
    failed=$((failed + 1))
    note "FAIL    $1"
}
die() {
    fail "$1"
    note "FAILED: code signing: $failed failed"
    exit 1
}

# Each signing below names its own settings.
unset "${!KYRTESSRA_SIGN_@}"
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/install-deps.sh)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

verify() {
    osslsigncode verify -CAfile "${2:-$ca_dir/ca.pem}" -in "$1" >"$work/verify.log" 2>&1 </dev/null
}

# What verify.log gives as the reason of a failure: the digest that no longer matches.
reason() {
    { grep -E '(digest|DigitalSignature) *:.*MISMATCH' "$work/verify.log" || grep failed "$work/verify.log"; } |
        head -n 1 | tr -s ' \t' ' '
}

# Flips the lowest bit of the byte at offset $2 of file $1.
flip_byte() {
    perl -e 'open(my $f, "+<:raw", $ARGV[0]) or die; seek($f, $ARGV[1], 0); read($f, my $b, 1) == 1 or die;
             seek($f, $ARGV[1], 0); print $f chr(ord($b) ^ 1); close($f) or die' "$1" "$2"
}

# --- The files as the build made them --------------------------------------------------------------

note "== The signed files verify against the throwaway CA"
openssl req -x509 -newkey rsa:2048 -noenc -keyout "$work/other.key" -out "$work/other.pem" -days 2 \
    -subj "/CN=Another CA" >/dev/null 2>&1 || die "the second throwaway CA could not be made"
exe=""
msi=""
for file in "${files[@]}"; do
    base=$(basename "$file")
    case "$file" in
    *.exe) [ -n "$exe" ] || exe=$file ;;
    *.msi) [ -n "$msi" ] || msi=$file ;;
    esac
    if ! verify "$file"; then
        fail "$base does not verify against the throwaway CA"
        sed 's/^/        /' "$work/verify.log" | tail -15
        continue
    fi
    problems=()
    grep -Eq '^Message digest algorithm *: *SHA256' "$work/verify.log" || problems+=("no SHA-256 digest")
    grep -Fxq "	Text description: $product_name" "$work/verify.log" || problems+=("no product name '$product_name'")
    if [ -n "$url" ] && ! grep -Fxq "	URL description: $url" "$work/verify.log"; then
        problems+=("no URL '$url'")
    fi
    if [ ${#problems[@]} -gt 0 ]; then
        fail "$base verifies, but its signature has $(printf '%s; ' "${problems[@]}")"
        grep -E 'digest algorithm|description' "$work/verify.log" | sed 's/^/        /'
    else
        pass "$base verifies against the throwaway CA: SHA-256, '$product_name'${url:+, $url}"
    fi
    if verify "$file" "$work/other.pem"; then
        fail "$base verifies against a CA that did not issue its certificate"
    else
        pass "$base does not verify against another CA"
    fi
done
[ -n "$exe" ] || fail "no signed program (.exe) among the files"
[ -n "$msi" ] || fail "no signed installer (.msi) among the files"

# --- One byte changed ------------------------------------------------------------------------------

note "== One byte changed fails the verification"
if [ -n "$exe" ]; then
    # The middle of the code section's bytes in the file: covered by the signature's digest.
    read -r size offset < <(x86_64-w64-mingw32-objdump -h "$exe" | awk '$2 == ".text" {print $3, $6; exit}')
    if [ -z "${offset:-}" ]; then
        fail "$(basename "$exe") has no .text section (objdump -h)"
    else
        position=$((0x$offset + 0x$size / 2))
        cp "$exe" "$work/tampered.exe"
        flip_byte "$work/tampered.exe" "$position"
        if [ "$(cmp -l "$exe" "$work/tampered.exe" | wc -l)" -ne 1 ]; then
            fail "changing byte $position of $(basename "$exe") did not change exactly one byte"
        elif verify "$work/tampered.exe"; then
            fail "$(basename "$exe") with byte $position (in .text) changed still verifies"
        else
            pass "$(basename "$exe") with byte $position (in .text) changed fails: $(reason)"
        fi
    fi
fi
if [ -n "$msi" ]; then
    # The embedded cabinet is the MSI's largest stream and starts a sector of the compound file with
    # its signature "MSCF"; half a sector further on is still its data.
    sector=$((1 << $(od -An -tu2 -j 30 -N 2 "$msi" | tr -d ' ')))
    cabinet=$(grep -obUa MSCF "$msi" | cut -d: -f1 | awk -v s="$sector" '$1 % s == 0 {print; exit}')
    if [ -z "$cabinet" ]; then
        fail "no cabinet stream found in $(basename "$msi")"
    else
        position=$((cabinet + sector / 2))
        cp "$msi" "$work/tampered.msi"
        flip_byte "$work/tampered.msi" "$position"
        if [ "$(cmp -l "$msi" "$work/tampered.msi" | wc -l)" -ne 1 ]; then
            fail "changing byte $position of $(basename "$msi") did not change exactly one byte"
        elif verify "$work/tampered.msi"; then
            fail "$(basename "$msi") with byte $position (in the cabinet stream) changed still verifies"
        else
            pass "$(basename "$msi") with byte $position (in the cabinet stream) changed fails: $(reason)"
        fi
    fi
fi

# --- A hardware token: SoftHSM ----------------------------------------------------------------------

# sign_copy NAME FILE: FILE's signature removed, then signed by sign-windows.sh with the settings in
# the environment; the result in $work/NAME.
sign_copy() {
    osslsigncode remove-signature -in "$2" -out "$work/$1" >/dev/null 2>&1 </dev/null || return 2
    (cd "$work" && bash "$sign_script" -n "$product_name" -i "${url:-https://example.com/}" "$1") \
        >"$work/sign.log" 2>&1
}

note "== Signing with the key on a PKCS#11 token (SoftHSM)"
module=$(ls /usr/lib/*/softhsm/libsofthsm2.so /usr/lib/softhsm/libsofthsm2.so 2>/dev/null | head -n 1)
if [ -z "$module" ] || ! command -v pkcs11-tool >/dev/null; then
    fail "no SoftHSM module or no pkcs11-tool (softhsm2 and opensc, scripts/install-deps.sh)"
else
    mkdir -p "$work/tokens"
    printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$work/tokens" \
        >"$work/softhsm2.conf"
    export SOFTHSM2_CONF=$work/softhsm2.conf
    (umask 077 && head -c 12 /dev/urandom | base64 >"$work/pin")
    token_setup() {
        local pin so_pin
        pin=$(cat "$work/pin")
        so_pin=$(head -c 12 /dev/urandom | base64)
        export KYRTESSRA_TEST_PIN=$pin KYRTESSRA_TEST_SO_PIN=$so_pin
        local p11=(pkcs11-tool --module "$module")
        "${p11[@]}" --init-token --slot-index 0 --label kyrtessra-test --so-pin env:KYRTESSRA_TEST_SO_PIN &&
            "${p11[@]}" --token-label kyrtessra-test --login --so-pin env:KYRTESSRA_TEST_SO_PIN \
                --init-pin --pin env:KYRTESSRA_TEST_PIN &&
            openssl pkey -in "$ca_dir/signer.key" -outform DER -out "$work/signer.key.der" &&
            openssl x509 -in "$ca_dir/signer.pem" -outform DER -out "$work/signer.der" &&
            "${p11[@]}" --token-label kyrtessra-test --pin env:KYRTESSRA_TEST_PIN --write-object "$work/signer.key.der" \
                --type privkey --id 01 --label signer &&
            "${p11[@]}" --token-label kyrtessra-test --pin env:KYRTESSRA_TEST_PIN --write-object "$work/signer.der" \
                --type cert --id 01 --label signer
        local status=$?
        rm -f "$work/signer.key.der"
        unset KYRTESSRA_TEST_PIN KYRTESSRA_TEST_SO_PIN
        return $status
    }
    if ! token_setup >"$work/token.log" 2>&1; then
        fail "the SoftHSM token could not be set up"
        sed 's/^/        /' "$work/token.log"
    else
        key_uri="pkcs11:token=kyrtessra-test;object=signer;type=private"
        for variant in "uri:$exe" "file:$msi"; do
            kind=${variant%%:*}
            file=${variant#*:}
            [ -n "$file" ] || continue
            cert=$ca_dir/signer.pem
            [ "$kind" = uri ] && cert="pkcs11:token=kyrtessra-test;object=signer;type=cert"
            name=token-$(basename "$file")
            KYRTESSRA_SIGN_PKCS11_MODULE=$module KYRTESSRA_SIGN_PKCS11_CERT=$cert \
                KYRTESSRA_SIGN_PKCS11_KEY=$key_uri KYRTESSRA_SIGN_PASSWORD_FILE=$work/pin \
                sign_copy "$name" "$file"
            status=$?
            if [ $status -ne 0 ]; then
                fail "sign-windows.sh with the token (certificate as a $kind) ended with $status on $(basename "$file")"
                sed 's/^/        /' "$work/sign.log" | tail -15
            elif ! verify "$work/$name"; then
                fail "$(basename "$file") signed with the token (certificate as a $kind) does not verify"
                sed 's/^/        /' "$work/verify.log" | tail -15
            else
                pass "$(basename "$file") signed by sign-windows.sh with the key on the token (certificate as a $kind) verifies"
            fi
        done
        # A wrong PIN fails, and leaves the file as it was.
        if [ -n "$exe" ]; then
            (umask 077 && head -c 12 /dev/urandom | base64 >"$work/wrong-pin")
            cp "$exe" "$work/wrong-pin.exe"
            KYRTESSRA_SIGN_PKCS11_MODULE=$module KYRTESSRA_SIGN_PKCS11_CERT=$ca_dir/signer.pem \
                KYRTESSRA_SIGN_PKCS11_KEY=$key_uri KYRTESSRA_SIGN_PASSWORD_FILE=$work/wrong-pin \
                bash "$sign_script" -n "$product_name" "$work/wrong-pin.exe" >"$work/sign.log" 2>&1
            status=$?
            if [ $status -eq 0 ]; then
                fail "sign-windows.sh with a wrong PIN succeeded"
            elif ! cmp -s "$exe" "$work/wrong-pin.exe"; then
                fail "sign-windows.sh with a wrong PIN failed ($status) but changed the file"
            else
                pass "sign-windows.sh with a wrong PIN fails ($status) and leaves the file as it was"
            fi
        fi
    fi
fi

# --- The time stamp ---------------------------------------------------------------------------------

# A throwaway RFC 3161 time-stamp server on the loopback: openssl ts answers each request that an
# HTTP POST brings, with its own self-signed certificate. Its port in $work/tsa/port once it listens.
tsa_start() {
    local dir=$work/tsa
    mkdir -p "$dir"
    openssl req -x509 -newkey rsa:2048 -noenc -keyout "$dir/tsa.key" -out "$dir/tsa.pem" -days 2 \
        -subj "/CN=KYR Tessra throwaway time-stamp server" -addext extendedKeyUsage=critical,timeStamping \
        -addext keyUsage=critical,digitalSignature >"$dir/req.log" 2>&1 || return 1
    echo 01 >"$dir/serial"
    printf '%s\n' "[ tsa ]" "default_tsa = throwaway" "[ throwaway ]" "serial = $dir/serial" \
        "signer_cert = $dir/tsa.pem" "signer_key = $dir/tsa.key" "signer_digest = sha256" \
        "default_policy = 1.2.3.4.1" "digests = sha256, sha384, sha512" "ess_cert_id_alg = sha256" >"$dir/tsa.cnf"
    perl -MIO::Socket::INET -e '
        my ($dir) = @ARGV;
        my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
            or die "listen: $!";
        open(my $p, ">", "$dir/port.new") or die; print $p $server->sockport, "\n"; close $p;
        rename("$dir/port.new", "$dir/port") or die;
        while (my $c = $server->accept) {
            binmode $c;
            my ($length, $line) = (0);
            while (defined($line = <$c>) && $line ne "\r\n") { $length = $1 if $line =~ /^Content-Length:\s*(\d+)/i }
            my $body = "";
            if (read($c, $body, $length) == $length and open(my $q, ">:raw", "$dir/query.tsq")) {
                print $q $body; close $q;
                if (system("openssl ts -reply -config $dir/tsa.cnf -queryfile $dir/query.tsq -out $dir/reply.tsr" .
                           " >>$dir/openssl.log 2>&1") == 0 and open(my $r, "<:raw", "$dir/reply.tsr")) {
                    local $/; my $reply = <$r>; close $r;
                    print $c "HTTP/1.0 200 OK\r\nContent-Type: application/timestamp-reply\r\n" .
                             "Content-Length: " . length($reply) . "\r\n\r\n" . $reply;
                    close $c; next;
                }
            }
            print $c "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
            close $c;
        }' "$dir" >"$dir/server.log" 2>&1 </dev/null &
    tsa_pid=$!
    local _
    for _ in $(seq 1 300); do
        [ -s "$dir/port" ] && return 0
        kill -0 "$tsa_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
tsa_pid=""
trap '[ -n "$tsa_pid" ] && kill "$tsa_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Whether file $1 has the warning: a line naming KYRTESSRA_SIGN_TIMESTAMP_URL between two lines of
# asterisks.
framed_warning() {
    awk 'function frame(text) { return text ~ /^\*+$/ && length(text) >= 40 }
        { line[NR] = $0 }
        END { for (i = 2; i < NR; i++)
                  if (line[i] ~ /WARNING.*KYRTESSRA_SIGN_TIMESTAMP_URL/ && frame(line[i - 1]) && frame(line[i + 1]))
                      found = 1
              exit !found }' "$1"
}

note "== A time stamp, or a framed warning without one"
if [ -n "$exe" ]; then
    if ! tsa_start; then
        fail "the throwaway time-stamp server did not start"
        cat "$work/tsa/"*.log 2>/dev/null | sed 's/^/        /'
    else
        tsa_url=http://127.0.0.1:$(cat "$work/tsa/port")/
        for case in "without a time-stamp server|" "with the time-stamp server $tsa_url|$tsa_url"; do
            IFS='|' read -r what timestamp <<<"$case"
            osslsigncode remove-signature -in "$exe" -out "$work/stamp.exe" >/dev/null 2>&1 </dev/null
            export KYRTESSRA_SIGN_PKCS12=$ca_dir/signer.p12 KYRTESSRA_SIGN_PASSWORD_FILE=$ca_dir/password \
                KYRTESSRA_SIGN_TIMESTAMP_URL=$timestamp
            bash "$sign_script" -n "$product_name" "$work/stamp.exe" >"$work/stamp.out" 2>"$work/stamp.err"
            status=$?
            bash "$sign_script" --check >"$work/check.out" 2>"$work/check.err"
            check_status=$?
            unset "${!KYRTESSRA_SIGN_@}"
            if [ $status -ne 0 ] || [ $check_status -ne 0 ]; then
                fail "sign-windows.sh $what ended with $status (--check with $check_status)"
                sed 's/^/        /' "$work/stamp.err" "$work/check.err"
                continue
            fi
            # The time stamp is checked against the server's own certificate.
            osslsigncode verify -CAfile "$ca_dir/ca.pem" -TSA-CAfile "$work/tsa/tsa.pem" -in "$work/stamp.exe" \
                >"$work/verify.log" 2>&1 </dev/null
            verified=$?
            stamped=0
            grep -q '^Timestamp Server Signature verification: ok' "$work/verify.log" && stamped=1
            if [ -z "$timestamp" ]; then
                if ! framed_warning "$work/stamp.err" || ! framed_warning "$work/check.err"; then
                    fail "sign-windows.sh $what (and --check) printed no framed warning naming KYRTESSRA_SIGN_TIMESTAMP_URL on standard error"
                    sed 's/^/        /' "$work/stamp.err" "$work/check.err"
                elif grep -q KYRTESSRA_SIGN_TIMESTAMP_URL "$work/stamp.out" "$work/check.out"; then
                    fail "sign-windows.sh $what printed its warning on standard output"
                elif [ $verified -ne 0 ] || [ $stamped -eq 1 ]; then
                    fail "sign-windows.sh $what warned, but its signature does not verify or has a time stamp"
                    tail -15 "$work/verify.log" | sed 's/^/        /'
                else
                    pass "sign-windows.sh $what signs and warns, framed, on standard error: $(grep WARNING "$work/stamp.err")"
                fi
            else
                if grep -q KYRTESSRA_SIGN_TIMESTAMP_URL "$work/stamp.out" "$work/stamp.err" "$work/check.out" "$work/check.err"; then
                    fail "sign-windows.sh $what (or --check) warned about a missing time stamp"
                    sed 's/^/        /' "$work/stamp.err" "$work/check.err"
                elif [ $verified -ne 0 ] || [ $stamped -eq 0 ]; then
                    fail "sign-windows.sh $what signed, but the signature's time stamp does not verify"
                    tail -15 "$work/verify.log" | sed 's/^/        /'
                else
                    pass "sign-windows.sh $what signs with a time stamp that verifies, and warns of nothing"
                fi
            fi
        done
    fi
fi

# --- sign-windows.sh's other failures and no certificate --------------------------------------------

note "== sign-windows.sh: failures fail, and no certificate leaves the files alone"
if [ -n "$exe" ]; then
    (umask 077 && head -c 24 /dev/urandom | base64 >"$work/wrong-password")
    # Port 9 (discard) on the loopback: nothing answers a time-stamp request there.
    for case in "a wrong password|$work/wrong-password|" \
        "an unreachable time-stamp server|$ca_dir/password|http://127.0.0.1:9/"; do
        IFS='|' read -r what password timestamp <<<"$case"
        cp "$exe" "$work/failing.exe"
        KYRTESSRA_SIGN_PKCS12=$ca_dir/signer.p12 KYRTESSRA_SIGN_PASSWORD_FILE=$password \
            KYRTESSRA_SIGN_TIMESTAMP_URL=$timestamp \
            bash "$sign_script" -n "$product_name" "$work/failing.exe" >"$work/sign.log" 2>&1
        status=$?
        if [ $status -eq 0 ]; then
            fail "sign-windows.sh with $what succeeded"
        elif ! cmp -s "$exe" "$work/failing.exe" || [ -e "$work/failing.exe.signed" ]; then
            fail "sign-windows.sh with $what failed ($status) but changed the file or left a part"
        else
            pass "sign-windows.sh with $what fails ($status) and leaves the file as it was"
        fi
    done

    cp "$exe" "$work/unsigned.exe"
    (
        unset "${!KYRTESSRA_SIGN_@}"
        bash "$sign_script" -n "$product_name" "$work/unsigned.exe" >"$work/none.out" 2>&1 &&
            bash "$sign_script" --check >"$work/check.out" 2>&1
    )
    status=$?
    if [ $status -ne 0 ]; then
        fail "sign-windows.sh without a certificate ended with $status"
        cat "$work/none.out" "$work/check.out" 2>/dev/null | sed 's/^/        /'
    elif ! cmp -s "$exe" "$work/unsigned.exe" || [ -s "$work/none.out" ]; then
        fail "sign-windows.sh without a certificate changed the file or printed something"
    elif [ "$(wc -l <"$work/check.out")" -ne 1 ] || ! grep -q 'unsigned' "$work/check.out"; then
        fail "sign-windows.sh --check without a certificate did not say in one line that the output is unsigned"
        sed 's/^/        /' "$work/check.out"
    else
        pass "without a certificate: files left alone, one line: $(cat "$work/check.out")"
    fi
fi

note ""
if [ "$failed" -ne 0 ]; then
    note "FAILED: code signing: $failed failed"
    exit 1
fi
note "Code signing: all passed"
