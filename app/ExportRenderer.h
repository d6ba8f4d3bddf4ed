#pragma once
// The offline renderer of Export as Wave: the whole document, reset, with
// every processor's memory cleared (so that an export never depends on what
// was played or exported before), run block by block on the calling thread
// (with flush-to-zero, as the audio thread runs it, so both give the same
// samples) and output port 0 written as 16-bit stereo 44100 Hz frames.
// With a pre-roll, the clock is placed so
// that the pre-roll ends at tick 7680 (bar 80), where the exported audio
// begins; without one the export starts at tick 0. The pre-roll is rendered
// and dropped, then the export is rendered and written, both in chunks of
// 131072 frames, with the observer told after every chunk (it pumps the
// windows' messages and says whether the user cancelled).
//
// Hosted plug-ins are rendered through fresh instances given the values the
// document would save, so that an export holds nothing of what was played or
// exported before and equals the export of the saved document opened again;
// the instances that play are not called. The C library's shared random
// generator is seeded with kPluginSeed just before those instances are made,
// so that a plug-in that draws from it as it is made draws the same numbers in
// every export. A plug-in that cannot be opened a second time is rendered
// through the instance that plays, as it is, and the observer is told of each
// such contraption before the render begins.
//
// Afterwards a clock that ran goes on from its whole-tick position and a
// stopped one stands at 0, and SoundIn's place and play state are as they
// were, whatever happened. The file is written beside the target and renamed
// over it when it is whole: a cancelled or failed export leaves no file of its
// own, and a file that was there as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MGDynSigContext;
class SWDocument;

class SWExportRenderer {
public:
    static constexpr unsigned kChunkFrames = 131072;
    static constexpr double kStartTick = 7680.0;  // bar 80
    // The seed the C library's generator gets before an export makes its
    // plug-in instances: 1, the seed it has when the program starts.
    static constexpr unsigned kPluginSeed = 1;

    enum class Outcome {
        Written,
        Cancelled,
        TooLarge,    // the frames would pass the wave format's 4 GB limit
        NoSpace,     // the target's file system has too little room
        OpenFailed,  // the file could not be created
        WriteFailed  // writing or finishing the file failed (what was there stays)
    };

    // A contraption exported through the instance that plays, and why.
    struct ThroughPlaying {
        std::string contraption;
        std::string why;
    };

    class Observer {
    public:
        virtual ~Observer() = default;
        // Before anything is rendered, when some plug-ins could not be opened
        // a second time: those exported through the instances that play.
        virtual void ExportedThroughPlaying(const std::vector<ThroughPlaying>& /*which*/) {}
        // The pre-roll is over; the file is being written.
        virtual void Exporting(const std::string& /*path*/) {}
        // A chunk is done: the progress grows by `step` (of 1 for the whole).
        virtual void Step(double /*step*/) {}
        virtual bool Cancelled() { return false; }
        // A cancel was seen; the file goes.
        virtual void Cancelling() {}
        // The file could not be made or written (OpenFailed, WriteFailed):
        // the system's reason, when it gave one.
        virtual void Failed(const std::string& /*reason*/) {}
    };

    // Whether `recordFrames` fit a wave file and the target's free space
    // (unknown space counts as enough). Written when they do.
    static Outcome Check(const std::string& path, std::int64_t recordFrames);
    // The same against a known free space (none: unknown, counts as enough).
    static Outcome Check(std::int64_t recordFrames, std::optional<std::uint64_t> availableBytes);

    // Renders and writes the export. soundInFile: SoundIn plays its file from
    // the start once the pre-roll is over, and stands still before.
    static Outcome Run(SWDocument& doc, const std::string& path, std::int64_t preRollFrames,
                       std::int64_t recordFrames, bool soundInFile, Observer& observer);

    // Renders `frames` (a multiple of 256) into interleaved left, right
    // samples: SoundIn pulled without device input, the document's block,
    // output port 0 converted as the device output is.
    static void RenderChunk(SWDocument& doc, std::int16_t* samples, unsigned frames);

    // The pre-roll as it is rendered: whole chunks with one more to spare,
    // but never so long that the clock would have to start before tick 0.
    static std::int64_t RenderedPreRoll(std::int64_t preRollFrames, double samplesPerTick);

private:
    // Seeds the shared generator, then every scheduled pipe renders through a
    // copy of its own; the observer is told of those exported through what
    // plays.
    static void UseOwnCopies(MGDynSigContext& context, Observer& observer);
};
