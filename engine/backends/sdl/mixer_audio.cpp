// mixer_audio.cpp - the SDL2 sound device over the engine's mixer.
#include "sdl/mixer_audio.h"

#include <SDL.h>

#include <cstring>

namespace sdl {

namespace {
constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // No format change allowed: SDL converts our float stereo to whatever the
    // device takes, and decoded chunks come in the same float stereo.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_F32SYS, kOutputChannels, kBufferFrames, nullptr,
                            0) != 0) {
        if (error) *error = std::string("no sound device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(0);
    auto audio = std::unique_ptr<MixerAudio>(new MixerAudio(kSampleRate, kOutputChannels));
    audio->setDecoder(&MixerAudio::decode);
    Mix_HookMusic(&MixerAudio::fill, audio.get());
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HookMusic(nullptr, nullptr);  // under SDL's audio lock: fill has returned
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float)) / audio->channels();
    audio->render(reinterpret_cast<float*>(stream), frames);
}

bool MixerAudio::decode(const std::vector<uint8_t>& bytes, engine::DecodedSound& out,
                        std::string* error) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return false;
    }
    out.rate = kSampleRate;
    out.channels = kOutputChannels;
    out.samples.resize(chunk->alen / sizeof(float));
    std::memcpy(out.samples.data(), chunk->abuf, out.samples.size() * sizeof(float));
    Mix_FreeChunk(chunk);
    return true;
}

}  // namespace sdl
