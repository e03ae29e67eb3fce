// Asks a message box's question on the terminal, for a machine with no display.
#pragma once

namespace host::window {

struct TerminalChoice {
    int id;
    const char* label;    // UTF-8
    const char* keyword;  // ASCII word also accepted (case-insensitive, any unique prefix), or null
};

// Reads one typed answer: a choice number (from 1), a keyword or a unique prefix
// of one, or a label; surrounding blanks are ignored and an empty line takes
// defaultId when it is one of the choices. False when the line names no choice.
bool ParseTerminalAnswer(const char* line, const TerminalChoice* choices, int count, int defaultId, int* answer);

// Prints caption, text and the numbered choices on /dev/tty and reads answers
// until one is understood. False, *answer untouched, when there is no terminal,
// or input ends or keeps naming no choice: nobody chose.
bool AskOnTerminal(const char* caption, const char* text, const TerminalChoice* choices, int count, int defaultId,
                   int* answer);

}  // namespace host::window
