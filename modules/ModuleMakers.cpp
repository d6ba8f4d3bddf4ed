#include "modules/ModuleMakers.h"

#include "core/patch/SWContraptionFactory.h"
#include "modules/bassline/BasslineMaker.h"
#include "modules/busses/BussMakers.h"
#include "modules/combs/Combs5Maker.h"
#include "modules/digigrunge/DigiGrungeMaker.h"
#include "modules/drums/DrumsMaker.h"
#include "modules/flanger/FlangerMaker.h"
#include "modules/flanger/PhaserMaker.h"
#include "modules/gains/GainMakers.h"
#include "modules/granulators/BubbleBlowerMaker.h"
#include "modules/granulators/DLGranulatorMaker.h"
#include "modules/harmonics/Additive10Maker.h"
#include "modules/loopplayer/LoopPlayerMaker.h"
#include "modules/matrices/MatrixMakers.h"
#include "modules/mixers/MixerMakers.h"
#include "modules/paraeq/ParaEQMakers.h"
#include "modules/reverb/NastyReverbMaker.h"
#include "modules/ringmod/RingAMMaker.h"
#include "modules/sdelay/SDelayMaker.h"
#include "modules/shaper/ShaperMaker.h"
#include "modules/soundio/AuxMakers.h"
#include "modules/soundio/SoundInFrm.h"
#include "modules/soundio/SoundOutFrm.h"
#include "modules/spatialiser/SSpatMaker.h"
#include "modules/testgen/TestGenMaker.h"

namespace {

void Register(SWContraptionMaker& maker) { SWContraptionFactory::Instance().RegisterMaker(maker); }

}  // namespace

void RegisterModuleMakers() {
    // The order of the New menu: TestGen, SoundIn, SoundOut, AuxOut1..AuxOut7,
    // AuxIn1..AuxIn7, Drums, Bassline, 10Harmonics, NastyReverb, M2Buss..M12Buss,
    // S2Buss..S12Buss, Crossfader, M2Mixer..M12Mixer, S2Mixer..S12Mixer,
    // P2Mixer..P12Mixer, Flanger, Phaser, MParaEQ, SParaEQ, 5Combs, DLGranulator,
    // BubbleBlower, RingAM, SDelay, SSpat, LoopPlayer, 4x4Matrix, 8x8Matrix, Shaper,
    // DigiGrunge, Invert, MGain, SGain, QGain, OGain.
    // Plug-in types follow at start-up, from the plug-in folder.
    Register(TestGenMaker());
    Register(SoundInMaker());
    Register(SoundOutMaker());
    for (SWContraptionMaker* m : AuxOutMakers()) Register(*m);
    for (SWContraptionMaker* m : AuxInMakers()) Register(*m);
    Register(DrumsMaker());
    Register(BasslineMaker());
    Register(Additive10Maker());
    Register(NastyReverbMaker());
    for (SWContraptionMaker* m : BussMakers()) Register(*m);
    Register(CrossfaderMaker());
    for (SWContraptionMaker* m : MixerMakers()) Register(*m);
    Register(FlangerMaker());
    Register(PhaserMaker());
    Register(MParaEQMaker());
    Register(SParaEQMaker());
    Register(Combs5Maker());
    Register(DLGranulatorMaker());
    Register(BubbleBlowerMaker());
    Register(RingAMMaker());
    Register(SDelayMaker());
    Register(SSpatMaker());
    Register(LoopPlayerMaker());
    for (SWContraptionMaker* m : MatrixMakers()) Register(*m);
    Register(ShaperMaker());
    Register(DigiGrungeMaker());
    for (SWContraptionMaker* m : GainMakers()) Register(*m);
}
