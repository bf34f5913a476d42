// sound_mixer.cpp - the float mix of music and effects, its queue between the
// game thread and the device's thread, and the limiter.
#include "engine/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

// ------------------------------------------------------------------ limiter

MixLimiter::MixLimiter(int sampleRate)
    : recovery_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)))) {}

void MixLimiter::process(float* samples, int frames, int channels) {
    for (int frame = 0; frame < frames; ++frame) {
        float* at = samples + static_cast<ptrdiff_t>(frame) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(at[c]) * kGain);
        reduction_ += (1.0f - reduction_) * recovery_;
        if (peak * reduction_ > kCeiling) reduction_ = kCeiling / peak;
        const float gain = kGain * reduction_;
        for (int c = 0; c < channels; ++c)  // the clamp only catches rounding
            at[c] = std::clamp(at[c] * gain, -kCeiling, kCeiling);
    }
}

// ------------------------------------------------------------------ parts

namespace {
// Places in a clip are frames in 32.32 fixed point, so a step between rates
// adds up without drift and equal rates step by whole frames exactly.
constexpr int kFractionBits = 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
// Commands waiting for a device that has stopped taking them: past this the
// oldest effect is dropped (it would sound late anyway).
constexpr size_t kMaxQueued = 1024;
// The loudest sample a clip keeps: 24 dB over full scale.
constexpr float kMaxSampleLevel = 16.0f;
}  // namespace

struct SoundMixer::Clip {
    DecodedSound sound;
    size_t frames = 0;
    uint64_t step = 0;  // source frames per output frame, 32.32
    bool music = false;
    bool once = false;  // music cut short: never looped
    size_t bytes = 0;
    uint64_t lastUse = 0;
    // Commands queued for it plus voices playing it. Only the game thread
    // adds to it, so once it is 0 the clip can go.
    mutable std::atomic<int> users{0};
};

struct SoundMixer::Command {
    enum class Op : uint8_t {
        PlayEffect,
        StopEffect,
        StopAllEffects,
        PauseEffects,
        ResumeEffects,
        EffectsVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
    } op;
    unsigned id = 0;  // the effect's id, or the music's serial
    const Clip* clip = nullptr;
    bool loop = false;
    float value = 0;
};

struct SoundMixer::Voice {
    const Clip* clip = nullptr;  // nullptr: idle
    unsigned id = 0;
    uint64_t position = 0;
    uint64_t started = 0;  // order of starting, to find the oldest
    bool paused = false;
};

struct SoundMixer::Mixing {
    explicit Mixing(int rate) : limiter(rate) {}
    Voice effects[kVoices];
    Voice music;
    bool musicLoop = false;
    float musicGain = 1.0f;
    float effectsGain = 1.0f;
    uint64_t starts = 0;
    std::vector<Command> taken;
    MixLimiter limiter;
};

SoundMixer::SoundMixer(int rate, int channels)
    : rate_(std::max(rate, 1)),
      channels_(std::clamp(channels, 1, 2)),
      mixing_(std::make_unique<Mixing>(rate_)) {
    // Both sides of the swap hold room for a full queue: no allocation on the
    // device's thread, ever.
    queue_.reserve(kMaxQueued + 1);
    mixing_->taken.reserve(kMaxQueued + 1);
}

SoundMixer::~SoundMixer() = default;

// ------------------------------------------------------------------ game thread

