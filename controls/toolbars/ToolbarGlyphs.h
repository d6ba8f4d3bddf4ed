#pragma once
// The pictures of the program's toolbar buttons, drawn in code: 16 x 16 on an
// olive ground, which the buttons take as transparent (it is the bottom-left
// pixel). Disabled looks are made from them by the buttons.
#include "platform/forms/Graphics.h"

enum class ToolGlyph {
    New,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    PlayFromStart,
    Play,
    Stop,
    Record,
    GoToStart,
    GoToEnd,
    Loop,
    EnableAudio,
    EnableMidi,
    Tempo,
};

constexpr int kToolGlyphSize = 16;
constexpr TColor kToolGlyphGround = clOlive;

// Draws the picture into out, which becomes 16 x 16.
void DrawToolGlyph(ToolGlyph glyph, TBitmap& out);
