/*
 * Plays an AVI clip in a window control: a source setting picks the clip, OpenClip turns it into
 * two sets of Qt images, and a timer steps playback_ while Paint draws the frame it points at.
 * Frames count from 1 in the properties and methods, but from 0 in playback_ and the image
 * vectors. Play and Seek open the clip on demand and throw when that fails. While the component
 * loads, the source, range and active settings are just stored; Loaded then opens and starts the
 * clip.
 */
#include "controls/Animate.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "controls/FileGenerationClip.h"
#include "platform/forms/Exceptions.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Resources.h"

namespace {
constexpr const char* kCantOpen = "Can't open AVI";
constexpr std::uintmax_t kMaxClipFile = 256u * 1024u * 1024u;

// Opening at the end lets tellg give the size. A missing, empty, oversized or half-read file gives
// an empty vector, so the caller cannot tell these cases apart.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uintmax_t>(size) > kMaxClipFile) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}
}  // namespace

TAnimate::TAnimate(TComponent* owner) : TWinControl(owner), timer_(new TTimer(this)) {
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject*) { NextFrame(); };
    SetParentColor(true);
    SetBounds(Left(), Top(), 100, 80);
}

TAnimate::~TAnimate() { MarkDestroying(); }

// ---- properties ----------------------------------------------------------------
void TAnimate::SetActive(bool v) {
    if (IsLoading()) {
        activeRequested_ = v;
        return;
    }
    if (v) Play(startFrame_, stopFrame_, repetitions_);
    else Stop();
}

void TAnimate::Loaded() {
    TWinControl::Loaded();
    if (!CurrentSource().Empty()) OpenClip();
    // The request is used once: it is cleared before SetActive, which can throw through NeedClip
    // if the clip did not open above.
    if (activeRequested_) {
        activeRequested_ = false;
        SetActive(true);
    }
}

void TAnimate::SetAutoSize(bool v) {
    autoSize_ = v;
    if (v) SetBounds(Left(), Top(), Width(), Height());
}

void TAnimate::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TAnimate::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TAnimate::SetTimers(bool v) { timers_ = v; }

void TAnimate::SetRepetitions(int v) {
    repetitions_ = v;
    if (!IsLoading()) Stop();
}

void TAnimate::SetStartFrame(int v) {
    startFrame_ = v;
    if (IsLoading()) return;
    Stop();
    if (!CurrentSource().Empty()) Seek(startFrame_);
}

void TAnimate::SetStopFrame(int v) {
    stopFrame_ = v;
    if (!IsLoading()) Stop();
}

// ---- the clip's source -----------------------------------------------------------------
void TAnimate::ApplySource(const Source& s) {
    commonAVI_ = s.common;
    fileName_ = s.fileName;
    resName_ = s.resName;
    resId_ = s.resId;
}

// Swaps in a source and reopens at frame 1. The setters pass a Source with the other fields
// cleared, so one kind is set at a time.
void TAnimate::ChangeSource(const Source& s) {
    Source previous = CurrentSource();
    ApplySource(s);
    if (IsLoading()) return;
    try {
        if (s.Empty()) SetOpen(false);
        else ResetClip();
    } catch (...) {
        // The clip that was there comes back, and the caller hears why not.
        ApplySource(previous);
        // A second failure is swallowed so that the throw below still reports the first one.
        try {
            if (!previous.Empty()) ResetClip();
        } catch (...) {
        }
        throw;
    }
}

void TAnimate::SetCommonAVI(TCommonAVI v) {
    if (v == commonAVI_) return;
    ChangeSource({v, "", "", 0});
}

// Names of files are compared as they are: two names that differ in case
// are two files here.
void TAnimate::SetFileName(const std::string& name) {
    if (name == fileName_) return;
    ChangeSource({aviNone, name, "", 0});
}

void TAnimate::SetResName(const std::string& name) {
    if (name == resName_) return;
    ChangeSource({aviNone, "", name, 0});
}

void TAnimate::SetResId(int id) {
    if (id == resId_) return;
    ChangeSource({aviNone, "", "", id});
}

