// device_audio.cpp - the mixer's output through AAudio or OpenSL ES.
//
// Both streams pull float stereo frames at 48 kHz from the mixer on their own
// thread. An AAudio stream that loses its device (headphones plugged in or
// out) is closed and opened again on a thread of its own, as AAudio asks.
// Only the platform-neutral part builds off Android; there no stream opens.
#include "android/device_audio.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/sound_mixer.h"

#ifdef __ANDROID__
#include <SLES/OpenSLES.h>
#include <SLES/OpenSLES_Android.h>
#include <aaudio/AAudio.h>
#include <dlfcn.h>
#endif

namespace tidytot {
namespace {

// Both constants are a contract with the mixer: startDeviceAudio builds it with them, the AAudio
// stream is refused unless it matches them, and the OpenSL ES format must agree by hand because it
// spells the rate as SL_SAMPLINGRATE_48.
constexpr int kRate = 48000;
constexpr int kChannels = 2;

// One open output that pulls its sound from the mixer. openStream gets it already opened, calls
// start() once, and destroying it is what stops and closes it; the other calls come from code
// holding device.mutex.
class SoundStream {
  public:
    virtual ~SoundStream() = default;
    virtual const char* name() const = 0;
    virtual bool start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// The state shared by the three public functions and the reopening thread. Members are destroyed
// in reverse order, so the stream goes before the mixer it holds a reference to; keep mixer
// declared above stream.
struct DeviceAudio {
    // Destroying a stream under this lock waits for its running callback, so a callback that took
    // the lock would deadlock.
    std::mutex mutex;  // the stream's life; never taken on a stream's thread
    std::unique_ptr<engine::SoundMixer> mixer;
    std::unique_ptr<SoundStream> stream;
    // Set at the first attempt, even one that finds no device, so later calls to startDeviceAudio
    // return at once.
    bool started = false;
    // Kept apart from the stream so that a stream opened later, after a device change, starts in
    // the right state.
    bool paused = false;
} device;

// Declared ahead because openStream needs them; they are defined below, once for Android and once
// as stubs that return null.
std::unique_ptr<SoundStream> openAAudio(engine::SoundMixer& mixer);
std::unique_ptr<SoundStream> openOpenSles(engine::SoundMixer& mixer);

// Opens a stream, AAudio first; the caller holds device.mutex.
std::unique_ptr<SoundStream> openStream() {
    std::unique_ptr<SoundStream> stream = openAAudio(*device.mixer);
    // The fallback depends on opening alone: null from openAAudio covers a missing library, a
    // failed open and a stream of the wrong format.
    if (!stream) stream = openOpenSles(*device.mixer);
    if (stream && !stream->start()) stream.reset();
    // A device can change while the app is in the background; the new stream must not play until
    // resumeDeviceAudio.
    if (stream && device.paused) stream->pause();
    return stream;
}

// On a thread of its own: the AAudio stream `lost` lost its device.
[[maybe_unused]] void reopenAfterDisconnect(const SoundStream* lost) {
    std::lock_guard<std::mutex> lock(device.mutex);
    // The pointer is only compared, never followed, since the stream may have been destroyed while
    // this thread waited for the lock.
    if (device.stream.get() != lost) return;  // already replaced or gone
    // The old stream must be gone before the new one starts. Assigning straight over it would open
    // and start the new one first, leaving two streams able to pull from one mixer at the same
    // time.
    device.stream.reset();
    // May leave the stream null. The mixer stays alive in that case, because the engine still
    // holds the pointer given to setAudio.
    device.stream = openStream();
    if (device.stream)
        engine::logf("audio: sound device changed; playing through %s", device.stream->name());
    else
        engine::log(engine::LogLevel::Warning, "audio: sound device lost; playing silently");
}

#ifdef __ANDROID__

// ------------------------------------------------------------------ AAudio

// The AAudio functions, looked up at run time: the library exists from API 26.
struct AAudioApi {
    using BuilderCall = aaudio_result_t (*)(AAudioStreamBuilder*);
    using BuilderSet = void (*)(AAudioStreamBuilder*, int32_t);
    using DataCallback = aaudio_data_callback_result_t (*)(AAudioStream*, void*, void*, int32_t);
    using ErrorCallback = void (*)(AAudioStream*, void*, aaudio_result_t);
    using StreamCall = aaudio_result_t (*)(AAudioStream*);
    using StreamGet = int32_t (*)(AAudioStream*);

