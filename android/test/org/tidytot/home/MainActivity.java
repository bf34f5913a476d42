// MainActivity.java - the test host's main activity class.
package org.tidytot.home;

public final class MainActivity {
    public static void showInterstitialAd() { Recorder.record("showInterstitialAd"); }
}
