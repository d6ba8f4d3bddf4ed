#include "core/patch/SWSoundOut.h"

#include "core/document/SWWaveOutFile.h"
#include "core/engine/PcmSample.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/signal/MGPropertyUnits.h"
#include "core/signal/MGSignal.h"

namespace {
constexpr int kRate = static_cast<int>(MGSampleRate);  // the file's rate in whole hertz
}

SWSoundOut::SWSoundOut() {
    // A new processor does not act on the initial value.
    action.ClearChanged();
}

SWSoundOut::~SWSoundOut() { DeleteFile(); }

MGPropertyTable& SWSoundOut::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, outputFile, "OutputFile", u, 0, 0, true);
        c.AddProperty(table, action, "Action", u, 0, 0, true);
        c.AddProperty(table, fileMode, "FileMode", u, 0, 0, true);
        c.AddProperty(table, punchMode, "PunchMode", u, 0, 0, true);
        c.AddProperty(table, recordDuration, "RecordDuration", u, 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

bool SWSoundOut::PortBuffers(const MGSignal*& left, const MGSignal*& right) const {
    if (state_.load(std::memory_order_relaxed) == kPlaying || playedLast_) {
        left = &playLeft_;
        right = &playRight_;
        return true;
    }
    return SWAuxOut::PortBuffers(left, right);
}

void SWSoundOut::DeleteFile() {
    if (file_ && state_.load(std::memory_order_relaxed) == kRecording && !FlushBuffer())
        writeFailed_.store(true, std::memory_order_release);
    fill_ = 0;
    running_ = 0;
    file_.reset();  // fixes the header and closes
}

void SWSoundOut::Reset() {
    DeleteFile();
    frameCount_ = 0;
    // A command read from a document or a paste is not carried out.
    action.SetValue(0);
    action.ClearChanged();
    const std::string path = outputFile.GetValue();
    if (!path.empty()) {
        file_ = std::make_unique<SWWaveOutFile>(path, kRate, 2, false);
        if (!file_->IsOpen()) file_.reset();
    }
    if (file_) {
        lengthMs_.store(file_->GetFrameCount() * 1000.0 / kRate, std::memory_order_relaxed);
        positionMs_.store(0.0, std::memory_order_relaxed);
        state_.store(kIdle, std::memory_order_release);
    } else {
        state_.store(kNoFile, std::memory_order_release);
    }
    outputFile.ClearChanged();
}

void SWSoundOut::ResetProperties() {
    outputFile.SetValue("");
    action.SetValue(0);
    fileMode.SetValue(0);
    punchMode.SetValue(0);
    recordDuration.SetValue(300);
    DeleteFile();
    state_.store(kNoFile, std::memory_order_release);
    positionMs_.store(0.0, std::memory_order_relaxed);
    lengthMs_.store(0.0, std::memory_order_relaxed);
}

void SWSoundOut::Process() {
    SWAuxOut::Process();
    playedLast_ = false;
    if (state_.load(std::memory_order_relaxed) == kNoFile || !file_) return;

    SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn();
    const bool soundInRunning = in && in->IsPlaying();
    // A mode from a document that is none of the three is manual.
    int punch = punchMode.GetValue();
    if (punch < 0 || punch > 2) punch = 0;

    bool stopDue = false;
    if (action.TakeChanged()) TakeCommand(soundInRunning, stopDue);
    if (running_ != 0) {
        int state = state_.load(std::memory_order_relaxed);
        if (state == kArmed && soundInRunning) state_.store(state = kRecording, std::memory_order_release);
        if (state == kRecording) {
            RecordBlock();
            if (fill_ >= static_cast<int>(buffer_.size()) && !FlushBuffer()) {
                writeFailed_.store(true, std::memory_order_release);
                stopDue = true;
            }
            if (punch == 1 && !soundInRunning) stopDue = true;
            if (punch == 2 && frameCount_ >= static_cast<long>(recordDuration.GetValue()) * kRate) stopDue = true;
        } else if (state == kPlaying) {
            PlayBlock(stopDue);
            playedLast_ = true;
        }
    }
    PublishPosition();
    if (stopDue) Stop();
}

void SWSoundOut::TakeCommand(bool soundInRunning, bool& stopDue) {
    const int command = action.GetValue();
    action.SetValue(0);
    action.ClearChanged();
    const int state = state_.load(std::memory_order_relaxed);
    if (command != 1 && command != 2) {
        // Nothing more is recorded or played from this block on.
        running_ = 0;
        stopDue = state != kIdle;
        return;
    }
    // Whatever was recorded so far stays in the file.
    if (state == kRecording) {
        if (!FlushBuffer()) writeFailed_.store(true, std::memory_order_release);
        file_->UpdateHeader();
    }
    fill_ = 0;
    running_ = command;
    if (command == 1) {
        state_.store(kPlaying, std::memory_order_release);
        file_->Seek(0);
        frameCount_ = file_->Read(buffer_.data(), kChunkFrames);
        return;
    }
    if (fileMode.GetValue() == 1) file_->Restart();
    else file_->Seek(file_->GetFrameCount());
    frameCount_ = 0;
    int punch = punchMode.GetValue();
    state_.store(punch == 1 && !soundInRunning ? kArmed : kRecording, std::memory_order_release);
}

void SWSoundOut::RecordBlock() {
    const float* l = LatchedLeft()->Data();
    const float* r = LatchedRight()->Data();
    std::int16_t* out = buffer_.data() + fill_;
    for (unsigned f = 0; f < MGBlockSize; ++f) {
        out[2 * f] = SWPcmFromSample(l[f]);
        out[2 * f + 1] = SWPcmFromSample(r[f]);
    }
    fill_ += 2 * MGBlockSize;
    frameCount_ += MGBlockSize;
}

void SWSoundOut::PlayBlock(bool& stopDue) {
    const std::int16_t* in = buffer_.data() + fill_;
    float* l = playLeft_.Data();
    float* r = playRight_.Data();
    for (unsigned f = 0; f < MGBlockSize; ++f) {
        l[f] = SWSampleFromPcm(in[2 * f]);
        r[f] = SWSampleFromPcm(in[2 * f + 1]);
    }
    fill_ += 2 * MGBlockSize;
    if (fill_ >= 2 * frameCount_ && file_->GetPosition() == file_->GetFrameCount()) {
        stopDue = true;
    } else if (fill_ >= static_cast<int>(buffer_.size())) {
        frameCount_ = file_->Read(buffer_.data(), kChunkFrames);
        fill_ = 0;
    }
}

bool SWSoundOut::FlushBuffer() {
    const unsigned frames = static_cast<unsigned>(fill_ / 2);
    fill_ = 0;
    if (frames == 0 || !file_) return true;
    return file_->Write(buffer_.data(), frames) == frames;
}

void SWSoundOut::Stop() {
    const int state = state_.load(std::memory_order_relaxed);
    if (state != kPlaying) {
        if (!FlushBuffer()) writeFailed_.store(true, std::memory_order_release);
        file_->UpdateHeader();
    }
    fill_ = 0;
    running_ = 0;
    action.SetValue(0);
    action.ClearChanged();
    state_.store(kIdle, std::memory_order_release);
    PublishPosition();
}

void SWSoundOut::PublishPosition() {
    positionMs_.store(file_->GetPosition() * 1000.0 / kRate, std::memory_order_relaxed);
    lengthMs_.store(file_->GetFrameCount() * 1000.0 / kRate, std::memory_order_relaxed);
}