// ---- open, close, play ---------------------------------------------------------------
bool TAnimate::OpenClip() {
    std::optional<kw::AviClip> clip;
    if (commonAVI_ != aviNone) {
        // No standard clips here.
    } else if (!fileName_.empty()) {
        std::vector<std::uint8_t> bytes = ReadWholeFile(fileName_);
        clip = kw::ReadAviClip(bytes);
    } else if (!resName_.empty() || resId_ != 0) {
        kw::RegisterProgramClips();
        // The name wins over the number; resId_ 7 with no name is looked up as "#7".
        const auto* bytes = plat::FindResource("AVI", resName_.empty() ? "#" + std::to_string(resId_) : resName_);
        if (bytes) clip = kw::ReadAviClip(*bytes);
    }
    // Failure returns before any member has changed.
    if (!clip) return false;
    clip_ = std::make_unique<kw::AviClip>(std::move(*clip));
    frames_.clear();
    keyedFrames_.clear();
    // Each frame is kept twice, opaque and keyed, at the same index, so switching transparency
    // needs only a repaint.
    for (const auto& f : clip_->frames) {
        QImage img(clip_->width, clip_->height, QImage::Format_RGB32);
        for (int y = 0; y < clip_->height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < clip_->width; ++x) line[x] = 0xFF000000u | f[static_cast<std::size_t>(y) * clip_->width + x];
        }
        // The background is the colour of the first frame's top-left pixel.
        QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
        // Keying is an exact match on this one colour in every frame. Both sides carry alpha 0xFF,
        // and a match becomes 0, fully transparent; a near shade stays opaque.
        QRgb key = 0xFF000000u | clip_->frames.front().front();
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (line[x] == key) line[x] = 0;
        }
        frames_.push_back(std::move(img));
        keyedFrames_.push_back(std::move(keyed));
    }
    frameCount_ = static_cast<int>(clip_->frames.size());
    frameWidth_ = clip_->width;
    frameHeight_ = clip_->height;
    // Must precede the SetBounds call below, which takes the frame's size only for an open clip.
    opened_ = true;
    playback_.Show(0);
    startFrame_ = 1;
    stopFrame_ = frameCount_;
    // Microseconds to whole milliseconds: 66667 gives 66, and anything under 1000 would give 0, so
    // 1 is the least.
    timer_->SetInterval(std::max(1u, clip_->microSecPerFrame / 1000u));
    DoOpen();
    if (autoSize_) SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
    return true;
}

void TAnimate::CloseClip() {
    if (!opened_) return;
    // Stop comes while the clip is still open, so it can rewind, and OnStop fires ahead of
    // OnClose.
    if (active_) Stop();
    StopTimer();
    clip_.reset();
    frames_.clear();
    keyedFrames_.clear();
    opened_ = false;
    DoClose();
    Invalidate();
}

void TAnimate::SetOpen(bool v) {
    if (v == opened_) return;
    if (v) {
        if (!OpenClip()) throw Exception(kCantOpen);
    } else {
        CloseClip();
    }
}

void TAnimate::NeedClip() {
    if (!opened_ && !OpenClip()) throw Exception(kCantOpen);
}

void TAnimate::ResetClip() {
    CloseClip();
    Seek(1);
}

void TAnimate::StopTimer() { timer_->SetEnabled(false); }

void TAnimate::Play(int fromFrame, int toFrame, int count) {
    NeedClip();
    active_ = true;
    if (toFrame <= 0) toFrame = frameCount_;  // to the end of the clip
    // With 10 frames, Play(3, 0, 1) becomes 3 to 10 and reaches playback_ as 2 to 9. Play(5, 4, 1)
    // is refused with neither an exception nor OnStart.
    if (fromFrame < 1 || fromFrame > toFrame || toFrame > frameCount_) {
        active_ = false;  // a range the clip does not hold
        return;
    }
    playback_.Play(fromFrame - 1, toFrame - 1, count);
    timer_->SetEnabled(true);
    Invalidate();
    DoStart();
}

void TAnimate::Seek(int frame) {
    NeedClip();
    StopTimer();
    playback_.Show(std::clamp(frame, 1, frameCount_) - 1);
    Invalidate();
}

// Rewinds to the start frame and fires OnStop even if nothing was playing; NextFrame, at the
// natural end, does not rewind.
void TAnimate::Stop() {
    StopTimer();
    if (opened_) playback_.Show(std::clamp(startFrame_, 1, frameCount_) - 1);
    active_ = false;
    Invalidate();
    DoStop();
}

void TAnimate::NextFrame() {
    bool ended = playback_.Step();
    Invalidate();
    if (ended) {
        StopTimer();
        DoStop();
    }
}

void TAnimate::DoOpen() {
    if (OnOpen) OnOpen(this);
}
void TAnimate::DoClose() {
    if (OnClose) OnClose(this);
}
void TAnimate::DoStart() {
    if (OnStart) OnStart(this);
}
void TAnimate::DoStop() {
    active_ = false;
    if (OnStop) OnStop(this);
}

// ---- size and picture ----------------------------------------------------------------
void TAnimate::SetBounds(int left, int top, int width, int height) {
    // OpenClip and SetAutoSize pass the current size and rely on this override to replace it.
    if (autoSize_ && opened_) {
        // The frame's size, along the sides the alignment leaves free.
        switch (Align()) {
            case alNone:
                width = frameWidth_;
                height = frameHeight_;
                break;
            case alTop:
            case alBottom: height = frameHeight_; break;
            case alLeft:
            case alRight: width = frameWidth_; break;
            default: break;
        }
    }
    TWinControl::SetBounds(left, top, width, height);
}

void TAnimate::Paint() {
    if (!opened_ || frames_.empty()) return;
    std::size_t i = static_cast<std::size_t>(std::clamp(playback_.Frame(), 0, frameCount_ - 1));
    // A 60-wide frame in a 100-wide client area starts at x = 20; a 140-wide one starts at -20,
    // cropped equally on both sides.
    int x = center_ ? (ClientWidth() - frameWidth_) / 2 : 0;
    int y = center_ ? (ClientHeight() - frameHeight_) / 2 : 0;
    if (QPainter* p = Canvas().Painter()) {
        // With SourceOver, the zero-alpha pixels of a keyed frame leave what is already painted
        // below them.
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(x, y, transparent_ ? keyedFrames_[i] : frames_[i]);
    }
}
