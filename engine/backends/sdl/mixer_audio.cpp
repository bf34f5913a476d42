// mixer_audio.cpp - SDL2_mixer music and effects.
#include "sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"

namespace sdl {

// Plays one music track and up to kChannels overlapping effects through SDL2_mixer, and limits the
// finished mix. An effect goes from its file name through the chunk cache to a free channel, whose
// slot then holds the effect's id; stopping searches the slots for that id. The slots are static
// because the finished callback receives only a channel number, and atomic because the mixer's
// thread clears them. open() installs the callbacks and the destructor removes them before it
// frees the sounds they depend on.
std::atomic<unsigned> MixerAudio::channelEffect_[MixerAudio::kChannels];

namespace {
// Adding 0.5 rounds to the nearest step instead of down: 0.7 gives 89.6, then 90.1, so 90 of 128.
int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

// ------------------------------------------------------------------ limiter

MixLimiter::MixLimiter(int sampleRate)
    : recovery_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)))) {}

// Each frame gets one gain taken from its loudest channel, so limiting does not shift the stereo
// balance. A sample of 2.0 gives a peak of 1.4, a reduction of about 0.636, and leaves at 0.89.
void MixLimiter::process(float* samples, int frames, int channels) {
    for (int frame = 0; frame < frames; ++frame) {
        float* at = samples + static_cast<ptrdiff_t>(frame) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(at[c]) * kGain);
        // Recovery comes before the peak test, so the raised gain is already checked against this
        // frame. The reduction persists between buffers.
        reduction_ += (1.0f - reduction_) * recovery_;
        if (peak * reduction_ > kCeiling) reduction_ = kCeiling / peak;
        const float gain = kGain * reduction_;
        for (int c = 0; c < channels; ++c)  // the clamp only catches rounding
            at[c] = std::clamp(at[c] * gain, -kCeiling, kCeiling);
    }
}

// ------------------------------------------------------------------ device

std::unique_ptr<MixerAudio> MixerAudio::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // Float samples add up beyond full scale without being cut, so the limiter
    // sees the true sum; SDL converts to whatever the device takes.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_F32SYS, kOutputChannels, kBufferFrames, nullptr,
                            0) != 0) {
        // The message is copied before the subsystem shuts down.
        if (error) *error = std::string("no sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    // The slots outlive any one mixer, so ids from an earlier one are cleared before the callback
    // is installed.
    for (auto& slot : channelEffect_)
        slot = 0;
    Mix_ChannelFinished(&MixerAudio::channelFinished);
    auto audio = std::unique_ptr<MixerAudio>(new MixerAudio(kSampleRate, kOutputChannels));
    // The callback keeps this raw pointer, so the object must stay alive until its destructor
    // unhooks it.
    Mix_SetPostMix(&MixerAudio::limitMix, audio.get());
    return audio;
}

MixerAudio::~MixerAudio() {
    // Unhooked first, since the callback uses limiter_. Playback is halted before any music or
    // chunk is freed.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::limitMix(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    // 8192 bytes of stereo floats are 2048 samples, or 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->limiter_.process(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

void MixerAudio::channelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) channelEffect_[channel] = 0;
}

// ------------------------------------------------------------------ music

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // A track that is already loaded skips the loading and starts again from the beginning.
    if (file != musicFile_ || !music_) {
        if (file == musicFile_ && musicUnloadable_) return;  // logged once already
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_ = file;
        // Set before the search so both failure returns leave it set; only a successful load
        // clears it.
        musicUnloadable_ = true;
        auto path = engine::assetFolders().findSound(file);
        if (!path) {
            engine::logf("missing sound: %s", file.c_str());
            return;
        }
        music_ = Mix_LoadMUS(path->c_str());
        if (!music_) {
            engine::logf("audio: cannot load %s: %s", path->c_str(), Mix_GetError());
            return;
        }
        musicUnloadable_ = false;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // -1 repeats without end, 1 plays once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
    musicPaused_ = false;
}

void MixerAudio::stopBackgroundMusic() {
    Mix_HaltMusic();
    musicPaused_ = false;
}

void MixerAudio::pauseBackgroundMusic() {
    // With no music playing the flag stays unset, so a later resume does nothing.
    if (Mix_PlayingMusic()) {
        Mix_PauseMusic();
        musicPaused_ = true;
    }
}

void MixerAudio::resumeBackgroundMusic() {
    if (musicPaused_) Mix_ResumeMusic();
    musicPaused_ = false;
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool MixerAudio::isBackgroundMusicPlaying() const {
    // SDL_mixer counts paused music as playing, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

// ------------------------------------------------------------------ effects

Mix_Chunk* MixerAudio::chunkFor(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    // A name that failed once is not searched for again during this mixer's life.
    if (std::find(missing_.begin(), missing_.end(), file) != missing_.end()) return nullptr;
    auto path = engine::assetFolders().findSound(file);
    Mix_Chunk* chunk = path ? Mix_LoadWAV(path->c_str()) : nullptr;
    if (!chunk) {
        // Logged once; later plays of the same name stay silent.
        if (path)
            engine::logf("audio: cannot load %s: %s", path->c_str(), Mix_GetError());
        else
            engine::logf("missing sound: %s", file.c_str());
        missing_.push_back(file);
        return nullptr;
    }
    chunks_.emplace(file, chunk);
    return chunk;
}

unsigned MixerAudio::playEffect(const std::string& file) {
    const unsigned id = nextId_++;
    // After wrapping, 0 is skipped because it marks an idle channel.
    if (nextId_ == 0) nextId_ = 1;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return id;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 || channel >= kChannels) return id;  // every channel busy
    channelEffect_[channel] = id;
    Mix_Volume(channel, mixerVolume(effectsVolume_));
    return id;
}

void MixerAudio::stopEffect(unsigned id) {
    // 0 would match every idle channel.
    if (id == 0) return;
    for (int channel = 0; channel < kChannels; ++channel)
        if (channelEffect_[channel] == id) Mix_HaltChannel(channel);
}

void MixerAudio::stopAllEffects() {
    // Halting triggers channelFinished, which empties the slots.
    Mix_HaltChannel(-1);
}

void MixerAudio::pauseAllEffects() {
    // Paused channels keep their slots, so stopEffect still finds them.
    Mix_Pause(-1);
}

void MixerAudio::resumeAllEffects() {
    Mix_Resume(-1);
}

void MixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    // -1 reaches every channel, including effects already sounding.
    Mix_Volume(-1, mixerVolume(effectsVolume_));
}

}  // namespace sdl
