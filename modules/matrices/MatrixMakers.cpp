#include "modules/matrices/MatrixMakers.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/matrices/MatrixFrm.h"
#include "modules/matrices/SWMatrix.h"

const std::vector<SWContraptionMaker*>& MatrixMakers() {
    static SWContraptionMakerTemplate<SW4x4Matrix, TMatrixForm> small("4x4Matrix", "Mixers", 1023, false);
    static SWContraptionMakerTemplate<SW8x8Matrix, TMatrixForm> large("8x8Matrix", "Mixers", 1023, false);
    static const std::vector<SWContraptionMaker*> makers{&small, &large};
    return makers;
}
