// DeviceDrawingTest.java - the library drawing on a GL context the host made
// current, as on a device, checked against the headless runner's pictures.
//
// On one Java thread (the host's GL thread) a GLES2 context and surface are
// made current, and a runner script is played through the JNI entry points:
// `launch`, `wait`, `tap`, `drag`, `background`, `foreground`, `surface W H`
// (the same context at a new size, or after a `# device: lose-context` line a
// new context), `expect scene NAME` and `screenshot FILE`, which compares what
// the emulated display shows with the runner's FILE in SCREENS_DIR. Every
// frame that nativeRender says it drew is presented, and the back buffer is
// then destroyed; the frame after a nativeInit must be drawn.
//
//   java -cp classes org.tidytot.home.DeviceDrawingTest LIBRARY SURFACE_LIBRARY SCRIPT \
//        SCREENS_DIR DATA_DIR MIN_MATCH_PERCENT
package org.tidytot.home;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

public final class DeviceDrawingTest {
    private static final float DESIGN_WIDTH = 1024, DESIGN_HEIGHT = 768;
    private static final double FRAME = 1.0 / 60;
    private static final String NEW_CONTEXT_LINE = "jni: a new GL context; graphics made again";

    private static final List<String> failures = new ArrayList<>();
    private static File screens;
    private static double minMatch;
    private static int width, height;
    private static boolean mustDraw;
    private static int framesRun, framesDrawn;

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    private static int logged(String line) {
        return Integer.parseInt(TidyTotNative.nativeQuery("log:" + line));
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        List<String> script = Files.readAllLines(new File(args[2]).toPath());
        screens = new File(args[3]);
        minMatch = Double.parseDouble(args[5]);
        TidyTotNative.nativeSetDataDirectory(args[4]);
        Throwable[] thrown = new Throwable[1];
        Thread glThread = new Thread(() -> {
            try {
                play(script);
            } catch (Throwable t) {
                thrown[0] = t;
            }
        }, "GLThread");
        glThread.start();
        glThread.join();
        if (thrown[0] != null) failures.add("the GL thread threw " + thrown[0]);
        System.out.println("frames: " + framesDrawn + " of " + framesRun + " drawn and presented");
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAIL: " + f);
            System.exit(1);
        }
        System.out.println("OK");
    }

    private static void play(List<String> script) throws Exception {
        boolean loseContext = false;
        for (int n = 0; n < script.size(); ++n) {
            String line = script.get(n).trim();
            if (line.equals("# device: lose-context")) {
                loseContext = true;
                continue;
            }
            int comment = line.indexOf('#');
            if (comment >= 0) line = line.substring(0, comment).trim();
            if (line.isEmpty()) continue;
            String[] w = line.split("\\s+");
            switch (w[0]) {
                case "launch" -> {
                    int wide = w.length > 2 ? Integer.parseInt(w[1]) : 1024;
                    int high = w.length > 2 ? Integer.parseInt(w[2]) : 768;
                    String why = EmulatedGlSurface.open(wide, high);
                    if (!why.isEmpty()) throw new IllegalStateException("no GL context: " + why);
                    System.out.println("surface: " + EmulatedGlSurface.describe());
                    init(wide, high);
                }
                case "surface" -> {
                    int wide = Integer.parseInt(w[1]), high = Integer.parseInt(w[2]);
                    if (loseContext) {
                        int made = logged(NEW_CONTEXT_LINE);
                        check(EmulatedGlSurface.loseContext(), "a new context made current");
                        init(wide, high);
                        check(logged(NEW_CONTEXT_LINE) == made + 1,
                              "line " + (n + 1) + ": the new context is told from the old one");
                        loseContext = false;
                    } else {
                        int made = logged(NEW_CONTEXT_LINE);
                        int live = EmulatedGlSurface.liveObjects();
                        if (wide != width || high != height)
                            check(EmulatedGlSurface.resize(wide, high), "resized to " + wide + " x " + high);
                        init(wide, high);
                        int after = EmulatedGlSurface.liveObjects();
                        check(logged(NEW_CONTEXT_LINE) == made && after <= live,
                              "line " + (n + 1) + ": the same context keeps its objects (" + live
                                  + " GL objects before, " + after + " after)");
                    }
                }
                case "wait" -> advance(Double.parseDouble(w[1]));
                case "tap" -> {
                    touch("begin", f(w[1]), f(w[2]));
                    frame();
                    touch("end", f(w[1]), f(w[2]));
                    frame();
                }
                case "drag" -> drag(f(w[1]), f(w[2]), f(w[3]), f(w[4]),
                                    w.length > 5 ? Integer.parseInt(w[5]) : 10,
                                    w.length > 6 ? Double.parseDouble(w[6]) : 0.2);
                case "background" -> TidyTotNative.nativeOnPause();
                case "foreground" -> TidyTotNative.nativeOnResume();
                case "expect" -> {
                    if (!w[1].equals("scene")) throw new IllegalArgumentException("line " + (n + 1));
                    String screen = TidyTotNative.nativeQuery("screen");
                    check(screen.equals(w[2]), "line " + (n + 1) + ": " + screen + ", not " + w[2]);
                }
                case "screenshot" -> compare(w[1]);
                default -> throw new IllegalArgumentException("line " + (n + 1) + ": " + line);
            }
        }
        EmulatedGlSurface.close();
    }

    private static float f(String word) {
        return Float.parseFloat(word);
    }

    private static void init(int wide, int high) {
        width = wide;
        height = high;
        TidyTotNative.nativeInit(wide, high);
        mustDraw = true;
    }

    private static void frame() {
        boolean drew = TidyTotNative.nativeRender();
        ++framesRun;
        if (mustDraw) check(drew, "frame " + framesRun + ", the first after nativeInit, drew nothing");
        mustDraw = false;
        if (!drew) return;  // nothing changed: the display keeps its picture
        ++framesDrawn;
        EmulatedGlSurface.present();
    }

    // Whole frames, as the runner counts them.
    private static void advance(double seconds) {
        long frames = Math.round(Math.ceil(seconds / FRAME - 1e-6));
        for (long i = 0; i < frames; ++i) frame();
    }

    private static void drag(float x1, float y1, float x2, float y2, int steps, double seconds) {
        steps = Math.max(steps, 1);
        touch("begin", x1, y1);
        for (int i = 1; i <= steps; ++i) {
            advance(Math.max(seconds / steps, FRAME));
            float t = (float) i / steps;
            touch("move", x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
        }
        frame();
        touch("end", x2, y2);
        frame();
    }

    // A design point (origin bottom left) at its place in the surface's pixels.
    private static void touch(String phase, float x, float y) {
        int[] ids = {0};
        float[] xs = {x * width / DESIGN_WIDTH};
        float[] ys = {(DESIGN_HEIGHT - y) * height / DESIGN_HEIGHT};
        switch (phase) {
            case "begin" -> TidyTotNative.nativeTouchesBegin(ids, xs, ys);
            case "move" -> TidyTotNative.nativeTouchesMove(ids, xs, ys);
            default -> TidyTotNative.nativeTouchesEnd(ids, xs, ys);
        }
    }

    private static void compare(String file) throws Exception {
        BufferedImage expected = ImageIO.read(new File(screens, file));
        byte[] shown = EmulatedGlSurface.shownPixels();
        int wide = EmulatedGlSurface.shownWidth();
        int high = wide > 0 ? shown.length / 4 / wide : 0;
        if (expected == null || expected.getWidth() != wide || expected.getHeight() != high) {
            String size = expected == null ? "unreadable" : expected.getWidth() + " x " + expected.getHeight();
            System.out.println("frame " + file + ": shown " + wide + " x " + high + ", runner's " + size);
            check(false, file + ": the display shows " + wide + " x " + high + ", the runner's picture is " + size);
            return;
        }
        long same = 0;
        int largest = 0;
        BufferedImage got = new BufferedImage(wide, high, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < high; ++y) {
            for (int x = 0; x < wide; ++x) {
                int at = (y * wide + x) * 4;
                int r = shown[at] & 0xFF, g = shown[at + 1] & 0xFF, b = shown[at + 2] & 0xFF;
                int want = expected.getRGB(x, y);
                int diff = Math.max(Math.abs(r - ((want >> 16) & 0xFF)),
                                    Math.max(Math.abs(g - ((want >> 8) & 0xFF)), Math.abs(b - (want & 0xFF))));
                if (diff == 0) ++same;
                largest = Math.max(largest, diff);
                got.setRGB(x, y, (r << 16) | (g << 8) | b);
            }
        }
        double percent = 100.0 * same / ((long) wide * high);
        System.out.printf("frame %s: %d of %d pixels match (%.3f %%), largest difference %d%n", file, same,
                          (long) wide * high, percent, largest);
        if (percent < minMatch) {
            File kept = new File(screens, file.replace(".png", ".device.png"));
            ImageIO.write(got, "png", kept);
            check(false, String.format("%s: %.3f %% of pixels match the runner's (want %.1f %%); shown in %s",
                                       file, percent, minMatch, kept));
        }
    }

    private DeviceDrawingTest() {}
}
