// message_box.cpp - SDL message box; falls back to the log when none can show.
#include "sdl/message_box.h"

#include "engine/log.h"

namespace sdl {

void MessageBox::show(const std::string& title, const std::string& text) {
    engine::log("message box: " + title + ": " + text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                 parent_) != 0)
        engine::logf(engine::LogLevel::Warning, "message box: cannot show: %s", SDL_GetError());
}

}  // namespace sdl
