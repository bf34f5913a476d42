// audio.cpp - the audio backend slot and the silent backend.
#include "engine/audio.h"

namespace engine {
namespace {
SilentAudio silent;
Audio* current = &silent;
}  // namespace

void SilentAudio::playBackgroundMusic(const std::string& file, bool) {
    musicFile_ = file;
    playing_ = true;
}

Audio& audio() {
    return *current;
}
void setAudio(Audio* backend) {
    current = backend ? backend : &silent;
}

}  // namespace engine
