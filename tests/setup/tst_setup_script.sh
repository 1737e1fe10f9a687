#!/usr/bin/env bash
# The set-up of ./tarvix on machines that know none, some or all of packages.txt, and its start of
# the system beside another program on the server's port. Stand-ins for dpkg-query, apt-get, sudo,
# id and cmake come first on PATH and write down how they were called; nothing is installed or
# built. The start runs the real server from a copy of the staged server folder.
#   tst_setup_script.sh <repository root> <case> [<staged server folder> [<python>]]
set -uo pipefail

ROOT=$1
CASE=$2
SERVER_DIR=${3:-}
PYTHON=${4:-python3}
WORK=$(mktemp -d)
LISTENER_PID=
trap '[[ -n $LISTENER_PID ]] && kill "$LISTENER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
STUBS=$WORK/stubs
mkdir -p "$STUBS"
failures=0
check() {
  if ! eval "$2"; then
    printf 'FAILED: %s\n' "$1" >&2
    failures=$((failures + 1))
  fi
}

# The names of a packages.txt: blanks, comments and CR line ends aside.
package_names() { awk '{ sub(/\r$/, ""); sub(/#.*/, ""); for (i = 1; i <= NF; i++) print $i }' "$1"; }
mapfile -t PACKAGES < <(package_names "$ROOT/packages.txt")

