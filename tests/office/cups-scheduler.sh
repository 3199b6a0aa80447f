#!/bin/sh
# A private CUPS scheduler for the printing tests, beside whatever the machine runs itself.
#
#   cups-scheduler.sh start DIR   start it in DIR with a default queue "capture"
#   cups-scheduler.sh stop DIR    stop it and remove DIR
#
# The queue's device is a backend of ours that copies each job to DIR/out/job-<id>.pdf and writes
# the job title to DIR/out/job-<id>.title and the copies it was asked for to DIR/out/job-<id>.copies
# (written last, so its presence means the job is complete). Clients reach the scheduler with CUPS_SERVER=DIR/cups.sock.
#
# cupsd refuses to run its filters as root and must start as root, so this needs root. Elsewhere
# it writes DIR/unavailable with the reason and succeeds; the printing tests then skip (and fail
# when CI is set).

set -u
action=${1:?start or stop}
dir=${2:?scheduler folder}

unavailable() {
    mkdir -p "$dir"
    echo "$1" >"$dir/unavailable"
    echo "private CUPS scheduler unavailable: $1" >&2
    exit 0
}

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -9 "$pid" 2>/dev/null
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

stop  # whatever an earlier run left
[ "$(id -u)" = 0 ] || unavailable "not root"
for tool in cupsd lpadmin lpstat; do
    command -v $tool >/dev/null 2>&1 || [ -x /usr/sbin/$tool ] || unavailable "$tool not installed"
done
PATH=$PATH:/usr/sbin
id lp >/dev/null 2>&1 || unavailable "no user lp"
cupslib=/usr/lib/cups
[ -d $cupslib/filter ] || unavailable "$cupslib not found"

mkdir -p "$dir/root/ppd" "$dir/bin/backend" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
for sub in filter daemon cgi-bin notifier monitor driver; do
    [ -e $cupslib/$sub ] && ln -s $cupslib/$sub "$dir/bin/$sub"
done
for f in raw.types raw.convs; do
    [ -f /etc/cups/$f ] && cp /etc/cups/$f "$dir/root/"
done

cat >"$dir/bin/backend/capture" <<EOF
#!/bin/sh
# CUPS backend: job-id user title copies options [file]
if [ \$# -eq 0 ]; then
    echo 'direct capture "Unknown" "Capture to folder"'
    exit 0
fi
umask 022
out="$dir/out"
if [ -n "\${6:-}" ]; then cp "\$6" "\$out/.job-\$1"; else cat >"\$out/.job-\$1"; fi
mv "\$out/.job-\$1" "\$out/job-\$1.pdf"
printf '%s\n' "\$3" >"\$out/job-\$1.title"
echo "\$4" >"\$out/.copies-\$1"
mv "\$out/.copies-\$1" "\$out/job-\$1.copies"
exit 0
EOF
chmod 0755 "$dir/bin/backend/capture"

cat >"$dir/root/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cat >"$dir/root/cups-files.conf" <<EOF
User lp
Group lp
SystemGroup root
ServerRoot $dir/root
ServerBin $dir/bin
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
EOF

chown -R lp:lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
chmod 0755 "$dir" "$dir/root" "$dir/bin" "$dir/bin/backend"

cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER="$dir/cups.sock"
i=0
until lpstat -r 2>/dev/null | grep -q "is running"; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
        echo "the private CUPS scheduler did not start" >&2
        exit 1
    fi
    sleep 0.1
done

# A raw queue passes the PDF through untouched (lpadmin warns that raw queues are deprecated).
lpadmin -p capture -v capture:/ -E -m raw 2>/dev/null || { cat "$dir/log/error_log" >&2; exit 1; }
# The scheduler's own default: unlike lpoptions, which as root writes /etc/cups/lpoptions.
lpadmin -d capture || exit 1
cupsenable capture 2>/dev/null
cupsaccept capture 2>/dev/null
lpstat -d
exit 0
