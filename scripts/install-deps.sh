#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when
# they are missing: as root, or through sudo. Extra groups: "fuzz" adds clang's
# fuzzing runtime and the llvm-symbolizer that its reports name source lines
# with (on PATH), "lint" clang-tidy and "format" clang-format (version 14, as
# the scripts call them), both with git, which lists the sources. Where nothing
# can be installed (no root, no sudo, no apt-get), it names the missing
# packages and fails.
set -euo pipefail

# The tests' own tools are among them: strace (holds a start at a chosen
# system call) and netcat-openbsd (nc, the README's one-line controller).
packages=(build-essential cmake make pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          fonts-dejavu-core fonts-dejavu-extra
          strace netcat-openbsd bindfs)
for group in "$@"; do
    case "$group" in
        fuzz) packages+=(clang libclang-rt-14-dev llvm) ;;  # llvm: llvm-symbolizer
        lint) packages+=(clang-tidy-14 git) ;;
        format) packages+=(clang-format-14 git) ;;
        *) echo "unknown package group: $group" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Says what is missing and who can install it, then fails.
cannot_install() {
    {
        echo "Missing Debian packages: ${missing[*]}"
        echo "$1"
        echo "Ask an administrator to install them (as root: apt-get install ${missing[*]})."
    } >&2
    exit 1
}
command -v apt-get >/dev/null ||
    cannot_install "This system has no apt-get: they are the packages of Debian 12."
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
        cannot_install "Installing them needs root, and you are not root and have no sudo."
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    cannot_install "Installing them failed (see above)."
