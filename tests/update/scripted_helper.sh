#!/bin/sh
# Stands in for the update helper: runs the script the test wrote, with the helper's arguments.
exec /bin/sh "$VELQA_SCRIPTED_HELPER" "$@"
