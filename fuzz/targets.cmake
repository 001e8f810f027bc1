# The fuzz targets: one line each, the name (fuzz_<name>.cpp) and the floor
# it runs on. core: the protocol floors alone, at memory speed; app: the
# core's harness with the whole program linked, for parsers above the core
# that need no window; window: the whole program on Qt's offscreen platform. Included by fuzz/CMakeLists.txt
# (libFuzzer builds) and tests/CMakeLists.txt (the core targets replay their
# seeds and saved fault inputs as normal tests).
mrx_fuzz_target(inbound core)
# The same inputs as inbound's (its seeds and saved fault inputs) against the
# harness's own screen model.
mrx_fuzz_target(oracle core)
mrx_fuzz_target(transparent core)
mrx_fuzz_target(keys core)
mrx_fuzz_target(language core)
mrx_fuzz_target(profile core)
mrx_fuzz_target(paint window)
mrx_fuzz_target(structured core)
mrx_fuzz_target(tn3270e core)
mrx_fuzz_target(tls app)
mrx_fuzz_target(keymap app)
mrx_fuzz_target(command_line app)
