// jni_bridge.cpp - the native library the Android host activity loads.
//
// Incoming: the platform entry points the host's GL thread drives (surface
// initialisation, frames, touches, back key, pause and resume) on
// org.tidytot.home.TidyTotNative, and the host callbacks on
// org.tidytot.home.AndroidJNI, which may come from any Java thread and are
// queued for the game thread's next frame.
// Outgoing: engine::HostChannel over JNI: static methods found by name and
// signature; a missing method is skipped, pending Java exceptions are
// cleared, local references released.
#include <jni.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "android/device_audio.h"
#include "app/game.h"
#include "app/host_classes.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/inspect.h"
#include "engine/language.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/settings.h"
#include "host_graphics.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

// Joins the Java host and the engine in both directions. Loading comes first: JNI_OnLoad stores
// javaVm, which outgoing calls need, and ensureInstalled then hooks up the log sinks, the host
// channel and the game once. A data directory is accepted only until an application exists, and
// frames draw nothing before that point. Callback text is copied into C++ strings before it is
// queued, while game calls leave through JniHostChannel, which caches classes under its own mutex.
// The diagnostics record is written by log lines, frames and queued callbacks, and read back by
// query under one lock.
JavaVM* javaVm = nullptr;
constexpr int kMaxSurfaceSide = 16384;

// Gives null before JNI_OnLoad has stored the VM or when attaching fails, and callStatic then
// drops its call. A JNIEnv is valid only on its own thread, so it is fetched for each call and
// must not be kept.
JNIEnv* currentEnv() {
    if (!javaVm) return nullptr;
    JNIEnv* env = nullptr;
    if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    // A native thread of ours: attach it so it can call into Java.
    if (javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        return nullptr;
    return env;
}

// Java strings are UTF-16; turn them into UTF-8, replacing what does not
// convert (unpaired surrogates) and reporting it once per string.
std::string toUtf8(JNIEnv* env, jstring text, const char* what) {
    if (!text) {
        engine::logf(engine::LogLevel::Warning, "jni: %s: null string taken as empty", what);
        return {};
    }
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    std::string out;
    bool replaced = false;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
            replaced = true;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (replaced)
        engine::logf(engine::LogLevel::Warning,
                     "jni: %s: text that is not valid UTF-16 was replaced", what);
    return out;
}

// Tells whether an exception was pending, and clears it. Most JNI functions may not be called
// while one is pending, so this runs after each step here that can throw.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Calls static Java methods by class, name and signature. Classes are looked
// up once and kept as global references.
class JniHostChannel : public engine::HostChannel {
  public:
    void callStatic(const engine::HostCall& call) override {
        JNIEnv* env = currentEnv();
        if (!env) return;
        jclass cls = classFor(env, call.className);
        if (!cls) {
            skipped(call, "class " + call.className + " not found");
            return;
        }
        jmethodID method = env->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
        if (clearException(env) || !method) {
            skipped(call, "no method " + call.method + call.signature);
            return;
        }
        std::vector<jvalue> args;
        std::vector<jstring> locals;
        for (const std::string& a : call.args) {
            jstring s = env->NewStringUTF(a.c_str());
            if (!s) {
                clearException(env);
                releaseAll(env, locals);
                return;
            }
            locals.push_back(s);
            jvalue v;
            v.l = s;
            args.push_back(v);
        }
        const std::string& sig = call.signature;
        const char ret = sig.empty() ? 'V' : sig[sig.find(')') + 1];
        if (ret == 'V') {
            env->CallStaticVoidMethodA(cls, method, args.data());
        } else if (ret == 'L' || ret == '[') {
            jobject result = env->CallStaticObjectMethodA(cls, method, args.data());
            if (result) env->DeleteLocalRef(result);
        } else if (ret == 'Z') {
            env->CallStaticBooleanMethodA(cls, method, args.data());
        } else if (ret == 'I') {
            env->CallStaticIntMethodA(cls, method, args.data());
        }
        if (clearException(env))
            engine::logf(engine::LogLevel::Warning, "jni: %s threw; cleared", call.method.c_str());
        releaseAll(env, locals);
    }

    // Drops the cached classes along with the remembered misses, so the next call to each name
    // searches again.
    void reset(JNIEnv* env) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [name, cls] : classes_)
            if (cls) env->DeleteGlobalRef(cls);
        classes_.clear();
    }

  private:
    // Local references otherwise last until control returns to Java, or until a natively attached
    // thread detaches, so many calls within one frame could pile them up.
    static void releaseAll(JNIEnv* env, std::vector<jstring>& locals) {
        for (jstring s : locals)
            env->DeleteLocalRef(s);
        locals.clear();
    }

    void skipped(const engine::HostCall& call, const std::string& why) {
        if (!call.tagIfMissing.empty())
            engine::logTagged(call.tagIfMissing, "Failed to find static method of " + call.method,
                              engine::LogLevel::Warning);
        else
            engine::logf(engine::LogLevel::Warning, "jni: skipped %s: %s", call.method.c_str(),
                         why.c_str());
    }

    jclass classFor(JNIEnv* env, const std::string& name) {
        // Held across both search and insertion, so two threads asking for the same new class
        // cannot each create a global reference and lose one.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = classes_.find(name);
        if (it != classes_.end()) return it->second;
        jclass local = env->FindClass(name.c_str());
        jclass global = nullptr;
        if (local) {
            // FindClass returns a local reference, valid only on this thread and for this native
            // call. The cache outlives both and therefore needs a global one.
            global = static_cast<jclass>(env->NewGlobalRef(local));
            env->DeleteLocalRef(local);
        }
        // A failed FindClass leaves an exception pending, which must be gone before callStatic
        // goes on to use env.
        clearException(env);
        // A missing class is remembered too, so it is not searched every call.
        classes_[name] = global;
        return global;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, jclass> classes_;
};

