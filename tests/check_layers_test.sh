#!/usr/bin/env bash
# scripts/check-layers passes on the tree and fails, naming the line, on a copy of it in
# which the text layer includes a header of the web layer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/check-layers" "$root"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/docs"
cp "$root/docs/design.md" "$copy/docs/"
cp -r "$root/src" "$copy/"
printf '#include "web/web_request.h"\n' >>"$copy/src/text/text.cpp"
if out=$("$root/scripts/check-layers" "$copy"); then
  echo "a text file that includes web/ passed the check" >&2
  exit 1
fi
grep -q '^src/text/text.cpp:[0-9]*: includes web/' <<<"$out" || {
  echo "unexpected report: $out" >&2
  exit 1
}