    aaudio_result_t (*createStreamBuilder)(AAudioStreamBuilder**) = nullptr;
    BuilderSet setDirection = nullptr, setSharingMode = nullptr, setPerformanceMode = nullptr,
               setFormat = nullptr, setChannelCount = nullptr, setSampleRate = nullptr;
    void (*setDataCallback)(AAudioStreamBuilder*, DataCallback, void*) = nullptr;
    void (*setErrorCallback)(AAudioStreamBuilder*, ErrorCallback, void*) = nullptr;
    aaudio_result_t (*openStream)(AAudioStreamBuilder*, AAudioStream**) = nullptr;
    BuilderCall deleteBuilder = nullptr;
    StreamCall requestStart = nullptr, requestPause = nullptr, requestStop = nullptr,
               close = nullptr;
    StreamGet getSampleRate = nullptr, getChannelCount = nullptr, getFormat = nullptr;

    // Loaded once; false on devices before API 26.
    static const AAudioApi* get() {
        // A function-local static, so load() runs once even if two threads arrive together, and
        // the returned pointer stays valid for the AAudioSound objects that keep a reference to
        // it.
        static const AAudioApi api = load();
        // close doubles as the flag for a usable table: it is null when the library did not load
        // or when load() cleared it.
        return api.close ? &api : nullptr;
    }

  private:
    static AAudioApi load() {
        AAudioApi api;
        // The handle is never closed, so the addresses found through it stay valid.
        void* library = dlopen("libaaudio.so", RTLD_NOW);
        if (!library) return api;
        bool all = true;
        // Casts each symbol to the type of the slot it fills, so the slot's declaration must match
        // the real function's signature; the compiler cannot check it. One missing symbol turns
        // all false for good.
        auto find = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            all = all && slot;
        };
        find(api.createStreamBuilder, "AAudio_createStreamBuilder");
        find(api.setDirection, "AAudioStreamBuilder_setDirection");
        find(api.setSharingMode, "AAudioStreamBuilder_setSharingMode");
        find(api.setPerformanceMode, "AAudioStreamBuilder_setPerformanceMode");
        find(api.setFormat, "AAudioStreamBuilder_setFormat");
        find(api.setChannelCount, "AAudioStreamBuilder_setChannelCount");
        find(api.setSampleRate, "AAudioStreamBuilder_setSampleRate");
        find(api.setDataCallback, "AAudioStreamBuilder_setDataCallback");
        find(api.setErrorCallback, "AAudioStreamBuilder_setErrorCallback");
        find(api.openStream, "AAudioStreamBuilder_openStream");
        find(api.deleteBuilder, "AAudioStreamBuilder_delete");
        find(api.requestStart, "AAudioStream_requestStart");
        find(api.requestPause, "AAudioStream_requestPause");
        find(api.requestStop, "AAudioStream_requestStop");
        find(api.getSampleRate, "AAudioStream_getSampleRate");
        find(api.getChannelCount, "AAudioStream_getChannelCount");
        find(api.getFormat, "AAudioStream_getFormat");
        find(api.close, "AAudioStream_close");
        if (!all) api.close = nullptr;  // an incomplete library is no library
        return api;
    }
};

class AAudioSound : public SoundStream {
  public:
    AAudioSound(const AAudioApi& api, engine::SoundMixer& mixer) : api_(api), mixer_(mixer) {}
    ~AAudioSound() override {
        // No stream was opened, so there is nothing to stop; open() keeps stream_ null after a
        // failure for this test.
        if (!stream_) return;
        api_.requestStop(stream_);
        api_.close(stream_);  // returns once no callback runs
    }
    const char* name() const override { return "AAudio"; }
    bool start() override { return api_.requestStart(stream_) == AAUDIO_OK; }
    void pause() override { api_.requestPause(stream_); }
    void resume() override { api_.requestStart(stream_); }

