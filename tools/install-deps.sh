#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when everything
# is present it only runs dpkg-query and exits.
set -euo pipefail

packages=(
    # toolchain (lld: the faster linker) and test tools; clang builds the sanitized tests (it compiles them in
    # about half the time GCC takes) with its sanitizer runtimes
    build-essential cmake ninja-build pkg-config lld clang libclang-rt-dev
    # the format and layering checks, and the bug-finding checks of .clang-tidy
    clang-format clang-tidy python3
    libgtest-dev libgmock-dev libbenchmark-dev
    # GL: EGL + GLES2 from Mesa (llvmpipe works headless), SDL2 for the window
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
    # a virtual X server and its input-faking extension for the windowed end-to-end tests
    xvfb libxtst-dev
    # images and compression
    libpng-dev libjpeg-dev libtiff-dev libwebp-dev zlib1g-dev libminizip-dev
    # data formats and hashing
    libtinyxml2-dev libxxhash-dev uthash-dev
    # text
    libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-dejavu-core
    # the content generator: vector drawing, font subsetting, the game's faces
    libcairo2-dev libharfbuzz-dev fonts-noto-cjk libssl-dev
    # the local store: display prices (ICU) and signed receipts (OpenSSL, above)
    libicu-dev
    # audio and network
    libopenal-dev libasound2-dev libsndfile1-dev libcurl4-openssl-dev
    # the HTTP tests' local server (TLS through GnuTLS) and their certificates
    libmicrohttpd-dev openssl
    # the web page screen's HTML parser, and the desktop's opener of the links on it (xdg-open)
    libgumbo-dev xdg-utils
    # navigation and physics
    librecast-dev libbullet-dev
    # a decimal-comma locale for the number-formatting tests
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: run as root (or install the packages above)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# de_DE uses a decimal comma: the tests prove saved numbers ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    if [ "$(id -u)" -eq 0 ]; then
        sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
        locale-gen >/dev/null 2>&1 || true
    fi
fi
