// AndroidJNI.java - the host's callbacks into the game; any thread may call them.
package org.tidytot.home;

public final class AndroidJNI {
    public static native void ScaleMyView(String scale);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();

    private AndroidJNI() {}
}
