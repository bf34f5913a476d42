// message_box.h - the engine's modal message box as SDL's own.
//
//   sdl::MessageBox box(window);
//   engine::setMessageBoxPresenter(&box);
#pragma once

#include <SDL.h>

#include "engine/host.h"

namespace sdl {

class MessageBox : public engine::MessageBoxPresenter {
  public:
    explicit MessageBox(SDL_Window* parent) : parent_(parent) {}
    void show(const std::string& title, const std::string& text) override;

  private:
    SDL_Window* parent_;
};

}  // namespace sdl
