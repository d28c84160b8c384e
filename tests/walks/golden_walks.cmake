# The golden walks of tests/walks/data, each NAME.walk with the NAME.digests its frames
# had when it was recorded: replayed natively (tests/walks), in WebAssembly under node and
# in the browser (tests/browser).
set(raycast_golden_walks settings-mouse settings-letters held-keys focus-away)
