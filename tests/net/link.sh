#!/usr/bin/env bash
# A link between two machines of the test's own: network namespaces HOST and JOIN (addresses
# 10.231.0.1 and 10.231.0.2), joined through a third namespace whose VDE hub and wirefilter delay
# every packet both ways; nftables drops a share of them or all (a partition). Nothing leaves
# these namespaces. Needs root, iproute2, vde2 and nftables.
# Usage: link.sh up DIR DELAY_MS JITTER_MS | loss DIR PERCENT | cut DIR | mend DIR | down DIR
#        link.sh exec DIR host|join COMMAND...
set -euo pipefail
what=${1:?what}
dir=${2:?directory}
mkdir -p "$dir"
names="$dir/names"

ns() { sed -n "s/^$1 //p" "$names"; }

case "$what" in
  up)
    delay=${3:?delay ms}
    jitter=${4:?jitter ms}
    tag="zl$$"
    printf 'host %s-h\njoin %s-j\nmid %s-m\n' "$tag" "$tag" "$tag" > "$names"
    h=$(ns host); j=$(ns join); m=$(ns mid)
    # A namespace of these names is left from a run that was killed before its `down` (they hold
    # this script's process id, which no other running link has): it goes first.
    for n in "$h" "$j" "$m"; do
      ip netns del "$n" 2>/dev/null || true
      ip netns add "$n"
      ip -n "$n" link set lo up
    done
    # Each machine's end of its veth in its own namespace, the other end on a bridge in the middle.
    ip link add zlh0 netns "$h" type veth peer name zlh1 netns "$m"
    ip link add zlj0 netns "$j" type veth peer name zlj1 netns "$m"
    ip -n "$h" addr add 10.231.0.1/24 dev zlh0
    ip -n "$j" addr add 10.231.0.2/24 dev zlj0
    ip -n "$h" link set zlh0 up
    ip -n "$j" link set zlj0 up
    # The two bridges meet only through the hub's tap and the wirefilter's tap.
    ip -n "$m" tuntap add zlta mode tap
    ip -n "$m" tuntap add zltb mode tap
    ip -n "$m" link add zlbh type bridge
    ip -n "$m" link add zlbj type bridge
    ip -n "$m" link set zlh1 master zlbh
    ip -n "$m" link set zlta master zlbh
    ip -n "$m" link set zlj1 master zlbj
    ip -n "$m" link set zltb master zlbj
    for l in zlh1 zlj1 zlta zltb zlbh zlbj; do ip -n "$m" link set "$l" up; done
    ip netns exec "$m" vde_switch --daemon --hub --tap zlta --sock "$dir/vde" --pidfile "$dir/vde.pid" \
      </dev/null >"$dir/vde.log" 2>&1
    for _ in $(seq 200); do [ -e "$dir/vde/ctl" ] && break; sleep 0.05; done
    ip netns exec "$m" setsid -f sh -c "echo \$\$ > '$dir/wire.pid'; sleep infinity | exec wirefilter -v '$dir/vde:tap://zltb' -d $delay+$jitter" \
      </dev/null >"$dir/wire.log" 2>&1
    # The link is up once a ping crosses it.
    for _ in $(seq 200); do
      ip netns exec "$h" ping -c 1 -W 1 10.231.0.2 >/dev/null 2>&1 && exit 0
    done
    echo "the link did not come up" >&2
    exit 1
    ;;
  loss)
    percent=${3:?percent}
    for n in "$(ns host)" "$(ns join)"; do
      ip netns exec "$n" nft -f - <<NFT
table inet zulanloss {
  chain input { type filter hook input priority 0; udp dport != 0 numgen random mod 100 < $percent drop; }
}
NFT
    done
    ;;
  cut)
    ip netns exec "$(ns join)" nft -f - <<'NFT'
table inet zulancut {
  chain input { type filter hook input priority 0; udp dport != 0 drop; }
  chain output { type filter hook output priority 0; udp dport != 0 drop; }
}
NFT
    ;;
  mend)
    ip netns exec "$(ns join)" nft delete table inet zulancut
    ;;
  exec)
    side=${3:?host or join}
    shift 3
    exec ip netns exec "$(ns "$side")" "$@"
    ;;
  down)
    [ -f "$names" ] || exit 0
    for p in "$dir/wire.pid" "$dir/vde.pid"; do
      pid=$(cat "$p" 2>/dev/null || true)
      [ -n "$pid" ] || continue
      kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
    for side in host join mid; do ip netns del "$(ns "$side")" 2>/dev/null || true; done
    rm -f "$names"
    ;;
  *) echo "usage: $0 up|loss|cut|mend|exec|down DIR ..." >&2; exit 2 ;;
esac
