/*
 * Adjusts the text in two places that both end in SetText. The dirty-vertices callback replaces
 * plain spaces, and a mesh build schedules one pass at the end of the frame that strips line
 * feeds, lays the text out and inserts new ones where a line would open badly. SetText can trigger
 * both again, so each has to leave an already adjusted text unchanged. Line starts are handled as
 * UTF-16 indices, hence the conversions from and to UTF-8 around the correction.
 */
#include "game/ui/k_text.h"

#include <functional>

#include "engine/component_registry.h"
#include "engine/routine.h"
#include "ui/text_layout.h"

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  const std::string s(text);
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = Engine::UI::TextLayout::NextCodePoint(s, i);
    // Code points above U+FFFF take two units. U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D
    // give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    if (cp > 0xFFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The leading byte tells the length and each further byte carries six bits. U+00A0 falls in the
// second range and becomes C2 A0.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate is joined only with a low one directly after it, and ++i then consumes that
    // second unit.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendUtf8(out, cp);
  }
  return out;
}

bool MovesDown(char16_t c) { return KText::IsPunctuation(c) || c == kNoBreakSpace; }

}  // namespace

bool KText::IsPunctuation(char16_t c) {
  switch (c) {
    case u'！':
    case u'？':
    case u'，':
    case u'。':
    case u'：':
    case u'；':
    case u'“':
    case u'”':
    case u'‘':
    case u'、':
    case u'￥':
    case u'·':
    case u';':
    case u'+':
    case u'-':
    case u'#':
    case u'<':
    case u'>': return true;
    default: return false;
  }
}

// Example: "abcd;ef" with lines starting at 0 and 4. The second line opens with ';', the last
// ordinary character before it is 'd' at 3, and the line feed goes in there: "abc", line feed,
// "d;ef". A later start of 6 is then read at 7. The line list is not recomputed between
// insertions.
std::string KText::CorrectLineStarts(std::string_view text, const std::vector<Engine::UI::TextLineInfo>& lines) {
  std::u16string t = ToUtf16(text);
  size_t inserted = 0;  // line feeds put in for earlier lines shift the later starts
  // Begins at 1 because the first line has no previous line to take a character from.
  for (size_t line = 1; line < lines.size(); ++line) {
    if (lines[line].startCharIdx < 0) continue;
    const size_t s = static_cast<size_t>(lines[line].startCharIdx) + inserted;
    if (s >= t.size() || !MovesDown(t[s])) continue;
    // Walks back over the whole run, so that the marks stay together. In "ab+;c" with a line
    // starting at ';', k goes from 3 to 2, and the line feed lands before 'b'.
    size_t k = s;
    while (k > 0 && MovesDown(t[k - 1])) --k;
    if (k == 0) continue;  // nothing ordinary before the run
    --k;                   // the last ordinary character before it
    // At the text's first character there is nothing to move it away from.
    if (k == 0 || t[k - 1] == u'\n') continue;
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(k), u'\n');
    ++inserted;
  }
  return ToUtf8(t);
}

void KText::OnWake() {
  Engine::UI::Text::OnWake();
  DirtyVerticesCallbacks().Add([this] { OnTextChange(); });
}

void KText::OnTextChange() {
  const std::string& text = GetText();
  // This exit also ends the recursion: the SetText below raises the notification again, and by
  // then no plain space is left.
  if (text.find(' ') == std::string::npos) return;
  std::string replaced;
  replaced.reserve(text.size() + 8);
  // Going byte by byte is enough, since the byte of a plain space does not occur inside a
  // multi-byte UTF-8 sequence.
  for (char c : text) {
    if (c == ' ')
      replaced += Non_breaking_space;
    else
      replaced.push_back(c);
  }
  SetText(std::move(replaced));
}

void KText::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  Engine::UI::Text::OnPopulateMesh(mesh);
  // Several mesh builds in one frame share a single correction.
  if (pending_) return;
  pending_ = true;
  StartRoutine([this](int step) -> std::optional<Engine::Yield> {
    if (step == 0) return Engine::Yield::EndOfFrame();
    ClearUpPunctuationMode();
    return std::nullopt;
  });
}

void KText::ClearUpPunctuationMode() {
  // Cleared before SetText, so that a rebuild caused by the corrected text can schedule its own
  // pass.
  pending_ = false;
  std::string base;
  for (char c : GetText())
    if (c != '\n') base.push_back(c);
  // The line starts index the text without line feeds, so the layout and the correction must both
  // be given base.
  TextLine = LayoutLines(base);
  TempText = ToUtf16(base);
  std::string corrected = CorrectLineStarts(base, TextLine);
  SetText(std::move(corrected));  // unchanged text: no rebuild, so no further pass
}

// The settings reader is copied from the "Text" entry at this moment, so "Text" has to be
// registered first; otherwise KText gets an empty reader.
void KText::Register() {
  const Engine::ComponentRegistry::Entry* text = Engine::ComponentRegistry::Get().Find("Text");
  Engine::ComponentRegistry::Reader read = text != nullptr ? text->read : Engine::ComponentRegistry::Reader();
  Engine::ComponentRegistry::Get().Register(
      "KText", typeid(KText), [] { return std::unique_ptr<Engine::Component>(new KText()); }, std::move(read));
}
