// TidyTotActivity.java - the host activity: a full-screen GLES 2 surface that
// the native game draws on, fed with touches, the back key and the lifecycle.
//
// Everything that reaches the library runs on the GL thread: the renderer's
// callbacks, and the rest through queueEvent. The game's clock advances once a
// vsync (a Choreographer callback queues one nativeRender); the surface is
// presented only after a frame that drew something.
package org.tidytot.home;

import android.app.Activity;
import android.content.Context;
import android.opengl.GLES20;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.os.Bundle;
import android.view.Choreographer;
import android.view.KeyEvent;
import android.view.MotionEvent;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowInsetsController;
import android.view.WindowManager;
import java.util.Locale;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

public final class TidyTotActivity extends Activity implements Choreographer.FrameCallback {
    static { System.loadLibrary("tidytot"); }

    // The set-up calls are read once, at the launch of the game: once per process.
    private static boolean libraryConfigured;

    private GameView view;
    private boolean frameCallbackPosted;
    // A frame already queued and not yet run: a slow frame is not queued twice.
    private final AtomicBoolean frameQueued = new AtomicBoolean();

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        PublisherHooks.attach(this);
        if (!libraryConfigured) {
            TidyTotNative.nativeSetDataDirectory(getFilesDir().getPath());
            TidyTotNative.nativeSetAssetPackage(getApplicationInfo().sourceDir);
            TidyTotNative.nativeSetDeviceLanguage(Locale.getDefault().getLanguage());
            TidyTotNative.nativeSetHostClasses(
                PublisherHooks.CLASS_NAME, PublisherHooks.CLASS_NAME, PublisherHooks.CLASS_NAME);
            libraryConfigured = true;
        }
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        view = new GameView(this);
        setContentView(view);
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(TidyTotNative::nativeOnResume);
        frameQueued.set(false);
        if (!frameCallbackPosted) {
            Choreographer.getInstance().postFrameCallback(this);
            frameCallbackPosted = true;
        }
    }

    @Override
    protected void onPause() {
        Choreographer.getInstance().removeFrameCallback(this);
        frameCallbackPosted = false;
        view.queueEvent(view::pauseGame);
        view.onPause();
        super.onPause();
    }

    @Override
    protected void onDestroy() {
        PublisherHooks.detach(this);
        super.onDestroy();
    }

    @Override
    public void doFrame(long frameTimeNanos) {
        Choreographer.getInstance().postFrameCallback(this);
        if (frameQueued.compareAndSet(false, true)) view.queueEvent(view::runFrame);
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        if (keyCode == KeyEvent.KEYCODE_BACK) {
            if (event.getRepeatCount() == 0) view.queueEvent(TidyTotNative::nativeBackKey);
            return true;
        }
        return super.onKeyDown(keyCode, event);
    }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) hideSystemBars();
    }

    @SuppressWarnings("deprecation")
    private void hideSystemBars() {
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.R) {
            WindowInsetsController controller = getWindow().getInsetsController();
            if (controller == null) return;
            controller.hide(WindowInsets.Type.systemBars());
            controller.setSystemBarsBehavior(
                WindowInsetsController.BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE);
        } else {
            view.setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
                | View.SYSTEM_UI_FLAG_FULLSCREEN | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION
                | View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN
                | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION);
        }
    }

    // The surface, its renderer, and the touches on it.
    private final class GameView extends GLSurfaceView implements GLSurfaceView.Renderer {
        // GL thread only: a surface to draw on, and a drawn frame waiting to be presented.
        private boolean surfaceReady;
        private boolean framePending;

        GameView(Context context) {
            super(context);
            setEGLContextClientVersion(2);
            setPreserveEGLContextOnPause(true);
            setRenderer(this);
            setRenderMode(RENDERMODE_WHEN_DIRTY);
        }

        @Override
        public void onSurfaceCreated(GL10 unused, EGLConfig config) {}

        @Override
        public void onSurfaceChanged(GL10 unused, int width, int height) {
            // The first call launches the game; later ones (a new surface or
            // context) only reload the graphics and draw the next frame whole.
            TidyTotNative.nativeInit(width, height);
            surfaceReady = true;
        }

        @Override
        public void onDrawFrame(GL10 unused) {
            // After runFrame the frame is already drawn, and returning presents it.
            // A draw the view asks for itself (a new surface) has none yet: black.
            if (!framePending) {
                GLES20.glClearColor(0f, 0f, 0f, 1f);
                GLES20.glClear(GLES20.GL_COLOR_BUFFER_BIT);
            }
            framePending = false;
        }

        void runFrame() {
            frameQueued.set(false);
            if (!surfaceReady) return;
            if (TidyTotNative.nativeRender()) {
                framePending = true;
                requestRender();
            }
        }

        void pauseGame() {
            TidyTotNative.nativeOnPause();
            surfaceReady = false;
        }

        @Override
        public boolean onTouchEvent(MotionEvent event) {
            switch (event.getActionMasked()) {
                case MotionEvent.ACTION_DOWN:
                case MotionEvent.ACTION_POINTER_DOWN:
                    sendOne(event, TidyTotNative::nativeTouchesBegin);
                    return true;
                case MotionEvent.ACTION_MOVE:
                    // Samples batched since the last event first, so a quick stroke keeps its path.
                    for (int h = 0; h < event.getHistorySize(); ++h)
                        sendAll(event, h, TidyTotNative::nativeTouchesMove);
                    sendAll(event, -1, TidyTotNative::nativeTouchesMove);
                    return true;
                case MotionEvent.ACTION_UP:
                case MotionEvent.ACTION_POINTER_UP:
                    sendOne(event, TidyTotNative::nativeTouchesEnd);
                    return true;
                case MotionEvent.ACTION_CANCEL:
                    sendAll(event, -1, TidyTotNative::nativeTouchesCancel);
                    return true;
                default:
                    return super.onTouchEvent(event);
            }
        }

        // The pointer the action is about.
        private void sendOne(MotionEvent event, TouchPhase phase) {
            int i = event.getActionIndex();
            int[] ids = {event.getPointerId(i)};
            float[] xs = {event.getX(i)};
            float[] ys = {event.getY(i)};
            queueEvent(() -> phase.send(ids, xs, ys));
        }

        // Every pointer, at the historical sample or (-1) where the event is now.
        private void sendAll(MotionEvent event, int sample, TouchPhase phase) {
            int n = event.getPointerCount();
            int[] ids = new int[n];
            float[] xs = new float[n];
            float[] ys = new float[n];
            for (int i = 0; i < n; ++i) {
                ids[i] = event.getPointerId(i);
                xs[i] = sample < 0 ? event.getX(i) : event.getHistoricalX(i, sample);
                ys[i] = sample < 0 ? event.getY(i) : event.getHistoricalY(i, sample);
            }
            queueEvent(() -> phase.send(ids, xs, ys));
        }
    }

    private interface TouchPhase {
        void send(int[] ids, float[] xs, float[] ys);
    }
}
