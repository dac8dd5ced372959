#!/bin/sh
# Runs a command with a throwaway Secret Service keyring on a private D-Bus session and private
# XDG folders, so that tests of the credential storage never touch a real keyring or settings.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/data" "$work/cache" "$work/config" "$work/run"
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
status=0
dbus-run-session -- sh -c \
  'echo throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' \
  keyring "$@" || status=$?
exit "$status"
