# Two network namespaces joined by one veth pair with an MTU of 1500, as two
# machines on one LAN: the receiving side at $NETNS_RECV_ADDR in $NETNS_RECV,
# the sending side at $NETNS_SEND_ADDR in $NETNS_SEND. Sourced by benchmarks.
#
#   netns_pair_open    makes them; on failure NETNS_UNAVAILABLE says why and
#                      nothing is left behind
#   netns_run NS CMD   runs CMD inside namespace NS (exec: the pid is CMD's)
#   netns_pair_close   kills what netns_track recorded and removes both
#                      namespaces; safe to call more than once
#
# The caller's EXIT trap must call netns_pair_close, so that the namespaces go
# whatever happens. Only links inside the two namespaces are made; the
# machine's own interfaces are never touched.

NETNS_UNAVAILABLE=
NETNS_RECV=
NETNS_SEND=
NETNS_RECV_ADDR=10.79.0.1
NETNS_SEND_ADDR=10.79.0.2
NETNS_PIDS=()
NETNS_IP=$(command -v ip || true)
[[ -n $NETNS_IP ]] || NETNS_IP=$(ls /usr/sbin/ip /sbin/ip 2>/dev/null | head -n1 || true)

netns_pair_open() {
  if [[ -z $NETNS_IP ]]; then
    NETNS_UNAVAILABLE="the ip program (iproute2) is not installed"; return 1
  fi
  if [[ $(id -u) -ne 0 ]]; then
    NETNS_UNAVAILABLE="making network namespaces needs root, and this runs as uid $(id -u)"; return 1
  fi
  local prefix="quaylet-bench-$$-$RANDOM" said
  if ! said=$("$NETNS_IP" netns add "$prefix-recv" 2>&1); then
    NETNS_UNAVAILABLE="could not make a network namespace: $said"; return 1
  fi
  NETNS_RECV=$prefix-recv
  if ! said=$("$NETNS_IP" netns add "$prefix-send" 2>&1); then
    NETNS_UNAVAILABLE="could not make a network namespace: $said"; netns_pair_close; return 1
  fi
  NETNS_SEND=$prefix-send
  # Both ends are made inside the receiving namespace and one is moved over.
  if ! said=$(
    "$NETNS_IP" -n "$NETNS_RECV" -batch - 2>&1 <<EOF
link set lo up
link add eth0 mtu 1500 type veth peer name eth0 mtu 1500 netns $NETNS_SEND
addr add $NETNS_RECV_ADDR/24 dev eth0
link set eth0 up
EOF
  ) || ! said=$(
    "$NETNS_IP" -n "$NETNS_SEND" -batch - 2>&1 <<EOF
link set lo up
addr add $NETNS_SEND_ADDR/24 dev eth0
link set eth0 up
EOF
  ); then
    NETNS_UNAVAILABLE="could not join the namespaces: $said"; netns_pair_close; return 1
  fi
  # Both ends report themselves up before the first packet is sent.
  local _
  for _ in $(seq 1 100); do
    "$NETNS_IP" -n "$NETNS_RECV" -o link show eth0 | grep -q 'state UP' &&
      "$NETNS_IP" -n "$NETNS_SEND" -o link show eth0 | grep -q 'state UP' && return 0
    sleep 0.05
  done
  NETNS_UNAVAILABLE="the link between the two namespaces did not come up"; netns_pair_close; return 1
}

netns_run() {
  local ns=$1; shift
  exec "$NETNS_IP" netns exec "$ns" "$@"
}

# Records a background process started in a namespace, so that closing kills it.
netns_track() { NETNS_PIDS+=("$@"); }

netns_pair_close() {
  local pid ns
  for pid in "${NETNS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${NETNS_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  NETNS_PIDS=()
  for ns in "$NETNS_SEND" "$NETNS_RECV"; do
    [[ -n $ns ]] && "$NETNS_IP" netns delete "$ns" 2>/dev/null || true
  done
  NETNS_SEND=
  NETNS_RECV=
}
