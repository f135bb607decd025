#!/bin/sh
# Rewrites the reference images of the text pixel tests from the current
# drawing. Run it only when a change of how text looks is meant, look at
# the new images, and commit them with that change.
#   tools/ui/update_text_references.sh [build-folder]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target ui_tests
cd "$build/tests/ui"
TLM_UPDATE_TEXT_REFERENCES=1 ./ui_tests --gtest_filter='TextPixels.*'
echo "rewrote $root/tests/ui/reference/*.png"
