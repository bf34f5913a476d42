// inspect.cpp - the globals reporter slot.
#include "engine/inspect.h"

namespace engine {
namespace {
GlobalsReporter reporter;
}

void setGlobalsReporter(GlobalsReporter r) {
    reporter = std::move(r);
}

std::vector<NamedValue> reportGlobals() {
    std::vector<NamedValue> out;
    if (reporter) reporter(out);
    return out;
}

}  // namespace engine