std::unique_ptr<SoundMixer::Clip> SoundMixer::decode(const std::string& file, AssetKind kind) {
    const std::optional<std::string> where = assetFolders().findSound(file);
    if (!where) {
        logf(LogLevel::Warning, "missing sound: %s", file.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readAssetFile(*where, kind, bytes, &why)) {
        logf(LogLevel::Warning, "audio: cannot load %s: %s", where->c_str(), why.c_str());
        return nullptr;
    }
    auto clip = std::make_unique<Clip>();
    DecodedSound& sound = clip->sound;
    bool beyond = false;
    if (!decodeWav(bytes, kind, sound, &why, &beyond)) {
        // A WAV refused for its rate, channels or size is not handed to
        // another decoder, which would allocate all of it first.
        std::string otherWhy;
        if (beyond || !decoder_ || !decoder_(bytes, sound, &otherWhy)) {
            if (!otherWhy.empty()) why += "; " + otherWhy;
            logf(LogLevel::Warning, "audio: cannot load %s: %s", where->c_str(), why.c_str());
            return nullptr;
        }
        // Another decoder allocates as it goes: its result is checked after.
        why = soundBeyondBudget(sound.rate, sound.channels, sound.frames(), kind);
        if (!why.empty()) {
            logf(LogLevel::Warning, "audio: cannot load %s: %s", where->c_str(), why.c_str());
            return nullptr;
        }
    }
    clip->frames = sound.frames();
    const bool usable = (sound.channels == 1 || sound.channels == 2) && sound.rate > 0 &&
                        clip->frames > 0 && clip->frames < (uint64_t{1} << kFractionBits);
    if (!usable) {
        logf(LogLevel::Warning, "audio: cannot load %s: %d channels at %d Hz, %zu frames",
             where->c_str(), sound.channels, sound.rate, clip->frames);
        return nullptr;
    }
    // Float files may go past full scale, but a level near the float maximum
    // would overflow the mix to infinity.
    for (float& s : sound.samples)
        s = std::isfinite(s) ? std::clamp(s, -kMaxSampleLevel, kMaxSampleLevel) : 0.0f;
    clip->step =
        (static_cast<uint64_t>(sound.rate) << kFractionBits) / static_cast<uint64_t>(rate_);
    clip->music = kind == AssetKind::Music;
    clip->bytes = sound.samples.capacity() * sizeof(float);
    if (sound.missingFrames > 0) {
        clip->once = clip->music;
        logf(LogLevel::Warning, "audio: %s is cut short (%zu of %zu frames); %s", where->c_str(),
             clip->frames, clip->frames + sound.missingFrames,
             clip->once ? "played once, not looped" : "played as it is");
    }
    return clip;
}

bool SoundMixer::makeRoomForEffect(size_t bytes) {
    while (effectBytes_ + bytes > kMaxKeptEffectBytes) {
        auto oldest = clips_.end();
        for (auto it = clips_.begin(); it != clips_.end(); ++it)
            if (!it->second->music && it->second->users.load() == 0 &&
                (oldest == clips_.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        if (oldest == clips_.end()) return false;
        effectBytes_ -= oldest->second->bytes;
        clips_.erase(oldest);
    }
    return true;
}

const SoundMixer::Clip* SoundMixer::clipFor(const std::string& file, AssetKind kind) {
    if (auto it = clips_.find(file); it != clips_.end()) {
        it->second->lastUse = ++uses_;
        return it->second.get();
    }
    if (unplayable_.count(file)) return nullptr;  // logged once already
    std::unique_ptr<Clip> clip = decode(file, kind);
    if (!clip) {
        unplayable_.insert(file);
        return nullptr;
    }
    if (clip->music) {
        // Music is kept while it plays: the music before goes once it is let go.
        std::erase_if(clips_, [](const auto& kept) {
            return kept.second->music && kept.second->users.load() == 0;
        });
    } else {
        if (!makeRoomForEffect(clip->bytes)) {
            if (warnedBusy_.insert(file).second)
                logf(
                    LogLevel::Warning,
                    "audio: %s not played: the effects sounding take the %llu MiB kept for effects",
                    file.c_str(), static_cast<unsigned long long>(kMaxKeptEffectBytes >> 20));
            return nullptr;
        }
        effectBytes_ += clip->bytes;
    }
    clip->lastUse = ++uses_;
    return clips_.emplace(file, std::move(clip)).first->second.get();
}

void SoundMixer::release(const Clip* clip) {
    if (clip) clip->users.fetch_sub(1);
}

void SoundMixer::push(const Command& command) {
    using Op = Command::Op;
    auto any = [](std::initializer_list<Op> ops) {
        return [ops](const Command& c) {
            return std::find(ops.begin(), ops.end(), c.op) != ops.end();
        };
    };
    std::lock_guard<std::mutex> lock(queueMutex_);
    // What a command makes moot is taken out, so a device that is not pulling
    // (the app in the background) finds a short queue when it comes back.
    auto drop = [&](auto test) {
        std::erase_if(queue_, [&](const Command& queued) {
            if (!test(queued)) return false;
            release(queued.clip);
            return true;
        });
    };
    switch (command.op) {
        case Op::PlayMusic:
        case Op::StopMusic:
            drop(any({Op::PlayMusic, Op::StopMusic, Op::PauseMusic, Op::ResumeMusic}));
            break;
        case Op::StopAllEffects:
            drop(any({Op::PlayEffect, Op::StopEffect}));
            break;
        case Op::MusicVolume:
        case Op::EffectsVolume:
            drop(any({command.op}));
            break;
        default:
            break;
    }
    if (queue_.size() >= kMaxQueued) {
        auto oldest = std::find_if(queue_.begin(), queue_.end(), any({Op::PlayEffect}));
        if (oldest == queue_.end()) oldest = queue_.begin();
        release(oldest->clip);
        queue_.erase(oldest);
        if (!warnedBacklog_)
            log(LogLevel::Warning, "audio: the sound device takes no sound; old effects dropped");
        warnedBacklog_ = true;
    }
    if (command.clip) command.clip->users.fetch_add(1);
    queue_.push_back(command);
}

void SoundMixer::playBackgroundMusic(const std::string& file, bool loop) {
    const Clip* clip = clipFor(file, AssetKind::Music);
    if (!clip) {
        // The old music stops, as the new one would have replaced it.
        musicState_ = MusicState::Stopped;
        push({.op = Command::Op::StopMusic});
        return;
    }
    musicState_ = MusicState::Playing;
    push({.op = Command::Op::PlayMusic,
          .id = ++musicSerial_,
          .clip = clip,
          .loop = loop && !clip->once});
}

void SoundMixer::stopBackgroundMusic() {
    musicState_ = MusicState::Stopped;
    push({.op = Command::Op::StopMusic});
}

void SoundMixer::pauseBackgroundMusic() {
    if (!isBackgroundMusicPlaying()) return;
    musicState_ = MusicState::Paused;
    push({.op = Command::Op::PauseMusic});
}

void SoundMixer::resumeBackgroundMusic() {
    if (musicState_ != MusicState::Paused) return;
    musicState_ = MusicState::Playing;
    push({.op = Command::Op::ResumeMusic});
}

void SoundMixer::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    push({.op = Command::Op::MusicVolume, .value = musicVolume_});
}

bool SoundMixer::isBackgroundMusicPlaying() const {
    return musicState_ == MusicState::Playing && musicEndedSerial_.load() != musicSerial_;
}

unsigned SoundMixer::playEffect(const std::string& file) {
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    if (const Clip* clip = clipFor(file, AssetKind::Effect))
        push({.op = Command::Op::PlayEffect, .id = id, .clip = clip});
    return id;
}

void SoundMixer::stopEffect(unsigned id) {
    if (id != 0) push({.op = Command::Op::StopEffect, .id = id});
}

void SoundMixer::stopAllEffects() {
    push({.op = Command::Op::StopAllEffects});
}

void SoundMixer::pauseAllEffects() {
    push({.op = Command::Op::PauseEffects});
}

void SoundMixer::resumeAllEffects() {
    push({.op = Command::Op::ResumeEffects});
}

void SoundMixer::setEffectsVolume(float volume) {
    effectsVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    push({.op = Command::Op::EffectsVolume, .value = effectsVolume_});
}

// ------------------------------------------------------------------ device thread

void SoundMixer::takeCommands() {
    {
        std::unique_lock<std::mutex> lock(queueMutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;  // the game thread is pushing: next buffer
        mixing_->taken.swap(queue_);
    }
    for (const Command& command : mixing_->taken)
        apply(command);
    mixing_->taken.clear();
}

void SoundMixer::apply(const Command& command) {
    Mixing& m = *mixing_;
    using Op = Command::Op;
    switch (command.op) {
        case Op::PlayEffect: {
            Voice* slot = &m.effects[0];
            for (Voice& v : m.effects) {
                if (!v.clip) {
                    slot = &v;
                    break;
                }
                if (v.started < slot->started) slot = &v;
            }
            release(slot->clip);  // the command's hold on its clip passes to the voice
            *slot = {.clip = command.clip, .id = command.id, .started = ++m.starts};
            break;
        }
        case Op::StopEffect:
            for (Voice& v : m.effects)
                if (v.clip && v.id == command.id) {
                    release(v.clip);
                    v.clip = nullptr;
                }
            break;
        case Op::StopAllEffects:
            for (Voice& v : m.effects) {
                release(v.clip);
                v.clip = nullptr;
            }
            break;
        case Op::PauseEffects:
        case Op::ResumeEffects:
            for (Voice& v : m.effects)
                if (v.clip) v.paused = command.op == Op::PauseEffects;
            break;
        case Op::EffectsVolume:
            m.effectsGain = command.value;
            break;
        case Op::PlayMusic:
            release(m.music.clip);
            m.music = {.clip = command.clip, .id = command.id};
            m.musicLoop = command.loop;
            break;
        case Op::StopMusic:
            release(m.music.clip);
            m.music.clip = nullptr;
            break;
        case Op::PauseMusic:
        case Op::ResumeMusic:
            m.music.paused = command.op == Op::PauseMusic;
            break;
        case Op::MusicVolume:
            m.musicGain = command.value;
            break;
    }
}

bool SoundMixer::mixVoice(Voice& voice, bool loop, float gain, float* out, int frames) {
    const Clip& clip = *voice.clip;
    const float* samples = clip.sound.samples.data();
    const size_t last = clip.frames - 1;
    const uint64_t end = static_cast<uint64_t>(clip.frames) << kFractionBits;
    const bool stereoIn = clip.sound.channels == 2;
    for (int frame = 0; frame < frames; ++frame) {
        if (voice.position >= end) {
            if (!loop) return false;
            voice.position %= end;
        }
        const size_t i = static_cast<size_t>(voice.position >> kFractionBits);
        // The sample after the last is the first again when looping.
        const size_t j = i < last ? i + 1 : (loop ? 0 : last);
        const float t = static_cast<float>(voice.position & 0xFFFFFFFFu) * kFractionScale;
        float left, right;
        if (stereoIn) {
            left = samples[2 * i] + (samples[2 * j] - samples[2 * i]) * t;
            right = samples[2 * i + 1] + (samples[2 * j + 1] - samples[2 * i + 1]) * t;
        } else {
            left = right = samples[i] + (samples[j] - samples[i]) * t;
        }
        if (channels_ == 2) {
            out[2 * frame] += left * gain;
            out[2 * frame + 1] += right * gain;
        } else {
            out[frame] += (stereoIn ? (left + right) * 0.5f : left) * gain;
        }
        voice.position += clip.step;
    }
    return true;
}

void SoundMixer::render(float* out, int frames) {
    if (frames <= 0) return;
    takeCommands();
    Mixing& m = *mixing_;
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * channels_, 0.0f);
    if (m.music.clip && !m.music.paused &&
        !mixVoice(m.music, m.musicLoop, m.musicGain, out, frames)) {
        release(m.music.clip);
        m.music.clip = nullptr;
        musicEndedSerial_.store(m.music.id);
    }
    for (Voice& v : m.effects)
        if (v.clip && !v.paused && !mixVoice(v, false, m.effectsGain, out, frames)) {
            release(v.clip);
            v.clip = nullptr;
        }
    m.limiter.process(out, frames, channels_);
}

}  // namespace engine
