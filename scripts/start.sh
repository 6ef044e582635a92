#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only the program, its pictures and its shipped files: no test is built.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vantorel vantorel_pictures
app=build/Vantorel/vantorel
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$app" "$@"
fi
# No display: serve the window over VNC on localhost instead of failing obscurely.
port=${VANTOREL_VNC_PORT:-5900}
echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty)."
echo "Serving the program on Qt's VNC platform: connect a VNC viewer to localhost:$port"
export QT_QPA_PLATFORM="vnc:size=1024x768:addr=127.0.0.1:port=$port"
exec "$app" "$@"
