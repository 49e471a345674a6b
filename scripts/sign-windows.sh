#!/usr/bin/env bash
# Signs Windows programs and installers in place with the vendor's code-signing certificate
# (Authenticode, SHA-256, osslsigncode), or leaves them as they are when no certificate is given.
# The build rule that stages the programs for the MSI runs it on both programs and then on the MSI.
#
#   sign-windows.sh [-n NAME] [-i URL] FILE...   sign each FILE; NAME and URL go into the signature
#   sign-windows.sh --check                      check the settings; print one line when they name
#                                                no certificate
#
# Environment (an empty value counts as unset):
#   KYRTESSRA_SIGN_PKCS12           a PKCS#12 file with the key and its certificate chain
#   KYRTESSRA_SIGN_PKCS11_MODULE    or a hardware token: its PKCS#11 module,
#   KYRTESSRA_SIGN_PKCS11_CERT      the certificate, a file or a token URI (pkcs11:...),
#   KYRTESSRA_SIGN_PKCS11_KEY       and the key's token URI (the engine from libengine-pkcs11-openssl)
#   KYRTESSRA_SIGN_PASSWORD_FILE    a file holding the PKCS#12 password or the token's PIN; read by
#                                   osslsigncode itself, so the secret is never on a command line
#   KYRTESSRA_SIGN_TIMESTAMP_URL    an RFC 3161 time-stamp server (optional; needs the network)
#
# With a certificate, any failure ends with status 1 and leaves FILE as it was. A certificate without
# a time-stamp server signs, and says so in a framed warning on standard error (--check too).
set -euo pipefail

name=""
url=""
check=0

die() {
    echo "sign-windows: $*" >&2
    exit 1
}

# An untimestamped signature stops verifying when the certificate expires, which nobody notices
# until the programs are out: framed, so that it stands out of a build log.
warn_no_timestamp() {
    local frame="********************************************************************************"
    printf '%s\n' "$frame" \
        "sign-windows: WARNING: no time stamp, so these signatures stop verifying when the certificate expires; set KYRTESSRA_SIGN_TIMESTAMP_URL to an RFC 3161 time-stamp server" \
        "$frame" >&2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --check) check=1 ;;
    -n) name=${2?}; shift ;;
    -i) url=${2?}; shift ;;
    --) shift; break ;;
    -*) die "unknown option '$1'" ;;
    *) break ;;
    esac
    shift
done

pkcs12=${KYRTESSRA_SIGN_PKCS12:-}
module=${KYRTESSRA_SIGN_PKCS11_MODULE:-}
cert=${KYRTESSRA_SIGN_PKCS11_CERT:-}
key=${KYRTESSRA_SIGN_PKCS11_KEY:-}
password_file=${KYRTESSRA_SIGN_PASSWORD_FILE:-}
timestamp_url=${KYRTESSRA_SIGN_TIMESTAMP_URL:-}

# The signer: a file, a token, or none.
signer=(sign -h sha256)
if [ -n "$pkcs12" ] && [ -n "$module$cert$key" ]; then
    die "KYRTESSRA_SIGN_PKCS12 and KYRTESSRA_SIGN_PKCS11_* are both set; give one certificate"
elif [ -n "$pkcs12" ]; then
    [ -f "$pkcs12" ] || die "KYRTESSRA_SIGN_PKCS12: no file '$pkcs12'"
    signer+=(-pkcs12 "$pkcs12")
elif [ -n "$module$cert$key" ]; then
    [ -n "$module" ] && [ -n "$cert" ] && [ -n "$key" ] ||
        die "a token needs KYRTESSRA_SIGN_PKCS11_MODULE, KYRTESSRA_SIGN_PKCS11_CERT and KYRTESSRA_SIGN_PKCS11_KEY"
    [ -f "$module" ] || die "KYRTESSRA_SIGN_PKCS11_MODULE: no file '$module'"
    signer+=(-pkcs11module "$module")
    case "$cert" in
    pkcs11:*) signer+=(-pkcs11cert "$cert") ;;
    *)
        [ -f "$cert" ] || die "KYRTESSRA_SIGN_PKCS11_CERT: no file '$cert'"
        signer+=(-certs "$cert")
        ;;
    esac
    signer+=(-key "$key")
else
    if [ $check -eq 1 ]; then
        echo "No code-signing certificate (KYRTESSRA_SIGN_PKCS12 or KYRTESSRA_SIGN_PKCS11_*): the programs and the installer are unsigned."
    fi
    exit 0
fi
[ -n "$password_file" ] || die "KYRTESSRA_SIGN_PASSWORD_FILE is not set (the password or the token's PIN)"
[ -f "$password_file" ] && [ -r "$password_file" ] || die "KYRTESSRA_SIGN_PASSWORD_FILE: cannot read '$password_file'"
signer+=(-readpass "$password_file")
[ -n "$timestamp_url" ] && signer+=(-ts "$timestamp_url")
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/install-deps.sh)"
[ -n "$timestamp_url" ] || warn_no_timestamp
[ $check -eq 1 ] && exit 0

[ -n "$name" ] && signer+=(-n "$name")
[ -n "$url" ] && signer+=(-i "$url")
[ $# -gt 0 ] || die "no file to sign"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for file in "$@"; do
    [ -f "$file" ] || die "no file '$file'"
    # osslsigncode writes a new file; the signed one replaces the original only when it succeeded.
    rm -f "$file.signed"
    if ! osslsigncode "${signer[@]}" -in "$file" -out "$file.signed" </dev/null >"$log" 2>&1; then
        sed 's/^/    /' "$log" >&2
        rm -f "$file.signed"
        die "signing $file failed"
    fi
    mv -f "$file.signed" "$file"
done
