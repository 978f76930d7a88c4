#pragma once
// KText: an interface text that controls where its lines break (no namespace, as game code knows it). It
// keeps words joined by turning plain spaces into no-break spaces, and after each layout it makes sure no
// line begins with a punctuation mark or a no-break space, by moving the last ordinary character of the
// previous line down with it (a line feed before that character).
//
// Punctuation (strPunctuation, one character at a time): the full-width ！ ？ ， 。 ： ； “ ” ‘ 、 ￥, the middle
// dot ·, and the ASCII ; + - # < >. The pattern's "——" takes two characters, so no single dash counts.
//
// The correction runs at the end of the frame of a mesh build, on the text without its line feeds (line
// feeds written into the text do not survive), laid out as the text component lays it out; it assigns the
// result only when it differs, so a corrected text is laid out once more and then left alone. Setting the
// text from inside its own change notification is fine: the change only marks the text dirty again.
//
// Registered in scene files as "KText" with the settings of "Text".
//
// @warning Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ui/text.h"

class KText : public Engine::Clonable<KText, Engine::UI::Text> {
 public:
  static constexpr std::string_view Non_breaking_space = "\u00A0";
  std::string strPunctuation =
      "(\\！|\\？|\\，|\\;|\\。|：|\\“|\\‘|\\、|\\；|\\+|\\-|\\·|\\#|\\￥|\\；|\\”|\\——|\\<|\\>)";
  std::u16string TempText;                         // the text being corrected, in UTF-16 units
  std::vector<Engine::UI::TextLineInfo> TextLine;  // the lines the latest correction worked on

  // Whether one UTF-16 unit is punctuation by the pattern above.
  static bool IsPunctuation(char16_t c);
  // The correction of `text` (UTF-8, without line feeds) laid out in these lines; bounds-checked.
  static std::string CorrectLineStarts(std::string_view text, const std::vector<Engine::UI::TextLineInfo>& lines);

  // The vertices-changed notification: plain spaces become no-break spaces.
  void OnTextChange();

  static void Register();

 protected:
  void OnWake() override;
  void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;

 private:
  void ClearUpPunctuationMode();
  bool pending_ = false;  // a correction waits for the end of the frame
};