JniHostChannel channel;
// Never destroyed: at process exit the host's context may be gone already.
android_host::HostGraphics& hostGraphics() {
    static auto* graphics = new android_host::HostGraphics();
    return *graphics;
}
std::unique_ptr<engine::SettingsStore> store;
std::mutex setupMutex;
bool installed = false;
// Set once the first nativeInit has launched the game: the set-up calls that
// only a launch reads (settings folder, asset package, language) are refused
// from then on, with one log line.
std::atomic<bool> launched{false};

bool refusedAfterLaunch(const char* call) {
    if (!launched.load()) return false;
    engine::logf(engine::LogLevel::Warning,
                 "jni: %s after nativeInit refused; call it before the first nativeInit", call);
    return true;
}

// A set-up call the launch reads: its text, taken under the set-up lock, or
// refused with one line once the game has launched.
template <class Apply>
void setUpCall(JNIEnv* env, jstring text, const char* call, Apply apply) {
    std::string value = toUtf8(env, text, call);
    std::lock_guard<std::mutex> lock(setupMutex);
    if (!refusedAfterLaunch(call)) apply(value);
}

// What nativeQuery reports: log lines by text, and on which threads frames and
// incoming calls ran.
struct Diagnostics {
    // Guards the fields below. The counting log sink takes it too and it is not recursive, so do
    // not log while holding it.
    std::mutex mutex;
    std::map<std::string, int> logCounts;
    std::thread::id frameThread;
    bool incomingOffFrameThread = false;
    int incomingRun = 0;
} diagnostics;
// Bounds the memory used by lines whose text keeps changing, such as those with numbers in them.
constexpr size_t kMaxDistinctLogLines = 10000;

