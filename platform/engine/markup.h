#pragma once
// The log's rich-text markup for the terminal: <color=name>, <color=#rrggbb>, <b>, <i> and <size=n>, each
// closed by its </tag>. Tags must nest; a tag that is unknown, malformed or has no partner stays as text.
// Named colours: red, green, yellow, blue, cyan, magenta, white, black, grey/gray, orange.

#include <string>
#include <string_view>

namespace Engine {

// Replaces the tags by ANSI escape sequences (bold, italic, 16-colour or 24-bit foreground); a closing
// tag resets and restores the tags still open. Size has no terminal form and is dropped.
std::string MarkupToAnsi(std::string_view text);

// Removes the tags, keeping their content.
std::string StripMarkup(std::string_view text);

}  // namespace Engine
