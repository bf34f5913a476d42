// EmulatedGlSurface.java - the GL surface a GLSurfaceView gives the game,
// emulated on the desktop's EGL by a test-only native library: a GLES2
// context and pbuffer current on the calling thread, a display that shows what
// was presented, a back buffer filled with garbage after every present, a
// resize on the same context and a lost context. Every call on the thread
// that opened it.
package org.tidytot.home;

final class EmulatedGlSurface {
    // "" when the context is current; otherwise why not.
    static native String open(int width, int height);
    static native String describe();
    // Shows the frame drawn and destroys the back buffer's pixels.
    static native void present();
    // A new size on the same context (a rotation).
    static native boolean resize(int width, int height);
    // The context and all it held are gone; a new one is current.
    static native boolean loseContext();
    // What the display shows: RGBA, top row first (empty before a present).
    static native byte[] shownPixels();
    static native int shownWidth();
    // GL objects the current context holds (among the first names).
    static native int liveObjects();
    static native void close();

    private EmulatedGlSurface() {}
}
