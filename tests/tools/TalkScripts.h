#pragma once
// Q7_SCRIPT lines that play a talk in the sample game as a player does.

#include <string>

#include "tests/tools/TalkGame.h"

namespace testsupport {

// The seer's whole talk from her post, every choice answered with the first option shown (key 1):
// prepared, ready and the seven questions, so Humility wins; afterFirstAnswer comes right after the
// first question's answer. Ends once her last line has closed.
inline std::string seerReadingScript(const std::string& afterFirstAnswer = "")
{
    std::string script = "0 use 2641\n";
    for (const char* line : {"Greetings, Avatar", "Thy greatest", "It is the final", "If thou takest", "thou shalt never",
                             "Art thou prepared"})
        script += skipLine(line);
    script += "0 choose 1\n";
    for (const char* line : {"Thou hast long", "Eight journeys", "This time", "Thy future", "Hast thou mastered"})
        script += skipLine(line);
    script += "0 choose 1\n";
    for (const char* line : {"Then let the reading", "I shall ask", "Thine answers"})
        script += skipLine(line);
    script += "0 choose 1\n" + afterFirstAnswer;
    for (int question = 1; question < 7; ++question)
        script += "0 choose 1\n";
    for (const char* line : {"Humility guides", "A chest of supplies", "Good luck", "Seek out Lord", "Go now"})
        script += skipLine(line);
    return script + "0 wait speech closed\n";
}

} // namespace testsupport
