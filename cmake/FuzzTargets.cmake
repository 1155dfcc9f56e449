# The fuzz targets and the libraries each needs, shared by the test build (which replays their
# committed corpora as ctests) and the libFuzzer build in tests/fuzz (scripts/fuzz).
set(STX_FUZZ_TARGETS scene settings store recording font wav sdk skin_archive png)
set(STX_FUZZ_LIBS_scene stx_ui)
set(STX_FUZZ_LIBS_settings stx_settings)
set(STX_FUZZ_LIBS_store stx_store)
set(STX_FUZZ_LIBS_recording stx_recording)
set(STX_FUZZ_LIBS_font stx_ui)
set(STX_FUZZ_LIBS_wav stx_ui)
set(STX_FUZZ_LIBS_sdk stx_sdk_config)
set(STX_FUZZ_LIBS_skin_archive stx_skin_archive)
set(STX_FUZZ_LIBS_png stx_core)
# Content folders that seed a target besides its committed corpus (read, never written).
set(STX_FUZZ_SEEDS_font content/fonts)
set(STX_FUZZ_SEEDS_wav content/sounds)
set(STX_FUZZ_SEEDS_png content/skins/classic)