void ensureInstalled() {
    std::lock_guard<std::mutex> lock(setupMutex);
    if (installed) return;
    installed = true;
#ifdef __ANDROID__
    engine::addLevelledLogSink([](engine::LogLevel level, std::string_view line) {
        const int priority = level == engine::LogLevel::Error     ? ANDROID_LOG_ERROR
                             : level == engine::LogLevel::Warning ? ANDROID_LOG_WARN
                                                                  : ANDROID_LOG_INFO;
        __android_log_print(priority, "TidyTotHome", "%.*s", static_cast<int>(line.size()),
                            line.data());
    });
#endif
    engine::addLogSink([](std::string_view line) {
        std::lock_guard<std::mutex> lock(diagnostics.mutex);
        auto it = diagnostics.logCounts.find(std::string(line));
        if (it != diagnostics.logCounts.end())
            ++it->second;
        else if (diagnostics.logCounts.size() < kMaxDistinctLogLines)
            diagnostics.logCounts.emplace(line, 1);
    });
    engine::setHostChannel(&channel);
    tidytot::installGame();
}

void touches(JNIEnv* env, engine::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) {
        engine::log(engine::LogLevel::Warning, "jni: touches with a missing array ignored");
        return;
    }
    const jsize n = env->GetArrayLength(ids);
    const jsize nx = env->GetArrayLength(xs);
    const jsize ny = env->GetArrayLength(ys);
    const jsize count = std::min({n, nx, ny});
    if (n != nx || n != ny)
        engine::logf(engine::LogLevel::Warning, "jni: touch arrays of lengths %d, %d, %d; using %d",
                     static_cast<int>(n), static_cast<int>(nx), static_cast<int>(ny),
                     static_cast<int>(count));
    std::vector<jint> idv(static_cast<size_t>(count));
    std::vector<jfloat> xv(static_cast<size_t>(count)), yv(static_cast<size_t>(count));
    env->GetIntArrayRegion(ids, 0, count, idv.data());
    env->GetFloatArrayRegion(xs, 0, count, xv.data());
    env->GetFloatArrayRegion(ys, 0, count, yv.data());
    std::vector<int> outIds;
    std::vector<engine::Vec2> points;
    for (jsize i = 0; i < count; ++i) {
        outIds.push_back(idv[static_cast<size_t>(i)]);
        points.push_back({xv[static_cast<size_t>(i)], yv[static_cast<size_t>(i)]});
    }
    if (!outIds.empty()) engine::nativeTouches(phase, outIds, points);
}

// Converts the argument before queueing, because a jstring is a local reference that ends with
// this call and cannot be used on another thread. A null argument becomes an empty string without
// a log line, as callbacks with no parameter pass null on purpose.
void incoming(JNIEnv* env, const char* name, jstring argument) {
    ensureInstalled();
    std::string arg = argument ? toUtf8(env, argument, name) : std::string();
    // Queued for the game thread; the marker notes where it really ran.
    engine::Director::instance().post([] {
        // Runs later, when the queue is worked off, and compares the running thread with the one
        // nativeRender last recorded. The off-thread flag is never set back, so a single stray run
        // shows in every later "threads" answer.
        std::lock_guard<std::mutex> lock(diagnostics.mutex);
        ++diagnostics.incomingRun;
        if (std::this_thread::get_id() != diagnostics.frameThread)
            diagnostics.incomingOffFrameThread = true;
    });
    engine::postIncomingCall(name, arg);
}