# dpkg-query answers from $WORK/dpkg.db (one "package architecture status words" line each) as
# dpkg does: a line for every package it knows, a name with ":architecture" only for that one,
# and status 1 if any name is unknown to it.
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$STUBS/$1"; chmod +x "$STUBS/$1"; }
stub dpkg-query '
shift 2   # -W -f=FORMAT
rc=0
for p in "$@"; do
  arch=
  [[ $p == *:* ]] && arch=${p#*:}
  line=$(awk -v n="${p%%:*}" -v a="$arch" '"'"'$1 == n && (a == "" || $2 == a) { print; exit }'"'"' "'"$WORK"'/dpkg.db")
  [[ -n $line ]] || { echo "dpkg-query: no packages found matching $p" >&2; rc=1; continue; }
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

SCRIPT=$ROOT/tarvix
tarvix() { PATH="$STUBS:$PATH" TARVIX_BUILD_DIR="$WORK/build" "$SCRIPT" "$@"; }
setup() { tarvix build >"$WORK/out" 2>&1; }
installed() { for p in "$@"; do echo "${p%%:*} amd64 install ok installed" >>"$WORK/dpkg.db"; done; }
asked_to_install() { grep '^apt-get install' "$WORK/calls" | tr ' ' '\n' | grep -v '^-' | tail -n +3 | sort; }
wanted() { printf '%s\n' "$@" | sort; }

# The system's start: the staged server folder copied under $WORK, no display.
STAGE=$WORK/build/stage
stage_server() {
  mkdir -p "$STAGE/tarvix"
  cp -r "$SERVER_DIR" "$STAGE/server"
  rm -f "$STAGE/server/Data/"*
  installed "${PACKAGES[@]}"
}
server_setting() { sed -i "s/^$1=[^\r]*/$1=$2/" "$STAGE/server/Setup.ini"; }
start() { timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY PATH="$STUBS:$PATH" TARVIX_BUILD_DIR="$WORK/build" "$SCRIPT" run; }
# A process whose program lies under $WORK: a server the script started.
ours_running() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    [[ $(readlink "$exe" 2>/dev/null) == "$WORK"/* ]] && return 0
  done
  return 1
}
free_port() { "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Another program listening on an address of this machine; PORT is the port it holds.
listen_on() {
  coproc LISTENER { exec "$PYTHON" -c '
import socket, sys
s = socket.socket()
s.bind((sys.argv[1], 0))
s.listen()
print(s.getsockname()[1], flush=True)
sys.stdin.read()' "$1"; }
  LISTENER_PID=$LISTENER_PID
  read -r -t 30 PORT <&"${LISTENER[0]}"
}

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
    echo "${PACKAGES[0]} amd64 hold ok installed" >>"$WORK/dpkg.db"
    echo "${PACKAGES[1]} amd64 deinstall ok config-files" >>"$WORK/dpkg.db"
    echo "${PACKAGES[2]} all deinstall ok not-installed" >>"$WORK/dpkg.db"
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
  as-written)
    # Lines as people write them, each with the package it names; the script reads its own folder's
    # packages.txt, so a copy of it runs beside this one.
    lines=(
      "cmake   # build tool|cmake"
      "  ninja-build  |ninja-build"
      $'git\r|git'
      "libfoo:amd64|libfoo:amd64"
      $'\tpython3\t# for the tests\r|python3'
      "# a whole-line comment|"
      $'   \r|'
      "|"
    )
    mkdir -p "$WORK/root"
    cp "$ROOT/tarvix" "$WORK/root/tarvix"
    SCRIPT=$WORK/root/tarvix
    names=()
    for l in "${lines[@]}"; do
      printf '%s\n' "${l%|*}" >>"$WORK/root/packages.txt"
      [[ -n ${l##*|} ]] && names+=("${l##*|}")
    done
    setup
    rc=$?
    check "the set-up ends well where none is installed (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "apt-get install is asked for the packages the lines name ($(asked_to_install | tr '\n' ' '))" \
      '[[ $(asked_to_install) == "$(wanted "${names[@]}")" ]]'
    : >"$WORK/calls"
    installed "${names[@]}"
    setup
    rc=$?
    check "the set-up ends well where all are installed (status $rc; $(tail -n 3 "$WORK/out"))" '((rc == 0))'
    check "apt-get is not called where all are installed ($(cat "$WORK/calls"))" '! grep -q "^apt-get" "$WORK/calls"'
    # Another architecture than the one installed is another package.
    : >"$WORK/calls"
    sed -i 's/^libfoo:amd64$/libfoo:i386/' "$WORK/root/packages.txt"
    setup
    check "a package of another architecture is installed ($(asked_to_install | tr '\n' ' '))" \
      '[[ $(asked_to_install) == "libfoo:i386" ]]'
    ;;
  port-held)
    # Another program on the server's port, on the address clients use and on another one.
    stage_server
    for address in 127.0.0.1 127.0.0.2; do
      listen_on "$address"
      server_setting SERVERPORT "$PORT"
      start >"$WORK/out" 2>&1
      rc=$?
      check "with $address:$PORT held, the start ends non-zero (status $rc)" '((rc != 0 && rc != 124))'
      check "with $address:$PORT held, the script names the port ($(tail -n 1 "$WORK/out"))" \
        'grep -q "^tarvix: failed at: starting the application server: port $PORT is held by another program" "$WORK/out"'
      check "with $address:$PORT held, the script tells how to choose another port" \
        'grep -q "SERVERPORT in \[CONN\] of .*Setup.ini and as Port in \[Login\] of .*setup.ini" "$WORK/out"'
      check "with $address:$PORT held, nothing is said to answer" '! grep -q "answers on port" "$WORK/out"'
      check "with $address:$PORT held, no server of the script runs" '! ours_running'
      kill "$LISTENER_PID"
      wait "$LISTENER_PID" 2>/dev/null
      LISTENER_PID=
    done
    ;;
  cannot-listen)
    # The server started, but its listen fails: it says so and retries; the script stops it.
    stage_server
    PORT=$(free_port)
    server_setting SERVERPORT "$PORT"
    server_setting LISTEN 192.0.2.1
    start >"$WORK/out" 2>&1
    rc=$?
    check "the start ends non-zero (status $rc)" '((rc != 0 && rc != 124))'
    check "the server's own message reaches the user" 'grep -q "^cannot listen on 192.0.2.1:$PORT" "$WORK/out"'
    check "the script names the step and the settings ($(tail -n 1 "$WORK/out"))" \
      'grep -q "^tarvix: failed at: starting the application server: the application server cannot listen .*LISTEN" "$WORK/out"'
    check "nothing is said to answer" '! grep -q "answers on port" "$WORK/out"'
    check "no server of the script runs" '! ours_running'
    ;;
  starts)
    # A free port: the server is ready once it says it started, and Ctrl+C stops it.
    stage_server
    PORT=$(free_port)
    server_setting SERVERPORT "$PORT"
    mkfifo "$WORK/pipe"
    # In a process group of its own, as a terminal starts it: a background job of a shell without
    # job control would ignore Ctrl+C.
    set -m
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$STUBS:$PATH" TARVIX_BUILD_DIR="$WORK/build" "$SCRIPT" run >"$WORK/pipe" 2>&1 &
    pid=$!
    set +m
    exec 3<"$WORK/pipe"
    while IFS= read -r -t 120 line <&3; do
      printf '%s\n' "$line" >>"$WORK/out"
      [[ $line == *"answers on port"* ]] && break
    done
    check "the server answers ($(tail -n 1 "$WORK/out"))" 'grep -q "^tarvix: the application server answers on port $PORT$" "$WORK/out"'
    check "its own start line came first" 'grep -q "^启动：" "$WORK/out"'
    check "the server listens on the port" '(exec 4<>"/dev/tcp/127.0.0.1/$PORT")'
    # Ctrl+C reaches every process of the terminal's group.
    kill -INT -- "-$pid"
    timeout 60 cat <&3 >>"$WORK/out"
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid"
    rc=$?
    check "Ctrl+C ends the script as the user's stop (status $rc)" '((rc == 130))'
    check "the server wrote its stop line" 'grep -q "^停止：" "$WORK/out"'
    check "no server of the script runs" '! ours_running'
    ;;
  *) echo "unknown case $CASE" >&2; exit 2 ;;
esac

((failures == 0)) || { echo "--- what the script printed:" >&2; cat "$WORK/out" >&2; }
exit $((failures > 0))
