// host.h - calls out to the host (static methods by name) and calls in from it.
//
// Out: fire-and-forget calls of static methods of a host class, by method name
// and signature, arguments as strings. In: named native methods the host calls
// (from any thread); they are queued and run on the game thread next frame.
//
//   engine::hostChannel().callStatic({"org/example/Host", "showMore", "()V", {}});
//   engine::registerIncomingCall("saveShareCallback", [](const std::string&) {...});
//   engine::postIncomingCall("ScaleMyView", "90");
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HostCall {
    std::string className;  // e.g. "org/tidytot/home/HostActivity"
    std::string method;     // Java method name
    std::string signature;  // JNI signature, e.g. "(Ljava/lang/String;)V"
    std::vector<std::string> args;
    // When the host lacks the method the call is skipped; with a tag, the
    // channel logs "Failed to find static method of <method>" under it.
    std::string tagIfMissing;
};

class HostChannel {
  public:
    virtual ~HostChannel() = default;
    virtual void callStatic(const HostCall& call) = 0;
};

// Logs every call (the desktop's host).
class LoggingHostChannel : public HostChannel {
  public:
    void callStatic(const HostCall& call) override;
};

HostChannel& hostChannel();
void setHostChannel(HostChannel* channel);  // nullptr restores the logging one

// Incoming calls by native method name; the argument is empty when there is none.
using IncomingCall = std::function<void(const std::string& argument)>;
void registerIncomingCall(const std::string& name, IncomingCall handler);
bool hasIncomingCall(const std::string& name);
std::vector<std::string> incomingCallNames();
// Thread-safe: queues the call for the game thread. False for an unknown name.
bool postIncomingCall(const std::string& name, const std::string& argument);
void clearIncomingCalls();

// Modal message box (SDL's on the desktop, recorded headless).
class MessageBoxPresenter {
  public:
    virtual ~MessageBoxPresenter() = default;
    virtual void show(const std::string& title, const std::string& text) = 0;
};
void setMessageBoxPresenter(MessageBoxPresenter* presenter);
void showMessageBox(const std::string& text, const std::string& title);

}  // namespace engine
