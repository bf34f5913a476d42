// device_audio.h - the game's sound on an Android device.
//
// One engine::SoundMixer, installed as engine::audio(), played through
// AAudio where the device has it (Android 8.0, API 26, and later; reached
// with dlopen so the library still loads on API 24 and 25) and through
// OpenSL ES otherwise. Without either the game plays silently, with one log
// line. Called from the thread that runs frames.
//
//   startDeviceAudio();    // nativeInit, before the game launches; once
//   pauseDeviceAudio();    // nativeOnPause
//   resumeDeviceAudio();   // nativeOnResume
#pragma once

namespace tidytot {

void startDeviceAudio();
void pauseDeviceAudio();
void resumeDeviceAudio();

}  // namespace tidytot
