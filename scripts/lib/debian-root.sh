# Shared by the scripts that build, test or install KORVA inside a Debian root file system made
# with debootstrap from Debian's package registry. Source it; needs root.
#
#   debian_base SUITE DIR      a minimal root file system of SUITE in DIR, made once and kept
#   debian_copy FROM TO        TO becomes a fresh copy of the root file system FROM
#   debian_run ROOT CMD...     runs CMD as root inside ROOT, with /proc and /dev mounted in a mount
#                              namespace of its own (nothing stays mounted when it ends)
#   debian_sources ROOT DIR    brings DIR inside ROOT to the sources of this checkout (the files git
#                              tracks or would track); only changed files are written
# Environment: KORVA_DEBIAN_MIRROR (default http://deb.debian.org/debian).

debian_mirror="${KORVA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

debian_need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$(basename "$0"): debootstrap and chroot need root; run this as root (CI does)" >&2
    exit 1
  fi
}

debian_base() {
  local suite="$1" dir="$2"
  if [ -f "$dir/.korva-base" ]; then
    return 0
  fi
  echo "$(basename "$0"): making a minimal Debian $suite root file system in $dir" >&2
  rm -rf "$dir.tmp"
  mkdir -p "$(dirname "$dir")"
  debootstrap --variant=minbase "$suite" "$dir.tmp" "$debian_mirror" >"$dir.log" 2>&1 || {
    tail -20 "$dir.log" >&2
    echo "$(basename "$0"): debootstrap failed; its log is $dir.log" >&2
    return 1
  }
  # Packages installed later come from the same registry.
  printf 'deb %s %s main\n' "$debian_mirror" "$suite" >"$dir.tmp/etc/apt/sources.list"
  rm -f "$dir.tmp/etc/apt/sources.list.d/debian.sources"
  rm -rf "$dir"
  mv "$dir.tmp" "$dir"
  touch "$dir/.korva-base"
}

debian_copy() {
  local from="$1" to="$2"
  rm -rf "$to"
  cp -a "$from" "$to"
}

debian_run() {
  local root="$1"
  shift
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  unshare --mount --fork -- sh -c '
    root="$1"; shift
    mount -t proc proc "$root/proc" &&
    mount --rbind /dev "$root/dev" &&
    exec chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive TERM=dumb "$@"' sh "$root" "$@"
}

debian_sources() {
  local root="$1" dir="$2" top stage
  top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  stage="$root.sources"
  rm -rf "$stage"
  mkdir -p "$stage" "$root$dir"
  if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -xf - -C "$stage"
  else
    (cd "$top" && tar --exclude='./build*' --exclude=./out --exclude=./.git -cf - .) | tar -xf - -C "$stage"
  fi
  # Only files whose content changed are written (and get a new time), so that a build folder
  # kept in the root rebuilds exactly what changed, also when a file went back to older content.
  rsync --recursive --links --perms --checksum --delete "$stage/" "$root$dir/"
  rm -rf "$stage"
}
