#!/usr/bin/env bash
# The letter's table through a real mail program: Debian's Thunderbird, in its default configuration
# (HTML compose), as the desktop's mailto handler. On a virtual display, in a throwaway home, with a
# profile whose one account sends to an SMTP sink on loopback (scripts/smtp-sink.py), the dialog's
# E-mail is pressed, the compose window is sent with the keyboard (Ctrl+Return, and Return for the
# question that asks whether to send), and the mail the sink receives is read as a desk would read
# it: plain text, flowed lines joined, in a fixed-pitch font. Its table's rows must be the letter's,
# column for column. Installs Thunderbird first (scripts/install-deps.sh thunderbird); skips, saying
# so, only when it cannot be installed.
#
#   scripts/test-thunderbird.sh [BUILD-DIR]    the folder with the built programs (default build-test)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=$(realpath -m "${1:-$root/build-test}")
dialog_program=$build/source/dialog/kyrtessra
report_program=$build/source/report/kyrtessra-report

fail() {
    echo "test-thunderbird: $*" >&2
    exit 1
}

if [ ! -x "$dialog_program" ] || [ ! -x "$report_program" ]; then fail "build the programs in $build first"; fi

if ! bash "$root/scripts/install-deps.sh" thunderbird; then
    echo "********************************************************************************"
    echo "SKIPPED: Thunderbird could not be installed (scripts/install-deps.sh thunderbird failed);"
    echo "the letter's table was not tried through it."
    echo "********************************************************************************"
    exit 0
fi
echo "$(thunderbird --version 2>/dev/null | head -n 1), xdg-open from xdg-utils $(dpkg-query -W -f='${Version}' xdg-utils)"