    // False when no stream of the mixer's format opens.
    bool open() {
        // The builder only carries the settings and is deleted whether or not the stream opens. A
        // stream that opens in the wrong format stays in stream_ and is closed by the destructor
        // when openAAudio drops the object.
        AAudioStreamBuilder* builder = nullptr;
        if (api_.createStreamBuilder(&builder) != AAUDIO_OK || !builder) return false;
        api_.setDirection(builder, AAUDIO_DIRECTION_OUTPUT);
        api_.setSharingMode(builder, AAUDIO_SHARING_MODE_SHARED);
        api_.setPerformanceMode(builder, AAUDIO_PERFORMANCE_MODE_LOW_LATENCY);
        // Format, channel count and rate are requests, so the opened stream is asked below what it
        // really got.
        api_.setFormat(builder, AAUDIO_FORMAT_PCM_FLOAT);
        api_.setChannelCount(builder, kChannels);
        api_.setSampleRate(builder, kRate);
        // Both callbacks receive this as a bare pointer, so the object must stay at one address
        // while the stream is open; openAAudio makes it on the heap before calling open().
        api_.setDataCallback(builder, &AAudioSound::render, this);
        api_.setErrorCallback(builder, &AAudioSound::failed, this);
        const aaudio_result_t opened = api_.openStream(builder, &stream_);
        api_.deleteBuilder(builder);
        if (opened != AAUDIO_OK) stream_ = nullptr;
        if (!stream_) return false;
        // The mixer renders float stereo at its rate; anything else goes to OpenSL ES.
        return api_.getFormat(stream_) == AAUDIO_FORMAT_PCM_FLOAT &&
               api_.getChannelCount(stream_) == kChannels && api_.getSampleRate(stream_) == kRate;
    }

  private:
    // On AAudio's real-time thread.
    static aaudio_data_callback_result_t render(AAudioStream*, void* self, void* frames,
                                                int32_t count) {
        // count is in frames, not samples: 192 frames are 384 floats in stereo.
        static_cast<AAudioSound*>(self)->mixer_.render(static_cast<float*>(frames), count);
        return AAUDIO_CALLBACK_RESULT_CONTINUE;
    }
    // Closing or reopening here is not allowed: another thread does it.
    static void failed(AAudioStream*, void* self, aaudio_result_t error) {
        // Other errors leave the stream in place; only a lost device leads to a reopening.
        if (error != AAUDIO_ERROR_DISCONNECTED) return;
        // The void pointer was made from an AAudioSound, so it is cast back to that first and then
        // to the base, the type reopenAfterDisconnect compares with device.stream.
        auto* lost = static_cast<SoundStream*>(static_cast<AAudioSound*>(self));
        // Detached because nothing waits for it: it blocks on device.mutex until any start, pause
        // or resume in progress is done.
        std::thread([lost] { reopenAfterDisconnect(lost); }).detach();
    }

    const AAudioApi& api_;
    engine::SoundMixer& mixer_;
    AAudioStream* stream_ = nullptr;
};

std::unique_ptr<SoundStream> openAAudio(engine::SoundMixer& mixer) {
    const AAudioApi* api = AAudioApi::get();
    if (!api) return nullptr;
    auto sound = std::make_unique<AAudioSound>(*api, mixer);
    if (!sound->open()) return nullptr;
    return sound;
}

// ------------------------------------------------------------------ OpenSL ES

// Two buffers of 16-bit frames in turn: while one plays the other is filled.
class OpenSlesSound : public SoundStream {
  public:
    static constexpr int kBufferFrames = 960;  // 20 ms

