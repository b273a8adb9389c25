#!/bin/bash
# The app in real windows on virtual X servers without a window manager (xvfb-run): the window a
# small and a dense display open, and the window destroyed under the app (`xdotool windowclose`)
# with an edit open: the app ends cleanly and the edit is written. Skipped without xvfb-run and
# xdotool.
set -euo pipefail
app=$1 cli=$2 flows=$3
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset SDL_VIDEODRIVER

# Display (screen and DPI) -> the start-up log's scale line.
while read -r screen dpi expected; do
  rm -rf data
  xvfb-run -a -s "-screen 0 $screen -dpi $dpi" "$app" --data-dir "$work/data" --frames 20 > start.log 2>&1 ||
    { echo "the app failed on $screen at $dpi DPI"; cat start.log; exit 1; }
  grep -q "UI scale $expected" start.log ||
    { echo "on $screen at $dpi DPI: expected \"UI scale $expected\""; grep "UI scale\|DPI" start.log; exit 1; }
done <<'SIZES'
360x640x24 96 1: 360 x 608 units
1366x768x24 192 1.5: 414 x 491 units
1366x768x24 96 1: 414 x 736 units
SIZES

# A window the user makes narrower or lower than 360 x 480 units: the scale gives way down to one
# pixel per unit, the window no further (without a window manager to refuse the size, the app
# gives the window its minimum back).
while read -r screen dpi size expected; do
  rm -rf data
  cat > shrink.sh <<SCRIPT
"$app" --data-dir "$work/data" > shrink.log 2>&1 &
pid=\$!
w=\$(xdotool search --sync --pid \$pid | head -1)
sleep 1
xdotool windowsize "\$w" ${size/x/ }
sleep 1
xdotool getwindowgeometry "\$w" | sed -n 's/.*Geometry: //p' > geometry.txt
kill \$pid
wait \$pid || true
SCRIPT
  xvfb-run -a -s "-screen 0 $screen -dpi $dpi" bash shrink.sh || { echo "the shrunk window journey failed"; cat shrink.log; exit 1; }
  [ "$(cat geometry.txt)" = "$expected" ] ||
    { echo "at $dpi DPI a window resized to $size is $(cat geometry.txt), expected $expected"; grep "UI scale\|keeps" shrink.log; exit 1; }
done <<'SIZES'
1366x768x24 96 300x400 360x480
1366x768x24 192 500x700 500x700
1366x768x24 192 200x300 360x480
SIZES

# The window destroyed while a stored result is being edited.
cat > close.sh <<SCRIPT
"$app" --data-dir "$work/close" --script "$flows/edit-then-stop.txt" > app.log 2>&1 &
pid=\$!
for _ in \$(seq 1 300); do [ -f edit-open.png ] && break; sleep 0.1; done
test -f edit-open.png || { echo "the flow did not reach the open edit"; kill \$pid; exit 1; }
xdotool search --pid \$pid | while read -r w; do xdotool windowclose "\$w" || true; done
for _ in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill -0 \$pid 2>/dev/null && { echo "the app kept running without its window"; kill \$pid; exit 1; }
wait \$pid
SCRIPT
xvfb-run -a -s "-screen 0 1366x768x24" bash close.sh || { echo "the app did not end cleanly when its window was destroyed"; cat app.log; exit 1; }
"$cli" --data-dir "$work/close" profile export "Edit Player" | grep -q '"typed when stopped"' ||
  { echo "the open edit was lost when the window was destroyed"; tail -20 app.log; exit 1; }
echo "window journeys passed"
