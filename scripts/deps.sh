#!/usr/bin/env bash
# Install the Debian 12 packages needed to build, run and test korvel.
# Installs only what is missing; apt-get update runs at most once.
set -euo pipefail

packages=(
    # toolchain
    cmake g++ make pkg-config
    # Qt 6: Core, Gui, Widgets, Sql, Xml, Test come with qt6-base-dev;
    # the ODBC driver plugin of Qt Sql is a package of its own.
    qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libgl-dev
    # Qt's own Russian texts (qtbase_ru.qm: standard buttons, file dialog)
    qt6-translations-l10n
    # database server, client and ODBC
    postgresql-15 postgresql-client-15 odbc-postgresql unixodbc unixodbc-dev
    # formatting, headless GUI tests
    clang-format xvfb xauth
    # reports: XLSX writers (the register's own over zlib), a font with Cyrillic for PDF;
    # reading files back in the tests
    libxlsxwriter-dev zlib1g-dev fonts-dejavu-core python3-openpyxl poppler-utils libxml2-utils
    # the files' SHA-256 (libcrypto)
    libssl-dev
    # the window icon (SVG); the Debian package and its checks
    libqt6svg6 dpkg-dev lintian desktop-file-utils
    # the report page's charts
    qt6-charts-dev
    # CI runs the suite again on fixed days (libfaketime); the package smoke test's
    # server certificate
    faketime openssl
    # a connection pooler in front of the test cluster (scripts/pooler-start.sh)
    pgbouncer
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    echo "deps.sh: all packages present"
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || {
        echo "deps.sh: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    }
    sudo=(sudo)
fi

echo "deps.sh: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "${missing[@]}" </dev/null