    // All buffers are sized here, so the callback allocates nothing: mix_ holds 960 * 2 = 1920
    // floats and pcm_ twice as many samples, zeroed to give the opening silence.
    explicit OpenSlesSound(engine::SoundMixer& mixer)
        : mixer_(mixer), mix_(kBufferFrames * kChannels), pcm_(2 * kBufferFrames * kChannels, 0) {}
    ~OpenSlesSound() override {
        // Objects go in the reverse order of their making, since the player plays into the output
        // mix and both came from the engine. The tests for null let this clean up after an open()
        // that failed halfway.
        if (player_) (*player_)->Destroy(player_);  // stops its callbacks first
        if (outputMix_) (*outputMix_)->Destroy(outputMix_);
        if (engineObject_) (*engineObject_)->Destroy(engineObject_);
    }
    const char* name() const override { return "OpenSL ES"; }
    bool start() override {
        // The callback runs only when a buffer finishes, so an empty queue would never call it.
        // With both queued in order, buffer 0 finishes first, which matches next_ starting at 0.
        for (int i = 0; i < 2; ++i)  // silence to begin with; the callback takes over
            if ((*queue_)->Enqueue(queue_, buffer(i), bufferBytes()) != SL_RESULT_SUCCESS)
                return false;
        return (*play_)->SetPlayState(play_, SL_PLAYSTATE_PLAYING) == SL_RESULT_SUCCESS;
    }
    void pause() override { (*play_)->SetPlayState(play_, SL_PLAYSTATE_PAUSED); }
    void resume() override { (*play_)->SetPlayState(play_, SL_PLAYSTATE_PLAYING); }

