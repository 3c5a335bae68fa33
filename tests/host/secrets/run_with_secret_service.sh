#!/bin/sh
# Runs a program inside a private D-Bus session whose Secret Service is a gnome-keyring
# daemon with a fresh login keyring unlocked by a test password, in a throw-away home.
# A missing tool is an error, never a skipped test.
set -eu
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "keychain test: '$tool' is missing; scripts/install-deps installs it" >&2
    exit 1
  fi
done
home=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
# The daemon serves this private bus only and ends with it.
exec dbus-run-session -- sh -c '
  printf %s vantrel-test-password |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null || {
    echo "keychain test: gnome-keyring-daemon did not start" >&2
    exit 1
  }
  exec "$@"
' sh "$@"
