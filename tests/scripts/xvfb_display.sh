#!/usr/bin/env bash
# The real SDL window under Xvfb: a frame drawn with the primitives is on screen in the right
# colours; a few changed rows show beside the unchanged ones; a palette change without a new page
# copy shows; the text screen shows in the text colours and darkens with the DAC. Through the
# window's own pixels and through SDL's renderers alike. Usage: xvfb_display.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"

if ! command -v import >/dev/null 2>&1 || ! command -v convert >/dev/null 2>&1; then
  echo "ImageMagick (import, convert) is needed to look at the screen: scripts/deps.sh test installs it"
  exit 1
fi
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x1024
shots=${ZULAN_XVFB_SHOTS:-$xvfb_work}

# Colour of a root-window pixel as "r,g,b" (0..255).
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# check SHOT WIDTH HEIGHT X Y EXPECTED WHAT: the screen pixel (X, Y) of a WIDTH x HEIGHT picture.
check() {
  local png=$1 w=$2 h=$3 x=$4 y=$5 expected=$6 what=$7
  local sx=$((wx + px + (2 * x + 1) * pw / (2 * w)))
  local sy=$((wy + py + (2 * y + 1) * ph / (2 * h)))
  local got
  got=$(pixel "$png" "$sx" "$sy")
  if [ "$got" = "$expected" ]; then
    echo "ok   $what: ($x,$y) at screen ($sx,$sy) is $got"
  else
    echo "FAIL $what: ($x,$y) at screen ($sx,$sy) is $got, expected $expected"
    failures=$((failures + 1))
  fi
}

# Every way the picture can reach the window: its own pixels, and two of SDL's renderers.
for renderer in surface software opengl; do
  echo "== $renderer"
  export SDL_RENDER_DRIVER=$renderer
  coproc PROBE { "$probe" display 2>&1; }
  probe_out=${PROBE[0]}
  probe_in=${PROBE[1]}
  probe_pid=$PROBE_PID
  wx=0 wy=0 ww=0 wh=0 px=0 py=0 pw=0 ph=0
  while read -r word a b c d <&"$probe_out"; do
    case "$word" in
      RENDERER) echo "renderer: $a"; [ "$a" = "$renderer" ] || { echo "FAIL not drawn with $renderer"; failures=$((failures + 1)); } ;;
      WINDOW) wx=$a wy=$b ww=$c wh=$d; echo "window at $wx,$wy size ${ww}x$wh" ;;
      PICTURE) px=$a py=$b pw=$c ph=$d ;;
      SHOT)
        png="$shots/xvfb_${renderer}_$a.png"
        import -window root "$png"
        case "$a" in
          graphics)
            [ "$ww" = 960 ] && [ "$wh" = 720 ] || { echo "FAIL window is ${ww}x$wh, not 960x720"; failures=$((failures + 1)); }
            check "$png" 320 200 80 100 255,0,0 "colour 1 (63,0,0)"
            check "$png" 320 200 240 100 0,255,0 "colour 2 (0,63,0)"
            check "$png" 320 200 160 100 130,65,195 "colour 3 (32,16,48): six bits spread as (c<<2)|(c>>4)"
            check "$png" 320 200 160 12 0,0,0 "colour 0"
            check "$png" 320 200 5 100 255,255,255 "box outline"
            check "$png" 320 200 314 100 255,255,255 "box outline"
            check "$png" 320 200 160 194 255,255,255 "box outline"
            ;;
          rows)
          check "$png" 320 200 70 50 130,65,195 "rows 40 to 59 drawn again in colour 3"
          check "$png" 320 200 30 50 255,0,0 "beside them the red block as it was"
          check "$png" 320 200 80 100 255,0,0 "below them the red block as it was"
          check "$png" 320 200 240 100 0,255,0 "the green block as it was"
          ;;
        palette)
            check "$png" 320 200 80 100 0,0,255 "colour 1 changed to (0,0,63) without a copy"
            check "$png" 320 200 160 100 255,130,0 "colour 3 changed to (63,32,0)"
            check "$png" 320 200 240 100 0,255,0 "colour 2 unchanged"
            ;;
          text)
            check "$png" 640 400 8 8 0,0,170 "title bar: blue background"
            check "$png" 640 400 274 3 255,255,255 "title bar: white Z"
            check "$png" 640 400 272 20 0,0,0 "log: black background"
            check "$png" 640 400 1 20 170,170,170 "log: light grey K"
            ;;
          fade)
            check "$png" 640 400 8 8 0,0,85 "title bar darkened with its DAC entry"
            check "$png" 640 400 274 3 130,130,130 "white text darkened with DAC entry 63"
            check "$png" 640 400 1 20 170,170,170 "light grey untouched"
            ;;
        esac
        echo next >&"$probe_in"
        ;;
      *) echo "probe: $word $a $b $c $d" ;;
    esac
  done
  status=0
  wait "$probe_pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL the probe ended with status $status"
    failures=$((failures + 1))
  fi
done

xvfb_report
