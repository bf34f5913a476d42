// IncompleteAnalytics.java - an analytics class that lacks sendScreen, and
// whose tracker call throws: the game must skip and clear, never crash.
package org.tidytot.home;

public final class IncompleteAnalytics {
    public static void setTrackerWithTrackingId(String id) {
        Recorder.record("setTrackerWithTrackingId " + id);
        throw new IllegalStateException("the host's analytics failed");
    }
}
