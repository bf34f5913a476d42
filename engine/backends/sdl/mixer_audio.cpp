// mixer_audio.cpp - the SDL2 sound device over the engine's mixer.
#include "sdl/mixer_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace sdl {

namespace {
constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;

// While the device opens, the sound library's own complaints (eight lines of
// its configuration where there is no sound card) stay off standard error: the
// game says in one line of its log when there is no device. The library is
// the one SDL loads, so its handler is reached without linking it.
class QuietSoundLibrary {
  public:
    QuietSoundLibrary() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!library_) library_ = dlopen("libasound.so.2", RTLD_LAZY);
        if (library_)
            setHandler_ =
                reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&ignore);
    }
    ~QuietSoundLibrary() {
        if (setHandler_) setHandler_(nullptr);  // its own handler again
        if (library_) dlclose(library_);
    }
    QuietSoundLibrary(const QuietSoundLibrary&) = delete;
    QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

  private:
    using Handler = void (*)(const char* file, int line, const char* function, int error,
                             const char* format, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string* error) {
    const QuietSoundLibrary quiet;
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
