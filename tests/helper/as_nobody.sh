#!/bin/sh
# as_nobody.sh PROGRAM [ARGUMENT...]: runs PROGRAM, as root, as the
# unprivileged user nobody, for the tests about files root could write anyway.
# The build may lie where nobody cannot reach it (a checkout under /root), so
# the program and the libraries it finds through its own search path (those
# outside the system's library directories: the engine) run from copies in a
# fresh directory that nobody can read. Exits with the program's status, or
# with 77 and the reason on standard error when nobody cannot run the copy.
set -eu
program=$1
shift

as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirvek-nobody.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/lib"
chmod 755 "$dir" "$dir/lib"
copy="$dir/$(basename "$program")"
cp "$program" "$copy"
chmod 755 "$copy"
for library in $(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }'); do
    case "$library" in
        /lib/* | /lib64/* | /usr/lib/* | /usr/lib64/*) ;;
        *)
            cp "$library" "$dir/lib/"
            chmod 644 "$dir/lib/$(basename "$library")"
            ;;
    esac
done
if ! as_nobody test -x "$copy"; then
    echo "as_nobody.sh: nobody cannot reach $dir (TMPDIR=${TMPDIR:-unset}): no place to run $program from" >&2
    exit 77
fi

status=0
LD_LIBRARY_PATH="$dir/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" as_nobody "$copy" "$@" || status=$?
exit "$status"
