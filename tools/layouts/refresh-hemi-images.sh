#!/bin/sh
# Recomputes the stored images of every hemisphere button in the program's
# layouts with the hemiimages tool and writes them into the layout files.
#
#   tools/layouts/refresh-hemi-images.sh BUILD_DIR
#
# Run it after a change to the button's rendering or to the glyphs; the test
# of the stored images fails until the layouts are refreshed.
set -eu
cd "$(dirname "$0")/../.."
BUILD=${1:?usage: $0 BUILD_DIR}
cmake --build "$BUILD" --target hemiimages >/dev/null
TOOL="$BUILD/tools/hemibtn/hemiimages"

# The glyph of each button, by window and name.
glyph_of() {
  case "$1:$2" in
    *:Hmm) echo question ;;
    *:Ter) echo cross ;;
    *:Min) echo bar ;;
    *:Rol) echo updown ;;
    *:HemisphereButton6) echo arrowin ;;
    *:HemisphereButton7) echo lines ;;
    Unit1:Z | Unit3:HemisphereButton8) echo arrowout ;;
    *:HemisphereButton1) echo halves ;;
    *:HemisphereButton2) echo sorted ;;
    *:Rest) echo dotted ;;
    *) echo "no glyph for $1:$2" >&2; exit 1 ;;
  esac
}

for unit in Unit1 Unit3; do
  file="app/layouts/$unit.layout"
  out=$(mktemp)
  button=""
  skipping=0
  while IFS= read -r line; do
    case "$line" in
      *"object "*": THemisphereButton")
        button=$(echo "$line" | sed 's/.*object \([A-Za-z0-9_]*\):.*/\1/')
        ;;
    esac
    if [ -n "$button" ]; then
      # Drop the old stored values: a name, and for a binary value its lines up to "}".
      case "$line" in
        "    GlyphValid = "*) continue ;;
        "    ImageOut = {"* | "    ImageIn = {"* | "    ImageMask = {"* | "    ImageGlyph = {"*)
          skipping=1
          case "$line" in *"}") skipping=0 ;; esac
          continue ;;
      esac
      if [ "$skipping" = 1 ]; then
        case "$line" in *"}") skipping=0 ;; esac
        continue
      fi
      if [ "$line" = "  end" ]; then
        "$TOOL" --indent 4 "$(glyph_of "$unit" "$button")" >>"$out"
        button=""
      fi
    fi
    printf '%s\n' "$line" >>"$out"
  done <"$file"
  chmod 644 "$out"
  mv "$out" "$file"
done
