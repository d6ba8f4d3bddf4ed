/*
 * Plays a 16-step pattern as a one-voice bass synthesiser, a block at a time. Process turns the
 * properties into filter, contour and gain settings, then walks the block's clock ticks: Render
 * writes the samples up to a tick before HandleTick starts or releases a note there, and a last
 * Render fills the rest. The order matters, because HandleTick changes the envelope, contour and
 * pitch state that Render reads. Contours and glide advance once per Render call, envelope and
 * filter once per sample.
 */
#include "modules/bassline/SWBassline.h"

#include <array>
#include <cmath>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWTickWalker.h"
#include "modules/common/ValueGuards.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every number of the bass line lies within 0 .. 1; a document's value is held there. (A new
// bass line stores an LFO rate of 0, below the knob's 0.1: that one plays as it stands.)
double Unit(const MGDoubleProperty& p) { return modguard::HoldWithin(p.GetValue(), 0.0, 1.0); }

// The tables every bass line shares; built once, never written after.
struct Tables {
    MGFunctionTable saw{1024};
    MGFunctionTable square{1024};
    MGFunctionTable lfo{1024};
    std::array<double, 128> keys{};

    Tables() {
        // Falls from 1.05 at index 0 to 0 at index 128; the next loop goes on down to -0.7 at
        // index 512.
        for (int i = 0; i < 128; ++i) saw[uint32_t(i)] = static_cast<float>((1.0 - i / 128.0) * 1.05);
        for (int j = 0; j <= 384; ++j) saw[uint32_t(128 + j)] = static_cast<float>(-(j / 384.0) * 0.7);
        saw.AddSine(1, 0.27, 0, 0);
        // Odd harmonics at 1/j build a square wave. The highest, 339, stays below 512, the most a
        // table of 1024 points can represent.
        for (int j = 1; j <= 339; j += 2) square.AddSine(j, 1.0 / j, 0, 0);
        square.Normalize(0.55);
        lfo.AddSine(1, 0.5, 0, 0.5);
        for (int n = 0; n < 128; ++n) keys[size_t(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
    }
};

const Tables& Shared() {
    static const Tables tables;
    return tables;
}

}  // namespace

SWBassline::SWBassline() : MGSignalProcessor(nullptr, 1, 1) {
    const Tables& t = Shared();
    levelContour_.top = 1.0f;
    levelContour_.bottom = 0.0f;
    levelContour_.ratio = static_cast<float>(std::exp(-7.0));
    // The factor per step: after kContourLength steps the value has shrunk to e^-7, which is the
    // ratio. The scale below divides by 1 - ratio, so the fall ends exactly on bottom instead of
    // just short of it.
    levelContour_.multiplier = static_cast<float>(std::exp(-7.0 / kContourLength));
    levelContour_.scale = (levelContour_.bottom - levelContour_.top) / (1.0f - levelContour_.ratio);
    // The glide keeps 0.997 of the remaining distance per sample at 44.1 kHz, here scaled to the
    // actual rate and a whole block. The two weights add up to 1, so the pitch settles on the
    // note's frequency.
    glideA_ = std::pow(0.997, 44100.0 / MGSampleRate * MGBlockSize);
    glideB_ = 1.0 - glideA_;
    tone_.increment = 1.0;
    tone_.table = &t.saw;
    lfo_.table = &t.lfo;
    volumeGain_.Setup(MGSmoothedGain::k20Hz);
}

MGPropertyTable& SWBassline::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, volume, "Volume", u, 0.0, 1.0, true);
        c.AddProperty(table, mute, "Mute", u, 0, 1, true);
        c.AddProperty(table, waveform, "Waveform", u, 0, 1, true);
        c.AddProperty(table, cutoffFreq, "CutoffFreq", u, 0.0, 1.0, true);
        c.AddProperty(table, resonance, "Resonance", u, 0.0, 1.0, true);
        c.AddProperty(table, envMod, "EnvMod", u, 0.0, 1.0, true);
        c.AddProperty(table, decay, "Decay", u, 0.0, 1.0, true);
        c.AddProperty(table, accent, "Accent", u, 0.0, 1.0, true);
        c.AddProperty(table, overdrive, "Overdrive", u, 0.0, 1.0, true);
        c.AddProperty(table, lfoRate, "LFORate", u, 0.1, 1.0, true);
        c.AddProperty(table, lfoDepth, "LFODepth", u, 0.0, 1.0, true);
        c.AddProperty(table, gates, "Gates", u, 0, 0, true);
        c.AddProperty(table, accents, "Accents", u, 0, 0, true);
        c.AddProperty(table, ties, "Ties", u, 0, 0, true);
        c.AddProperty(table, notes0, "Notes_0", u, 0, 0, true);
        c.AddProperty(table, notes1, "Notes_1", u, 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

// Up to drive * |sample| = 1 the drive cancels out and the sample passes unchanged. Above that the
// cubic bends it: 0.75 at drive 2 gives y = 1.5, then 2 - 0.125 = 1.875, and 0.9375 out. Both
// branches give 1 at y = 1, so there is no jump. Drive must not be 0; Render passes 1 to 2.
float SWBassline::SoftClip(float sample, float drive) {
    float y = std::fabs(drive * sample);
    if (y > 1.0f) {
        const float d = 2.0f - y;
        y = 2.0f - d * d * d;
    }
    const float sign = sample > 0.0f ? 1.0f : (sample < 0.0f ? -1.0f : 0.0f);
    return sign * y / drive;
}

double SWBassline::KeyFrequency(int key) { return Shared().keys[size_t(key & 127)]; }

int SWBassline::NoteOfStep(int step) const { return step < 8 ? notes0.Get(step) : notes1.Get(step - 8); }

void SWBassline::Reset() {
    envelope_.counter = 0;
    envelope_.level = 0.0;
    // IsHeld reads the sign of the rate. Were it left positive, the next gated step would glide
    // from the old note instead of starting afresh.
    envelope_.rate = -1.0;
}

void SWBassline::ClearMemory() {
    Reset();
    for (Contour* c : {&cutoffContour_, &levelContour_}) {
        c->value = 1.0f;
        c->counter = c->length;
    }
    muted_ = false;
    glideFrequency_ = noteFrequency_ = 100.0;
    accentAmount_ = 0.0;
    tone_.phase = 0.0;
    band_ = low_ = 0.0;
    lfo_.phase = 0.0;
    noise_.Restart();
    volumeGain_.Setup(MGSmoothedGain::k20Hz);
    MarkValuesChanged();
}

void SWBassline::Process() {
    if (volume.TakeChanged()) volumeGain_.SetTarget(Unit(volume));
    if (lfoRate.TakeChanged()) {
        const double r = Unit(lfoRate);
        // The LFO ticks once per block, hence the block rate as divisor. An LFORate of 0.5 gives
        // 0.25 * 10 + 0.02 = 2.52 Hz, and 0 still gives 0.02 Hz.
        lfo_.increment = 1024.0 * (r * r * 10.0 + 0.02) / (MGSampleRate / MGBlockSize);
    }
    const float lfo = lfo_.Tick();
    const float mod = static_cast<float>(Unit(envMod));
    // The LFO fills only the room that Env mod leaves below 1: Env mod 0.5, depth 1 and an LFO
    // value of 0.5 give 0.75.
    const float m = mod + lfo * (1.0f - mod) * static_cast<float>(Unit(lfoDepth));
    const double cutoff = Unit(cutoffFreq);
    // More sweep depth lowers the base and raises the peak. At cutoff 0, m = 0 gives 195 and 351
    // Hz, and m = 1 gives 150 and 3120 Hz.
    base_ = std::exp(cutoff * 1.38) * 195.0 / (0.3 * m + 1.0);
    peak_ = base_ + (1.0 - cutoff * 0.5) * base_ * (m * 19.0 + 0.8);
    if (resonance.TakeChanged()) {
        const double r = Unit(resonance) * 3.0;
        // This is the filter's damping, so smaller means more resonant: 1 at Resonance 0, 1/109 at
        // Resonance 1.
        q_ = 1.0 / (r * r * 12.0 + 1.0);
    }
    if (decay.TakeChanged()) {
        // Decay 0 to 1 moves d from -10 to -2.5, so the exponent goes from -100 to -6.25 and the
        // sweep falls more slowly.
        const double d = Unit(decay) * 7.5 - 10.0;
        cutoffContour_.ratio = static_cast<float>(std::exp(-d * d));
        // From the double: at low Decay the ratio itself is below the smallest float, and a
        // multiplier taken from the flushed ratio would end the sweep in one step.
        cutoffContour_.multiplier = static_cast<float>(std::exp(-d * d / kContourLength));
    }
    if (waveform.TakeChanged()) tone_.table = waveform.GetValue() == 0 ? &Shared().saw : &Shared().square;

    SWTickWalker ticks(GetContext());
    const bool running = ticks.IsRunning();
    // A stopped clock still latches the mute and releases a held note.
    if (!running) {
        if (ticks.IsUsable()) HandleTick(ticks.FirstTick(), false);
        else ReleaseHeldNote();
    }
    unsigned done = 0;
    int64_t tick;
    unsigned at;
    while (ticks.Next(tick, at)) {
        Render(done, at);  // a tick at the block start gives an empty run, which still steps
        done = at;
        HandleTick(tick, running);
    }
    Render(done, MGBlockSize);
}

void SWBassline::ReleaseHeldNote() {
    // HandleTick may ask for a release on several ticks in a row; without this check each one
    // would restart the fade from full level.
    if (!envelope_.IsHeld()) return;
    envelope_.counter = envelope_.release;
    envelope_.rate = -1.0 / envelope_.release;
    envelope_.level = 1.0;
}

void SWBassline::HandleTick(int64_t tick, bool running) {
    const int64_t place = SWTickWalker::Modulo(tick, SWTickWalker::kTicksPerBar);
    const int64_t step = place / SWTickWalker::kTicksPerStep;
    const int64_t sub = place % SWTickWalker::kTicksPerStep;
    int note = NoteOfStep(static_cast<int>(step));
    if (note < 1) note = 0;  // a byte read as negative is a rest

    // The step test comes first, so a mute change stays pending until step 0 and takes effect at
    // the start of a bar.
    if (step == 0 && mute.TakeChanged()) muted_ = mute.GetValue();
    const bool gate = !muted_ && Bit(gates, step) && running;
    if (sub == 0 && note != 0 && gate) {
        noteFrequency_ = KeyFrequency(note);
        // A note still held through a tie gets only the new target pitch: Render glides there
        // while envelope, contours and accent carry on from the first note.
        if (!envelope_.IsHeld()) {
            glideFrequency_ = noteFrequency_;
            cutoffContour_.Restart();
            levelContour_.Restart();
            envelope_.counter = envelope_.attack;
            envelope_.rate = 1.0 / envelope_.attack;
            envelope_.level = 0.0;
            tone_.phase = 0.0;
            accentAmount_ = Bit(accents, step) ? Unit(accent) : 0.0;
        }
    } else if ((sub == 3 && !Bit(ties, step)) || (sub == 0 && !gate) || !running) {
        // Reached at the fourth tick of an untied step, at the start of a step without a gate, or
        // with the clock stopped. A gated rest after a tie does not release at its start, so the
        // held note lasts until that step's fourth tick.
        ReleaseHeldNote();
    }
}

void SWBassline::Render(unsigned from, unsigned to) {
    cutoffContour_.top = static_cast<float>(peak_);
    cutoffContour_.bottom = static_cast<float>(base_);
    cutoffContour_.scale = (cutoffContour_.bottom - cutoffContour_.top) / (1.0f - cutoffContour_.ratio);
    const double cutoff = cutoffContour_.Step() * (1.0 + 0.2 * accentAmount_);
    f_ = 2.0 * std::sin(kPi * cutoff / MGSampleRate);
    const double f = f_;
    const float h = levelContour_.Step();
    const double g = h * (accentAmount_ * 0.16 + 0.7) * Unit(volume);
    tone_.increment = 1024.0 * glideFrequency_ / MGSampleRate;
    const float drive = static_cast<float>(Unit(overdrive) + 1.0);

    const MGSignal& inlet = InletSignal(0);
    // Compares addresses, not contents: a connected inlet replaces the oscillator even while it
    // carries silence.
    const bool fromInlet = &inlet != &MGSilentSignal;
    float* out = OutletSignal(0).Data();
    for (unsigned n = from; n < to; ++n) {
        float x = fromInlet ? inlet[n] : tone_.Tick();
        // The tiny noise keeps the filter's feedback from fading into denormal numbers when the
        // input is silent.
        x = static_cast<float>(x + noise_.Next());
        low_ = f * band_ + low_;
        band_ = f * (x - low_ - q_ * band_) + band_;
        // Taken before the limits below, which therefore bound only the state carried into the
        // next sample.
        double sample = low_;
        if (std::fabs(low_) >= 1.0) low_ = low_ > 0.0 ? 1.0 : -1.0;
        if (std::fabs(band_) >= 1.0) band_ = band_ > 0.0 ? 1.0 : -1.0;
        // Once the counter reaches 0 the level stays put: near 1 after the 30 attack samples, near
        // 0 after the 700 of the release.
        if (envelope_.counter > 0) {
            --envelope_.counter;
            envelope_.level += envelope_.rate;
        }
        sample *= envelope_.level;
        const float clipped = SoftClip(static_cast<float>(sample), drive);
        out[n] = static_cast<float>(clipped * volumeGain_.Step() * g);
    }
    glideFrequency_ = glideFrequency_ * glideA_ + noteFrequency_ * glideB_;
}