work="$(mktemp -d)"
chmod 700 "$work"
profile=$work/profile
server=""
sink=""
group=""
# The dialog's process group holds xdg-open and the Thunderbird it started; a Thunderbird that left
# it is found by its profile, which no other program names.
ours_running() {
    { [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; } || pgrep -f -- "-profile $profile" >/dev/null
}
signal_ours() {
    local pid
    if [ -n "$group" ]; then kill "-$1" -- "-$group" 2>/dev/null || true; fi
    for pid in $(pgrep -f -- "-profile $profile" 2>/dev/null || true); do kill "-$1" "$pid" 2>/dev/null || true; done
}
cleanup() {
    signal_ours TERM
    [ -z "$sink" ] || kill "$sink" 2>/dev/null || true
    for _ in $(seq 1 100); do
        ours_running || break
        sleep 0.2
    done
    signal_ours KILL
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Polls COMMAND... every 0.2 s for up to SECONDS; fails when it never succeeds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# --- The display, the sink, the home ------------------------------------------------------------
Xvfb -displayfd 3 -noreset -nolisten tcp -dpi 96 -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
wait_for 30 test -s "$work/display" || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$work/display")"

mkdir -p "$work/mail"
python3 "$root/scripts/smtp-sink.py" --lifetime 900 "$work/port" "$work/mail" 2>"$work/sink.log" &
sink=$!
wait_for 30 test -s "$work/port" || { cat "$work/sink.log" >&2; fail "the SMTP sink did not start"; }
port=$(cat "$work/port")

home=$work/home
mkdir -p "$home/.config" "$home/.local/share/applications" "$home/.cache" "$work/runtime" "$profile"
chmod 700 "$work/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$work/runtime
# No desktop environment: xdg-open asks the desktop's own opener otherwise, which would not look in
# this home's mimeapps.list.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
    MATE_DESKTOP_SESSION_ID XDG_SESSION_TYPE WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS BROWSER

# The profile: one POP account that never fetches, its identity sending through the sink, and the
# local folders; every first-run question, notice and tab off, and nothing reaching out but the
# mail (the proxy on loopback's discard port takes every web request). Compose stays as Thunderbird
# ships it: HTML, send format automatic.
cat >"$profile/user.js" <<EOF
user_pref("mail.accountmanager.accounts", "account1,account2");
user_pref("mail.accountmanager.defaultaccount", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server2");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.hostname", "127.0.0.1");
user_pref("mail.server.server1.port", 9);
user_pref("mail.server.server1.userName", "tester");
user_pref("mail.server.server1.name", "tester@example.com");
user_pref("mail.server.server1.login_at_startup", false);
user_pref("mail.server.server1.check_new_mail", false);
user_pref("mail.server.server1.deferred_to_account", "account2");
user_pref("mail.server.server2.type", "none");
user_pref("mail.server.server2.hostname", "Local Folders");
user_pref("mail.server.server2.name", "Local Folders");
user_pref("mail.server.server2.userName", "nobody");
user_pref("mail.identity.id1.fullName", "Licence Tester");
user_pref("mail.identity.id1.useremail", "tester@example.com");
user_pref("mail.identity.id1.smtpServer", "smtp1");
user_pref("mail.identity.id1.valid", true);
user_pref("mail.identity.id1.fcc", false);
user_pref("mail.smtpservers", "smtp1");
user_pref("mail.smtp.defaultserver", "smtp1");
user_pref("mail.smtpserver.smtp1.hostname", "127.0.0.1");
user_pref("mail.smtpserver.smtp1.port", $port);
user_pref("mail.smtpserver.smtp1.authMethod", 1);
user_pref("mail.smtpserver.smtp1.try_ssl", 0);
user_pref("mail.smtpserver.smtp1.username", "");
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mail.rights.override", true);
user_pref("mail.provider.enabled", false);
user_pref("mail.provider.suppress_dialog_on_startup", true);
user_pref("mail.inappnotifications.enabled", false);
user_pref("mailnews.start_page.enabled", false);
user_pref("mail.spotlight.firstRunDone", true);
user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.no_proxies_on", "");
user_pref("network.trr.mode", 5);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("messaging-system.rsexperimentloader.enabled", false);
user_pref("mail.biff.play_sound", false);
user_pref("mail.biff.show_alert", false);
EOF

# Thunderbird as this home's mailto handler, through its own desktop entry with this profile.
entry=kyrtessra-test-thunderbird.desktop
cat >"$XDG_DATA_HOME/applications/$entry" <<EOF
[Desktop Entry]
Type=Application
Name=Thunderbird with the test profile
Exec=thunderbird -no-remote -profile $profile %u
MimeType=x-scheme-handler/mailto;
NoDisplay=true
EOF
xdg-mime default "$entry" x-scheme-handler/mailto
[ "$(xdg-mime query default x-scheme-handler/mailto)" = "$entry" ] || fail "xdg-mime did not make $entry the mailto handler"

# --- The letter, E-mail, and Thunderbird's compose window ---------------------------------------
# Products whose lines are longer than the 72 columns at which Thunderbird wraps what it sends: one
# of words between single blanks, where it may break a line, one with runs of blanks between them.
# The products file is the first under $XDG_DATA_DIRS; Thunderbird and xdg-mime still find the
# system's data after it.
mkdir -p "$work/data/Varnel Shared"
cat >"$work/data/Varnel Shared/VarnelProducts.xml" <<'EOF_PRODUCTS'
<?xml version="1.0" encoding="UTF-8"?>
<VarnelProducts>
  <Product displayName="Varnel Studio Enterprise Edition with the Extended Analysis, Reporting and Network Modules" version="12.4"/>
  <Product displayName="Columns  of  the  Varnel  Plotter  for  Wide  Tables  and  Long  Product  Names" version="3.0"/>
  <Product displayName="Varnel Viewer" version="4.1"/>
</VarnelProducts>
EOF_PRODUCTS
export XDG_DATA_DIRS="$work/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
(cd "$work" && "$report_program") >"$work/letter.txt" || fail "kyrtessra-report ended with $?"
grep -q '^Columns  of  the' "$work/letter.txt" || fail "the letter lacks the products of $work/data"

# The first visible window whose name matches; nothing when there is none.
visible_window() {
    { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -n 1
}

# The dialog leads a process group of its own, which its xdg-open and the mail program join.
(cd "$work" && exec setsid env QT_QPA_PLATFORM=xcb "$dialog_program") >"$work/dialog.log" 2>&1 &
group=$!
dialog_window=""
wait_for 60 eval 'dialog_window=$(visible_window "^KYRTessra$"); [ -n "$dialog_window" ]' \
    || { cat "$work/dialog.log" >&2; fail "the dialog showed no window"; }
xdotool windowfocus --sync "$dialog_window" key alt+e
started=$SECONDS
# A letter whose mailto: URL may be cut by some mail programs (the products above make it one on
# most machines) brings the dialog's question first, in a box of its own named "KYR Tessra": Save
# has the focus, Tab moves it to "E-mail Anyway", Space presses that.
compose=""
question_answered=0
compose_or_question() {
    compose=$(visible_window "^Write: ")
    [ -n "$compose" ] && return 0
    local question
    question=$(visible_window "^KYR Tessra$")
    if [ -n "$question" ] && [ $question_answered -eq 0 ]; then
        xdotool windowfocus --sync "$question" key Tab space 2>/dev/null && question_answered=1
    fi
    return 1
}
wait_for 180 compose_or_question || {
    import -window root "$work/screen.png" 2>/dev/null && cp "$work/screen.png" "$build/thunderbird-failed.png"
    tail -n 30 "$work/dialog.log" >&2
    fail "no compose window within 180 s of E-mail (screen: $build/thunderbird-failed.png)"
}
echo "Thunderbird's compose window '$(xdotool getwindowname "$compose")' appeared $((SECONDS - started)) s after E-mail$(
    [ $question_answered -eq 1 ] && echo ", the dialog's question about a long link answered with E-mail Anyway")."

# The compose window is ready once its title carries the subject. Ctrl+Return sends; Thunderbird
# asks first in a window of its own (mail.warn_on_send_accel_key, on by default), and Return
# answers it with its default button, Send. A Ctrl+Return that came before the editor took keys
# is given again; the sink keeps whatever arrives, and the first mail counts.
wait_for 60 eval '[[ $(xdotool getwindowname "$compose" 2>/dev/null) == "Write: Locking code for "* ]]' \
    || fail "the compose window's title never named the subject: '$(xdotool getwindowname "$compose" 2>/dev/null)'"
mail=$work/mail/001.eml
sent_at=$SECONDS
asked=0
xdotool windowfocus --sync "$compose" key ctrl+Return
until [ -s "$mail" ]; do
    question=$(visible_window "^Send Message$")
    if [ -n "$question" ]; then
        xdotool windowfocus --sync "$question" key Return 2>/dev/null || true
        asked=1
        wait_for 10 eval '[ -z "$(visible_window "^Send Message$")" ]' || true
    elif [ $asked -eq 0 ] && [ $((SECONDS - sent_at)) -ge 20 ] && [ -n "$(visible_window "^Write: ")" ]; then
        xdotool windowfocus --sync "$compose" key ctrl+Return 2>/dev/null || true
        sent_at=$SECONDS
    fi
    if [ $((SECONDS - started)) -ge 300 ]; then
        import -window root "$build/thunderbird-failed.png" 2>/dev/null || true
        fail "no mail reached the sink (screen: $build/thunderbird-failed.png)"
    fi
    sleep 0.2
done
echo "The sink received the mail $((SECONDS - started)) s after E-mail$([ $asked -eq 1 ] && echo ", Send confirmed in Thunderbird's question")."

# --- What the desk reads -------------------------------------------------------------------------
cp "$mail" "$build/thunderbird-received.eml"
echo "The mail as received: $build/thunderbird-received.eml"
python3 "$root/scripts/check-mail-table.py" "$mail" "$work/letter.txt" || fail "the received letter's table does not line up"
# The desk's own reading of the mail: every code in it is this machine's today.
status=0
(cd "$work" && "$report_program" --compare "$mail") >"$work/compare.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/compare.txt" >&2; fail "kyrtessra-report --compare on the received mail ended with $status"; }
echo "kyrtessra-report --compare on the received mail: $(grep -c ': same$' "$work/compare.txt") codes the same, exit 0."

# The dialog ends on Esc: its letter is untouched.
wait_for 30 eval 'xdotool windowfocus --sync "$dialog_window" key Escape 2>/dev/null; ! kill -0 "$group" 2>/dev/null' \
    || fail "the dialog did not close on Esc"
status=0
wait "$group" || status=$?
[ "$status" -eq 0 ] || fail "the dialog ended with $status"
echo "Thunderbird stage passed."
