#!/usr/bin/env bash
# Checks the layering of src/core and the outer direction of src/core and src/platform.
# A folder of src/core includes only folders on its own floor or below, and no two folders include
# each other. src/core includes nothing of gui/, platform/, cli/ or app/; src/platform nothing of
# gui/, cli/ or app/. Prints one line per violation and exits 1, or "floors: ok" and exits 0.
# Usage: scripts/check-floors.sh [root]   (root defaults to the repository holding this script)
set -euo pipefail

# The floors of src/core, top first: floor number, then the folders on it.
FLOORS='
4 workspace
3 transfer client scheduler backup editor tools
2 filelist projects ftp sftp remote
1 base
'
# What each outer folder must not include.
CORE_FORBIDDEN='gui platform cli app'
PLATFORM_FORBIDDEN='gui cli app'

if [[ $# -gt 0 ]]; then
  cd "$1"
else
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
fi

declare -A floor_of=()
while read -r number folders; do
  [[ -n "$number" ]] || continue
  for folder in $folders; do
    floor_of[$folder]=$number
  done
done <<<"$FLOORS"

violations=()
# One include of each direction between two folders, keyed "from to".
declare -A first_include=()

for dir in src/core/*/; do
  folder="${dir%/}"
  folder="${folder##*/}"
  if [[ -z "${floor_of[$folder]:-}" ]]; then
    violations+=("src/core/$folder: core/$folder is not on any floor: add it to the table")
  fi
done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
checked=0
scan_dirs=()
for d in src/core src/platform; do
  if [[ -d "$d" ]]; then
    scan_dirs+=("$d")
  fi
done

while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  text="${rest#*:}"
  [[ "$text" =~ $include_re ]] || continue
  target="${BASH_REMATCH[1]}"
  checked=$((checked + 1))

  outer="${file#src/}"
  outer="${outer%%/*}"
  target_top="${target%%/*}"
  case "$outer" in
    core) forbidden="$CORE_FORBIDDEN" ;;
    platform) forbidden="$PLATFORM_FORBIDDEN" ;;
  esac
  for bad in $forbidden; do
    if [[ "$target" == */* && "$target_top" == "$bad" ]]; then
      violations+=("$file:$line: src/$outer includes $target ($bad/ is outside what src/$outer may use)")
    fi
  done

  [[ "$outer" == core && "$target_top" == core ]] || continue
  from="${file#src/core/}"
  to="${target#core/}"
  if [[ "$from" != */* ]]; then
    violations+=("$file:$line: a file directly in src/core is on no floor: move it into a folder")
    continue
  fi
  if [[ "$to" != */* ]]; then
    violations+=("$file:$line: includes $target, which is in no folder of src/core")
    continue
  fi
  from="${from%%/*}"
  to="${to%%/*}"
  [[ "$from" != "$to" ]] || continue
  from_floor="${floor_of[$from]:-}"
  to_floor="${floor_of[$to]:-}"
  if [[ -z "$from_floor" ]]; then
    continue  # already reported once for the folder
  fi
  if [[ -z "$to_floor" ]]; then
    violations+=("$file:$line: core/$from (floor $from_floor) includes core/$to, which is not on any floor: add it to the table")
    continue
  fi
  if ((to_floor > from_floor)); then
    violations+=("$file:$line: core/$from (floor $from_floor) includes core/$to (floor $to_floor)")
  fi
  key="$from $to"
  [[ -n "${first_include[$key]:-}" ]] || first_include[$key]="$file:$line"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' \
           "${scan_dirs[@]}" | LC_ALL=C sort -t: -k1,1 -k2,2n)

# Two folders that include each other. Across floors the upward include is already reported above.
for key in $(printf '%s\n' "${!first_include[@]}" | tr ' ' ':' | LC_ALL=C sort); do
  a="${key%%:*}"
  b="${key#*:}"
  [[ "$a" < "$b" ]] || continue
  back="${first_include[$b $a]:-}"
  [[ -n "$back" ]] || continue
  [[ "${floor_of[$a]}" == "${floor_of[$b]}" ]] || continue
  violations+=("core/$a and core/$b (floor ${floor_of[$a]}) include each other: ${first_include[$a $b]} includes core/$b, $back includes core/$a")
done

if ((${#violations[@]} > 0)); then
  printf '%s\n' "${violations[@]}"
  echo "floors: ${#violations[@]} violation(s) ($checked includes checked)" >&2
  exit 1
fi
echo "floors: ok ($checked includes checked)"