// Answers in text, for example "3 on-game-thread" for "threads" after three callbacks have run. An
// unknown request and an unknown global both give an empty string.
std::string query(const std::string& what) {
    if (what == "screen") return engine::Director::instance().runningScreenName();
    if (what == "threads") {
        std::lock_guard<std::mutex> lock(diagnostics.mutex);
        return std::to_string(diagnostics.incomingRun) +
               (diagnostics.incomingOffFrameThread ? " off-game-thread" : " on-game-thread");
    }
    // rfind with position 0 can match only at the start, so it tests for a prefix. Each substr
    // offset is its prefix's length: 4 for "log:", 7 for "global:" and 8 for "setting:". Keep the
    // two in step.
    if (what.rfind("log:", 0) == 0) {
        std::lock_guard<std::mutex> lock(diagnostics.mutex);
        auto it = diagnostics.logCounts.find(what.substr(4));
        return std::to_string(it == diagnostics.logCounts.end() ? 0 : it->second);
    }
    if (what.rfind("global:", 0) == 0) {
        // Builds the whole report for each lookup. The values are JSON text, so a null lang
        // answers "null".
        for (const engine::NamedValue& v : engine::reportGlobals())
            if (v.name == what.substr(7)) return v.json;
        return "";
    }
    if (what.rfind("setting:", 0) == 0)
        return std::to_string(engine::settings().getInt(what.substr(8)));
    return "";
}

}  // namespace

extern "C" {

// The VM runs this while loading the library. javaVm is set first because currentEnv gives null
// without it, and outgoing calls would be dropped. The returned version matches the one currentEnv
// asks for.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    javaVm = vm;
    ensureInstalled();
    engine::seedFromSystemEntropy();  // once per process: a fresh deal every launch
    return JNI_VERSION_1_6;
}

// --- the platform entry points, on the thread that owns the GL context -------

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeSetDataDirectory(JNIEnv* env,
                                                                                  jclass,
                                                                                  jstring dir) {
    setUpCall(env, dir, "nativeSetDataDirectory", [](const std::string& path) {
        if (path.empty()) {
            engine::log(engine::LogLevel::Warning,
                        "jni: nativeSetDataDirectory with no folder; settings stay in memory");
            return;
        }
        store = std::make_unique<engine::SettingsStore>(path + "/settings");
        store->load();
        engine::setSettings(store.get());
    });
}

// The APK the assets are read from (ApplicationInfo.sourceDir).
JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeSetAssetPackage(JNIEnv* env,
                                                                                 jclass,
                                                                                 jstring apk) {
    // Every asset is read from the APK from now on; a package that cannot be
    // read is logged there and the game shows placeholders.
    setUpCall(env, apk, "nativeSetAssetPackage",
              [](const std::string& path) { engine::assetFolders().usePackage(path); });
}

// The device language as the Java locale gives it (Locale.getDefault().getLanguage()).
JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeSetDeviceLanguage(JNIEnv* env,
                                                                                   jclass,
                                                                                   jstring code) {
    setUpCall(env, code, "nativeSetDeviceLanguage",
              [](const std::string& language) { engine::setDeviceLanguageOverride(language); });
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeInit(JNIEnv*, jclass, jint width,
                                                                      jint height) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        engine::logf(engine::LogLevel::Warning, "jni: nativeInit with surface %d x %d refused",
                     static_cast<int>(width), static_cast<int>(height));
        return;
    }
    ensureInstalled();
    std::lock_guard<std::mutex> lock(setupMutex);
#ifdef __ANDROID__
    tidytot::startDeviceAudio();  // before the launch plays its first sound; once
#endif
    engine::nativeInit(width, height);
    hostGraphics().surfaceChanged();
    launched = engine::hasApplication();
}

// True when the frame drew something: the host presents only those frames.
JNIEXPORT jboolean JNICALL Java_org_tidytot_home_TidyTotNative_nativeRender(JNIEnv*, jclass) {
    {
        std::lock_guard<std::mutex> lock(diagnostics.mutex);
        diagnostics.frameThread = std::this_thread::get_id();
    }
    if (!engine::hasApplication()) return JNI_FALSE;
    engine::nativeFrame();
    return hostGraphics().drewLastFrame() ? JNI_TRUE : JNI_FALSE;
}

