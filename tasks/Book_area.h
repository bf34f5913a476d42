// Book_area.h - the book task of the living room: four table books, one per
// colour, are dragged onto the bookcase row of their colour. Each correct drop
// reveals one shelf book and re-seats the table books; the fifth drop of a
// colour fills its row and sets that colour's flag (blue_complete, ...). Twenty
// drops finish the task and the living room comes back.
#pragma once

#include <array>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class Book_area : public tidytot::Screen<Book_area, tidytot::TaskScreen> {
  public:
    const char* className() const override { return "Book_area"; }

    // Colours in the order the screen tests them; last_colour stores colour + 1.
    enum Colour { kBlue, kRed, kPink, kYellow, kColourCount };
    static constexpr int kShelfBooksPerRow = 6;  // the first stands there from the start
    static constexpr int kDropsPerColour = kShelfBooksPerRow - 1;

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    void random_no();
    void sound_start();
    void color_match();
    void book_movement();
    void blue_book_outscreen();
    void red_book_outscreen();
    void pink_book_outscreen();
    void yellow_book_outscreen();
    void blue_touch_true();
    void red_touch_true();
    void pink_touch_true();
    void yellow_touch_true();

    // The table-spot x of a book for a latest colour (0 none, 1..4) and a
    // layout choice (1..4); out-of-range inputs fall back to the start layout.
    static float spotX(int lastColour, int choice, Colour book);
    static float parkingX(int choice, Colour book);

    // Read by tests.
    int layoutChoice() const { return layout_choice; }
    int lastColour() const { return last_colour; }
    int placed(Colour c) const { return placed_[c]; }
    bool isHeld(Colour c) const { return held.holds(c); }
    engine::Sprite* tableBook(Colour c) const { return table_books_[c]; }
    engine::Sprite* shelfBook(Colour c, int index) const { return shelf_books_[c][index]; }
    engine::Sprite* rowHighlight(Colour c) const { return highlights_[c]; }
    engine::Sprite* homeButton() const { return home_button_; }
    engine::ParticleSystem* finishStars() const { return stars_; }
    engine::ParticleSystem* dropSparkle() const { return sparkle_; }

  protected:
    void returnHeldPiece(int piece) override;

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildShelfRow(Colour c);
    void buildHighlight(Colour c);
    bool pickable(Colour c) const;
    void pick(Colour c);
    void correctDrop(Colour c);
    void wrongRow(Colour c);
    bool over(Colour book, Colour target) const;
    void outscreen(Colour c);
    void stopHighlight(Colour c);
    void stopIntroVoices();
    void stopTaskVoices();
    bool allColoursDone() const;

    int layout_choice = 1;
    std::array<int, kColourCount> placed_{};  // placed_blue, placed_red, ...
    int last_colour = 0;
    bool wrong_voice_armed = true;
    unsigned start_voice_id = 0;
    unsigned colour_voice_id = 0;
    unsigned wrong_voice_id = 0;

    std::array<engine::Sprite*, kColourCount> table_books_{};
    std::array<std::array<engine::Sprite*, kShelfBooksPerRow>, kColourCount> shelf_books_{};
    std::array<engine::Sprite*, kColourCount> highlights_{};
    engine::Sprite* home_button_ = nullptr;
    engine::ParticleSystem* stars_ = nullptr;
    engine::ParticleSystem* sparkle_ = nullptr;
};
