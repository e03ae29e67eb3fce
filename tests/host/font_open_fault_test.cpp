// Font files open through the host's file layer, so its open fault reaches
// them: a font whose file cannot be read gives no font. A file of its own,
// since the font module keeps every face it opened for the whole process and
// the fault must meet a file no earlier test has opened.
#include <gtest/gtest.h>

#include "host/font/font.h"
#include "host/sys/backend.h"
#include "host/sys/headless.h"

namespace {

TEST(FontOpenFaultTest, AFontFileThatCannotBeReadGivesNoFont) {
    host::UseHeadless();
    // The default Japanese gothic is a TrueType file.
    host::sys::headless::FailOpenMatching(".ttf");
    host::font::FontDesc desc;
    desc.height = 20;
    EXPECT_EQ(host::font::CreateFont(desc), nullptr);
    host::sys::headless::FailOpenMatching("");
}

}  // namespace
