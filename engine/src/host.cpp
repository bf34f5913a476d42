// host.cpp - host channel slot, incoming call registry, message box.
#include "engine/host.h"

#include <map>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace {

// Keeps the current channel for calls out to the host, the message box presenter, and a registry
// of handlers for calls coming in by name. With no channel or presenter set, outgoing calls and
// messages go to the log. Incoming calls do not run on arrival: they are posted to the Director,
// whose main loop runs them.
LoggingHostChannel loggingChannel;
HostChannel* currentChannel = &loggingChannel;
MessageBoxPresenter* presenter = nullptr;

std::map<std::string, IncomingCall>& incoming() {
    // Built on first use, so handlers can be registered even during static initialization.
    static std::map<std::string, IncomingCall> calls;
    return calls;
}

}  // namespace

void LoggingHostChannel::callStatic(const HostCall& call) {
    std::string line = "host: " + call.className + "." + call.method + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        line += (i ? ", " : "") + call.args[i];
    line += ")";
    log(line);
}

HostChannel& hostChannel() {
    return *currentChannel;
}
void setHostChannel(HostChannel* channel) {
    // The pointer is not owned; null goes back to the logging channel.
    currentChannel = channel ? channel : &loggingChannel;
}

void registerIncomingCall(const std::string& name, IncomingCall handler) {
    incoming()[name] = std::move(handler);
}

bool hasIncomingCall(const std::string& name) {
    return incoming().count(name) != 0;
}

std::vector<std::string> incomingCallNames() {
    std::vector<std::string> names;
    for (auto& [name, handler] : incoming())
        names.push_back(name);
    return names;
}

bool postIncomingCall(const std::string& name, const std::string& argument) {
    auto it = incoming().find(name);
    if (it == incoming().end()) return false;
    // The queued call carries its own copy, so clearing or replacing the handler before it runs
    // does not affect it. True means queued, not done.
    IncomingCall handler = it->second;
    Director::instance().post([handler, argument] { handler(argument); });
    return true;
}

void clearIncomingCalls() {
    incoming().clear();
}

void setMessageBoxPresenter(MessageBoxPresenter* p) {
    presenter = p;
}

void showMessageBox(const std::string& text, const std::string& title) {
    if (presenter)
        presenter->show(title, text);
    else
        log("message box: " + title + ": " + text);
}

}  // namespace engine
