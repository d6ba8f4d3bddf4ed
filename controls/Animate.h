#pragma once
// Plays a silent clip (uncompressed frames in the RIFF "AVI " form) from a
// file or from the program's resources: a range of frames, a number of times
// or endlessly, centred and with the clip's background left out if asked.
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/AviClip.h"
#include "platform/forms/Controls.h"

class TTimer;

// Standard clips a desktop might offer; none exists here, so choosing one
// fails to open.
enum TCommonAVI {
    aviNone,
    aviFindFolder,
    aviFindFile,
    aviFindComputer,
    aviCopyFiles,
    aviCopyFile,
    aviRecycleFile,
    aviEmptyRecycle,
    aviDeleteFile
};

class TAnimate : public TWinControl {
public:
    explicit TAnimate(TComponent* owner);
    ~TAnimate() override;

    bool Active() const { return active_; }
    // While the form loads only remembered; true plays StartFrame..StopFrame
    // Repetitions times (0 or less: until stopped), false stops.
    void SetActive(bool v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool Timers() const { return timers_; }
    void SetTimers(bool v);
    int Repetitions() const { return repetitions_; }
    void SetRepetitions(int v);
    int StartFrame() const { return startFrame_; }
    void SetStartFrame(int v);
    int StopFrame() const { return stopFrame_; }
    void SetStopFrame(int v);

    // The clip's source: the first set of these, in this order, is used;
    // setting one clears the others and opens the new clip (or closes when
    // it is empty). A clip that cannot be opened throws "Can't open AVI"
    // and the previous source stays.
    TCommonAVI CommonAVI() const { return commonAVI_; }
    void SetCommonAVI(TCommonAVI v);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name);
    const std::string& ResName() const { return resName_; }
    void SetResName(const std::string& name);
    int ResId() const { return resId_; }
    void SetResId(int id);

    bool Open() const { return opened_; }
    // True opens the clip (and throws when it cannot); false closes it.
    void SetOpen(bool v);
    int FrameCount() const { return frameCount_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    std::uint32_t MicroSecPerFrame() const { return clip_ ? clip_->microSecPerFrame : 0; }
    // The frame shown now, 1 for the first.
    int CurrentFrame() const { return playback_.Frame() + 1; }

    // Frames are numbered from 1; a count of 0 (or less) plays until stopped.
    void Play(int fromFrame, int toFrame, int count);
    void Seek(int frame);
    void Stop();
    // One frame time passed (the frame timer calls this).
    void NextFrame();

    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnOpen, OnClose, OnStart, OnStop;

protected:
    void Loaded() override;
    void Paint() override;
    virtual void DoOpen();
    virtual void DoClose();
    virtual void DoStart();
    virtual void DoStop();  // also clears Active

private:
    struct Source {
        TCommonAVI common = aviNone;
        std::string fileName, resName;
        int resId = 0;
        bool Empty() const { return common == aviNone && fileName.empty() && resName.empty() && resId == 0; }
    };
    Source CurrentSource() const { return {commonAVI_, fileName_, resName_, resId_}; }
    void ApplySource(const Source& s);
    void ChangeSource(const Source& s);
    bool OpenClip();
    void CloseClip();
    void NeedClip();
    void ResetClip();
    void StopTimer();

    bool active_ = false;
    bool activeRequested_ = false;
    bool autoSize_ = true;
    bool center_ = true;
    bool transparent_ = true;
    bool timers_ = false;
    int repetitions_ = 0;
    int startFrame_ = 1;
    int stopFrame_ = 0;
    TCommonAVI commonAVI_ = aviNone;
    std::string fileName_, resName_;
    int resId_ = 0;
    bool opened_ = false;
    int frameCount_ = 0, frameWidth_ = 0, frameHeight_ = 0;
    std::unique_ptr<kw::AviClip> clip_;
    std::vector<QImage> frames_, keyedFrames_;  // as drawn, and with the background left out
    kw::ClipPlayback playback_;
    TTimer* timer_;
};
