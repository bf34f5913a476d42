// TidyTotNative.java - the platform entry points of the native library.
// Call them from the thread that owns the GL context (the GLSurfaceView's renderer thread).
package org.tidytot.home;

public final class TidyTotNative {
    // Set-up, before the first nativeInit: where settings are kept (getFilesDir()),
    // the APK the assets are read from (ApplicationInfo.sourceDir) and the
    // device language (Locale.getDefault().getLanguage()). Later calls are refused.
    public static native void nativeSetDataDirectory(String dir);
    public static native void nativeSetAssetPackage(String apkPath);
    public static native void nativeSetDeviceLanguage(String languageCode);
    public static native void nativeSetHostClasses(String activity, String mainActivity, String analytics);
    public static native void nativeInit(int width, int height);
    // One frame; true when it drew something (present only those frames).
    public static native boolean nativeRender();
    public static native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesEnd(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    public static native void nativeBackKey();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native String nativeQuery(String what);

    private TidyTotNative() {}
}
