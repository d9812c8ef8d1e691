#pragma once

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/ui/LayoutGroup.h"

#include <string_view>

namespace updraft {

class Button;
class Canvas;
class GameObject;
class Image;
class InputField;
class Text;
class Transform;

// Small builders for the game's interface, shared by the scene builders and the run's screens:
// its colours, elements placed by anchor, stretched fills, rounded panels, labels and pill buttons.
namespace ui {

// The interface's colours.
inline constexpr Color navy = Color::fromHex(0x000E3F);       // panels, dark text, the gem icon's ground
inline constexpr Color gemCyan = Color::fromHex(0x1CEBFF);    // gems and highlights
inline constexpr Color panelBlue = Color::fromHex(0x16307A);  // tracks and secondary panels
inline constexpr Color warmOrange = Color::fromHex(0xFF8A3D); // the main buttons
inline constexpr Color softWhite = Color::fromHex(0xF4F7FF);  // text on dark panels
inline constexpr Color flameGold = Color::fromHex(0xFFC94A);  // the burner's glow, the video offer

// An element under `parent` anchored at `anchor` with the same pivot, `position` away from
// it, `size` big.
GameObject& element(const char* name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size);
// An element that fills its parent, inset by `inset` on every side.
GameObject& stretched(const char* name, Transform& parent, float inset = 0);
Image& roundedPanel(GameObject& object, Color color, float radius);
Text& label(GameObject& object, std::string_view text, float size, Color color, FontFace font = FontFace::Text,
            TextAnchor alignment = TextAnchor::MiddleCenter);
// Rings a label that stands straight on the sky in navy, with a soft drop below, so that it
// reads on every sky sample and over the obstacles that pass under it.
Text& overSky(Text& text);
// A pill-shaped button in `color` with a heavy white label.
Button& button(Transform& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, std::string_view text,
               Color color, Color textColor = Color::white());

// A screen's main camera, clearing to `background`.
void screenCamera(Color background);
// A picture that keeps its aspect and lets touches through, tinted by `tint`.
Image& picture(GameObject& object, const char* art, Color tint = Color::white());
// A sky filling `canvas` that deepens from `low` at the bottom to `high` at the top, in bands
// too fine to see (each overlaps the next by a unit, so no seam shows).
void skyGradient(Transform& canvas, Color low, Color high);
// A stand-alone screen's main camera and its canvas on a navy ground; the canvas's transform.
Transform& navyScreen();
// A name box: its light frame, the input field limited to a player name, the placeholder
// "Your name" and the typed text. `field` is the element it fills.
InputField& nameField(GameObject& field);

// Tags a label with its entry in the language packs: it shows the scene's language once it starts,
// and shrinks (down to 60 % of its size) where a language's text is longer than the English one.
Text& tagged(Text& text, const char* tag);
// Tags a button's label.
Button& tagged(Button& button, const char* tag);

// Canvas order of the game's modal prompts: over every screen and floating view (the heads-up
// display 10, the menu 11, the promotion banner 12, the store 20, the notice card 30), under
// the pop-ups of PopUpManager (100) and the ads.
inline constexpr int promptSortingOrder = 40;
// Makes a panel a modal prompt (Canvas::modal) on a canvas of its own at `sortingOrder`, so
// nothing of another screen is drawn over it or takes its taps; it stays part of its screen.
Canvas& modalPrompt(GameObject& panel, int sortingOrder = promptSortingOrder);

} // namespace ui
} // namespace updraft
