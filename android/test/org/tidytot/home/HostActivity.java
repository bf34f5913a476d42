// HostActivity.java - the test host's activity class: records each call.
package org.tidytot.home;

public final class HostActivity {
    private static final HostActivity instance = new HostActivity();

    public static Object showMore() { Recorder.record("showMore"); return instance; }
    public static Object hideMore() { Recorder.record("hideMore"); return instance; }
    public static Object mainScreenTrue() { Recorder.record("mainScreenTrue"); return instance; }
    public static Object mainScreenFalse() { Recorder.record("mainScreenFalse"); return instance; }
    public static Object getInstance() { Recorder.record("getInstance"); return instance; }
    public static void call_multilang(String code) { Recorder.record("call_multilang " + code); }
}
