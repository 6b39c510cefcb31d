#!/usr/bin/env bash
# Builds the Linux library and runs a small host program that loads it the
# way a host application does and calls its test functions.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/lib/common.sh

veltrax_section "Build tools"
veltrax_install_missing "${VELTRAX_NATIVE_PACKAGES[@]}"

veltrax_section "Build the Linux library"
cmake --preset native
cmake --build --preset native -j "$(veltrax_jobs)" --target veltrax veltrax_demo_host

# A fresh application folder, so the demo reads no settings left by an earlier run.
home=build/native/demo-home
rm -rf "$home"
mkdir -p "$home"

veltrax_section "Run the demo host"
build/native/examples/veltrax_demo_host "$root/build/native/libveltrax.so" "$root/$home"
