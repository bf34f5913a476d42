// GoogleAnalytics.java - the test host's analytics class.
package org.tidytot.home;

public final class GoogleAnalytics {
    public static void setTrackerWithTrackingId(String id) {
        Recorder.record("setTrackerWithTrackingId " + id);
    }
    public static void sendScreen(String name) { Recorder.record("sendScreen " + name); }
}