// The Java class names the game calls, when the host's differ from the
// defaults. Before the launch they take effect at once; once frames run (and
// call the host from the GL thread) they take effect at the next frame, on
// that thread, so no call ever sees a class being replaced.
JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeSetHostClasses(
    JNIEnv* env, jclass, jstring activity, jstring mainActivity, jstring analytics) {
    struct Names {
        std::optional<std::string> activity, mainActivity, analytics;
    } given;
    if (activity) given.activity = toUtf8(env, activity, "nativeSetHostClasses");
    if (mainActivity) given.mainActivity = toUtf8(env, mainActivity, "nativeSetHostClasses");
    if (analytics) given.analytics = toUtf8(env, analytics, "nativeSetHostClasses");
    auto apply = [given] {
        tidytot::HostClassNames& names = tidytot::hostClasses();
        if (given.activity) names.hostActivity = *given.activity;
        if (given.mainActivity) names.mainActivity = *given.mainActivity;
        if (given.analytics) names.analytics = *given.analytics;
        if (JNIEnv* current = currentEnv()) channel.reset(current);
    };
    std::lock_guard<std::mutex> lock(setupMutex);
    if (launched.load())
        engine::Director::instance().post(apply);
    else
        apply();
}

// Diagnostics for hosts and tests: "screen", "threads", "log:TEXT" (how often
// the line was logged), "global:NAME", "setting:KEY".
JNIEXPORT jstring JNICALL Java_org_tidytot_home_TidyTotNative_nativeQuery(JNIEnv* env, jclass,
                                                                          jstring what) {
    // A null request is logged by toUtf8 and then answered with an empty string.
    std::string answer = query(toUtf8(env, what, "nativeQuery"));
    return env->NewStringUTF(answer.c_str());
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeTouchesBegin(JNIEnv* env, jclass,
                                                                              jintArray ids,
                                                                              jfloatArray xs,
                                                                              jfloatArray ys) {
    // The four touch entry points differ only in the phase they pass; checks and copying are
    // shared in touches().
    touches(env, engine::TouchPhase::Began, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeTouchesMove(JNIEnv* env, jclass,
                                                                             jintArray ids,
                                                                             jfloatArray xs,
                                                                             jfloatArray ys) {
    touches(env, engine::TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeTouchesEnd(JNIEnv* env, jclass,
                                                                            jintArray ids,
                                                                            jfloatArray xs,
                                                                            jfloatArray ys) {
    touches(env, engine::TouchPhase::Ended, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeTouchesCancel(JNIEnv* env, jclass,
                                                                               jintArray ids,
                                                                               jfloatArray xs,
                                                                               jfloatArray ys) {
    touches(env, engine::TouchPhase::Cancelled, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeBackKey(JNIEnv*, jclass) {
    engine::nativeBackKey();
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeOnPause(JNIEnv*, jclass) {
    engine::nativePause();
#ifdef __ANDROID__
    tidytot::pauseDeviceAudio();
#endif
}

JNIEXPORT void JNICALL Java_org_tidytot_home_TidyTotNative_nativeOnResume(JNIEnv*, jclass) {
#ifdef __ANDROID__
    tidytot::resumeDeviceAudio();
#endif
    engine::nativeResume();
}

// --- host callbacks, from any Java thread --------------------------------------

JNIEXPORT void JNICALL Java_org_tidytot_home_AndroidJNI_ScaleMyView(JNIEnv* env, jclass,
                                                                    jstring scale) {
    if (!scale)
        engine::log(engine::LogLevel::Warning, "jni: ScaleMyView: null string taken as empty");
    incoming(env, "ScaleMyView", scale);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_AndroidJNI_isAdColonyAdAvailable(JNIEnv* env, jclass) {
    incoming(env, "isAdColonyAdAvailable", nullptr);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_AndroidJNI_AdColonyVideoShown(JNIEnv* env, jclass) {
    incoming(env, "AdColonyVideoShown", nullptr);
}

JNIEXPORT void JNICALL Java_org_tidytot_home_AndroidJNI_saveShareCallback(JNIEnv* env, jclass) {
    incoming(env, "saveShareCallback", nullptr);
}

}  // extern "C"
