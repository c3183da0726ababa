#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: logic tests anywhere, desktop
# tests on the private test desktop. Ends with ctest's summary.
#   ./test.sh                 everything
#   ./test.sh -L unit         only one label (any ctest arguments pass through)
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
velqa_setup
# The tree follows .clang-format and the dependency order before anything is built, every
# platform service goes through the integration, every interface text has its entry in all
# five translation files, every Chinese log template has its English one, and every label shows
# outside text as plain text.
tools/check_format.sh
tools/check_layering.py
tools/check_inline_names.py
tools/check_platform_services.py
tools/tr_coverage.py
tools/log_templates.py
tools/check_plain_labels.py
velqa_build
# The engines and the platform layer must parse with clang as well, so that they stay standard
# C++ that more than one compiler accepts (syntax only; sources that passed are not parsed again).
python3 tools/clang_syntax_check.py build clang++

root=$PWD
export VELQA_DESKTOP_DIR="$root/build/test-desktop"
eval "$(tools/test_desktop.sh start)"
trap '"$root/tools/test_desktop.sh" stop' EXIT

export QT_QPA_PLATFORM=xcb
cd build
# Every test runs once: a test that fails is a fault to mend, never a reason to run it again.
ctest --output-on-failure --parallel "${VELQA_TEST_JOBS:-$(nproc)}" "$@"
