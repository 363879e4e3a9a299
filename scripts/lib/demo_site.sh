# Sourced by the scripts that need the bundled demo site. start_demo_site starts it on a
# free loopback port, stops it when the calling script exits, and sets DEMO_SITE to its
# host:port; it fails with a message when the site gives no address.
start_demo_site() {
  local log
  log=$(mktemp)
  build/tools/demo_site/milianfang-demo-site >"$log" 2>&1 &
  DEMO_SITE_PID=$!
  trap 'kill "$DEMO_SITE_PID" 2>/dev/null; rm -f "'"$log"'"' EXIT
  for _ in $(seq 50); do
    [ -s "$log" ] && break
    sleep 0.1
  done
  local address
  address=$(head -n 1 "$log")
  case "$address" in
    http://127.0.0.1:*/) ;;
    *)
      echo "the demo site did not start: ${address:-no address within 5 s}" >&2
      return 1
      ;;
  esac
  DEMO_SITE=${address#http://}
  DEMO_SITE=${DEMO_SITE%/}
}
