// HostBridgeTest.java - drives the native library from a real JVM as the
// Android host would, and checks what the Java side receives.
//
//   java -cp classes org.tidytot.home.HostBridgeTest LIBRARY DATA_DIR TRACKING_ID [missing-method]
package org.tidytot.home;

import java.util.ArrayList;
import java.util.List;

public final class HostBridgeTest {
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    private static int logged(String line) {
        return Integer.parseInt(TidyTotNative.nativeQuery("log:" + line));
    }

    private static void frames(int n) {
        for (int i = 0; i < n; ++i) TidyTotNative.nativeRender();
    }

    // True when `wanted` appears in `calls` in this order from `from` on.
    private static boolean inOrder(List<String> calls, int from, String... wanted) {
        int at = from;
        for (String w : wanted) {
            while (at < calls.size() && !calls.get(at).equals(w)) ++at;
            if (at == calls.size()) return false;
            ++at;
        }
        return true;
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        TidyTotNative.nativeSetDataDirectory(args[1]);
        String trackingId = args[2];
        String mode = args.length > 3 ? args[3] : "full";
        if (mode.equals("missing-method")) runMissingMethod(trackingId);
        else if (mode.equals("setup")) runSetup(args[1]);
        else runFull(trackingId);
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAIL: " + f);
            System.exit(1);
        }
        System.out.println("OK");
    }

    private static void runFull(String trackingId) throws Exception {
        // A surface of no size is refused, and the game does not start.
        TidyTotNative.nativeInit(-5, 768);
        TidyTotNative.nativeInit(1 << 20, 5);
        check(logged("jni: nativeInit with surface -5 x 768 refused") == 1, "negative surface logged");
        check(Recorder.snapshot().isEmpty(), "no host call before a real surface");

        TidyTotNative.nativeInit(1024, 768);
        List<String> launch = Recorder.snapshot();
        check(launch.contains("call_multilang 10"), "launch tells the host language 10: " + launch);
        check(launch.contains("setTrackerWithTrackingId " + trackingId), "tracker id: " + launch);

        // A second initialisation (a new GL surface) starts nothing again.
        int before = Recorder.snapshot().size();
        TidyTotNative.nativeInit(1024, 768);
        check(Recorder.snapshot().size() == before, "second nativeInit makes no host calls");

        // No GL context is current on this thread: the game runs on without
        // drawing, said once however often the surface comes.
        check(logged("jni: no GL context is current at nativeInit; the game runs without drawing") == 1,
              "no context: one line for two initialisations");
        check(!TidyTotNative.nativeRender(), "no context: a frame draws nothing");
        frames(125);  // the splash lasts 2.0 s
        check(TidyTotNative.nativeQuery("screen").equals("HelloWorld"),
              "title screen after the splash: " + TidyTotNative.nativeQuery("screen"));
        List<String> calls = Recorder.snapshot();
        int splash = calls.indexOf("hideMore");
        check(splash >= 0, "the splash hides the promotion button");
        check(inOrder(calls, Math.max(splash, 0), "call_multilang 10", "showMore", "mainScreenFalse",
                      "mainScreenTrue", "sendScreen TidyTotHome_HelloWorld", "call_multilang 10"),
              "title host calls in order: " + calls);

        // ScaleMyView from another Java thread runs at the next frame, on the game thread.
        Thread scaler = new Thread(() -> AndroidJNI.ScaleMyView("90"));
        scaler.start();
        scaler.join();
        check(TidyTotNative.nativeQuery("global:ScalePixels").equals("100"), "not yet applied");
        frames(1);
        check(TidyTotNative.nativeQuery("global:ScalePixels").equals("90"),
              "applied at the next frame: " + TidyTotNative.nativeQuery("global:ScalePixels"));
        check(logged("90 View Scale") == 1, "ScaleMyView logs");

        // Eight threads at once lose nothing.
        Thread[] senders = new Thread[8];
        for (int t = 0; t < senders.length; ++t) {
            senders[t] = new Thread(() -> {
                for (int i = 0; i < 50; ++i) AndroidJNI.saveShareCallback();
            });
            senders[t].start();
        }
        for (Thread t : senders) t.join();
        frames(1);
        check(logged("Sharing Done") == 400, "400 share callbacks: " + logged("Sharing Done"));
        check(TidyTotNative.nativeQuery("threads").endsWith(" on-game-thread"),
              "incoming calls ran on the game thread: " + TidyTotNative.nativeQuery("threads"));

        // Bad input: nothing crashes, one line each.
        AndroidJNI.ScaleMyView(null);
        AndroidJNI.ScaleMyView("8\uD800");
        TidyTotNative.nativeTouchesBegin(new int[] {0, 1}, new float[] {10}, new float[] {10, 20});
        TidyTotNative.nativeTouchesEnd(new int[] {0}, new float[] {10}, new float[] {10});
        TidyTotNative.nativeTouchesMove(null, null, null);
        frames(2);
        check(logged("jni: ScaleMyView: null string taken as empty") == 1, "null string logged");
        check(logged("jni: ScaleMyView: text that is not valid UTF-16 was replaced") == 1,
              "broken UTF-16 logged");
        check(logged("jni: touch arrays of lengths 2, 1, 2; using 1") == 1, "uneven touch arrays logged");
        check(logged("jni: touches with a missing array ignored") == 1, "null touch arrays logged");
        AndroidJNI.ScaleMyView("100");
        frames(1);
        check(TidyTotNative.nativeQuery("screen").equals("HelloWorld"), "still on the title");

        // Host callbacks that store settings.
        AndroidJNI.isAdColonyAdAvailable();
        frames(1);
        check(TidyTotNative.nativeQuery("setting:isAdColonyAdAvailable").equals("1"),
              "isAdColonyAdAvailable stored");
        TidyTotNative.nativeOnPause();
        TidyTotNative.nativeOnResume();
        frames(1);
        check(logged("in appdelgate background") == 1 && logged("in appdelgate forground") == 1,
              "pause and resume reach the application");
    }

    private static void runMissingMethod(String trackingId) {
        TidyTotNative.nativeSetHostClasses(null, null, "org/tidytot/home/IncompleteAnalytics");
        TidyTotNative.nativeInit(1024, 768);
        check(Recorder.snapshot().contains("setTrackerWithTrackingId " + trackingId), "tracker called");
        check(logged("jni: setTrackerWithTrackingId threw; cleared") == 1, "exception cleared");
        frames(126);
        check(TidyTotNative.nativeQuery("screen").equals("HelloWorld"), "the game goes on");
        check(logged("GoogleAnalyticsJni: Failed to find static method of sendScreen") >= 1,
              "missing sendScreen logged under its tag");
    }

    // The host's set-up calls: the Java locale's language reaches the launch;
    // calls made after the launch are refused with a line; host class names
    // changed from another thread while frames run take effect on the game thread.
    private static void runSetup(String dataDir) throws Exception {
        TidyTotNative.nativeSetDeviceLanguage("de");
        TidyTotNative.nativeInit(1024, 768);

        TidyTotNative.nativeSetDataDirectory(dataDir + "/late");
        TidyTotNative.nativeSetDeviceLanguage("fr");
        TidyTotNative.nativeSetAssetPackage("/nowhere/base.apk");
        for (String call : new String[] {"nativeSetDataDirectory", "nativeSetDeviceLanguage",
                                         "nativeSetAssetPackage"})
            check(logged("jni: " + call + " after nativeInit refused; call it before the first nativeInit") == 1,
                  call + " after the launch is refused with one line");

        // Another thread renames the host classes over and over while frames
        // run and the game calls the host (the splash, the title, the map and
        // back), ending on the default names.
        java.util.concurrent.atomic.AtomicBoolean playing = new java.util.concurrent.atomic.AtomicBoolean(true);
        Thread renamer = new Thread(() -> {
            for (int i = 0; playing.get() || i % 2 == 1; ++i) {
                boolean incomplete = i % 2 == 0;
                TidyTotNative.nativeSetHostClasses(null, null,
                    incomplete ? "org/tidytot/home/IncompleteAnalytics" : "org/tidytot/home/GoogleAnalytics");
            }
        });
        renamer.start();
        frames(366);  // through the splash into the title, until its buttons arrive
        check(TidyTotNative.nativeQuery("screen").equals("HelloWorld"), "the game went on to the title");
        check(logged("LanguageID IsLocalAppLanguage false 2") == 1 && Recorder.snapshot().contains("call_multilang 2"),
              "the title speaks the host's language (German): " + Recorder.snapshot());
        TidyTotNative.nativeTouchesBegin(new int[] {0}, new float[] {697}, new float[] {487});
        frames(1);
        TidyTotNative.nativeTouchesEnd(new int[] {0}, new float[] {697}, new float[] {487});
        frames(120);
        check(!TidyTotNative.nativeQuery("screen").equals("HelloWorld"), "Play left the title");
        TidyTotNative.nativeBackKey();
        frames(240);
        playing.set(false);
        renamer.join();
        frames(1);

        // The names set last are the ones the game uses: the title's screen report arrives.
        int before = sendScreens();
        TidyTotNative.nativeTouchesBegin(new int[] {0}, new float[] {697}, new float[] {487});
        frames(1);
        TidyTotNative.nativeTouchesEnd(new int[] {0}, new float[] {697}, new float[] {487});
        frames(120);
        TidyTotNative.nativeBackKey();
        frames(240);
        check(TidyTotNative.nativeQuery("screen").equals("HelloWorld"), "back on the title");
        check(sendScreens() > before, "the title's screen report reached the analytics class named last");
    }

    private static int sendScreens() {
        int sent = 0;
        for (String c : Recorder.snapshot())
            if (c.startsWith("sendScreen ")) ++sent;
        return sent;
    }

    private HostBridgeTest() {}
}
