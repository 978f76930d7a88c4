#pragma once
// TextLayout: the stand-in layout of interface texts. There are no fonts: every character has a fixed
// advance (half the font size; the full size for CJK and other wide scripts) and every line the font size
// times the line spacing.
//
// Lines break at "\n" and, when a width is given, before a character that would cross it, at the latest
// place where a line may break:
//   - after a plain space or tab (spaces at a line's end may cross the edge; they draw nothing);
//   - before and after a wide character, so CJK text wraps anywhere;
//   - a no-break space (U+00A0) is no such place: it keeps the words around it together.
// A word longer than the line breaks before the character that crosses the edge. Positions and line starts
// count UTF-16 code units, as the managed side counts them; a malformed byte counts as one U+FFFD.

#include <cstddef>
#include <string>
#include <vector>

namespace Engine::UI {

struct TextLineInfo {
  int startCharIdx = 0;  // UTF-16 index of the line's first character
  float height = 0;
  float topY = 0;  // local y of the line's top, 0 for the first line, downwards
};

namespace TextLayout {

struct Glyph {
  float x;  // from the line's left edge
  float width;
  int line;
};

// Decodes one code point at `i` and advances `i`.
char32_t NextCodePoint(const std::string& text, size_t& i);
bool IsWide(char32_t cp);
// Lays `text` out; `maxWidth` <= 0 wraps only at line feeds. `glyphs` (may be null) gets one entry per
// visible character.
void Layout(const std::string& text, float fontSize, float lineHeight, float maxWidth, std::vector<TextLineInfo>& lines,
            std::vector<Glyph>* glyphs);

}  // namespace TextLayout
}  // namespace Engine::UI
