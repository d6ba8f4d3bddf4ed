// The five button pictures: each drawn, each telling itself apart.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modules/soundio/TransportGlyphs.h"
#include "platform/forms/Graphics.h"

// Loads each transport picture by name and compares them pixel by pixel; a name without a picture
// must make the loader return false.
TEST(TransportGlyphs, FivePicturesEachItsOwn) {
    std::set<std::vector<std::uint32_t>> seen;
    for (const char* name : {"PLAY", "PAUSE", "RECORD", "STOP", "REC_PAUSED"}) {
        TBitmap b;
        ASSERT_TRUE(LoadTransportGlyph(b, name)) << name;
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) pixels.push_back(b.PixelRGB(x, y));
        // Inserting into a set fails for a value already there, so identical pixels under two
        // names are caught here.
        EXPECT_TRUE(seen.insert(pixels).second) << name << " looks like another";
        EXPECT_NE(b.PixelRGB(5, 6), b.PixelRGB(0, 0)) << name << ": something in the middle";
    }
    TBitmap none;
    EXPECT_FALSE(LoadTransportGlyph(none, "REWIND"));
}
