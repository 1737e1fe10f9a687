#!/usr/bin/env bash
# The set-up of ./tarvix on machines that know none, some or all of packages.txt. Stand-ins for
# dpkg-query, apt-get, sudo, id and cmake come first on PATH and write down how they were called;
# nothing is installed or built.
#   tst_setup_script.sh <repository root> <case>
set -uo pipefail

ROOT=$1
CASE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
STUBS=$WORK/stubs
mkdir -p "$STUBS"
failures=0
check() {
  if ! eval "$2"; then
    printf 'FAILED: %s\n' "$1" >&2
    failures=$((failures + 1))
  fi
}

mapfile -t PACKAGES < <(grep -Ev '^[[:space:]]*(#|$)' "$ROOT/packages.txt")

# dpkg-query answers from $WORK/dpkg.db (one "package status words" line each) as dpkg does: a
# line for every package it knows, and status 1 if any name is unknown to it.
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$STUBS/$1"; chmod +x "$STUBS/$1"; }
stub dpkg-query '
shift 2   # -W -f=FORMAT
rc=0
for p in "$@"; do
  line=$(grep -m1 "^$p " "'"$WORK"'/dpkg.db" 2>/dev/null) || { echo "dpkg-query: no packages found matching $p" >&2; rc=1; continue; }
  echo "$line"
done
exit $rc'
stub apt-get 'echo "apt-get $*" >>"'"$WORK"'/calls"; [[ $1 == install && -e "'"$WORK"'/apt-fails" ]] && { echo "E: Unable to fetch some archives" >&2; exit 100; }; exit 0'
stub sudo 'echo "sudo $*" >>"'"$WORK"'/calls"; exec "$@"'
stub id '[[ ${1:-} == -u ]] && { cat "'"$WORK"'/uid"; exit 0; }; exec /usr/bin/id "$@"'
stub cmake 'echo "cmake $*" >>"'"$WORK"'/calls"; [[ $1 == -S && -e "'"$WORK"'/configure-fails" ]] && { echo "CMake Error at CMakeLists.txt:3 (project): no compiler"; exit 1; }; exit 0'
echo 0 >"$WORK/uid"
: >"$WORK/dpkg.db"
: >"$WORK/calls"

setup() {
  PATH="$STUBS:$PATH" TARVIX_BUILD_DIR="$WORK/build" "$ROOT/tarvix" build >"$WORK/out" 2>&1
}
installed() { for p in "$@"; do echo "$p install ok installed" >>"$WORK/dpkg.db"; done; }
asked_to_install() { grep '^apt-get install' "$WORK/calls" | tr ' ' '\n' | grep -v '^-' | tail -n +3 | sort; }
wanted() { printf '%s\n' "$@" | sort; }

case $CASE in
  knows-none)
    setup
    rc=$?
    check "the set-up ends well (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "apt-get install is asked for every package of packages.txt" \
      '[[ $(asked_to_install) == "$(wanted "${PACKAGES[@]}")" ]]'
    check "one apt-get install for all of them" '(($(grep -c "^apt-get install" "$WORK/calls") == 1))'
    check "the set-up goes on to configure and build" 'grep -q "^cmake -S" "$WORK/calls" && grep -q "^cmake --build" "$WORK/calls"'
    check "as root, nothing goes through sudo" '! grep -q "^sudo" "$WORK/calls"'
    ;;
  knows-some)
    # Installed, held (still installed), removed with its settings left, and marked for removal.
    installed "${PACKAGES[@]:3}"
    echo "${PACKAGES[0]} hold ok installed" >>"$WORK/dpkg.db"
    echo "${PACKAGES[1]} deinstall ok config-files" >>"$WORK/dpkg.db"
    echo "${PACKAGES[2]} deinstall ok not-installed" >>"$WORK/dpkg.db"
    setup
    rc=$?
    check "the set-up ends well (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "only the packages not installed are asked for" \
      '[[ $(asked_to_install) == "$(wanted "${PACKAGES[1]}" "${PACKAGES[2]}")" ]]'
    ;;
  knows-all)
    installed "${PACKAGES[@]}"
    setup
    rc=$?
    check "the set-up ends well (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "apt-get is not called" '! grep -q "^apt-get" "$WORK/calls"'
    check "the build goes on" 'grep -q "^cmake --build" "$WORK/calls"'
    ;;
  install-fails)
    touch "$WORK/apt-fails"
    setup
    rc=$?
    check "the set-up ends non-zero" '((rc != 0))'
    check "the script says in its own words that apt-get failed ($(tail -n 2 "$WORK/out"))" \
      'grep -q "^tarvix: failed at: apt-get install: apt-get could not install" "$WORK/out"'
    check "apt's own message reaches the user" 'grep -q "^E: Unable to fetch some archives" "$WORK/out"'
    check "nothing is built after a failed install" '! grep -q "^cmake" "$WORK/calls"'
    ;;
  not-root)
    echo 1000 >"$WORK/uid"
    setup
    rc=$?
    check "the set-up ends well (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "apt-get update goes through sudo" 'grep -q "^sudo apt-get update" "$WORK/calls"'
    check "apt-get install goes through sudo, without questions" \
      'grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install" "$WORK/calls"'
    ;;
  configure-fails)
    installed "${PACKAGES[@]}"
    touch "$WORK/configure-fails"
    setup
    rc=$?
    check "the set-up ends non-zero" '((rc != 0))'
    check "cmake's own output reaches the user" 'grep -q "^CMake Error at CMakeLists.txt:3" "$WORK/out"'
    check "the failed step and its log are named ($(tail -n 1 "$WORK/out"))" \
      'grep -q "^tarvix: failed at: configuring the build (cmake):.*configure.log" "$WORK/out"'
    check "nothing is built after a failed configure" '! grep -q "^cmake --build" "$WORK/calls"'
    ;;
  *) echo "unknown case $CASE" >&2; exit 2 ;;
esac

((failures == 0)) || { echo "--- what the script printed:" >&2; cat "$WORK/out" >&2; }
exit $((failures > 0))