    bool open() {
        // Each object must be realized before its interfaces can be fetched, so the order of the
        // calls here and below matters. A failure returns at once and leaves what was made to the
        // destructor.
        if (slCreateEngine(&engineObject_, 0, nullptr, 0, nullptr, nullptr) != SL_RESULT_SUCCESS ||
            (*engineObject_)->Realize(engineObject_, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS)
            return false;
        SLEngineItf engine = nullptr;
        if ((*engineObject_)->GetInterface(engineObject_, SL_IID_ENGINE, &engine) !=
                SL_RESULT_SUCCESS ||
            (*engine)->CreateOutputMix(engine, &outputMix_, 0, nullptr, nullptr) !=
                SL_RESULT_SUCCESS ||
            (*outputMix_)->Realize(outputMix_, SL_BOOLEAN_FALSE) != SL_RESULT_SUCCESS)
            return false;
        // The queue length of 2 matches the two halves of pcm_ and the two buffers start()
        // enqueues.
        SLDataLocator_AndroidSimpleBufferQueue queueLocator = {
            SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE, 2};
        SLDataFormat_PCM format = {
            SL_DATAFORMAT_PCM,           kChannels,
            SL_SAMPLINGRATE_48,          SL_PCMSAMPLEFORMAT_FIXED_16,
            SL_PCMSAMPLEFORMAT_FIXED_16, SL_SPEAKER_FRONT_LEFT | SL_SPEAKER_FRONT_RIGHT,
            SL_BYTEORDER_LITTLEENDIAN};
        SLDataSource source = {&queueLocator, &format};
        SLDataLocator_OutputMix mixLocator = {SL_DATALOCATOR_OUTPUTMIX, outputMix_};
        SLDataSink sink = {&mixLocator, nullptr};
        // The buffer queue has to be asked for when the player is created, or fetching its
        // interface later fails.
        const SLInterfaceID wanted[] = {SL_IID_ANDROIDSIMPLEBUFFERQUEUE};
        const SLboolean required[] = {SL_BOOLEAN_TRUE};
        return (*engine)->CreateAudioPlayer(engine, &player_, &source, &sink, 1, wanted,
                                            required) == SL_RESULT_SUCCESS &&
               (*player_)->Realize(player_, SL_BOOLEAN_FALSE) == SL_RESULT_SUCCESS &&
               (*player_)->GetInterface(player_, SL_IID_PLAY, &play_) == SL_RESULT_SUCCESS &&
               (*player_)->GetInterface(player_, SL_IID_ANDROIDSIMPLEBUFFERQUEUE, &queue_) ==
                   SL_RESULT_SUCCESS &&
               (*queue_)->RegisterCallback(queue_, &OpenSlesSound::played, this) ==
                   SL_RESULT_SUCCESS;
    }

  private:
    // Buffer 0 begins at sample 0 and buffer 1 at sample 1 * 960 * 2 = 1920 of pcm_.
    int16_t* buffer(int i) {
        return pcm_.data() + static_cast<size_t>(i) * kBufferFrames * kChannels;
    }
    // In bytes, as Enqueue takes it: 960 * 2 * 2 = 3840.
    static SLuint32 bufferBytes() { return kBufferFrames * kChannels * sizeof(int16_t); }

    // On OpenSL's thread, each time a buffer has played: fill it again.
    static void played(SLAndroidSimpleBufferQueueItf queue, void* self) {
        auto* sound = static_cast<OpenSlesSound*>(self);
        sound->mixer_.render(sound->mix_.data(), kBufferFrames);
        // The buffer that has just finished is the one refilled; the other is still queued and
        // must not be written. next_ then flips 0, 1, 0, in step with the order of play.
        int16_t* out = sound->buffer(sound->next_);
        sound->next_ ^= 1;
        // Clamping comes before the cast because a sum of sounds may pass full scale, and a value
        // too large for int16_t has no defined result. So 1.5 becomes 32767, -1.0 becomes -32767
        // and 0.5 becomes 16383, the fraction cut off.
        for (size_t i = 0; i < sound->mix_.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(sound->mix_[i], -1.0f, 1.0f) * 32767.0f);
        (*queue)->Enqueue(queue, out, bufferBytes());
    }

    engine::SoundMixer& mixer_;
    std::vector<float> mix_;
    std::vector<int16_t> pcm_;
    // Touched only in the callback, so it needs no lock.
    int next_ = 0;
    SLObjectItf engineObject_ = nullptr;
    SLObjectItf outputMix_ = nullptr;
    SLObjectItf player_ = nullptr;
    SLPlayItf play_ = nullptr;
    SLAndroidSimpleBufferQueueItf queue_ = nullptr;
};

std::unique_ptr<SoundStream> openOpenSles(engine::SoundMixer& mixer) {
    auto sound = std::make_unique<OpenSlesSound>(mixer);
    // Dropping the object here releases whatever open() had made.
    if (!sound->open()) return nullptr;
    return sound;
}

#else
// With both stubs returning null, startDeviceAudio takes its silent path.
std::unique_ptr<SoundStream> openAAudio(engine::SoundMixer&) {
    return nullptr;
}
std::unique_ptr<SoundStream> openOpenSles(engine::SoundMixer&) {
    return nullptr;
}
#endif

}  // namespace

void startDeviceAudio() {
    std::lock_guard<std::mutex> lock(device.mutex);
    if (device.started) return;
    device.started = true;
    // Made before the stream, which keeps a reference to it and may start pulling frames inside
    // openStream.
    device.mixer = std::make_unique<engine::SoundMixer>(kRate, kChannels);
    device.stream = openStream();
    if (!device.stream) {
        engine::log(engine::LogLevel::Warning, "audio: no sound device; playing silently");
        // Nothing refers to the mixer yet, as setAudio comes only after a stream has started.
        device.mixer.reset();
        return;
    }
    // The engine gets a plain pointer; device keeps ownership and does not free the mixer after
    // this point.
    engine::setAudio(device.mixer.get());
    engine::logf("audio: playing through %s", device.stream->name());
}

void pauseDeviceAudio() {
    std::lock_guard<std::mutex> lock(device.mutex);
    // Recorded even when there is no stream, for openStream to read.
    device.paused = true;
    if (device.stream) device.stream->pause();
}

void resumeDeviceAudio() {
    std::lock_guard<std::mutex> lock(device.mutex);
    device.paused = false;
    if (device.stream) device.stream->resume();
}

}  // namespace tidytot
