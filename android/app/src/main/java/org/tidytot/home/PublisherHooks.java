// PublisherHooks.java - the host methods the game calls by name, as no-ops a
// publisher fills in (promotion button, home-screen pop-up, interstitial,
// language, analytics). No advertising or analytics library is linked.
//
// The game calls them on the GL thread, fire-and-forget; a result is ignored.
// Anything that touches views must go through Activity.runOnUiThread.
package org.tidytot.home;

import android.app.Activity;
import android.util.Log;

public final class PublisherHooks {
    // The JNI name handed to nativeSetHostClasses for all three host roles.
    static final String CLASS_NAME = "org/tidytot/home/PublisherHooks";
    private static final String TAG = "TidyTotHost";
    private static volatile Activity activity;

    static void attach(Activity current) { activity = current; }

    static void detach(Activity gone) {
        if (activity == gone) activity = null;
    }

    // The promotion ("more games") button: show it, or hide it.
    public static Object showMore() {
        Log.i(TAG, "showMore");
        return activity;
    }

    public static Object hideMore() {
        Log.i(TAG, "hideMore");
        return activity;
    }

    // The title screen came up, or went: the home-screen pop-up may show only while it is up.
    public static Object mainScreenTrue() {
        Log.i(TAG, "mainScreenTrue");
        return activity;
    }

    public static Object mainScreenFalse() {
        Log.i(TAG, "mainScreenFalse");
        return activity;
    }

    public static Object getInstance() {
        Log.i(TAG, "getInstance");
        return activity;
    }

    // The game's language (its number in the game's language list), for the host's own texts.
    public static void call_multilang(String languageCode) {
        Log.i(TAG, "call_multilang " + languageCode);
    }

    // A full-screen advertisement between levels.
    public static void showInterstitialAd() { Log.i(TAG, "showInterstitialAd"); }

    // Analytics: the tracking identifier once at launch, then each screen shown.
    public static void setTrackerWithTrackingId(String trackingId) {
        Log.i(TAG, "setTrackerWithTrackingId " + trackingId);
    }

    public static void sendScreen(String screenName) { Log.i(TAG, "sendScreen " + screenName); }

    private PublisherHooks() {}
}
