// Editors opened with a document whose values lie far beyond what the editors give (beyond
// the floats, beyond the ints): each draws its view within the view, at once, and puts its
// controls within their ranges. Before, such a value turned into a pixel beyond the ints and a
// line of billions of pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modules/ModuleMakers.h"
#include "modules/harmonics/Additive10Frm.h"
#include "modules/shaper/ShaperFrm.h"
#include "modules/soundio/SoundInFrm.h"
#include "modules/spatialiser/SSpatFrm.h"
#include "platform/forms/Graphics.h"
#include "platform/forms/TrackBar.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

class HostileDrawing : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
    }
    // The editor of the one contraption of a document, opened as the document says ("T").
    plat::EditorWindow* Read(const std::string& line) {
        bool changed = false;
        doc->ReadFromString(".swh 0.6\ncontraptions:\n\t" + line + "\nend\n", changed);
        if (doc->GetContraptionCount() != 1) return nullptr;
        return doc->GetContraption(0)->GetFormState().GetForm();
    }
    static std::string Zeros(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += ", 0";
        return s;
    }
};

// The rows of column x that hold the colour.
std::vector<int> Rows(TBitmap& b, int x, TColor colour) {
    std::vector<int> rows;
    for (int y = 0; y < b.Height(); ++y)
        if (b.PixelRGB(x, y) == plat::ColorToPixel(colour)) rows.push_back(y);
    return rows;
}

}  // namespace

TEST_F(HostileDrawing, EditorsDrawExtremeValuesWithinTheirViews) {
    struct Case {
        std::string line;
        std::function<void(plat::EditorWindow*)> check;
    };
    const Case cases[] = {
        // An amplitude beyond the floats: the period's peak is infinite and its scale not a
        // number, which is drawn as a flat line through the middle.
        {"10Harmonics\tH\t{ 100, 0, 1e39, 0, 0, 0, 0, 0, 0, 0, 0, 0 }\t{ }{ }{ 0 0 T Z Z 0 0 Z Z Z Z  }",
         [](plat::EditorWindow* w) {
             auto* e = dynamic_cast<TAdditive10Form*>(w);
             ASSERT_NE(e, nullptr);
             TBitmap& b = e->WaveformBitmap();
             for (int x = 0; x + 1 < b.Width(); ++x) ASSERT_EQ(Rows(b, x, RGB(0, 128, 128)), std::vector<int>{62}) << x;
         }},
        // Weights beyond the floats either way: the first bar runs up out of the view, the
        // second down into its labels.
        {"Shaper\tS\t{ 1, 1, 1e308, -1e308" + Zeros(26) + " }\t{ }{ }{ 0 0 T Z Z 0 0 Z Z Z Z  }",
         [](plat::EditorWindow* w) {
             auto* e = dynamic_cast<TShaperForm*>(w);
             ASSERT_NE(e, nullptr);
             TBitmap& b = e->HarmonicsBitmap();
             for (int y : {0, 50, e->Baseline() - 1})
                 EXPECT_EQ(b.PixelRGB(e->BarX(0), y), plat::ColorToPixel(clBlue)) << y;
             EXPECT_EQ(b.PixelRGB(e->BarX(1), b.Height() - 1), plat::ColorToPixel(clRed));
             EXPECT_EQ(b.PixelRGB(e->BarX(1), 50), plat::ColorToPixel(clWindow));
         }},
        // A path scaled beyond the floats and turned by 2^31: its lines run from far
        // outside; the centre's cross stays where it is.
        {"SSpat\tP\t{ \"0,0.5, -0.5,-0.2, 0.5,-0.2\", 0, 0, 2147483648, 1e308, 0.5, 1, 1, 1, 1, 1 }\t{ }{ }"
         "{ 0 0 T Z Z 0 0 Z Z Z Z  }",
         [](plat::EditorWindow* w) {
             auto* e = dynamic_cast<TSSpatForm*>(w);
             ASSERT_NE(e, nullptr);
             TBitmap b(151, 151);
             e->DrawView(b.Canvas(), 151, 151);
             EXPECT_EQ(b.PixelRGB(75 + 3, 75), plat::ColorToPixel(clBlue));
             EXPECT_EQ(b.PixelRGB(75, 75 - 3), plat::ColorToPixel(clBlue));
         }},
        // SoundIn's place beyond the length of a file that did not open: the track bar stands
        // at its end.
        {"SoundIn\tSoundIn\t{ 0, \"missing.wav\", 0, 1, 0, 0, 0, 1e308, 1e-300 }\t{ }{ }{ 0 0 T Z Z 0 0 Z Z Z Z  }",
         [](plat::EditorWindow* w) {
             auto* e = dynamic_cast<TSoundInForm*>(w);
             ASSERT_NE(e, nullptr);
             e->Timer1Timer();
             EXPECT_EQ(e->TrackBar1->Position(), 10000);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        k.check(Read(k.line));
    }
}
