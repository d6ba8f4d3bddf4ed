/*
 * Builds the two matrix makers on the first call and hands out one shared list of pointers to
 * them, both sizes using the same editor form.
 */
#include "modules/matrices/MatrixMakers.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/matrices/MatrixFrm.h"
#include "modules/matrices/SWMatrix.h"

const std::vector<SWContraptionMaker*>& MatrixMakers() {
    static SWContraptionMakerTemplate<SW4x4Matrix, TMatrixForm> small("4x4Matrix", "Mixers", sw::help::kMatrices,
                                                                      false);
    static SWContraptionMakerTemplate<SW8x8Matrix, TMatrixForm> large("8x8Matrix", "Mixers", sw::help::kMatrices,
                                                                      false);
    // The pointers stay good after the return because the makers are statics too.
    static const std::vector<SWContraptionMaker*> makers{&small, &large};
    return makers;
}
