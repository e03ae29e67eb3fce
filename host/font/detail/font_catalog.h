// Where the fonts are: face names to font files through fontconfig, with the
// classic Japanese face names mapped to the IPA fonts, and the list of
// families that can show Japanese text.
#pragma once
#include "host/font/font.h"

#include <string>
#include <vector>

namespace host::font {

struct FontFile {
    std::string path;
    int index = 0;     // face inside a collection
    int weight = 400;  // the file's own weight, in font-description units
};

// The best outline font for a Shift-JIS face name; null or empty names get the
// default face. False only when fontconfig knows no usable outline font.
bool FindFontFile(const char* face, bool bold, bool fixedPitch, FontFile* out);

// The fontconfig family a classic face name stands for (UTF-8), or null.
const char* FaceAlias(const char* face);

std::vector<FontFamily> ListJapaneseFamilies();

}  // namespace host::font
