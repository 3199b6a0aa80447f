#!/bin/sh
# A private PostgreSQL 15 server for the tests, on a Unix socket in its own folder, beside whatever
# the machine runs itself.
#
#   pg-server.sh start DIR   make a cluster in DIR/data and start it; clients use host=DIR
#   pg-server.sh stop DIR    stop it and remove DIR
#
# The superuser qwadmin connects without a password over the socket; every other role needs its
# password (scram-sha-256), as on an agency's server. The server refuses to run as root, so under
# root it runs as the unprivileged user nobody. Without the server programs it writes
# DIR/unavailable with the reason and succeeds; the server tests then skip (and fail when CI is set).

set -u
action=${1:?start or stop}
dir=${2:?server folder}
bin=/usr/lib/postgresql/15/bin

as_server() {
    if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

unavailable() {
    mkdir -p "$dir"
    echo "$1" >"$dir/unavailable"
    echo "private PostgreSQL server unavailable: $1" >&2
    exit 0
}

stop() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server $bin/pg_ctl -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    fi
    rm -rf "$dir"
}

case "$action" in
stop)
    stop
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac

stop # whatever an earlier run left
for tool in initdb pg_ctl postgres; do
    [ -x $bin/$tool ] || unavailable "$bin/$tool not installed (postgresql-15)"
done
if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 || unavailable "no user nobody to run the server as"
    command -v runuser >/dev/null 2>&1 || unavailable "runuser not found"
fi

mkdir -p "$dir"
chmod 700 "$dir"
[ "$(id -u)" = 0 ] && chown nobody "$dir"
if ! as_server $bin/initdb -D "$dir/data" -U qwadmin --auth-local=trust --encoding=UTF8 \
    --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
fi
cat >"$dir/data/pg_hba.conf" <<HBA
local all qwadmin trust
local all all scram-sha-256
HBA
if ! as_server $bin/pg_ctl -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses= -p 5432 -c fsync=off -c max_connections=200" start >/dev/null; then
    cat "$dir/server.log" >&2
    exit 1
fi
echo "PostgreSQL server on $dir"
