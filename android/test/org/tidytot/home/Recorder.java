// Recorder.java - what the test host's static methods were called with, in order.
package org.tidytot.home;

import java.util.ArrayList;
import java.util.List;

final class Recorder {
    private static final List<String> calls = new ArrayList<>();

    static synchronized void record(String call) {
        calls.add(call);
    }

    static synchronized List<String> snapshot() {
        return new ArrayList<>(calls);
    }

    static synchronized void clear() {
        calls.clear();
    }

    private Recorder() {}
}
