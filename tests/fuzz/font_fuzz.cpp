// The font loader: a file FreeType accepts is measured, kerned and drawn into the atlas.

#include <vector>

#include "fuzz_input.h"
#include "platform/ui/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    platform::Font font("Fuzz", std::vector<uint8_t>(data, data + size));
    if (!font.Valid()) return 0;
    font.LineHeight(48);
    const char32_t text[] = U"Tap Wo 12!é€\uFFFD";
    for (size_t i = 0; text[i]; ++i) {
        font.Advance(text[i], 48);
        if (text[i + 1]) font.Kerning(text[i], text[i + 1], 48);
        font.Glyph(text[i], 48, 1);
        font.Glyph(text[i], 20, 4);
    }
    return 0;
}
