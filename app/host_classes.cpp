// host_classes.cpp - the Java class names the game calls, set once at start.
#include "app/host_classes.h"

namespace tidytot {

HostClassNames& hostClasses() {
    static HostClassNames names;
    return names;
}

}  // namespace tidytot
