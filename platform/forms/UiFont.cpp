/*
 * Keeps the face in use in one function-local static, filled from ProgramUiFace() on first use,
 * and scales the fonts made from it.
 */
#include "platform/forms/UiFont.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace plat {
namespace {
UiFace& Current() {
    static UiFace face = ProgramUiFace();
    return face;
}
}  // namespace

UiFace ProgramUiFace() { return {"Liberation Sans", "Liberation Mono", 11}; }

const UiFace& CurrentUiFace() { return Current(); }

void SetUiFace(const UiFace& face) {
    Current() = face;
    if (QCoreApplication::instance()) QApplication::setFont(UiFont(11));
}

QFont UiFont(int pixels, bool mono) {
    const UiFace& face = Current();
    QFont f(QString::fromStdString(mono ? face.monoFamily : face.family));
    // With dialogPixels at 22, a height of -8 gives 16. Zero becomes 1, since Qt rejects a pixel
    // size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(pixels) * face.dialogPixels / 11.0))));
    return f;
}

}  // namespace plat
