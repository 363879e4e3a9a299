# Sourced by the scripts that build. build_preset PRESET [TARGET...] configures the
# CMake preset PRESET (quietly) and builds it, or only the targets named, on every core.
build_preset() {
  local preset="$1"
  shift
  local targets=()
  (($#)) && targets=(--target "$@")
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
}
