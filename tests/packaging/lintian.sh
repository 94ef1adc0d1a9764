#!/bin/sh
# SPDX-License-Identifier: MIT
# lintian.sh DEB: Debian's own checks of the package; an error or a warning
# fails, the informational tags are shown.
set -eu
command -v lintian >/dev/null || { echo "lintian is not installed" >&2; exit 1; }
lintian --display-info --fail-on error,warning "$1"
echo "lintian: no error, no warning"
