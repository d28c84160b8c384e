# Image comparisons for end-to-end runs, with ImageMagick. Source this file from bash.
#
#   images_size FILE                     prints "WIDTH HEIGHT"
#   images_scale_bilinear IN W H OUT     resamples IN to W x H the way a GPU's linear
#                                        texture filter does: each output pixel centre is
#                                        mapped into the source and the four nearest source
#                                        pixels are blended (no wider filter kernel)
#   images_match_fraction A B TOLERANCE  prints the fraction (0..1) of pixels whose red,
#                                        green and blue all differ by at most TOLERANCE
#                                        (in 0..255); both images must have the same size
#   images_max_difference A B            prints the largest per-channel difference (0..255)

images_size() {
  identify -format '%w %h\n' "$1" | head -n 1
}

images_scale_bilinear() {
  convert "$1" -alpha off -interpolate bilinear -interpolative-resize "${2}x${3}!" "$4"
}

images_same_size() {
  local size_a size_b
  size_a=$(images_size "$1") && size_b=$(images_size "$2") || return 1
  if [ "$size_a" != "$size_b" ]; then
    echo "images: $1 is $size_a but $2 is $size_b" >&2
    return 1
  fi
}

images_match_fraction() {
  images_same_size "$1" "$2" || return 1
  local percent
  # Half a level above the tolerance, so that a difference of exactly TOLERANCE is inside.
  percent=$(awk -v t="$3" 'BEGIN { printf "%.6f", (t + 0.5) * 100 / 255 }')
  # Difference per channel, the worst channel per pixel, then the pixels over the
  # tolerance become white: the fraction within tolerance is one minus their mean.
  convert "$1" "$2" -alpha off -colorspace sRGB -type TrueColor \
    -compose difference -composite -separate -evaluate-sequence max \
    -threshold "${percent}%" -format '%[fx:1-mean]\n' info:
}

images_max_difference() {
  images_same_size "$1" "$2" || return 1
  convert "$1" "$2" -alpha off -colorspace sRGB -type TrueColor \
    -compose difference -composite -separate -evaluate-sequence max \
    -format '%[fx:round(maxima*255)]\n' info:
}
