#!/usr/bin/env bash
# Installs every Debian package the build, the dictionary and the tests need.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # engine
  libsqlite3-dev sqlite3 nlohmann-json3-dev
  # command-line front end
  libcli11-dev
  # Fcitx5 addon and its in-process test frontend
  gettext fcitx5-modules-dev
  # companion programs (Qt 6 Widgets); the symbol table types with xdotool;
  # their translations (lupdate, lrelease and CMake's Qt6LinguistTools), Qt's
  # own Chinese for standard buttons and dialogs, a font for Chinese screenshots
  qt6-base-dev xdotool qt6-l10n-tools qt6-tools-dev qt6-translations-l10n fonts-wqy-microhei
  # the Debian package: cpack's dependency lookup (dpkg-shlibdeps) and its checks
  dpkg-dev file lintian
  # main dictionary sources and builder
  python3 python3-jieba wamerican-small libime-data libime-data-language-model libime-bin rime-data-pinyin-simp rime-data-wubi
  # emoji and symbols after words: CLDR's Chinese annotations
  unicode-cldr-core
  # the language model's check against libime's own reader
  libimecore-dev
  # conversion tables and the conversion benchmark peer
  opencc libopencc-dev libopencc-data
  # test helpers: run a case as an unprivileged user, leak checks
  util-linux valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run as root (or install them) first" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
